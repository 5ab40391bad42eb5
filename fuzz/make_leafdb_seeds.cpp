// Writes a few small, sound databases into a folder, as a seed corpus for the fuzzer:
//   make_leafdb_seeds <folder>
#include "leafdb/leafdb_file_io.h"
#include "leafdb/table_io.h"

#include <fstream>
#include <string>

using namespace folivo::leafdb;

namespace {

// The password is not set here and keeps the default of TCreateOptions. Write passes that same
// field to CheckPassword, so creating and opening agree.
TCreateOptions Options(bool compress, bool encrypt, const char* algo, bool crc) {
    TCreateOptions o;
    o.compress = compress;
    o.encrypt = encrypt;
    o.encryptionName = algo;
    o.crcCheck = crc;
    return o;
}

// bomb: the first blob is this many zero bytes, which deflate to a few kilobytes.
void Write(const std::string& path, const TCreateOptions& options, int rows, size_t bomb = 0) {
    // The whole database is built in memory and goes to disk in one piece at the end.
    TMemoryStream stream;
    TLeafDBFileIO::CreateDatabase(stream, options);
    {
        // The inner block ends the life of the tables and the database before the stream's bytes
        // are copied out, so whatever they write while closing is in the file.
        auto db = TLeafDBFileIO::OpenStream(stream);
        db->CheckPassword(options.password);
        db->AddTable("INFO", {{"NAME", TFieldType::ftString, 10, 0},
                              {"VALUE", TFieldType::ftString, 20, 0}});
        db->AddTable("IMAGE", {{"NAME", TFieldType::ftString, 8, 0},
                               {"VALUE", TFieldType::ftBlob, 0, 0},
                               {"ID", TFieldType::ftAutoInc, 0, 0},
                               {"F", TFieldType::ftFloat, 0, 0}});
        // The index is added while the table is still empty; the rows come afterwards.
        db->AddIndex("IMAGE", "BYNAME", {"NAME"}, tiCaseInsensitive | tiDescending);
        TLeafTableIO info(*db, "INFO");
        info.OpenTable();
        TRecordBuffer r(info.FieldDefs());
        r.SetText(0, "TITLE");
        r.SetText(1, "album");
        info.AppendRecord(r.Items(), false);
        TLeafTableIO image(*db, "IMAGE");
        image.OpenTable();
        for (int i = 0; i < rows; ++i) {
            TRecordBuffer b(image.FieldDefs());
            // Names repeat after five rows, so with six rows p0 occurs twice and the index has to
            // hold a duplicate key.
            b.SetText(0, "p" + std::to_string(i % 5));
            // Lengths vary with the row: 0 bytes for row 0, 37 for row 1, 296 for row 8, and 33
            // for row 9 (333 % 300). Each blob is filled with the low byte of its row number. Only
            // row 0 can carry the bomb.
            b.Blob(1).Assign(i == 0 && bomb > 0 ? TBytes(bomb, 0)
                                                : TBytes(static_cast<size_t>(i * 37 % 300),
                                                         static_cast<uint8_t>(i)));
            // Field 2, the auto-increment ID, is skipped on purpose and gets no value here.
            b.SetFloat(3, i * 0.5);
            image.AppendRecord(b.Items(), false);
        }
        if (rows > 2)
            image.DeleteRecord(1, false);
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.Bytes().data()),
               static_cast<std::streamsize>(stream.Bytes().size()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    const std::string dir = argv[1];
    // No rows in IMAGE, but both tables, the index and the one INFO row are still there.
    Write(dir + "/empty.ldb", {}, 0);
    Write(dir + "/rows.ldb", {}, 6);
    Write(dir + "/plain.ldb", Options(false, false, "Gost", false), 4);
    Write(dir + "/gost.ldb", Options(true, true, "Gost", false), 3);
    Write(dir + "/twofish.ldb", Options(true, true, "Twofish", true), 3);
    // Larger inputs: three record tab blocks, and a blob that inflates to 8 MB.
    Write(dir + "/many.ldb", {}, 2500);
    // 8 << 20 is 8,388,608 bytes. Three rows are enough to trigger the deletion in Write as well.
    Write(dir + "/bomb.ldb", {}, 3, size_t(8) << 20);
    return 0;
}
