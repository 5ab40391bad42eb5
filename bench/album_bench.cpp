// album_bench: saving and opening a large album (1,000 pages of 20 mixed items) through the
// album model, next to SQLite storing and reading the same rows in one transaction; then the
// open of 4,000 pages against four times the 1,000-page open (the open must stay linear).
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/path_macro.h"
#include "album/rd_item.h"
#include "album/rd_page.h"
#include "album/shape_rd_item.h"
#include "album/text_rd_item.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

using folivo::album::TAlbumManager;

namespace {

constexpr int kItemsPerPage = 20;
constexpr int kRuns = 3;

double BestMs(const std::function<void()>& run) {
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    return best;
}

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
            // One row per property, with the property's name and a value of a typical size.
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
        std::fprintf(stderr, "sqlite: %s\n", error);
        sqlite3_free(error);
        std::exit(1);
    }
}

void SqliteSave(const std::string& path, const TRows& rows) {
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    Exec(db, "BEGIN");
    Exec(db, "CREATE TABLE INFO(NAME VARCHAR(50), VALUE VARCHAR(500))");
    Exec(db, "CREATE TABLE PAGE(PAGEID INTEGER, NAME VARCHAR(100), BACKGROUND VARCHAR(100), "
             "ITEMCOUNT INTEGER)");
    Exec(db, "CREATE TABLE ITEM(PAGEID INTEGER, ITEMID INTEGER, PROPNAME VARCHAR(50), "
             "PROPVALUE VARCHAR(500))");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO INFO VALUES(?,?)", -1, &s, nullptr);
    for (const auto& [k, v] : rows.info) {
        sqlite3_bind_text(s, 1, k.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, v.c_str(), -1, SQLITE_STATIC);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db, "INSERT INTO PAGE VALUES(?,?,?,?)", -1, &s, nullptr);
    sqlite3_stmt* it = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO ITEM VALUES(?,?,?,?)", -1, &it, nullptr);
    size_t next = 0;
    for (const auto& p : rows.pages) {
        sqlite3_bind_int(s, 1, p.id);
        sqlite3_bind_text(s, 2, p.name.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 3, p.background.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int(s, 4, p.items);
        sqlite3_step(s);
        sqlite3_reset(s);
        for (; next < rows.items.size() && rows.items[next].page == p.id; ++next) {
            const auto& r = rows.items[next];
            sqlite3_bind_int(it, 1, r.page);
            sqlite3_bind_int(it, 2, r.item);
            sqlite3_bind_text(it, 3, r.name.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(it, 4, r.value.c_str(), -1, SQLITE_STATIC);
            sqlite3_step(it);
            sqlite3_reset(it);
        }
    }
    sqlite3_finalize(s);
    sqlite3_finalize(it);
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

// Reads every row back into strings, as a loader of the same rows would.
size_t SqliteOpen(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    Exec(db, "BEGIN");
    size_t total = 0;
    for (const char* sql :
         {"SELECT NAME, VALUE FROM INFO", "SELECT PAGEID, NAME, BACKGROUND, ITEMCOUNT FROM PAGE",
          "SELECT PAGEID, ITEMID, PROPNAME, PROPVALUE FROM ITEM"}) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        const int columns = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                const auto* text = sqlite3_column_text(s, c);
                total +=
                    std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "").size();
            }
        }
        sqlite3_finalize(s);
    }
    Exec(db, "COMMIT");
    sqlite3_close(db);
    return total;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString file = folder + QStringLiteral("bench.fvl");

    TAlbumManager album;
    BuildAlbum(album, 1000, folder);
    const double ourSave = BestMs([&] { album.SaveToFile(file); });
    TAlbumManager reader;
    const double ourOpen = BestMs([&] { reader.LoadFromFile(file); });
    if (reader.PageCount() != 1000) {
        std::fprintf(stderr, "album_bench: read %d pages\n", reader.PageCount());
        return 1;
    }

    const TRows rows = CollectRows(album);
    const std::string sqlitePath = (folder + QStringLiteral("bench.sqlite")).toStdString();
    const double sqliteSave = BestMs([&] { SqliteSave(sqlitePath, rows); });
    size_t sink = 0;
    const double sqliteOpen = BestMs([&] { sink += SqliteOpen(sqlitePath); });

    TAlbumManager big;
    BuildAlbum(big, 4000, folder);
    const QString bigFile = folder + QStringLiteral("big.fvl");
    big.SaveToFile(bigFile);
    TAlbumManager bigReader;
    const double bigOpen = BestMs([&] { bigReader.LoadFromFile(bigFile); });

    std::printf("album: 1000 pages x %d items, %zu item rows; sqlite read %zu bytes\n",
                kItemsPerPage, rows.items.size(), sink);
    std::printf("album-save: ours %.1f ms, sqlite %.1f ms, ratio %.2f\n", ourSave, sqliteSave,
                ourSave / sqliteSave);
    std::printf("album-open: ours %.1f ms, sqlite %.1f ms, ratio %.2f\n", ourOpen, sqliteOpen,
                ourOpen / sqliteOpen);
    std::printf("album-open-scaling: ours %.1f ms, linear %.1f ms, ratio %.2f\n", bigOpen,
                4 * ourOpen, bigOpen / (4 * ourOpen));
    return 0;
}
