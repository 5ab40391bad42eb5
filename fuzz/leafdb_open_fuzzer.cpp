// Opens arbitrary bytes as a memory database and reads every table, record, field and blob.
// Any engine error is a fine outcome; a crash, a hang or a huge allocation is a finding.
#include "leafdb/db_file.h"
#include "leafdb/leafdb_error.h"
#include "leafdb/verify.h"

#include <cstddef>
#include <cstdint>

using namespace folivo::leafdb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    TMemoryStream stream(":FUZZ");
    stream.Bytes().assign(data, data + size);
    try {
        auto db = TLeafDBFileIO::OpenStream(stream);
        db->CheckPassword("");
        VerifyDatabase(*db);
    } catch (const ELeafDBError&) {
    }
    return 0;
}
