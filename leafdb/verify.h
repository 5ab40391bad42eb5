// Reads a whole database: every table, every live record in every order, every field and
// blob. Throws the first error met (a damaged file throws LeafDBDamagedException). For the check
// command of the leafdb tool, for tests and for the fuzz target.
#pragma once

#include "leafdb/leafdb_file_io.h"

#include <cstdint>

namespace folivo::leafdb {

struct TVerifyCounts {
    int tables = 0;
    int64_t records = 0;
    int64_t blobBytes = 0;
};

TVerifyCounts VerifyDatabase(TLeafDBFileIO& db);

} // namespace folivo::leafdb
