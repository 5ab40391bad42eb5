// LeafDB against SQLite on the album workload, side by side in one process.
//
//   album-rows: create a database with INFO (15 rows), PAGE (1,000) and ITEM (140,000 rows
//               of short property names and values, written item by item as an album save
//               writes them), close, reopen, read every row back in order with field access
//               by name.
//   blobs:      200 blobs of 300 KB of JPEG-like (incompressible) data, written, closed,
//               reopened and read back.
//
// SQLite does the same work in one transaction with prepared statements. Each line names the
// SQLite settings of its peer, and the two sides take turns run by run; before the read half
// of each run the database is dropped from the page cache, so both read from the disk:
//
//   *-sync            LeafDB calls FlushCache (one fsync) before it closes; SQLite commits
//                     with its default rollback journal and synchronous=FULL
//                     (sqlite-delete-full). SQLite's commit is atomic (the journal undoes a
//                     commit cut short), LeafDB's is not: SQLite does more here.
//   *-sync-nojournal  the same LeafDB against journal_mode=OFF, synchronous=FULL
//                     (sqlite-off-full): the same durability, neither side atomic.
//   *-sync-wal        against journal_mode=WAL, synchronous=NORMAL (sqlite-wal-normal): the
//                     commit appends to the log unsynced, and the checkpoint as the database
//                     closes syncs the log and the database.
//   blobs-sync-64k    against journal_mode=OFF, synchronous=FULL and page_size=65536
//                     (sqlite-off-full-64k), SQLite's pages as large as LeafDB's.
//   *-nosync          LeafDB closes without FlushCache; SQLite runs with its rollback journal
//                     and synchronous=OFF (sqlite-delete-off).
//
// Each figure is the median of several runs (at least 5); the comparison lines come last.
//
//   leafdb_bench [runs] [folder]      (defaults: 5 runs, the temporary folder)
#include "bench/bench_support.h"
#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace folivo::leafdb;
using folivo::bench::Median;
using folivo::bench::MsSince;
using folivo::bench::TClock;

namespace {

// Drops the database file from the page cache, so the read half starts from the disk.
void DropFromPageCache(const std::string& path) {
    // The shared helper takes a list of files, so the one path goes in as a list of a single
    // QString.
    folivo::bench::DropFromPageCache("leafdb_bench", {QString::fromStdString(path)});
}

constexpr int kInfoRows = 15;
constexpr int kPages = 1000;
// Ten consecutive rows make up one item, so this has to stay a multiple of 10 for every item to
// have its full set of properties: 140 rows are 14 items a page.
constexpr int kItemsPerPage = 140; // 140,000 ITEM rows
constexpr int kBlobs = 200;
// 307,200 bytes, which puts the 200 blobs at about 59 MB held in memory for the whole run. The
// read checks look at byte 100, so a blob must stay longer than that.
constexpr size_t kBlobSize = 300 * 1024;

enum class TDurability { Sync, NoSync };

// Property names and values of the kind an album stores.
const char* const kPropNames[] = {"CLASSNAME", "LEFT",     "TOP",   "WIDTH", "HEIGHT",
                                  "FILENAME",  "MASKNAME", "ANGLE", "TEXT",  "COLOR"};

// item is the row's index within its page, and its last digit picks the same property as in
// kPropNames: 0 is CLASSNAME, 5 FILENAME, 8 TEXT, and the rest get a number below 800. Page 2, row
// 15 gives IMG_2015.jpg; page 2, row 37 gives (62 + 629) % 800 = 691. The value depends on nothing
// but the arguments, so both databases store identical text.
std::string PropValue(int page, int item) {
    switch (item % 10) {
    case 0:
        return "TPhotoItem";
    case 5:
        return "/home/user/Pictures/holiday/IMG_" + std::to_string(page * 1000 + item) + ".jpg";
    case 8:
        return "A note on page " + std::to_string(page);
    default:
        return std::to_string((page * 31 + item * 17) % 800);
    }
}

// JPEG-like content: a JPEG start marker and then bytes that do not compress.
std::vector<std::vector<uint8_t>> MakeBlobs() {
    // The fixed seed gives the same bytes in every process, so results from separate runs of the
    // program are about the same data.
    std::mt19937 rng(1234);
    std::vector<std::vector<uint8_t>> blobs(kBlobs, std::vector<uint8_t>(kBlobSize));
    for (auto& blob : blobs) {
        for (size_t i = 0; i < blob.size(); i += 4) {
            // One draw fills four bytes. The min shortens the last copy when the size is not a
            // multiple of 4; with 307,200 bytes it never does, and a blob takes 76,800 draws.
            const uint32_t r = rng();
            std::copy_n(reinterpret_cast<const uint8_t*>(&r), std::min<size_t>(4, blob.size() - i),
                        blob.data() + i);
        }
        // The marker overwrites the first four random bytes, so the blob keeps its size.
        blob[0] = 0xFF;
        blob[1] = 0xD8;
        blob[2] = 0xFF;
        blob[3] = 0xE0;
    }
    return blobs;
}

// An ordinary function and not an assert, so calls with side effects passed as ok, such as
// creating the database or stepping a statement, still run in a build with NDEBUG. The message is
// a plain pointer, which keeps a passing check cheap inside the timed loops.
void Check(bool ok, const char* what) {
    if (!ok) {
        folivo::bench::Fail("leafdb_bench", what);
    }
}

// ---- LeafDB ----

struct TTimes {
    // Both halves are in milliseconds.
    double write = 0;
    double read = 0;
    double Total() const { return write + read; }
};

// Writes and reads the album under two separate clocks, with the cache drop between them and
// counted in neither. Each half sits in its own block, so the destructors of its database and
// tables run before its time is taken. SqliteAlbumRows has to store the same rows in the same
// order for the comparison to hold.
TTimes LeafAlbumRows(const std::string& path, TDurability durability) {
    TTimes t;
    auto start = TClock::now();
    {
        TLeafDatabase db;
        db.SetDatabaseName(path);
        Check(db.CreateDatabase(path), "create");
        // The string lengths here and below match the VARCHAR lengths in SqliteAlbumRows; change
        // both together.
        db.CreateTable("INFO", {{"NAME", TFieldType::ftString, 50, 0},
                                {"VALUE", TFieldType::ftString, 500, 0}});
        db.CreateTable("PAGE", {{"PAGEID", TFieldType::ftInteger, 0, 0},
                                {"NAME", TFieldType::ftString, 100, 0},
                                {"BACKGROUND", TFieldType::ftString, 100, 0},
                                {"ITEMCOUNT", TFieldType::ftInteger, 0, 0}});
        db.CreateTable("ITEM", {{"PAGEID", TFieldType::ftInteger, 0, 0},
                                {"ITEMID", TFieldType::ftInteger, 0, 0},
                                {"PROPNAME", TFieldType::ftString, 50, 0},
                                {"PROPVALUE", TFieldType::ftString, 500, 0}});
        // Declared after db and before the tables, so on leaving the block the tables go first,
        // then the batch, then the database.
        TLeafBatch batch(db);
        TLeafTable info, page, item;
        // The tables find their database by name: this has to be the same path that db was given
        // in SetDatabaseName.
        for (TLeafTable* c : {&info, &page, &item})
            c->SetDatabaseName(path);
        info.SetTableName("INFO");
        page.SetTableName("PAGE");
        item.SetTableName("ITEM");
        info.Open();
        for (int i = 0; i < kInfoRows; ++i) {
            info.Append();
            info.FieldByName("NAME").SetAsString("Property" + std::to_string(i));
            info.FieldByName("VALUE").SetAsString("Value " + std::to_string(i));
            info.Post();
        }
        info.Close();
        page.Open();
        item.Open();
        // Each PAGE row is followed at once by its own ITEM rows, so both tables stay open and the
        // writes alternate between them.
        for (int p = 0; p < kPages; ++p) {
            page.Append();
            page.FieldByName("PAGEID").SetAsInteger(p);
            page.FieldByName("NAME").SetAsString("Page " + std::to_string(p));
            page.FieldByName("BACKGROUND").SetAsString("paper.jpg");
            // The count is of items and not of rows: 140 / 10 = 14.
            page.FieldByName("ITEMCOUNT").SetAsInteger(kItemsPerPage / 10);
            page.Post();
            for (int i = 0; i < kItemsPerPage; ++i) {
                item.Append();
                item.FieldByName("PAGEID").SetAsInteger(p);
                // The quotient is the item and the remainder its property: row 37 belongs to item
                // 3 and holds ANGLE, the name at index 7.
                item.FieldByName("ITEMID").SetAsInteger(i / 10);
                item.FieldByName("PROPNAME").SetAsString(kPropNames[i % 10]);
                item.FieldByName("PROPVALUE").SetAsString(PropValue(p, i));
                item.Post();
            }
        }
        item.Close();
        page.Close();
        // The tables are closed and the batch committed before FlushCache, so the flush comes
        // after the last write of rows, and the database closes last. All of it falls inside the
        // write time.
        batch.Commit();
        if (durability == TDurability::Sync) {
            db.FlushCache();
        }
        db.Close();
    }
    t.write = MsSince(start);
    DropFromPageCache(path);
    start = TClock::now();
    {
        TLeafDatabase db;
        db.SetDatabaseName(path);
        db.SetFileName(path);
        db.Open();
        // Every field read feeds one of these two totals, which the check at the end uses, so the
        // compiler cannot drop the reads as unused.
        int64_t sum = 0;
        size_t chars = 0;
        TLeafTable info, page, item;
        for (TLeafTable* c : {&info, &page, &item})
            c->SetDatabaseName(path);
        info.SetTableName("INFO");
        page.SetTableName("PAGE");
        item.SetTableName("ITEM");
        info.Open();
        for (info.First(); !info.Eof(); info.Next())
            chars += info.FieldByName("NAME").AsString().size() +
                     info.FieldByName("VALUE").AsString().size();
        page.Open();
        for (page.First(); !page.Eof(); page.Next()) {
            sum +=
                page.FieldByName("PAGEID").AsInteger() + page.FieldByName("ITEMCOUNT").AsInteger();
            chars += page.FieldByName("NAME").AsString().size() +
                     page.FieldByName("BACKGROUND").AsString().size();
        }
        item.Open();
        int rows = 0;
        for (item.First(); !item.Eof(); item.Next(), ++rows) {
            sum += item.FieldByName("PAGEID").AsInteger() + item.FieldByName("ITEMID").AsInteger();
            chars += item.FieldByName("PROPNAME").AsString().size() +
                     item.FieldByName("PROPVALUE").AsString().size();
        }
        // The exact row count catches lost or doubled ITEM rows. The two totals are only tested
        // for being above zero; the values themselves are not compared.
        Check(rows == kPages * kItemsPerPage && sum > 0 && chars > 0, "rows read back");
        db.Close();
    }
    t.read = MsSince(start);
    return t;
}

// The same two timed halves as LeafAlbumRows, for a few large values where that one has many small
// ones. blobs is also what the read half is checked against, so it must be the list that was
// written.
TTimes LeafBlobs(const std::string& path, const std::vector<std::vector<uint8_t>>& blobs,
                 TDurability durability) {
    TTimes t;
    auto start = TClock::now();
    {
        TLeafDatabase db;
        db.SetDatabaseName(path);
        Check(db.CreateDatabase(path), "create");
        db.CreateTable(
            "IMAGE", {{"NAME", TFieldType::ftString, 500, 0}, {"VALUE", TFieldType::ftBlob, 0, 0}});
        TLeafBatch batch(db);
        TLeafTable image;
        image.SetDatabaseName(path);
        image.SetTableName("IMAGE");
        image.Open();
        for (size_t i = 0; i < blobs.size(); ++i) {
            image.Append();
            image.FieldByName("NAME").SetAsString("picture" + std::to_string(i) + ".jpg");
            image.FieldByName("VALUE").SetAsBytes(blobs[i]);
            image.Post();
        }
        image.Close();
        batch.Commit();
        if (durability == TDurability::Sync) {
            db.FlushCache();
        }
        db.Close();
    }
    t.write = MsSince(start);
    DropFromPageCache(path);
    start = TClock::now();
    {
        // This half makes no TLeafDatabase: the table is opened from the path and its name alone,
        // and it is destroyed at the end of the block, before the clock is read.
        TLeafTable image;
        image.SetDatabaseName(path);
        image.SetTableName("IMAGE");
        image.Open();
        size_t i = 0;
        for (image.First(); !image.Eof(); image.Next(), ++i) {
            Check(!image.FieldByName("NAME").AsString().empty(), "name");
            const std::vector<uint8_t> data = image.FieldByName("VALUE").AsBytes();
            // The order of the tests matters: i is checked before blobs[i] is touched, and the
            // size before byte 100. That byte lies past the marker all blobs share, in the random
            // part, so a blob out of its place will usually show. The rest of the content is not
            // compared, which keeps the check out of the measured time.
            Check(i < blobs.size() && data.size() == blobs[i].size() && data[100] == blobs[i][100],
                  "blob read back");
        }
        // The loop's own check stops on too many rows; this one catches too few.
        Check(i == blobs.size(), "blob count");
    }
    t.read = MsSince(start);
    return t;
}

// ---- SQLite ----

void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        folivo::bench::Fail("leafdb_bench", std::string("sqlite: ") + (error ? error : "?"));
    }
}

// The -1 makes SQLite read sql up to its terminating zero. The caller owns the statement and has
// to finalize it before SqliteClose.
sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK, "prepare");
    return st;
}

// Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text during the call, which is
// needed because callers pass temporaries that are gone before the statement is stepped.
void BindText(sqlite3_stmt* st, int n, const std::string& text) {
    Check(sqlite3_bind_text(st, n, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
              SQLITE_OK,
          "bind");
}

// For statements that return no rows: a SELECT would give SQLITE_ROW and fail the check. The reset
// makes the statement ready for the next row but keeps its old bindings, so callers bind every
// parameter again each time.
void Step(sqlite3_stmt* st) {
    Check(sqlite3_step(st) == SQLITE_DONE, "step");
    Check(sqlite3_reset(st) == SQLITE_OK, "reset");
}

// SQLite's settings for one peer: its name in the lines and the pragmas each open runs
// (page_size only takes effect before the first table is made).
struct TSqliteSettings {
    const char* name;
    // Run at both the writing and the reading open, because synchronous belongs to the connection
    // and is not stored in the file.
    const char* pragmas;
};

sqlite3* SqliteOpen(const std::string& path, const TSqliteSettings& settings) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "sqlite open");
    Exec(db, settings.pragmas);
    return db;
}

void SqliteClose(sqlite3* db) {
    // sqlite3_close refuses with SQLITE_BUSY while a statement is not finalized, so this check
    // also catches a forgotten finalize.
    Check(sqlite3_close(db) == SQLITE_OK, "sqlite close");
}

TTimes SqliteAlbumRows(const std::string& path, const TSqliteSettings& settings) {
    TTimes t;
    auto start = TClock::now();
    {
        sqlite3* db = SqliteOpen(path, settings);
        Exec(db, "CREATE TABLE INFO (NAME VARCHAR(50), VALUE VARCHAR(500));"
                 "CREATE TABLE PAGE (PAGEID INTEGER, NAME VARCHAR(100), BACKGROUND VARCHAR(100),"
                 " ITEMCOUNT INTEGER);"
                 "CREATE TABLE ITEM (PAGEID INTEGER, ITEMID INTEGER, PROPNAME VARCHAR(50),"
                 " PROPVALUE VARCHAR(500));");
        // Without the explicit transaction each INSERT would commit by itself, more than 141,000
        // commits in place of one.
        Exec(db, "BEGIN");
        sqlite3_stmt* info = Prepare(db, "INSERT INTO INFO VALUES (?, ?)");
        sqlite3_stmt* page = Prepare(db, "INSERT INTO PAGE VALUES (?, ?, ?, ?)");
        sqlite3_stmt* item = Prepare(db, "INSERT INTO ITEM VALUES (?, ?, ?, ?)");
        for (int i = 0; i < kInfoRows; ++i) {
            BindText(info, 1, "Property" + std::to_string(i));
            BindText(info, 2, "Value " + std::to_string(i));
            Step(info);
        }
        for (int p = 0; p < kPages; ++p) {
            Check(sqlite3_bind_int(page, 1, p) == SQLITE_OK, "bind");
            BindText(page, 2, "Page " + std::to_string(p));
            BindText(page, 3, "paper.jpg");
            Check(sqlite3_bind_int(page, 4, kItemsPerPage / 10) == SQLITE_OK, "bind");
            Step(page);
            for (int i = 0; i < kItemsPerPage; ++i) {
                Check(sqlite3_bind_int(item, 1, p) == SQLITE_OK, "bind");
                Check(sqlite3_bind_int(item, 2, i / 10) == SQLITE_OK, "bind");
                BindText(item, 3, kPropNames[i % 10]);
                BindText(item, 4, PropValue(p, i));
                Step(item);
            }
        }
        for (sqlite3_stmt* st : {info, page, item})
            sqlite3_finalize(st);
        Exec(db, "COMMIT");
        SqliteClose(db);
    }
    t.write = MsSince(start);
    DropFromPageCache(path);
    start = TClock::now();
    {
        sqlite3* db = SqliteOpen(path, settings);
        int64_t sum = 0;
        size_t chars = 0;
        // These tables have no key of their own, so SQLite numbers the rows as they are inserted
        // and ordering by rowid returns them in the order written.
        sqlite3_stmt* info = Prepare(db, "SELECT NAME, VALUE FROM INFO ORDER BY rowid");
        // Building a std::string from each text makes the loop fetch the characters and not merely
        // ask for a length. It relies on no column being NULL, which holds because the write half
        // binds them all.
        while (sqlite3_step(info) == SQLITE_ROW)
            chars +=
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(info, 0))).size() +
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(info, 1))).size();
        sqlite3_stmt* page =
            Prepare(db, "SELECT PAGEID, NAME, BACKGROUND, ITEMCOUNT FROM PAGE ORDER BY rowid");
        while (sqlite3_step(page) == SQLITE_ROW) {
            sum += sqlite3_column_int(page, 0) + sqlite3_column_int(page, 3);
            chars +=
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(page, 1))).size() +
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(page, 2))).size();
        }
        sqlite3_stmt* item =
            Prepare(db, "SELECT PAGEID, ITEMID, PROPNAME, PROPVALUE FROM ITEM ORDER BY rowid");
        int rows = 0;
        while (sqlite3_step(item) == SQLITE_ROW) {
            ++rows;
            sum += sqlite3_column_int(item, 0) + sqlite3_column_int(item, 1);
            chars +=
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(item, 2))).size() +
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(item, 3))).size();
        }
        Check(rows == kPages * kItemsPerPage && sum > 0 && chars > 0, "sqlite rows read back");
        for (sqlite3_stmt* st : {info, page, item})
            sqlite3_finalize(st);
        SqliteClose(db);
    }
    t.read = MsSince(start);
    return t;
}

TTimes SqliteBlobs(const std::string& path, const std::vector<std::vector<uint8_t>>& blobs,
                   const TSqliteSettings& settings) {
    TTimes t;
    auto start = TClock::now();
    {
        sqlite3* db = SqliteOpen(path, settings);
        Exec(db, "CREATE TABLE IMAGE (NAME VARCHAR(500), VALUE BLOB)");
        Exec(db, "BEGIN");
        sqlite3_stmt* st = Prepare(db, "INSERT INTO IMAGE VALUES (?, ?)");
        for (size_t i = 0; i < blobs.size(); ++i) {
            BindText(st, 1, "picture" + std::to_string(i) + ".jpg");
            // SQLITE_STATIC lets SQLite use the caller's bytes without copying 300 KB first. It is
            // allowed here because blobs outlives the statement and does not change.
            Check(sqlite3_bind_blob(st, 2, blobs[i].data(), static_cast<int>(blobs[i].size()),
                                    SQLITE_STATIC) == SQLITE_OK,
                  "bind");
            Step(st);
        }
        sqlite3_finalize(st);
        Exec(db, "COMMIT");
        SqliteClose(db);
    }
    t.write = MsSince(start);
    DropFromPageCache(path);
    start = TClock::now();
    {
        sqlite3* db = SqliteOpen(path, settings);
        sqlite3_stmt* st = Prepare(db, "SELECT NAME, VALUE FROM IMAGE ORDER BY rowid");
        size_t i = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            Check(sqlite3_column_text(st, 0)[0] != 0, "name");
            const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, 1));
            // The pointer from sqlite3_column_blob is valid only until the next step, so the data
            // is copied out, and the size is asked for after the pointer, the order SQLite
            // advises.
            const std::vector<uint8_t> data(p, p + sqlite3_column_bytes(st, 1));
            Check(i < blobs.size() && data.size() == blobs[i].size() && data[100] == blobs[i][100],
                  "sqlite blob read back");
            ++i;
        }
        Check(i == blobs.size(), "sqlite blob count");
        sqlite3_finalize(st);
        SqliteClose(db);
    }
    t.read = MsSince(start);
    return t;
}

void Remove(const std::string& path) {
    std::error_code ignored;
    // The empty suffix is the database itself, the others are the files SQLite may keep beside it.
    // A journal or log left from an earlier database must not meet a new one of the same name. A
    // file that does not exist is no error, and other failures go into ignored without throwing.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(path + suffix, ignored);
}

struct TSeries {
    // One entry per run in each list. The total is kept as its own series because medians do not
    // add up: writes of 1, 2, 9 and reads of 9, 1, 2 both have the median 2, but the totals 10, 3,
    // 11 have the median 10.
    std::vector<double> write, read, total;
    void Add(const TTimes& t) {
        write.push_back(t.write);
        read.push_back(t.read);
        total.push_back(t.Total());
    }
};

// One comparison: LeafDB with its durability against SQLite with its settings, on the rows
// or the blobs.
struct TComparison {
    const char* name;
    // Picks the workload for both sides at once: the blob functions when true, the album rows when
    // false.
    bool blobs;
    TDurability durability;
    TSqliteSettings sqlite;
    TSeries ours, theirs;
};

// The write and read medians may come from different runs, so their sum can differ from the total
// that main prints in the comparison lines.
void Report(const std::string& name, const TSeries& ours, const TSeries& sqlite) {
    std::printf(
        "%-48s LeafDB write %7.1f ms, read %7.1f ms | SQLite write %7.1f ms, read %7.1f ms\n",
        name.c_str(), Median(ours.write), Median(ours.read), Median(sqlite.write),
        Median(sqlite.read));
}

} // namespace

int main(int argc, char** argv) {
    const int runs = folivo::bench::RunsArgument(argc, argv, 1, 5);
    // The folder is not created here, so it must exist. It also decides which disk is measured.
    const std::filesystem::path folder =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
    // The process id in the names keeps two benches running at once from using each other's files.
    const std::string tag = std::to_string(getpid());
    const std::string ours = (folder / ("leafdb_bench_" + tag + ".ldb")).string();
    const std::string theirs = (folder / ("leafdb_bench_" + tag + ".sqlite")).string();
    // Made once, before any clock starts, and shared by both sides in every run.
    const auto blobs = MakeBlobs();

    const TSqliteSettings deleteFull{"sqlite-delete-full", "PRAGMA synchronous=FULL"};
    const TSqliteSettings offFull{"sqlite-off-full",
                                  "PRAGMA journal_mode=OFF; PRAGMA synchronous=FULL"};
    const TSqliteSettings walNormal{"sqlite-wal-normal",
                                    "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL"};
    // page_size comes first so that it is set before anything is written to the new file; 65536 is
    // the largest page SQLite supports.
    const TSqliteSettings offFull64k{
        "sqlite-off-full-64k",
        "PRAGMA page_size=65536; PRAGMA journal_mode=OFF; PRAGMA synchronous=FULL"};
    const TSqliteSettings deleteOff{"sqlite-delete-off", "PRAGMA synchronous=OFF"};
    constexpr auto kSync = TDurability::Sync, kNoSync = TDurability::NoSync;
    // Each line gives the name, whether it is the blob workload, LeafDB's durability, SQLite's
    // settings and two empty series. Nothing in the code checks that the durability and the
    // settings belong together, so a new line has to pair them properly.
    std::vector<TComparison> comparisons = {
        {"album-rows-sync", false, kSync, deleteFull, {}, {}},
        {"album-rows-sync-nojournal", false, kSync, offFull, {}, {}},
        {"album-rows-sync-wal", false, kSync, walNormal, {}, {}},
        {"album-rows-nosync", false, kNoSync, deleteOff, {}, {}},
        {"blobs-sync", true, kSync, deleteFull, {}, {}},
        {"blobs-sync-nojournal", true, kSync, offFull, {}, {}},
        {"blobs-sync-wal", true, kSync, walNormal, {}, {}},
        {"blobs-sync-64k", true, kSync, offFull64k, {}, {}},
        {"blobs-nosync", true, kNoSync, deleteOff, {}, {}},
    };
    // Ours and the peer take turns, and the comparisons take turns run by run, so that a busy
    // moment of the machine falls on all of them.
    for (int run = 0; run < runs; ++run) {
        // Taken by reference, since the times are added to the series inside the vector; a copy
        // would lose them.
        for (TComparison& c : comparisons) {
            // Both sides start from no file in every turn. A database left by the previous
            // comparison would make SQLite's CREATE TABLE fail and would keep its old page size
            // and journal mode.
            Remove(ours);
            Remove(theirs);
            c.ours.Add(c.blobs ? LeafBlobs(ours, blobs, c.durability)
                               : LeafAlbumRows(ours, c.durability));
            c.theirs.Add(c.blobs ? SqliteBlobs(theirs, blobs, c.sqlite)
                                 : SqliteAlbumRows(theirs, c.sqlite));
        }
    }
    // The last comparison leaves its two databases behind, as files are otherwise removed only
    // before a turn.
    Remove(ours);
    Remove(theirs);

    std::printf("medians of %d runs in %s; sync: LeafDB FlushCache before close; nosync: none\n",
                runs, folder.c_str());
    for (const TComparison& c : comparisons)
        Report(std::string(c.name) + " (" + c.sqlite.name + ")", c.ours, c.theirs);
    // A second loop, so that these lines come after all the detailed ones. They compare the
    // medians of write and read together.
    for (const TComparison& c : comparisons)
        folivo::bench::PrintComparison(c.name, Median(c.ours.total), c.sqlite.name,
                                       Median(c.theirs.total), "ms");
    return 0;
}
