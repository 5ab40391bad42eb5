/*
 * Opens each table in turn and reads its records through list 0 and then through each index, so
 * that a fault surfaces as an exception instead of a result.
 */
#include "leafdb/verify.h"

#include "leafdb/table_io.h"

namespace folivo::leafdb {

TVerifyCounts VerifyDatabase(TLeafDBFileIO& db) {
    TVerifyCounts counts;
    for (const std::string& name : db.TableNames()) {
        TLeafTableIO table(db, name);
        table.OpenTable();
        ++counts.tables;
        TRecordBuffer record(table.FieldDefs());
        const int lists = static_cast<int>(table.IndexDefs().size()) + 1;
        for (int list = 0; list < lists; ++list) {
            const int n = static_cast<int>(table.GetOrderList(list).size());
            for (int pos = 0; pos < n; ++pos) {
                table.ReadRecord(record.Items(), list, pos);
                // Other lists are read for checking only: with two indexes, ten records are read
                // 30 times but counted as 10.
                if (list != 0)
                    continue;
                ++counts.records;
                for (int f = 0; f < record.FieldCount(); ++f)
                    if (record.Items()[f].blob)
                        counts.blobBytes += static_cast<int64_t>(record.Blob(f).Data().size());
            }
        }
        table.CloseTable();
    }
    return counts;
}

} // namespace folivo::leafdb
