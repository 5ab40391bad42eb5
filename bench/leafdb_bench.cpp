// LeafDB against SQLite on the album workload, side by side in one process.
//
//   album-rows: create a database with INFO (15 rows), PAGE (1,000) and ITEM (140,000 rows
//               of short property names and values, written item by item as an album save
//               writes them), close, reopen, read every row back in order with field access
//               by name.
//   blobs:      200 blobs of 300 KB of JPEG-like (incompressible) data, written, closed,
//               reopened and read back.
//
// SQLite does the same work in one transaction with prepared statements and its default
// journal. Durability is the same on both sides, in two variants: "sync", where LeafDB calls
// FlushCache (fsync) before it closes and SQLite commits with synchronous=FULL (its default),
// and "nosync", where LeafDB closes without FlushCache and SQLite runs with synchronous=OFF.
// Each figure is the median of several runs; the last four lines are the comparison lines.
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

constexpr int kInfoRows = 15;
constexpr int kPages = 1000;
constexpr int kItemsPerPage = 140; // 140,000 ITEM rows
constexpr int kBlobs = 200;
constexpr size_t kBlobSize = 300 * 1024;

enum class TDurability { Sync, NoSync };

// Property names and values of the kind an album stores.
const char* const kPropNames[] = {"CLASSNAME", "LEFT",     "TOP",   "WIDTH", "HEIGHT",
                                  "FILENAME",  "MASKNAME", "ANGLE", "TEXT",  "COLOR"};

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
    std::mt19937 rng(1234);
    std::vector<std::vector<uint8_t>> blobs(kBlobs, std::vector<uint8_t>(kBlobSize));
    for (auto& blob : blobs) {
        for (size_t i = 0; i < blob.size(); i += 4) {
            const uint32_t r = rng();
            std::copy_n(reinterpret_cast<const uint8_t*>(&r), std::min<size_t>(4, blob.size() - i),
                        blob.data() + i);
        }
        blob[0] = 0xFF;
        blob[1] = 0xD8;
        blob[2] = 0xFF;
        blob[3] = 0xE0;
    }
    return blobs;
}

void Check(bool ok, const char* what) {
    if (!ok) {
        folivo::bench::Fail("leafdb_bench", what);
    }
}

// ---- LeafDB ----

struct TTimes {
    double write = 0;
    double read = 0;
    double Total() const { return write + read; }
};

TTimes LeafAlbumRows(const std::string& path, TDurability durability) {
    TTimes t;
    auto start = TClock::now();
    {
        TLeafDatabase db;
        db.SetDatabaseName(path);
        Check(db.CreateDatabase(path), "create");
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
        TLeafBatch batch(db);
        TLeafTable info, page, item;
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
        for (int p = 0; p < kPages; ++p) {
            page.Append();
            page.FieldByName("PAGEID").SetAsInteger(p);
            page.FieldByName("NAME").SetAsString("Page " + std::to_string(p));
            page.FieldByName("BACKGROUND").SetAsString("paper.jpg");
            page.FieldByName("ITEMCOUNT").SetAsInteger(kItemsPerPage / 10);
            page.Post();
            for (int i = 0; i < kItemsPerPage; ++i) {
                item.Append();
                item.FieldByName("PAGEID").SetAsInteger(p);
                item.FieldByName("ITEMID").SetAsInteger(i / 10);
                item.FieldByName("PROPNAME").SetAsString(kPropNames[i % 10]);
                item.FieldByName("PROPVALUE").SetAsString(PropValue(p, i));
                item.Post();
            }
        }
        item.Close();
        page.Close();
        batch.Commit();
        if (durability == TDurability::Sync) {
            db.FlushCache();
        }
        db.Close();
    }
    t.write = MsSince(start);

    start = TClock::now();
    {
        TLeafDatabase db;
        db.SetDatabaseName(path);
        db.SetFileName(path);
        db.Open();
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
        Check(rows == kPages * kItemsPerPage && sum > 0 && chars > 0, "rows read back");
        db.Close();
    }
    t.read = MsSince(start);
    return t;
}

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
    start = TClock::now();
    {
        TLeafTable image;
        image.SetDatabaseName(path);
        image.SetTableName("IMAGE");
        image.Open();
        size_t i = 0;
        for (image.First(); !image.Eof(); image.Next(), ++i) {
            Check(!image.FieldByName("NAME").AsString().empty(), "name");
            const std::vector<uint8_t> data = image.FieldByName("VALUE").AsBytes();
            Check(i < blobs.size() && data.size() == blobs[i].size() && data[100] == blobs[i][100],
                  "blob read back");
        }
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

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK, "prepare");
    return st;
}

void BindText(sqlite3_stmt* st, int n, const std::string& text) {
    Check(sqlite3_bind_text(st, n, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
              SQLITE_OK,
          "bind");
}

void Step(sqlite3_stmt* st) {
    Check(sqlite3_step(st) == SQLITE_DONE, "step");
    Check(sqlite3_reset(st) == SQLITE_OK, "reset");
}

// Opens the database with the variant's synchronous setting.
sqlite3* SqliteOpen(const std::string& path, TDurability durability) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db) == SQLITE_OK, "sqlite open");
    Exec(db,
         durability == TDurability::Sync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
    return db;
}

void SqliteClose(sqlite3* db) {
    Check(sqlite3_close(db) == SQLITE_OK, "sqlite close");
}

TTimes SqliteAlbumRows(const std::string& path, TDurability durability) {
    TTimes t;
    auto start = TClock::now();
    {
        sqlite3* db = SqliteOpen(path, durability);
        Exec(db, "CREATE TABLE INFO (NAME VARCHAR(50), VALUE VARCHAR(500));"
                 "CREATE TABLE PAGE (PAGEID INTEGER, NAME VARCHAR(100), BACKGROUND VARCHAR(100),"
                 " ITEMCOUNT INTEGER);"
                 "CREATE TABLE ITEM (PAGEID INTEGER, ITEMID INTEGER, PROPNAME VARCHAR(50),"
                 " PROPVALUE VARCHAR(500));");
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

    start = TClock::now();
    {
        sqlite3* db = SqliteOpen(path, durability);
        int64_t sum = 0;
        size_t chars = 0;
        sqlite3_stmt* info = Prepare(db, "SELECT NAME, VALUE FROM INFO ORDER BY rowid");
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
                   TDurability durability) {
    TTimes t;
    auto start = TClock::now();
    {
        sqlite3* db = SqliteOpen(path, durability);
        Exec(db, "CREATE TABLE IMAGE (NAME VARCHAR(500), VALUE BLOB)");
        Exec(db, "BEGIN");
        sqlite3_stmt* st = Prepare(db, "INSERT INTO IMAGE VALUES (?, ?)");
        for (size_t i = 0; i < blobs.size(); ++i) {
            BindText(st, 1, "picture" + std::to_string(i) + ".jpg");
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
    start = TClock::now();
    {
        sqlite3* db = SqliteOpen(path, durability);
        sqlite3_stmt* st = Prepare(db, "SELECT NAME, VALUE FROM IMAGE ORDER BY rowid");
        size_t i = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            Check(sqlite3_column_text(st, 0)[0] != 0, "name");
            const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, 1));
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
    std::filesystem::remove(path, ignored);
    std::filesystem::remove(path + "-journal", ignored);
}

struct TSeries {
    std::vector<double> write, read, total;
    void Add(const TTimes& t) {
        write.push_back(t.write);
        read.push_back(t.read);
        total.push_back(t.Total());
    }
};

struct TVariant {
    TDurability durability;
    const char* name;
    TSeries rowsOurs, rowsSqlite, blobsOurs, blobsSqlite;
};

void Report(const std::string& name, const TSeries& ours, const TSeries& sqlite) {
    std::printf(
        "%-18s LeafDB write %7.1f ms, read %7.1f ms | SQLite write %7.1f ms, read %7.1f ms\n",
        name.c_str(), Median(ours.write), Median(ours.read), Median(sqlite.write),
        Median(sqlite.read));
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path folder =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path();
    const std::string tag = std::to_string(getpid());
    const std::string ours = (folder / ("leafdb_bench_" + tag + ".ldb")).string();
    const std::string theirs = (folder / ("leafdb_bench_" + tag + ".sqlite")).string();
    const auto blobs = MakeBlobs();

    TVariant variants[] = {{TDurability::Sync, "sync", {}, {}, {}, {}},
                           {TDurability::NoSync, "nosync", {}, {}, {}, {}}};
    // The variants take turns run by run, so that a busy moment of the machine falls on both.
    for (int run = 0; run < runs; ++run) {
        for (TVariant& v : variants) {
            Remove(ours);
            Remove(theirs);
            v.rowsOurs.Add(LeafAlbumRows(ours, v.durability));
            v.rowsSqlite.Add(SqliteAlbumRows(theirs, v.durability));
            Remove(ours);
            Remove(theirs);
            v.blobsOurs.Add(LeafBlobs(ours, blobs, v.durability));
            v.blobsSqlite.Add(SqliteBlobs(theirs, blobs, v.durability));
        }
    }
    Remove(ours);
    Remove(theirs);

    std::printf("medians of %d runs in %s; sync: LeafDB FlushCache before close, SQLite "
                "synchronous=FULL; nosync: no FlushCache, synchronous=OFF\n",
                runs, folder.c_str());
    for (const TVariant& v : variants) {
        Report(std::string("album-rows-") + v.name, v.rowsOurs, v.rowsSqlite);
        Report(std::string("blobs-") + v.name, v.blobsOurs, v.blobsSqlite);
    }
    for (const TVariant& v : variants) {
        folivo::bench::PrintComparison(std::string("album-rows-") + v.name,
                                       Median(v.rowsOurs.total), "sqlite",
                                       Median(v.rowsSqlite.total), "ms");
        folivo::bench::PrintComparison(std::string("blobs-") + v.name, Median(v.blobsOurs.total),
                                       "sqlite", Median(v.blobsSqlite.total), "ms");
    }
    return 0;
}
