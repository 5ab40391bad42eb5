/*
 * Pins the byte layout of a database file and the refusals of the class that writes it. Databases
 * are built mainly in memory streams, then raw bytes are compared at fixed offsets, or the
 * exception text is compared with the expected message. The offsets follow one map: signature at
 * 0, version at 7, a reserved block at 12, the header at 2317, the table count at 2789, table
 * offsets from 2797, and the first table header at 3821. Each table added here without rows
 * extends the file by 4821 bytes, so later offsets are sums of these numbers.
 */
#include "leafdb/leafdb_file_io.h"
#include "leafdb/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace folivo::leafdb {
namespace {

using namespace folivo::leafdb::testing;

// Reads a new database byte by byte against the layout, not through the engine's reader.
TEST(DatabaseFile, NewDatabaseBytes) {
    TMemoryStream stream;
    ASSERT_TRUE(TLeafDBFileIO::CreateDatabase(stream, TCreateOptions{}));
    const auto& b = stream.Bytes();
    ASSERT_EQ(b.size(), 3821u);
    // The length 7 is passed explicitly because a string built from the literal alone would stop
    // at the NUL, and the NUL belongs to the signature. The version field after it is five bytes
    // for the same reason.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 7), std::string("LeafDB\0", 7));
    EXPECT_EQ(std::string(b.begin() + 7, b.begin() + 12), std::string("2.0\0\0", 5));
    EXPECT_TRUE(std::all_of(b.begin() + 12, b.begin() + 2317, [](uint8_t x) { return x == 0; }));
    const int64_t h = 2317;
    EXPECT_EQ(b[h + 0], 1);                    // compression flag
    EXPECT_EQ(b[h + 1], 0);                    // level
    EXPECT_EQ(RawText(b, h + 2, 33), "ZLIB");  // compression algorithm
    EXPECT_EQ(b[h + 35], 0);                   // encryption flag
    EXPECT_EQ(b[h + 36], 0);                   // mode
    EXPECT_EQ(RawText(b, h + 37, 33), "Gost"); // written even without encryption
    EXPECT_EQ(b[h + 70], 0);                   // CRC-32 flag
    // These 256 bytes have no fixed expected value, so only their range is checked. They end at
    // 326, directly before the 129-byte check text at 327, which in turn ends at 456.
    for (int i = 71; i < 327; ++i)
        EXPECT_TRUE(b[h + i] >= 20 && b[h + i] <= 122) << i;
    EXPECT_EQ(RawText(b, h + 327, 129), PasswordCheckText(""));
    EXPECT_FALSE(RawText(b, h + 327, 129).empty());
    EXPECT_TRUE(std::all_of(b.begin() + h + 456, b.end(), [](uint8_t x) { return x == 0; }));
}

TEST(DatabaseFile, AlbumTablesLayout) {
    TMemDb m;
    m.db->AddTable("INFO", InfoFields());
    m.db->AddTable("PAGE", PageFields());
    m.db->AddTable("ITEM", ItemFields());
    const auto& b = m.Bytes();
    // The three headers are appended in order of creation: 3821, then 3821 + 4821 = 8642, then
    // 8642 + 4821 = 13463. The directory offsets below must equal these sums.
    ASSERT_EQ(b.size(), 3821u + 3 * 4821);
    EXPECT_EQ(RawI32(b, 2789), 3);
    EXPECT_EQ(RawI32(b, 2789 + 8), 3821);
    EXPECT_EQ(RawI32(b, 2789 + 12), 8642);
    EXPECT_EQ(RawI32(b, 2789 + 16), 13463);
    // PAGE's header, field by field.
    const int64_t t = 8642;
    EXPECT_EQ(RawText(b, t, 33), "PAGE");
    EXPECT_EQ(RawI32(b, t + 33), 0);
    EXPECT_EQ(RawI32(b, t + 37), 0);
    EXPECT_EQ(RawI32(b, t + 41), 0);
    EXPECT_EQ(RawI32(b, t + 45), 4);
    const std::pair<const char*, std::pair<int, int>> fields[] = {
        {"PAGEID", {3, 0}}, {"NAME", {1, 100}}, {"BACKGROUND", {1, 100}}, {"ITEMCOUNT", {3, 0}}};
    for (int i = 0; i < 4; ++i) {
        // Field entries start 49 bytes into the table header and are 43 bytes apart: a 33-byte
        // name, the type at 33, a four-byte size at 34 and the processing mode at 38. ITEMCOUNT,
        // with i = 3, therefore starts at t + 178.
        const int64_t fe = t + 49 + i * 43;
        EXPECT_EQ(RawText(b, fe, 33), fields[i].first);
        EXPECT_EQ(b[fe + 33], fields[i].second.first);
        EXPECT_EQ(RawI32(b, fe + 34), fields[i].second.second);
        EXPECT_EQ(b[fe + 38], 0);
    }
    // The unused part of the header must be zero from t + 221 to its end. This range includes the
    // index count at t + 4177, so a table without an AutoInc field starts with no index.
    EXPECT_TRUE(std::all_of(b.begin() + t + 49 + 4 * 43, b.begin() + t + 4821,
                            [](uint8_t x) { return x == 0; }));
    EXPECT_EQ(m.db->TableNames(), (std::vector<std::string>{"INFO", "PAGE", "ITEM"}));
}

TEST(DatabaseFile, AddTableRefusalsLeaveTheFileAlone) {
    TLeafFieldDefs many;
    // One field more than a table accepts. The first 95 are copied out below, so both sides of the
    // limit are tested with the same definitions.
    for (int i = 0; i < 96; ++i)
        many.push_back(Field("F" + std::to_string(i), TFieldType::ftInteger));
    TLeafFieldDefs ninetyFive(many.begin(), many.begin() + 95);
    struct Case {
        std::string table;
        TLeafFieldDefs fields;
        std::string message; // empty: accepted
    };
    // Accepted rows have table names of their own because their tables stay in the database for
    // the rows after them. Refused rows can share the name T, as no table T is ever created. A
    // duplicate is reported with the later spelling: a followed by A names 'A'.
    const Case cases[] = {
        {"", InfoFields(), "Invalid table name ''"},
        {"A\tB", InfoFields(), "Invalid table name 'A\tB'"},
        {"T", many, "Too many fields"},
        {"T95", ninetyFive, ""},
        {"T", {}, "Field name expected"},
        {"T", {Field("X", TFieldType::ftBCD)}, "Field 'X' is of an unsupported type"},
        {"T", {Field("X", TFieldType::ftBytes)}, "Field 'X' is of an unsupported type"},
        {"T", {Field("X", static_cast<TFieldType>(40))}, "Field 'X' is of an unsupported type"},
        {"T", {Field("", TFieldType::ftInteger)}, "Invalid field name ''"},
        {"T", {Field("S", TFieldType::ftString, 0)}, "Invalid field size"},
        {"T", {Field("S", TFieldType::ftString, 8193)}, "Invalid field size"},
        {"T8192", {Field("S", TFieldType::ftString, 8192)}, ""},
        {"T", {Field("B", TFieldType::ftBlob, 10)}, "Invalid field size"},
        {"T",
         {Field("a", TFieldType::ftInteger), Field("A", TFieldType::ftString, 5)},
         "Duplicate field name 'A'"},
        {"T",
         {Field("A", TFieldType::ftAutoInc), Field("B", TFieldType::ftAutoInc)},
         "Duplicate AutoInc field"},
        {"info", InfoFields(), "Duplicate table name 'info'"},
    };
    TMemDb m;
    // The last case needs this table: 'info' must collide with INFO, since names are compared
    // without regard to ASCII case.
    m.db->AddTable("INFO", InfoFields());
    for (const Case& c : cases) {
        // A copy taken before the call, so that the comparison after a refusal shows any byte that
        // was changed, not just a change in length.
        const std::vector<uint8_t> before = m.Bytes();
        if (c.message.empty()) {
            EXPECT_NO_THROW(m.db->AddTable(c.table, c.fields)) << c.table;
        } else {
            EXPECT_LEAFDB_ERROR(m.db->AddTable(c.table, c.fields), c.message);
            EXPECT_EQ(m.Bytes(), before) << c.message;
        }
    }
}

TEST(DatabaseFile, TooManyTables) {
    TMemDb m;
    // The directory has room for exactly 256 four-byte offsets: 2797 + 256 * 4 = 3821, where the
    // first table header begins. A further table would have no slot.
    for (int i = 0; i < 256; ++i)
        m.db->AddTable("T" + std::to_string(i), {Field("X", TFieldType::ftInteger)});
    EXPECT_LEAFDB_ERROR(m.db->AddTable("ONE_MORE", {Field("X", TFieldType::ftInteger)}),
                        "Too many tables");
    // The count is asked again after reopening, to show that the full directory is read back and
    // that the refused table is not in it.
    m.Reopen();
    EXPECT_EQ(m.db->TableCount(), 256);
}

TEST(DatabaseFile, NamesAreCutTo32BytesOnACharacterBoundary) {
    TMemDb m;
    const std::string forty(40, 'N');
    // 31 ASCII bytes then a two-byte character: the character does not fit and is dropped.
    const std::string utf8 = std::string(31, 'u') + "\xC3\xA9" + "tail";
    m.db->AddTable(forty, {Field(utf8, TFieldType::ftInteger)});
    const auto& b = m.Bytes();
    // The table's header starts at 3821, where the empty database ended, and its first field entry
    // 49 bytes later. The stored name takes at most 32 of the 33 bytes.
    EXPECT_EQ(RawText(b, 3821, 33), std::string(32, 'N'));
    EXPECT_EQ(RawText(b, 3821 + 49, 33), std::string(31, 'u'));
    // Two names that agree in their stored form are the same name.
    EXPECT_LEAFDB_ERROR(m.db->AddTable(std::string(32, 'N') + "other", InfoFields()),
                        "Duplicate table name '" + std::string(32, 'N') + "other'");
}

TEST(DatabaseFile, AutoIncFieldGetsAPrimaryIndex) {
    TMemDb m;
    m.db->AddTable("T",
                   {Field("NAME", TFieldType::ftString, 10), Field("ID", TFieldType::ftAutoInc)});
    const auto& b = m.Bytes();
    // The index area follows the 96 field slots: 49 + 96 * 43 = 4177 holds the index count, and
    // the first index entry comes four bytes later.
    const int64_t ie = 3821 + 4181;
    EXPECT_EQ(RawI32(b, 3821 + 4177), 1);
    EXPECT_EQ(RawText(b, ie, 33), "ID");
    EXPECT_EQ(b[ie + 33], tiPrimary);
    // Key fields are stored by zero-based position, so ID, the second field, is 1. An entry has
    // eight key slots, and the loop below expects -1 in the unused ones because 0 would mean the
    // first field.
    EXPECT_EQ(RawI32(b, ie + 34), 1);
    for (int k = 1; k < 8; ++k)
        EXPECT_EQ(RawI32(b, ie + 34 + 4 * k), -1);
    EXPECT_EQ(RawI32(b, ie + 66), 3821 + 4821); // the file length when the index was made
    EXPECT_EQ(RawI32(b, ie + 70), 0);
}

TEST(DatabaseFile, AddIndexRefusals) {
    TMemDb m;
    // The AutoInc field already gives T a primary index named ID. Two cases below depend on it:
    // 'id' is a duplicate name, and a second tiPrimary index is refused.
    m.db->AddTable("T", {Field("A", TFieldType::ftInteger), Field("B", TFieldType::ftString, 9),
                         Field("ID", TFieldType::ftAutoInc)});
    struct Case {
        std::string table, index;
        std::vector<std::string> keys;
        uint8_t options;
        std::string message;
    };
    const Case cases[] = {
        {"", "I", {"A"}, 0, "Invalid table name ''"},
        {"T", "", {"A"}, 0, "Invalid index name ''"},
        {"NONE", "I", {"A"}, 0, "Table 'NONE' not found"},
        {"T", "id", {"A"}, 0, "Duplicate index name 'id'"},
        {"T", "P", {"A"}, tiPrimary, "Duplicate primary index"},
        {"T", "I", {}, 0, "Field name expected"},
        {"T", "I", {"A", "a"}, 0, "Duplicate field name 'a'"},
        {"T", "I", {"C"}, 0, "Field 'C' not found"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> before = m.Bytes();
        EXPECT_LEAFDB_ERROR(m.db->AddIndex(c.table, c.index, c.keys, c.options), c.message);
        EXPECT_EQ(m.Bytes(), before) << c.message;
    }
    // Seven more indexes join the automatic one, which makes eight, the most a table accepts. The
    // ninth is refused although its name and key are valid.
    for (int i = 1; i < 8; ++i)
        m.db->AddIndex("T", "I" + std::to_string(i), {"B", "A"}, tiUnique);
    EXPECT_LEAFDB_ERROR(m.db->AddIndex("T", "I9", {"A"}, 0), "Too many indexes");
}

TEST(DatabaseFile, SignatureAndVersion) {
    struct Case {
        std::string version;
        std::string message; // empty: opens
    };
    const Case cases[] = {
        {"1.00", "Version 1.00 is not compatible"},
        {"2.1", "Version of database file is too High"},
        {"3", "Version of database file is too High"},
        {"1.5", ""},
        {"2.0", ""},
    };
    for (const Case& c : cases) {
        TMemoryStream stream;
        ASSERT_TRUE(TLeafDBFileIO::CreateDatabase(stream, {}));
        // All five version bytes are cleared first because the texts differ in length. Writing "3"
        // straight over "2.0" would leave "3.0" and test another version.
        std::fill(stream.Bytes().begin() + 7, stream.Bytes().begin() + 12, 0);
        std::copy(c.version.begin(), c.version.end(), stream.Bytes().begin() + 7);
        if (c.message.empty())
            EXPECT_NO_THROW(TLeafDBFileIO::OpenStream(stream)) << c.version;
        else
            EXPECT_LEAFDB_ERROR(TLeafDBFileIO::OpenStream(stream), c.message);
    }
    TMemoryStream bad(":BAD");
    ASSERT_TRUE(TLeafDBFileIO::CreateDatabase(bad, {}));
    // Only the case of the first letter changes, which shows that the signature is compared
    // exactly, unlike table names.
    bad.Bytes()[0] = 'l';
    EXPECT_LEAFDB_ERROR(TLeafDBFileIO::OpenStream(bad), "Database file ':BAD' is a invalid LeafDB");
    TMemoryStream tiny(":TINY");
    // Shorter than the seven-byte signature: a truncated file must give the same message as a
    // wrong signature, not a read error.
    tiny.Bytes() = {'L', 'e'};
    EXPECT_LEAFDB_ERROR(TLeafDBFileIO::OpenStream(tiny),
                        "Database file ':TINY' is a invalid LeafDB");
}

TEST(DatabaseFile, DiskFiles) {
    // The process id in the directory name keeps test runs in parallel processes from deleting or
    // replacing each other's files.
    const std::string dir = ::testing::TempDir() + "leafdb_disk_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/album.fvl";
    EXPECT_LEAFDB_ERROR(TLeafDBFileIO::OpenFile(path, false), "Cannot open file " + path);
    // The parent directory does not exist. Creation reports this by returning false, while opening
    // a missing file throws.
    EXPECT_FALSE(TLeafDBFileIO::CreateDatabaseFile(dir + "/missing/x.fvl", {}));
    ASSERT_TRUE(TLeafDBFileIO::CreateDatabaseFile(path, {}));
    {
        auto db = TLeafDBFileIO::OpenFile(path, false);
        db->AddTable("INFO", InfoFields());
    } // closing flushes
    EXPECT_EQ(std::filesystem::file_size(path), 3821u + 4821u);
    auto ro = TLeafDBFileIO::OpenFile(path, true);
    EXPECT_EQ(ro->TableNames(), std::vector<std::string>{"INFO"});
    EXPECT_LEAFDB_ERROR(ro->AddTable("PAGE", PageFields()), "Cannot modify a read-only database");
    // Creating replaces an existing file.
    ro.reset();
    ASSERT_TRUE(TLeafDBFileIO::CreateDatabaseFile(path, {}));
    // Back to the size of an empty database: the 4821 bytes of the old INFO table must not remain
    // behind the new header.
    EXPECT_EQ(std::filesystem::file_size(path), 3821u);
    std::filesystem::remove_all(dir);
}

TEST(DatabaseFile, CreationThatCannotWriteReportsFalse) {
    TMemoryStream inner;
    TFailingFile failing(inner);
    failing.FailWritesAfter(0);
    EXPECT_FALSE(TLeafDBFileIO::CreateDatabase(failing, {}));
    TMemoryStream used;
    used.Bytes() = {1, 2, 3};
    // Creation needs an empty target. One that already holds bytes is refused with false, and its
    // three bytes stay as they were.
    EXPECT_FALSE(TLeafDBFileIO::CreateDatabase(used, {}));
    EXPECT_EQ(used.Bytes().size(), 3u);
}

TEST(DatabaseFile, EncryptedCreationAndPasswords) {
    for (const char* algo : {"Blowfish", "Twofish", "Gost"}) {
        TCreateOptions options;
        options.encrypt = true;
        options.encryptionName = algo;
        options.password = "Secret";
        TMemoryStream stream;
        ASSERT_TRUE(TLeafDBFileIO::CreateDatabase(stream, options));
        // The reserved block: 257 zero bytes encrypted under the password's key.
        TEncryptMgr mgr;
        // The algorithm is selected before the key is set, and the key before encrypting, so that
        // the expected bytes come from the same state as those in the file.
        mgr.Select(algo);
        mgr.InitKey("Secret");
        std::vector<uint8_t> expected(257, 0);
        mgr.EncryptBuffer(expected.data(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), stream.Bytes().begin() + 12));
        // Only the first 257 reserved bytes are encrypted. From 269 up to the header at 2317 the
        // block stays zero even in an encrypted database.
        EXPECT_TRUE(std::all_of(stream.Bytes().begin() + 12 + 257, stream.Bytes().begin() + 2317,
                                [](uint8_t x) { return x == 0; }));
        auto db = TLeafDBFileIO::OpenStream(stream);
        // Passwords are case-sensitive. The wrong ones are tried first, so the last check also
        // shows that a failed attempt does not block the right password.
        EXPECT_FALSE(db->CheckPassword("secret"));
        EXPECT_FALSE(db->CheckPassword(""));
        EXPECT_TRUE(db->CheckPassword("Secret"));
    }
    TMemoryStream plain;
    ASSERT_TRUE(TLeafDBFileIO::CreateDatabase(plain, {}));
    EXPECT_TRUE(TLeafDBFileIO::OpenStream(plain)->CheckPassword("anything"));

    TCreateOptions unknown;
    unknown.encrypt = true;
    unknown.encryptionName = "AES";
    TMemoryStream target;
    EXPECT_LEAFDB_ERROR(TLeafDBFileIO::CreateDatabase(target, unknown),
                        "Encryption algorithm module 'AES' not found");
    // The algorithm is looked up before the first write, so the target is still empty. The LZMA
    // case below reuses it and depends on that, as creation refuses a target that holds bytes.
    EXPECT_TRUE(target.Bytes().empty());
    // An unknown compression name is written and refused when the file is opened.
    TCreateOptions lzma;
    lzma.compressionName = "LZMA";
    ASSERT_TRUE(TLeafDBFileIO::CreateDatabase(target, lzma));
    EXPECT_LEAFDB_ERROR(TLeafDBFileIO::OpenStream(target),
                        "Compression algorithm module 'LZMA' not found");
}

TEST(DatabaseFile, WriteLockTimesOutAndIsAlwaysReleased) {
    TMemoryStream stream;
    ASSERT_TRUE(TLeafDBFileIO::CreateDatabase(stream, {}));
    TFailingFile file(stream);
    // The destructor of db flushes into file, so file and stream must outlive it. Declaring db
    // last ensures this, because locals are destroyed in reverse order.
    auto db = TLeafDBFileIO::OpenStream(file);
    // A wait of 1 ms keeps the test short. The count must not be 0, which would retry without end
    // while the lock stays busy.
    db->SetLockRetry(3, 1);
    file.SetLockBusy(true);
    EXPECT_LEAFDB_ERROR(db->AddTable("INFO", InfoFields()), "Wait for unlock time out");
    EXPECT_EQ(file.LockCalls(), 4); // one try and three retries
    file.SetLockBusy(false);
    // A refusal leaves AddTable by an exception, and the lock must be free afterwards just as it
    // is after a successful call.
    EXPECT_LEAFDB_ERROR(db->AddTable("T", {}), "Field name expected");
    EXPECT_FALSE(file.Locked());
    db->AddTable("INFO", InfoFields());
    EXPECT_FALSE(file.Locked());
}

} // namespace
} // namespace folivo::leafdb
