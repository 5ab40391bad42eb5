// Opens arbitrary bytes as an album: a memory database read by the album manager (the
// player's road), with the editor's properties so nothing is written to disk. Any
// AlbumManagerException or engine error is a fine outcome; a crash, a hang or a huge
// allocation is a finding, and so is a failed load that leaves pages behind.
//
// Inputs up to kMaxInput are taken: run it with -max_len=1048576 (or more) so that values
// kept in blob fields that inflate far past their field, and albums of thousands of rows
// out of order, are within reach.
#include "album/album_manager.h"
#include "leafdb/leaf_database.h"
#include "leafdb/memory_registry.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace folivo;

namespace {
constexpr size_t kMaxInput = size_t(4) << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    static int argc = 1;
    static char name[] = "album_open_fuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    leafdb::TMemoryStream stream;
    stream.Bytes().assign(data, data + size);
    leafdb::TLeafDatabase db;
    db.SetMediumType(leafdb::TLeafDBMediumType::mtMemory);
    db.SetDatabaseName(leafdb::MemoryDatabaseName(stream));
    db.SetKeepConnection(true);
    album::TAlbumManager manager;
    try {
        db.Open();
        manager.LoadFromDatabase(db);
    } catch (const std::exception&) {
        if (manager.PageCount() != 0) {
            std::abort(); // a failed load must leave the album empty
        }
    }
    return 0;
}
