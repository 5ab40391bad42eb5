// album_bench: saving and opening albums through the album model.
//
//   album-save, album-open   1,000 pages of 20 mixed items, against SQLite storing and reading
//                            the same rows in one transaction (synchronous=FULL, its default:
//                            the album save syncs its file too; both commits are atomic:
//                            ours writes a new file and renames it over the album). Ours and
//                            SQLite take turns run by run; each open starts with the file
//                            dropped from the page cache.
//   album-open-scaling       the open of 4,000 pages against the line fitted (least squares)
//                            through the opens of 500, 1,000 and 2,000 pages: a linear open
//                            lands near 1.
//   album-open-sparse        an album of text items that each omit their ten optional
//                            properties (font, colours, flags), against the same album with
//                            every property written.
//   album-save-dd            the save of 1,000 pages of 20 items (TAlbumManager::SaveToFile:
//                            temporary file, fsync, rename, folder fsync) into a new file,
//                            against dd copying a file of the same bytes (held in the page
//                            cache) into a new file in the same folder, bs=1M, conv=fsync:
//                            the disk's floor for those bytes. Before every run of either
//                            side both outputs are removed and the file system synced; dd's
//                            start-up (the same dd with count=0, to /dev/null) is measured
//                            beside each run and subtracted. The two take turns.
//
//   album-pack, album-open-protected, album-save-protected: see album_pack_bench.cpp.
//
//   album_bench [runs] [sparse items]      (defaults: 5 runs, at least 5; 1,000 sparse items)
//   album_bench pack [runs] [photos]       the packed-album lines only (default 200 photos)
//
// The target figure is for 20,000 items (album_bench 5 20000). The sparse opens repeat only
// while they have taken less than kSparseCapMs in all, so a slow open is measured once and
// reported rather than repeated for hours.
#include "album/album_file.h"
#include "album/album_manager.h"
#include "album/path_macro.h"
#include "album/rd_page.h"
#include "album/shape_rd_item.h"
#include "bench/album_pack_bench.h"
#include "bench/bench_support.h"
#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

using folivo::album::TAlbumManager;
using folivo::bench::Fail;
using folivo::bench::MedianMs;

namespace {

constexpr int kItemsPerPage = 20;
constexpr int kPages = 1000;
constexpr int kScalingPages[] = {500, 1000, 2000};
constexpr int kScalingTarget = 4000;
constexpr double kSparseCapMs = 20000;

void BuildAlbum(TAlbumManager& album, int pages, const QString& folder) {
    album.NewAlbum();
    while (album.PageCount() < pages) {
        album.InsertPage(album.PageCount() - 1);
    }
    for (int i = 0; i < pages; ++i) {
        folivo::album::TRdPage* page = album.Pages(i);
        for (int j = 0; j < kItemsPerPage; ++j) {
            switch (j % 3) {
            case 0:
                page->AddImageFile(folder + QStringLiteral("photo%1_%2.jpg").arg(i).arg(j), 1600,
                                   1200, folivo::album::kNoLink);
                break;
            case 1:
                page->AddNote(QStringLiteral("Note %1 on page %2, a line of text.").arg(j).arg(i),
                              100 * j, 200, 3000, 600, folivo::album::PageLink(j), 255);
                break;
            default: {
                folivo::album::TShapeRdItem shape(nullptr);
                shape.Left = j * 10;
                shape.Width = 500;
                shape.Height = 500;
                shape.ShapeStyle = static_cast<std::uint8_t>(j % 8);
                page->AddCopy(shape);
            }
            }
        }
    }
}

// An album of text items only, every page full, `items` in all.
void BuildNotes(TAlbumManager& album, int items) {
    const int pages = std::max(4, (items + kItemsPerPage - 1) / kItemsPerPage);
    album.NewAlbum();
    while (album.PageCount() < pages) {
        album.InsertPage(album.PageCount() - 1);
    }
    for (int n = 0; n < items; ++n) {
        const int j = n % kItemsPerPage;
        album.Pages(n / kItemsPerPage)
            ->AddNote(QStringLiteral("Note %1, a line of text.").arg(n), 100 * j, 200, 3000, 600,
                      folivo::album::kNoLink, 255);
    }
}

void Load(TAlbumManager& album, const QString& file, int pages) {
    album.LoadFromFile(file);
    if (album.PageCount() != pages) {
        Fail("album_bench",
             "read " + std::to_string(album.PageCount()) + " pages of " + std::to_string(pages));
    }
}

// ---- the sparse album ----

// The properties of a text item that a reader may find missing: it keeps its defaults.
const std::set<std::string> kOptionalNoteProperties = {
    "FONTNAME",      "FONTSIZE",  "FONTBOLD",  "FONTITALIC",  "FONTUNDERLINE",
    "FONTSTRIKEOUT", "FONTCOLOR", "BACKCOLOR", "TRANSPARENT", "WORDWRAP"};

// Copies an album file row by row into a new album file, leaving out the optional
// properties of every item. Returns the number of ITEM rows left out.
int WriteSparseCopy(const std::string& source, const std::string& target) {
    using namespace folivo::leafdb;
    TLeafDatabase from;
    from.SetMediumType(TLeafDBMediumType::mtDisk);
    from.SetDatabaseName(source);
    from.SetFileName(source);
    from.SetReadOnly(true);
    from.Open();
    TLeafDatabase to;
    to.SetMediumType(TLeafDBMediumType::mtDisk);
    to.SetDatabaseName(target);
    to.SetFileName(target);
    if (!to.CreateDatabase(target, folivo::album::AlbumCreateOptions())) {
        Fail("album_bench", "cannot create " + target);
    }
    folivo::album::CreateAlbumTables(to);
    int omitted = 0;
    {
        TLeafBatch batch(to);
        for (const char* table :
             {folivo::album::kInfoTable, folivo::album::kPageTable, folivo::album::kItemTable}) {
            TLeafTable in, out;
            folivo::album::OpenTableOf(in, from, table);
            folivo::album::OpenTableOf(out, to, table);
            const bool items = std::string(table) == folivo::album::kItemTable;
            const auto defs =
                std::string(table) == folivo::album::kInfoTable   ? folivo::album::InfoFieldDefs()
                : std::string(table) == folivo::album::kPageTable ? folivo::album::PageFieldDefs()
                                                                  : folivo::album::ItemFieldDefs();
            for (in.First(); !in.Eof(); in.Next()) {
                if (items && kOptionalNoteProperties.count(in.FieldByName("PROPNAME").AsString())) {
                    ++omitted;
                    continue;
                }
                out.Append();
                for (const auto& def : defs) {
                    if (def.type == TFieldType::ftInteger) {
                        out.FieldByName(def.name).SetAsInteger(
                            in.FieldByName(def.name).AsInteger());
                    } else {
                        out.FieldByName(def.name).SetAsString(in.FieldByName(def.name).AsString());
                    }
                }
                out.Post();
            }
        }
        batch.Commit();
    }
    to.Close();
    from.Close();
    return omitted;
}

// ---- SQLite ----

void Check(sqlite3* db, int rc, int expected, const char* what) {
    if (rc != expected) {
        Fail("album_bench", std::string("sqlite ") + what + ": " +
                                (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    }
}

// The album's rows as they are written, for the peer.
struct TRows {
    std::vector<std::pair<std::string, std::string>> info;
    struct TPage {
        int id;
        std::string name, background;
        int items;
    };
    std::vector<TPage> pages;
    struct TItem {
        int page, item;
        std::string name, value;
    };
    std::vector<TItem> items;
};

TRows CollectRows(const TAlbumManager& album) {
    TRows rows;
    for (const char* key : {"VERSION", "AUTHOR", "CREATEDATE", "MODIFYDATE", "NAME", "NOTE",
                            "THEMEID", "ENABLEFLIP", "SHOWIMGVIEWERBTN", "SMOOTHRESIZEIMAGE",
                            "FLIPSOUND", "BGNDMUSIC", "BGNDIMAGE", "PASSWORD", "PAGECOUNT"}) {
        rows.info.emplace_back(key, "value of the key");
    }
    for (int i = 0; i < album.PageCount(); ++i) {
        const folivo::album::TRdPage* page = album.Pages(i);
        rows.pages.push_back({i, page->Name.toStdString(), "", page->ItemCount()});
        for (int j = 0; j < page->ItemCount(); ++j) {
            QString text;
            page->Items(j)->SaveToText(text);
            // One row per property, with the property's name and value.
            for (const QString& line : text.split(QLatin1Char('\r'), Qt::SkipEmptyParts)) {
                const QString name = line.section(QLatin1Char('='), 0, 0);
                rows.items.push_back(
                    {i, j, name.toStdString(),
                     QByteArray::fromBase64(line.section('=', 1).toLatin1()).toStdString()});
            }
        }
    }
    return rows;
}

void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : "?";
        sqlite3_free(error);
        Fail("album_bench", "sqlite: " + message);
    }
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    Check(db, sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK, "prepare");
    return s;
}

void BindText(sqlite3* db, sqlite3_stmt* s, int n, const std::string& text) {
    Check(db, sqlite3_bind_text(s, n, text.c_str(), -1, SQLITE_STATIC), SQLITE_OK, "bind");
}

void BindInt(sqlite3* db, sqlite3_stmt* s, int n, int value) {
    Check(db, sqlite3_bind_int(s, n, value), SQLITE_OK, "bind");
}

void Step(sqlite3* db, sqlite3_stmt* s) {
    Check(db, sqlite3_step(s), SQLITE_DONE, "insert");
    Check(db, sqlite3_reset(s), SQLITE_OK, "reset");
}

sqlite3* Open(const std::string& path) {
    sqlite3* db = nullptr;
    Check(db, sqlite3_open(path.c_str(), &db), SQLITE_OK, "open");
    return db;
}

void Close(sqlite3* db) {
    Check(db, sqlite3_close(db), SQLITE_OK, "close");
}

void SqliteSave(const std::string& path, const TRows& rows) {
    std::remove(path.c_str());
    sqlite3* db = Open(path);
    Exec(db, "BEGIN");
    Exec(db, "CREATE TABLE INFO(NAME VARCHAR(50), VALUE VARCHAR(500))");
    Exec(db, "CREATE TABLE PAGE(PAGEID INTEGER, NAME VARCHAR(100), BACKGROUND VARCHAR(100), "
             "ITEMCOUNT INTEGER)");
    Exec(db, "CREATE TABLE ITEM(PAGEID INTEGER, ITEMID INTEGER, PROPNAME VARCHAR(50), "
             "PROPVALUE VARCHAR(500))");
    sqlite3_stmt* s = Prepare(db, "INSERT INTO INFO VALUES(?,?)");
    for (const auto& [k, v] : rows.info) {
        BindText(db, s, 1, k);
        BindText(db, s, 2, v);
        Step(db, s);
    }
    Check(db, sqlite3_finalize(s), SQLITE_OK, "finalize");
    s = Prepare(db, "INSERT INTO PAGE VALUES(?,?,?,?)");
    sqlite3_stmt* it = Prepare(db, "INSERT INTO ITEM VALUES(?,?,?,?)");
    size_t next = 0;
    for (const auto& p : rows.pages) {
        BindInt(db, s, 1, p.id);
        BindText(db, s, 2, p.name);
        BindText(db, s, 3, p.background);
        BindInt(db, s, 4, p.items);
        Step(db, s);
        for (; next < rows.items.size() && rows.items[next].page == p.id; ++next) {
            const auto& r = rows.items[next];
            BindInt(db, it, 1, r.page);
            BindInt(db, it, 2, r.item);
            BindText(db, it, 3, r.name);
            BindText(db, it, 4, r.value);
            Step(db, it);
        }
    }
    Check(db, sqlite3_finalize(s), SQLITE_OK, "finalize");
    Check(db, sqlite3_finalize(it), SQLITE_OK, "finalize");
    Exec(db, "COMMIT");
    Close(db);
}

// Reads every row back into strings, as a loader of the same rows would.
size_t SqliteOpen(const std::string& path, size_t expectedItemRows) {
    sqlite3* db = Open(path);
    Exec(db, "BEGIN");
    size_t total = 0, itemRows = 0;
    for (const char* sql :
         {"SELECT NAME, VALUE FROM INFO", "SELECT PAGEID, NAME, BACKGROUND, ITEMCOUNT FROM PAGE",
          "SELECT PAGEID, ITEMID, PROPNAME, PROPVALUE FROM ITEM"}) {
        sqlite3_stmt* s = Prepare(db, sql);
        const int columns = sqlite3_column_count(s);
        const bool items = std::string(sql).find("FROM ITEM") != std::string::npos;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            itemRows += items ? 1 : 0;
            for (int c = 0; c < columns; ++c) {
                const auto* text = sqlite3_column_text(s, c);
                total +=
                    std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "").size();
            }
        }
        Check(db, rc, SQLITE_DONE, "select");
        Check(db, sqlite3_finalize(s), SQLITE_OK, "finalize");
    }
    Exec(db, "COMMIT");
    Close(db);
    if (itemRows != expectedItemRows) {
        Fail("album_bench", "sqlite read " + std::to_string(itemRows) + " item rows");
    }
    return total;
}

// The median of up to `runs` timings of run(), ending early once capMs have been spent;
// `done` receives the number of runs made.
template <class TRun> double CappedMedianMs(int runs, double capMs, int& done, TRun&& run) {
    std::vector<double> times;
    double spent = 0;
    while (int(times.size()) < runs && (times.empty() || spent < capMs)) {
        const auto start = folivo::bench::TClock::now();
        run();
        times.push_back(folivo::bench::MsSince(start));
        spent += times.back();
    }
    done = int(times.size());
    return folivo::bench::Median(times);
}

// Least-squares line through (x, y); its value at `at`.
double LinearFitAt(const std::vector<double>& x, const std::vector<double>& y, double at) {
    const double n = double(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return (sy - slope * sx) / n + slope * at;
}

// album-save-dd: the save of a 1,000-page album into a new file against dd writing and
// syncing as many bytes into a new file in the same folder (see the header).
void SaveAgainstDd(const QString& folder, int runs) {
    const QString dd = folivo::bench::RequirePeer("album_bench", QStringLiteral("dd"), "coreutils");
    TAlbumManager album;
    BuildAlbum(album, kPages, folder);
    const QString source = folder + QStringLiteral("dd-source.fvl");
    const QString ours = folder + QStringLiteral("dd-ours.fvl");
    const QString theirs = folder + QStringLiteral("dd-peer.bin");
    album.SaveToFile(source);
    {
        // dd's input is read from the page cache, as ours builds its rows in memory.
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) {
            Fail("album_bench", "cannot read " + source.toStdString());
        }
        while (!in.read(1 << 20).isEmpty()) {
        }
    }
    const qint64 bytes = QFileInfo(source).size();
    // Each run starts with no output and nothing of the other side's left to write back.
    const auto clean = [&] {
        QFile::remove(ours);
        QFile::remove(theirs);
        ::sync();
    };
    const auto checkSize = [&](const QString& output, double ms) {
        if (QFileInfo(output).size() != bytes) {
            Fail("album_bench", output.toStdString() + " holds " +
                                    std::to_string(QFileInfo(output).size()) + " bytes, not " +
                                    std::to_string(bytes));
        }
        return ms;
    };
    const QStringList ddArguments = {QStringLiteral("if=") + source, QStringLiteral("bs=1M")};
    const auto [ourSave, ddSave] = folivo::bench::MedianTakingTurns(
        runs,
        [&] {
            clean();
            const auto start = folivo::bench::TClock::now();
            album.SaveToFile(ours);
            return checkSize(ours, folivo::bench::MsSince(start));
        },
        [&] {
            clean();
            const double startup = folivo::bench::TimeCommands(
                "album_bench", {{dd, ddArguments + QStringList{QStringLiteral("of=/dev/null"),
                                                               QStringLiteral("count=0")}}});
            const double ms = folivo::bench::TimeCommands(
                "album_bench", {{dd, ddArguments + QStringList{QStringLiteral("of=") + theirs,
                                                               QStringLiteral("conv=fsync")}}});
            return checkSize(theirs, ms - startup);
        });
    std::printf("save against dd: %lld bytes, medians of %d runs\n", static_cast<long long>(bytes),
                runs);
    folivo::bench::PrintComparison("album-save-dd", ourSave, "dd", ddSave, "ms");
}

} // namespace

// album_bench pack [runs] [photos]: the packed-album lines only.
int RunPackOnly(int argc, char** argv) {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        Fail("album_bench", "no temporary folder");
    }
    const int photos = argc > 3 ? std::max(1, std::atoi(argv[3])) : folivo::bench::kPackPhotos;
    folivo::bench::RunPackBenchmarks(folivo::bench::RunsArgument(argc, argv, 2, 5),
                                     dir.path() + QLatin1Char('/'), photos);
    return 0;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "pack") {
        return RunPackOnly(argc, argv);
    }
    const int runs = folivo::bench::RunsArgument(argc, argv, 1, 5);
    const int sparseItems = argc > 2 ? std::max(kItemsPerPage, std::atoi(argv[2])) : 1000;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        Fail("album_bench", "no temporary folder");
    }
    const QString folder = dir.path() + QLatin1Char('/');
    const QString file = folder + QStringLiteral("bench.fvl");

    // ---- save and open against SQLite ----
    TAlbumManager album;
    BuildAlbum(album, kPages, folder);
    const TRows rows = CollectRows(album);
    const std::string sqlitePath = (folder + QStringLiteral("bench.sqlite")).toStdString();
    // Ours and SQLite take turns; before each open the file is dropped from the page cache.
    const auto [ourSave, sqliteSave] = folivo::bench::MedianMsTakingTurns(
        runs, [&] { album.SaveToFile(file); }, [&] { SqliteSave(sqlitePath, rows); });
    album.Clear();
    TAlbumManager reader;
    size_t bytes = 0;
    const auto [ourOpen, sqliteOpen] = folivo::bench::MedianMsTakingTurns(
        runs, [&] { Load(reader, file, kPages); },
        [&] { bytes = SqliteOpen(sqlitePath, rows.items.size()); },
        [&] {
            folivo::bench::DropFromPageCache("album_bench",
                                             {file, QString::fromStdString(sqlitePath)});
        });
    reader.Clear();
    std::printf("album: %d pages x %d items, %zu item rows; sqlite read %zu bytes; medians of "
                "%d runs\n",
                kPages, kItemsPerPage, rows.items.size(), bytes, runs);
    std::fflush(stdout);

    // ---- growth of the open ----
    std::vector<double> sizes, opens;
    double bigOpen = 0;
    for (const int pages : {kScalingPages[0], kScalingPages[1], kScalingPages[2], kScalingTarget}) {
        const QString path = folder + QStringLiteral("pages%1.fvl").arg(pages);
        {
            TAlbumManager writer;
            BuildAlbum(writer, pages, folder);
            writer.SaveToFile(path);
        }
        TAlbumManager loader;
        const double ms = MedianMs(runs, [&] { Load(loader, path, pages); });
        std::printf("open of %d pages: %.1f ms\n", pages, ms);
        std::fflush(stdout);
        if (pages == kScalingTarget) {
            bigOpen = ms;
        } else {
            sizes.push_back(pages);
            opens.push_back(ms);
        }
    }
    const double linear = LinearFitAt(sizes, opens, kScalingTarget);

    // ---- sparse items ----
    const QString fullFile = folder + QStringLiteral("notes-full.fvl");
    const QString sparseFile = folder + QStringLiteral("notes-sparse.fvl");
    int notePages = 0;
    {
        TAlbumManager writer;
        BuildNotes(writer, sparseItems);
        notePages = writer.PageCount();
        writer.SaveToFile(fullFile);
    }
    const int omitted = WriteSparseCopy(fullFile.toStdString(), sparseFile.toStdString());
    if (omitted != sparseItems * int(kOptionalNoteProperties.size())) {
        Fail("album_bench", "the sparse copy left out " + std::to_string(omitted) + " rows");
    }
    TAlbumManager notes;
    int fullRuns = 0, sparseRuns = 0;
    const double fullOpen =
        CappedMedianMs(runs, kSparseCapMs, fullRuns, [&] { Load(notes, fullFile, notePages); });
    std::printf("open of %d text items with every property: %.1f ms (%d runs)\n", sparseItems,
                fullOpen, fullRuns);
    std::fflush(stdout);
    const double sparseOpen =
        CappedMedianMs(runs, kSparseCapMs, sparseRuns, [&] { Load(notes, sparseFile, notePages); });
    std::printf("open of %d text items without their %zu optional properties: %.1f ms (%d runs)\n",
                sparseItems, kOptionalNoteProperties.size(), sparseOpen, sparseRuns);

    folivo::bench::PrintComparison("album-save", ourSave, "sqlite", sqliteSave, "ms");
    folivo::bench::PrintComparison("album-open", ourOpen, "sqlite", sqliteOpen, "ms");
    folivo::bench::PrintComparison("album-open-scaling", bigOpen, "linear", linear, "ms");
    folivo::bench::PrintComparison("album-open-sparse", sparseOpen, "full", fullOpen, "ms");
    SaveAgainstDd(folder, runs);
    std::fflush(stdout);
    folivo::bench::RunPackBenchmarks(runs, folder, folivo::bench::kPackPhotos);
    return 0;
}
