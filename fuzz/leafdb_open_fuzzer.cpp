// Opens arbitrary bytes as a memory database: first through the file object (every table,
// record, field and blob), then through the database front and its cursors (every table,
// every order, every field of every record, a locate). Any engine error is a fine outcome; a
// crash, a hang or a huge allocation is a finding.
//
// Inputs up to kMaxInput are taken: run it with -max_len=1048576 (or more) so that blob bombs
// (some 400 KB of deflated zeros reach the blob limit) and record counts of several tab
// blocks are within reach.
#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"
#include "leafdb/leafdb_error.h"
#include "leafdb/leafdb_file_io.h"
#include "leafdb/verify.h"

#include <cstddef>
#include <cstdint>

using namespace folivo::leafdb;

namespace {

constexpr size_t kMaxInput = size_t(4) << 20;

void WalkCursors(TMemoryStream& stream) {
    const std::string name = MemoryDatabaseName(stream);
    TLeafDatabase db;
    db.SetMediumType(TLeafDBMediumType::mtMemory);
    db.SetDatabaseName(name);
    db.SetKeepConnection(true);
    db.SetPassword("");
    db.Open();
    std::vector<std::string> tables;
    db.GetTableNames(tables);
    for (const std::string& table : tables) {
        TLeafTable t;
        t.SetMediumType(TLeafDBMediumType::mtMemory);
        t.SetDatabaseName(name);
        t.SetTableName(table);
        try {
            t.Open();
            std::vector<std::string> orders{""};
            for (const TLeafIndexInfo& index : t.IndexDefs())
                orders.push_back(index.name);
            for (const std::string& order : orders) {
                t.SetIndexName(order);
                for (t.First(); !t.Eof(); t.Next())
                    for (int f = 0; f < t.FieldCount(); ++f)
                        t.Fields(f).IsBlob() ? (void)t.Fields(f).AsBytes()
                                             : (void)t.Fields(f).AsString();
            }
            if (t.RecordCount() > 0 && t.FieldCount() > 0) {
                t.Last();
                const TLeafValue key = t.Fields(0).AsString();
                t.First();
                t.Locate(t.Fields(0).FieldName(), {key}, loCaseInsensitive);
            }
        } catch (const LeafDBException&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput)
        return 0;
    TMemoryStream stream(":FUZZ");
    stream.Bytes().assign(data, data + size);
    try {
        auto db = TLeafDBFileIO::OpenStream(stream);
        db->CheckPassword("");
        VerifyDatabase(*db);
    } catch (const LeafDBException&) {
    }
    try {
        WalkCursors(stream);
    } catch (const LeafDBException&) {
    }
    return 0;
}
