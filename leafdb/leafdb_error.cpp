#include "leafdb/leafdb_error.h"

namespace folivo::leafdb {

std::string FormatMessage(const std::string& format, const std::string& arg) {
    std::string result = format;
    if (const size_t at = result.find("%s"); at != std::string::npos)
        result.replace(at, 2, arg);
    return result;
}

void ThrowDamaged(const std::string& fileName, const std::string& what, int64_t fileOffset,
                  std::source_location where) {
    std::string detail = what;
    if (fileOffset >= 0)
        detail += " at offset " + std::to_string(fileOffset);
    detail += " (" + std::string(where.file_name()) + ":" + std::to_string(where.line()) + ")";
    throw ELeafDBDamaged(FormatMessage("Database file '%s' is damaged", fileName), detail,
                         fileOffset);
}

} // namespace folivo::leafdb
