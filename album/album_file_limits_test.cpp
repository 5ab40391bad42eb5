// Album files made to cost: values kept in blob fields that inflate far past their field,
// items whose rows are missing or out of order, text that the file cannot hold.
#include "album/album_file.h"
#include "album/album_manager.h"
#include "album/album_types.h"
#include "album/text_rd_item.h"
#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"
#include "leafdb/table_io.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace folivo::album {
namespace {

using folivo::leafdb::TFieldType;
using folivo::leafdb::TLeafDatabase;
using folivo::leafdb::TLeafFieldDefs;
using folivo::leafdb::TLeafTable;

struct TRow {
    std::vector<std::string> Values; // in field order
};
using TTable = std::vector<TRow>;

TTable ReadTable(const QString& path, const char* table) {
    TTable rows;
    TLeafTable t;
    t.SetDatabaseName(path.toStdString());
    t.SetTableName(table);
    t.Open();
    for (t.First(); !t.Eof(); t.Next()) {
        TRow row;
        for (int f = 0; f < t.FieldCount(); ++f) {
            row.Values.push_back(t.Fields(f).AsString());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

struct TAlbumRows {
    TTable Info, Pages, Items;
};

TAlbumRows ReadAlbum(const QString& path) {
    return {ReadTable(path, kInfoTable), ReadTable(path, kPageTable), ReadTable(path, kItemTable)};
}

// Writes the three tables again, rows as given, ITEM with the fields given.
void WriteAlbum(const QString& path, const TTable& info, const TTable& pages, const TTable& items,
                const TLeafFieldDefs& itemFields = ItemFieldDefs()) {
    QFile::remove(path);
    TLeafDatabase db;
    db.SetDatabaseName(path.toStdString());
    ASSERT_TRUE(db.CreateDatabase(path.toStdString(), AlbumCreateOptions()));
    db.CreateTable(kInfoTable, InfoFieldDefs());
    db.CreateTable(kPageTable, PageFieldDefs());
    db.CreateTable(kItemTable, itemFields);
    for (const auto& [table, rows] : {std::pair{kInfoTable, &info}, std::pair{kPageTable, &pages},
                                      std::pair{kItemTable, &items}}) {
        TLeafTable t;
        OpenTableOf(t, db, table);
        for (const TRow& row : *rows) {
            t.Append();
            for (size_t f = 0; f < row.Values.size(); ++f) {
                t.Fields(int(f)).SetAsString(row.Values[f]);
            }
            t.Post();
        }
    }
    db.Close();
}

class AlbumFileLimitsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString File(const QString& name) const { return m_dir.filePath(name); }

    // An album of `notes` notes on its inner pages, saved.
    QString SavedNotes(int notes) {
        TAlbumManager album;
        album.NewAlbum();
        for (int i = 0; i < notes; ++i) {
            album.Pages(1 + i % 2)->AddNote(QStringLiteral("note %1").arg(i), i, 2 * i, 300, 90,
                                            QStringLiteral("<$N>"), 255);
        }
        const QString path = File(QStringLiteral("notes.fvl"));
        album.SaveToFile(path);
        return path;
    }

    QString LoadText(const QString& path) {
        TAlbumManager album;
        album.LoadFromFile(path);
        return Text(album);
    }

    // Loads path as LoadFromFile does, through a database kept here; how many times the load
    // read a row of the ITEM table (whole, or compared with a key).
    static int64_t LoadCountingItemReads(const QString& path, TAlbumManager& album) {
        TLeafDatabase db;
        db.SetDatabaseName(path.toStdString());
        db.SetFileName(path.toStdString());
        db.SetReadOnly(true);
        db.SetKeepConnection(true);
        db.Open();
        album.LoadFromDatabase(db);
        return db.TableStore(kItemTable)->RecordsRead();
    }

    // Every page's name and every item's property text.
    static QString Text(const TAlbumManager& album) {
        QString text;
        for (int i = 0; i < album.PageCount(); ++i) {
            text += album.Pages(i)->Name + QLatin1Char('\n');
            for (int j = 0; j < album.Pages(i)->ItemCount(); ++j) {
                QString item;
                album.Pages(i)->Items(j)->SaveToText(item);
                text += item + QLatin1Char('\n');
            }
        }
        return text;
    }

    QTemporaryDir m_dir;
};

// Rows of thousands of notes with their optional rows missing, or shuffled: the album reads
// as the album with every row in order would (with the missing values at their defaults).
// Each look-up of a row out of place once scanned the whole table, which made such an
// album take minutes to open; it now takes one pass. The rows the load reads grow with the
// rows the table holds, at two sizes, by no more than a few reads a row.
TEST_F(AlbumFileLimitsTest, ItemsMissingOrReorderingRowsOpenAsTheOrderedAlbumDoes) {
    constexpr int64_t kReadsPerRow = 5;
    // Every row a note may do without: the note keeps its defaults.
    const std::vector<std::string> optional = {"FONTNAME",    "FONTSIZE", "FONTCOLOR", "BACKCOLOR",
                                               "TRANSPARENT", "WORDWRAP", "FONTBOLD",  "LINK"};
    for (const int notes : {500, 2000}) {
        SCOPED_TRACE(std::to_string(notes) + " notes");
        const QString path = SavedNotes(notes);
        const QString ordered = LoadText(path);
        const auto [info, pages, all] = ReadAlbum(path);
        TTable items = all;

        std::mt19937 rng(7);
        std::shuffle(items.begin(), items.end(), rng);
        WriteAlbum(path, info, pages, items);
        TAlbumManager shuffled;
        const int64_t shuffledReads = LoadCountingItemReads(path, shuffled);
        EXPECT_EQ(Text(shuffled), ordered);
        EXPECT_LE(shuffledReads, kReadsPerRow * int64_t(items.size()));

        std::erase_if(items, [&](const TRow& r) {
            return std::find(optional.begin(), optional.end(), r.Values[2]) != optional.end();
        });
        WriteAlbum(path, info, pages, items);
        TAlbumManager album;
        const int64_t sparseReads = LoadCountingItemReads(path, album);
        EXPECT_LE(sparseReads, kReadsPerRow * int64_t(items.size()));
        ASSERT_EQ(album.Pages(1)->ItemCount(), notes / 2);
        const auto* note = static_cast<const TTextRdItem*>(album.Pages(2)->Items(notes / 2 - 1));
        EXPECT_EQ(note->Text(), QStringLiteral("note %1").arg(notes - 1));
        EXPECT_EQ(note->Left, notes - 1);
        EXPECT_EQ(note->Font.Size, TTextRdItem(nullptr).Font.Size);
    }
}

// A foreign file that keeps PROPVALUE in a blob field: a value is read no further than the
// field's size, so a small file cannot make the reader inflate a megabyte per row.
TEST_F(AlbumFileLimitsTest, ValuesInBlobFieldsAreReadOnlyUpToTheFieldSize) {
    const QString path = SavedNotes(3);
    const QString ordered = LoadText(path);
    const auto [info, pages, all] = ReadAlbum(path);
    TTable items = all;
    TLeafFieldDefs memo = ItemFieldDefs();
    folivo::leafdb::MakeFieldItem("PROPVALUE", TFieldType::ftMemo, 0, memo[3]);

    WriteAlbum(path, info, pages, items, memo);
    EXPECT_EQ(LoadText(path), ordered); // short values in a blob field read as ever

    for (TRow& r : items) {
        if (r.Values[2] == "TEXT") {
            r.Values[3] = std::string(1 << 20, 'a'); // a kilobyte or so once deflated
        }
    }
    WriteAlbum(path, info, pages, items, memo);
    EXPECT_LT(QFileInfo(path).size(), 200000);
    TAlbumManager album;
    try {
        album.LoadFromFile(path);
        ADD_FAILURE() << "loaded";
    } catch (const AlbumManagerException& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("The file [%1] not an correct album file!").arg(path));
    }
    EXPECT_EQ(album.PageCount(), 0);
}

// A note holding U+0000 cannot be stored whole in a text field: the save refuses it with the
// engine's error instead of cutting the text there, and the album on disk stays as it was.
TEST_F(AlbumFileLimitsTest, TextWithANulIsRefusedNotCut) {
    const QString path = SavedNotes(1);
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray before = in.readAll();
    in.close();
    TAlbumManager album;
    album.LoadFromFile(path);
    album.Pages(1)->AddNote(QStringLiteral("before") + QChar(0) + QStringLiteral("after"), 0, 0,
                            100, 100, QStringLiteral("<$N>"), 0);
    try {
        album.SaveToFile(path);
        ADD_FAILURE() << "saved";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Field 'PROPVALUE' cannot hold a NUL character");
    }
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), before);
}

} // namespace
} // namespace folivo::album
