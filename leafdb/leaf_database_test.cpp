/*
 * Exercises the database, its cursors, batches and the default session end to end, from saving an
 * album to locks, crashes and passwords. A cursor reaches its database by name: the session hands
 * it a database object registered under that name, or a temporary one if there is none. SaveAlbum
 * writes the file that several tests start from, and scratch directories keep those files apart.
 * The default session is shared by the tests in the process, so lock settings and the login
 * handler have to be put back after use.
 */
#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"
#include "leafdb/leaf_test_support.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace folivo::leafdb {
namespace {

using namespace testing;

// Saves a small album the way the album code does and returns the path.
std::string SaveAlbum(const TScratchDir& dir, int pages = 3, int itemsPerPage = 4) {
    const std::string path = dir.File("album.fvl");
    TLeafDatabase db;
    // The cursors below carry the same name, so the session gives them this object instead of
    // creating a temporary database.
    db.SetDatabaseName(path);
    EXPECT_TRUE(db.CreateDatabase(path));
    EXPECT_TRUE(db.CreateTable("INFO", InfoFields()));
    EXPECT_TRUE(db.CreateTable("PAGE", PageFields()));
    EXPECT_TRUE(db.CreateTable("ITEM", ItemFields()));
    // While the batch runs, the session leaves the connection open when a client count drops to
    // zero. Without it, info.Close() below would disconnect db before the pages are written.
    TLeafBatch batch(db);
    TLeafTable info, page, item;
    for (TLeafTable* t : {&info, &page, &item})
        t->SetDatabaseName(path);
    info.SetTableName("INFO");
    page.SetTableName("PAGE");
    item.SetTableName("ITEM");
    info.Open();
    info.Append();
    info.FieldByName("NAME").SetAsString("Version");
    info.FieldByName("VALUE").SetAsString("3");
    info.Post();
    info.Close();
    page.Open();
    item.Open();
    // With the defaults this writes 3 pages and 3 * 4 = 12 items, ordered by PAGEID and then
    // ITEMID. The reading test computes its expected values from that order.
    for (int p = 0; p < pages; ++p) {
        page.Append();
        page.FieldByName("PAGEID").SetAsInteger(p);
        page.FieldByName("NAME").SetAsString("Page " + std::to_string(p));
        page.FieldByName("ITEMCOUNT").SetAsInteger(itemsPerPage);
        page.Post();
        for (int i = 0; i < itemsPerPage; ++i) {
            item.Append();
            item.FieldByName("PAGEID").SetAsInteger(p);
            item.FieldByName("ITEMID").SetAsInteger(i);
            item.FieldByName("PROPNAME").SetAsString("CLASSNAME");
            item.FieldByName("PROPVALUE").SetAsString("TPhoto" + std::to_string(i));
            item.Post();
        }
    }
    item.Close();
    page.Close();
    batch.Commit();
    // The cursors closed inside the batch and so did not disconnect db, which is why it is closed
    // here explicitly.
    db.Close();
    return path;
}

// Links db and the cursors only through the name in the default session, then checks that the
// connection follows the number of open cursors.
TEST(LeafDatabase, AlbumSaveThenOpenReadsEveryRowAndReconnectsAfterLastCursor) {
    TScratchDir dir;
    const std::string path = SaveAlbum(dir);
    TLeafDatabase db;
    db.SetMediumType(TLeafDBMediumType::mtDisk);
    db.SetDatabaseName(path);
    db.SetFileName(path);
    db.Open();
    std::vector<std::string> names;
    db.GetTableNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"INFO", "PAGE", "ITEM"}));
    // SaveAlbum passes nothing but the path to CreateDatabase, so these two lines pin down its
    // default settings.
    EXPECT_TRUE(db.Header().compressed);
    EXPECT_EQ(db.Header().compressionName, "ZLIB");

    TLeafTable item;
    item.SetMediumType(db.MediumType());
    item.SetDatabaseName(db.DatabaseName());
    item.SetTableName("ITEM");
    item.Open();
    EXPECT_EQ(item.RecordCount(), 12);
    int rows = 0;
    for (item.First(); !item.Eof(); item.Next(), ++rows) {
        // Row 5, for example, has to be on page 5 / 4 = 1 and hold item 5 % 4 = 1, that is
        // "TPhoto1".
        EXPECT_EQ(item.FieldByName("PAGEID").AsInteger(), rows / 4);
        // The lower-case name is deliberate: it has to find the field PROPVALUE.
        EXPECT_EQ(item.FieldByName("propvalue").AsString(), "TPhoto" + std::to_string(rows % 4));
    }
    EXPECT_EQ(rows, 12);
    // ReleaseDatabase looks at the client count, not at who opened the database, so db disconnects
    // although the test called Open on it itself.
    item.Close();
    // The last cursor disconnected the database; the next one connects it again.
    EXPECT_FALSE(db.Connected());
    // No medium type is set here: AcquireDatabase uses the cursor's type only when it has to
    // create a database, and db already has this name.
    TLeafTable page;
    page.SetDatabaseName(path);
    page.SetTableName("PAGE");
    page.Open();
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(page.RecordCount(), 3);
    page.Close();
}

TEST(LeafDatabase, CursorOnAPathUsesATemporaryDatabaseFreedAtClose) {
    TScratchDir dir;
    const std::string path = SaveAlbum(dir);
    TLeafSession& session = TLeafSession::Default();
    TLeafTable info;
    info.SetDatabaseName(path);
    info.SetTableName("INFO");
    info.Open();
    // This pointer is good only until info.Close(), which destroys the temporary database; after
    // that, only a new lookup by name is valid.
    TLeafDatabase* temp = session.FindDatabase(path);
    ASSERT_NE(temp, nullptr);
    EXPECT_TRUE(temp->IsTemporary());
    EXPECT_EQ(temp->ClientCount(), 1);
    EXPECT_EQ(info.FieldByName("NAME").AsString(), "Version");
    info.Close();
    // The close took the client count from 1 to 0, so the session freed the database and the name
    // is unknown again.
    EXPECT_EQ(session.FindDatabase(path), nullptr);

    // A database object taking the name of an unused temporary one frees it.
    info.SetDatabaseName(path);
    info.SetTableName("INFO");
    info.Open();
    info.Close();
    TLeafDatabase named;
    named.SetDatabaseName(path);
    EXPECT_EQ(session.FindDatabase(path), &named);
}

// Writes through one connection, then reads the bytes back through a second stream, to show that
// the stream holds the whole database and the connection adds nothing to it.
TEST(LeafDatabase, MemoryDatabaseByNameKeepsItsBytesAcrossConnections) {
    auto stream = std::make_unique<TMemoryStream>();
    const std::string name = MemoryDatabaseName(*stream);
    // A colon and eight hexadecimal digits make nine characters. The search below starts at index
    // 1 to step over the colon.
    ASSERT_EQ(name.size(), 9u);
    EXPECT_EQ(name[0], ':');
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF", 1), std::string::npos);
    // Asking again for the same stream has to give the same name, or a cursor and a database
    // naming it separately would not meet.
    EXPECT_EQ(MemoryDatabaseName(*stream), name);
    {
        TLeafDatabase db;
        db.SetMediumType(TLeafDBMediumType::mtMemory);
        db.SetDatabaseName(name);
        ASSERT_TRUE(db.CreateDatabase(name));
        db.CreateTable("IMAGE", {Field("NAME", TFieldType::ftString, 500),
                                 Field("VALUE", TFieldType::ftBlob)});
        TLeafTable image;
        image.SetMediumType(TLeafDBMediumType::mtMemory);
        image.SetDatabaseName(name);
        image.SetTableName("IMAGE");
        image.Open();
        image.Append();
        image.FieldByName("NAME").SetAsString("a.jpg");
        image.FieldByName("VALUE").SetAsBytes({1, 2, 3});
        image.Post();
        image.Close();
        // image was the only client, so its close disconnected db. The bytes stay, because the
        // test owns the stream.
        EXPECT_FALSE(db.Connected());
    }
    const size_t size = stream->Bytes().size();
    // A file with a table and a row has to be larger than its fixed prefix alone.
    EXPECT_GT(size, static_cast<size_t>(kPrefixSize));

    // The player's way: a copy of the bytes in a new stream, opened by its name.
    TMemoryStream copy;
    copy.Bytes() = stream->Bytes();
    // Declared after copy and so destroyed before it, which keeps the stream alive for as long as
    // the cursor may read from it.
    TLeafTable image;
    // No database object has the name of this stream, so the session creates a temporary one and
    // takes the medium type from the cursor.
    image.SetMediumType(TLeafDBMediumType::mtMemory);
    image.SetDatabaseName(MemoryDatabaseName(copy));
    image.SetTableName("IMAGE");
    image.Open();
    // There is no call to First: an opened cursor already stands on the first row.
    EXPECT_EQ(image.FieldByName("VALUE").AsBytes(), (std::vector<uint8_t>{1, 2, 3}));
    image.Close();

    // A name outlives its stream only as a refusal.
    stream.reset();
    TLeafDatabase gone;
    gone.SetMediumType(TLeafDBMediumType::mtMemory);
    gone.SetDatabaseName(name);
    // Setting the name of a vanished stream is accepted; the refusal comes at Open, with the
    // message a missing file on disk gives.
    EXPECT_LEAFDB_ERROR(gone.Open(), "Cannot open file " + name);
    EXPECT_FALSE(gone.Connected());
}

// A database on a file object of the caller's (here a disk cache that loses power): what
// was synced survives the crash whole, what was not is gone, and nothing works after it.
TEST(LeafDatabase, OpensAnyFileObjectAndACrashKeepsWhatWasSynced) {
    // The folder does not have to exist, because reads and writes go to the file object; the path
    // only serves as the name that links cursor and database.
    const std::string name = "/nowhere/album.fvl";
    // Holds what survives the crash. The failing file in front of it passes written data on only
    // when it is synced.
    TMemoryStream disk;
    TCrashPlan plan;
    TFailingFile file(disk);
    file.SetCrashPlan(plan);
    auto addInfo = [](TLeafTable& t, const std::string& key) {
        t.Append();
        t.FieldByName("NAME").SetAsString(key);
        t.Post();
    };
    {
        TLeafDatabase db;
        db.SetDatabaseName(name);
        db.SetFileObject(&file);
        ASSERT_TRUE(db.CreateDatabase(name));
        db.CreateTable("INFO", InfoFields());
        TLeafTable info;
        info.SetDatabaseName(name);
        info.SetTableName("INFO");
        info.Open();
        addInfo(info, "SYNCED");
        // Marks the border between the rows: SYNCED gets to disk here, and what is posted later
        // needs another flush.
        db.FlushCache();
        addInfo(info, "WRITTEN"); // reaches the disk cache only
        // file counts what was written since the last sync and disk does not; the difference is
        // 552 bytes.
        EXPECT_EQ(disk.Bytes().size(), file.Size() - 552);
        // plan.steps is the count reached so far, so the crash falls into the operations that
        // follow and not into the rows above.
        plan.crashAt = plan.steps;
        addInfo(info, "CRASHED"); // a failed write-through surfaces at the next flush
        EXPECT_THROW(db.FlushCache(), LeafDBException);
        EXPECT_TRUE(plan.crashed);
        uint8_t byte;
        // After the crash the file object refuses reading and syncing as well, so nothing can slip
        // through to disk late.
        EXPECT_THROW(file.ReadAt(0, &byte, 1), LeafDBException);
        EXPECT_THROW(file.Sync(), LeafDBException);
    }
    TLeafTable info;
    // Opens the surviving bytes directly as a memory database, past the failed file object.
    info.SetMediumType(TLeafDBMediumType::mtMemory);
    info.SetDatabaseName(MemoryDatabaseName(disk));
    info.SetTableName("INFO");
    info.Open();
    std::vector<std::string> keys;
    for (info.First(); !info.Eof(); info.Next())
        keys.push_back(info.FieldByName("NAME").AsString());
    // One key proves two things: the unsynced rows are gone, and the table is still readable
    // without them.
    EXPECT_EQ(keys, std::vector<std::string>{"SYNCED"});
}

TEST(LeafDatabase, BadMemoryNamesAreRefused) {
    // The first and last names lack the colon, ":" has no digits, G is not a hexadecimal digit,
    // and ":123456789" has nine digits where eight are allowed.
    for (const std::string name : {"/tmp/album.fvl", ":", ":12G4", ":123456789", "12345678"}) {
        SCOPED_TRACE(name);
        TLeafDatabase db;
        db.SetMediumType(TLeafDBMediumType::mtMemory);
        db.SetDatabaseName(name);
        EXPECT_LEAFDB_ERROR(db.Open(), "Invalid database name '" + name + "'");
        EXPECT_FALSE(db.Connected());
        // Creation checks the name too and throws, where it could also have returned false.
        EXPECT_LEAFDB_ERROR(db.CreateDatabase(name), "Invalid database name '" + name + "'");
    }
}

TEST(LeafDatabase, MissingFilesAndFoldersFailCleanly) {
    TScratchDir dir;
    TLeafDatabase db;
    const std::string missing = dir.File("nothing.fvl");
    db.SetDatabaseName(missing);
    EXPECT_LEAFDB_ERROR(db.Open(), "Cannot open file " + missing);
    EXPECT_FALSE(db.Connected());
    // A file that cannot be created is reported by the return value, not by an exception. Unknown
    // module names further down do throw.
    EXPECT_FALSE(db.CreateDatabase(dir.File("no/such/folder/a.fvl")));
    // db was never opened successfully, so there is no header to return.
    EXPECT_LEAFDB_ERROR(db.Header(), "Cannot perform this operation on a closed database");

    TLeafDatabase unnamed;
    EXPECT_LEAFDB_ERROR(unnamed.Open(), "Database name missing");
    EXPECT_LEAFDB_ERROR(unnamed.SetSessionName("Nobody"), "Invalid session name Nobody");
    EXPECT_LEAFDB_ERROR(unnamed.CreateDatabase(missing, true, 0, "LZMA", false, "Gost", "", false),
                        "Compression algorithm module 'LZMA' not found");
    EXPECT_LEAFDB_ERROR(unnamed.CreateDatabase(missing, true, 0, "ZLIB", true, "Rot13", "", false),
                        "Encryption algorithm module 'Rot13' not found");

    // Not a database at all.
    const std::string text = dir.File("notes.txt");
    { std::ofstream(text) << "hello, this is no database"; }
    // The failed open above left db closed, which is why its name may still be changed.
    db.SetDatabaseName(text);
    EXPECT_LEAFDB_ERROR(db.Open(), "Database file '" + text + "' is a invalid LeafDB");
    EXPECT_FALSE(db.Connected());
}

TEST(LeafDatabase, ReadOnlyFileReadsButRefusesChanges) {
    TScratchDir dir;
    const std::string path = SaveAlbum(dir);
    // Takes write permission away from the file itself, while the database object keeps its
    // default settings.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read);
    TLeafDatabase db;
    db.SetDatabaseName(path);
    db.Open();
    // Opening falls back to reading instead of failing, and the database remembers that the file
    // cannot be written.
    EXPECT_TRUE(db.IsReadOnlyFile());
    EXPECT_LEAFDB_ERROR(db.CreateTable("MORE", InfoFields()), "Cannot modify a read-only database");
    TLeafTable page;
    page.SetDatabaseName(path);
    page.SetTableName("PAGE");
    page.Open();
    EXPECT_EQ(page.RecordCount(), 3);
    EXPECT_EQ(page.FieldByName("NAME").AsString(), "Page 0");
    // Refused when the change begins, not at Post, so the cursor does not enter an editing state.
    EXPECT_LEAFDB_ERROR(page.Append(), "Cannot modify a read-only dataset");
    EXPECT_LEAFDB_ERROR(page.Edit(), "Cannot modify a read-only dataset");
    EXPECT_LEAFDB_ERROR(page.Delete(), "Cannot modify a read-only dataset");
    page.Close();
    db.Close();

    // ReadOnly on the database object does the same for a writable file.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    // Allowed only because db is closed; on an open database the call is refused.
    db.SetReadOnly(true);
    page.SetDatabaseName(path);
    page.SetTableName("PAGE");
    page.Open();
    EXPECT_LEAFDB_ERROR(page.Append(), "Cannot modify a read-only dataset");
    EXPECT_LEAFDB_ERROR(db.CreateTable("MORE", InfoFields()), "Cannot modify a read-only database");
}

TEST(LeafDatabase, PropertiesOfAnOpenDatabaseAndNamesAreGuarded) {
    TScratchDir dir;
    const std::string path = SaveAlbum(dir);
    TLeafDatabase db;
    db.SetDatabaseName(path);
    db.Open();
    // The five property setters and CreateDatabase below share this message.
    const std::string open = "Cannot perform this operation on an open database";
    EXPECT_LEAFDB_ERROR(db.SetDatabaseName("other"), open);
    EXPECT_LEAFDB_ERROR(db.SetFileName("other"), open);
    EXPECT_LEAFDB_ERROR(db.SetMediumType(TLeafDBMediumType::mtMemory), open);
    EXPECT_LEAFDB_ERROR(db.SetExclusive(true), open);
    EXPECT_LEAFDB_ERROR(db.SetReadOnly(true), open);
    // Replacing the file the database has open would destroy it under its feet.
    EXPECT_LEAFDB_ERROR(db.CreateDatabase(path), open);

    TLeafDatabase twin;
    std::string upper = path;
    // std::toupper is undefined for negative values, so each character goes through unsigned char
    // first.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Names are compared without regard to case, so the upper-case path counts as the one db
    // already holds.
    EXPECT_LEAFDB_ERROR(twin.SetDatabaseName(upper), "Duplicate database name '" + upper + "'");

    // Table names are refused as the engine refuses them, nothing is written.
    EXPECT_LEAFDB_ERROR(db.CreateTable("", InfoFields()), "Invalid table name ''");
    EXPECT_LEAFDB_ERROR(db.CreateTable("A\tB", InfoFields()), "Invalid table name 'A\tB'");
    // Table names ignore case too, so "info" collides with INFO.
    EXPECT_LEAFDB_ERROR(db.CreateTable("info", InfoFields()), "Duplicate table name 'info'");
    std::vector<std::string> names;
    db.GetTableNames(names);
    // Still the three tables of the album, so none of the refused calls left a trace.
    EXPECT_EQ(names.size(), 3u);
    db.Close();
    // Makes the list four entries long, so the next check shows that a closed database empties the
    // caller's list instead of leaving or extending it.
    names.push_back("x");
    db.GetTableNames(names);
    EXPECT_TRUE(names.empty());
}

TEST(LeafDatabase, WriteLockHeldByAnotherProcessTimesOutAndIsAlwaysReleased) {
    TScratchDir dir;
    const std::string path = SaveAlbum(dir);
    TLeafSession& session = TLeafSession::Default();
    // Three retries of 20 ms keep the test short and give the lower bound of 3 * 20 = 60 ms
    // checked below.
    session.SetLockRetryCount(3);
    session.SetLockWaitTime(20);
    TLeafTable item;
    item.SetDatabaseName(path);
    item.SetTableName("ITEM");
    item.Open();
    {
        // Holds the file's write lock until the end of this scope, so the Post inside has to run
        // out of retries.
        TLockHolder holder(path);
        item.Append();
        item.FieldByName("PROPNAME").SetAsString("X");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_LEAFDB_ERROR(item.Post(), "Wait for unlock time out");
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
        EXPECT_EQ(item.State(), TDataSetState::dsInsert); // the values can be posted later
    }
    // The failed Post must not leave a lock of its own behind, or other processes would stay shut
    // out.
    EXPECT_TRUE(OtherProcessCanLock(path));
    // Posts the same values again without a new Append, which works because the cursor stayed in
    // insert state. The count goes from 12 to 13.
    item.Post();
    EXPECT_TRUE(OtherProcessCanLock(path));
    EXPECT_EQ(item.RecordCount(), 13);

    // A batch holds the lock until it ends, and its rows are in the file by then.
    {
        TLeafBatch batch(*item.Database());
        item.Append();
        item.FieldByName("PROPNAME").SetAsString("Y");
        item.Post();
        // Post alone would release the lock, as seen above; inside the batch it stays held until
        // Commit.
        EXPECT_FALSE(OtherProcessCanLock(path));
        batch.Commit();
    }
    EXPECT_TRUE(OtherProcessCanLock(path));
    item.Close();
    session.SetLockRetryCount(-5);
    EXPECT_EQ(session.LockRetryCount(), 0);
    // The 0 stored above means retrying without end, and this session is shared, so a later test
    // meeting a lock could hang without the reset.
    session.SetLockRetryCount(TLeafSession::kDefaultLockRetryCount);
    session.SetLockWaitTime(TLeafSession::kDefaultLockWaitTime);

    // item was the last client, so its temporary database is gone and this cursor reads the rows
    // afresh from the file: 12 + 1 + 1 = 14.
    TLeafTable check;
    check.SetDatabaseName(path);
    check.SetTableName("ITEM");
    check.Open();
    EXPECT_EQ(check.RecordCount(), 14);
    check.Last();
    EXPECT_EQ(check.FieldByName("PROPNAME").AsString(), "Y");
}

// Gives each test an encrypted file with one INFO row and no open connection, so access is decided
// anew by the test.
class LeafDatabaseEncrypted : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = m_dir.File("secret.fvl");
        TLeafDatabase db;
        db.SetDatabaseName(m_path);
        ASSERT_TRUE(db.CreateDatabase(m_path, true, 0, "ZLIB", true, "Blowfish", "s3cret", false));
        // Creating the file with a password is not enough: without this call the cursor below
        // would need a login handler and be refused.
        db.SetPassword("s3cret");
        db.CreateTable("INFO", InfoFields());
        TLeafTable info;
        info.SetDatabaseName(m_path);
        info.SetTableName("INFO");
        info.Open();
        info.Append();
        info.FieldByName("NAME").SetAsString("hidden");
        info.Post();
    }
    // The handler sits in the process-wide session and may refer to local variables of the
    // finished test, so it has to go before another test opens something.
    void TearDown() override { TLeafSession::Default().SetLoginHandler({}); }

    // Opens INFO through a temporary database and returns NAME of the first row.
    std::string OpenInfo() {
        TLeafTable info;
        info.SetDatabaseName(m_path);
        info.SetTableName("INFO");
        // If a test has its own database object named m_path, that one is used instead of a
        // temporary. When Open throws, the cursor is destroyed on the way out.
        info.Open();
        return info.FieldByName("NAME").AsString();
    }

    TScratchDir m_dir;
    std::string m_path;
};

TEST_F(LeafDatabaseEncrypted, PasswordPromptDecides) {
    // No handler: refused.
    EXPECT_LEAFDB_ERROR(OpenInfo(), "Access denied");
    // The access check fails after the cursor was counted as a client, so AcquireDatabase releases
    // it again and the temporary database goes with it.
    EXPECT_EQ(TLeafSession::Default().FindDatabase(m_path), nullptr);

    int asked = 0;
    std::string answer;
    bool ok = true;
    // Captures by reference, so changing ok and answer between the calls changes what the next
    // prompt gives.
    TLeafSession::Default().SetLoginHandler([&](const std::string& file, std::string& password) {
        ++asked;
        EXPECT_EQ(file, m_path);
        password = answer;
        return ok;
    });
    // Cancel aborts silently and releases the temporary database.
    ok = false;
    EXPECT_THROW(OpenInfo(), LeafDBAbortException);
    EXPECT_EQ(TLeafSession::Default().FindDatabase(m_path), nullptr);
    ok = true;
    answer = "wrong";
    EXPECT_LEAFDB_ERROR(OpenInfo(), "Access denied");
    answer = "s3cret";
    EXPECT_EQ(OpenInfo(), "hidden");
    // Cancel, wrong password and right password make three prompts. A wrong answer is refused at
    // once, without asking a second time.
    EXPECT_EQ(asked, 3);
}

TEST_F(LeafDatabaseEncrypted, GivenPasswordIsCheckedWithoutPrompt) {
    TLeafDatabase db;
    db.SetDatabaseName(m_path);
    // Needed for the checks after the refusal: without it, releasing the failed cursor would
    // disconnect db.
    db.SetKeepConnection(true);
    db.SetPassword("nope");
    EXPECT_LEAFDB_ERROR(OpenInfo(), "Access denied");
    EXPECT_TRUE(db.Connected());
    // The refused cursor was taken off the client count even though the connection stayed.
    EXPECT_EQ(db.ClientCount(), 0);
    // Unlike the name or the medium type, the password can be changed while the database is open,
    // and access is judged again without reconnecting.
    db.SetPassword("s3cret");
    EXPECT_TRUE(db.HasAccess());
    EXPECT_EQ(OpenInfo(), "hidden");
    EXPECT_TRUE(db.Header().encrypted);
    EXPECT_EQ(db.Header().encryptionName, "Blowfish");
}

} // namespace
} // namespace folivo::leafdb
