/*
 * Fills a name into an engine message and raises the damaged-file exception, keeping the
 * user-visible message apart from the detail text.
 */
#include "leafdb/leafdb_error.h"

namespace folivo::leafdb {

std::string FormatMessage(const std::string& format, const std::string& arg) {
    std::string result = format;
    if (const size_t at = result.find("%s"); at != std::string::npos)
        result.replace(at, 2, arg);
    return result;
}

void ThrowDamaged(const std::string& fileName, const std::string& what, int64_t fileOffset,
                  const char* srcFile, int srcLine) {
    std::string detail = what;
    // A negative offset means the position is unknown: the text leaves it out, but the exception
    // still carries it.
    if (fileOffset >= 0)
        detail += " at offset " + std::to_string(fileOffset);
    detail += " (" + std::string(srcFile) + ":" + std::to_string(srcLine) + ")";
    throw LeafDBDamagedException(FormatMessage("Database file '%s' is damaged", fileName), detail,
                                 fileOffset);
}

} // namespace folivo::leafdb
