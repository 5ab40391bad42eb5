/*
 * Saves albums, inspects the stored tables row by row, and loads them again, comparing the result
 * by page, property text, error message or raw bytes. For damaged or foreign content, a saved file
 * is read into vectors of rows, passed through edit functions, deleted and written anew before the
 * load. Loads mostly go into the fixture's manager while separate managers build and save, so an
 * equal value has to have travelled through the file. A refused load is judged twice: by its
 * message and by the empty album it leaves. The closing tests use a memory database and count
 * sound copies through the process's open descriptors, which ties them to Linux's /proc.
 */
#include "album/album_file.h"
#include "album/album_manager.h"
#include "album/album_test_doubles.h"
#include "album/image_rd_item.h"
#include "album/media_rd_item.h"
#include "album/path_macro.h"
#include "album/shape_rd_item.h"
#include "album/sealed_file.h"
#include "album/text_rd_item.h"
#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"
#include "leafdb/memory_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>
#include <stdexcept>

namespace folivo::album {
namespace {

using namespace folivo::album::testing;
using folivo::leafdb::TLeafDatabase;
using folivo::leafdb::TLeafTable;

// ---- raw rows of an album file --------------------------------------------------------------

struct TItemRow {
    // Plain columns of one ITEM row. Tests build these by position in braces, so the field order
    // must stay page, item, name, value.
    int Page;
    int Item;
    QString Name;
    QString Value;
    // Equality over all four fields lets EXPECT_EQ compare whole vectors, which also checks the
    // order and the number of rows.
    bool operator==(const TItemRow&) const = default;
};

// One PAGE row as stored. ItemCount is simply the number in the column: nothing here ties it to
// the item rows, so a test can write a count that disagrees with them.
struct TPageRow {
    int Page;
    QString Name;
    QString Background;
    int ItemCount;
};

using TInfo = std::vector<std::pair<QString, QString>>;

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TItemRow. Without it a failed comparison of rows would print raw bytes instead of something like
// (2,0,LEFT,800).
void PrintTo(const TItemRow& r, std::ostream* os) {
    *os << "(" << r.Page << "," << r.Item << "," << r.Name.toStdString() << ","
        << r.Value.toStdString() << ")";
}

// The table layer takes std::string while the album uses QString. This and the next helper convert
// through UTF-8, so text in any script survives the trip both ways.
std::string S(const QString& s) {
    return s.toStdString();
}
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Writes an album file row by row, exactly as given (files of other versions, damaged ones).
void WriteAlbumRows(const QString& path, const TInfo& info, const std::vector<TPageRow>& pages,
                    const std::vector<TItemRow>& items) {
    // The three tables are created empty and then filled in the order of the vectors, with no
    // sorting and no check for duplicates. ASSERT_TRUE leaves only this function when it fails;
    // the calling test carries on.
    TLeafDatabase db;
    db.SetDatabaseName(S(path));
    ASSERT_TRUE(db.CreateDatabase(S(path), AlbumCreateOptions()));
    CreateAlbumTables(db);
    // One cursor serves the three tables in turn, so it is closed before each move to the next
    // table.
    TLeafTable t;
    OpenTableOf(t, db, kInfoTable);
    for (const auto& [key, value] : info) {
        t.Append();
        t.FieldByName("NAME").SetAsString(S(key));
        t.FieldByName("VALUE").SetAsString(S(value));
        t.Post();
    }
    t.Close();
    OpenTableOf(t, db, kPageTable);
    for (const TPageRow& p : pages) {
        t.Append();
        t.FieldByName("PAGEID").SetAsInteger(p.Page);
        t.FieldByName("NAME").SetAsString(S(p.Name));
        t.FieldByName("BACKGROUND").SetAsString(S(p.Background));
        // Written as given, even if the number of item rows for the page differs.
        t.FieldByName("ITEMCOUNT").SetAsInteger(p.ItemCount);
        t.Post();
    }
    t.Close();
    OpenTableOf(t, db, kItemTable);
    for (const TItemRow& r : items) {
        t.Append();
        t.FieldByName("PAGEID").SetAsInteger(r.Page);
        t.FieldByName("ITEMID").SetAsInteger(r.Item);
        t.FieldByName("PROPNAME").SetAsString(S(r.Name));
        t.FieldByName("PROPVALUE").SetAsString(S(r.Value));
        t.Post();
    }
    t.Close();
    // Closed here because callers go straight on to load or read the same path.
    db.Close();
}

// Opens a cursor on a table of an album file (a database of the session's own making).
void OpenFileTable(TLeafTable& t, const QString& path, const char* table) {
    t.SetDatabaseName(S(path));
    t.SetTableName(table);
    t.Open();
}

// Returns rows in cursor order without merging or sorting. A long value that the album spread over
// several rows therefore shows up as several entries.
std::vector<TItemRow> ReadItemRows(const QString& path) {
    std::vector<TItemRow> rows;
    TLeafTable t;
    OpenFileTable(t, path, kItemTable);
    for (t.First(); !t.Eof(); t.Next()) {
        rows.push_back(
            {int(t.FieldByName("PAGEID").AsInteger()), int(t.FieldByName("ITEMID").AsInteger()),
             Q(t.FieldByName("PROPNAME").AsString()), Q(t.FieldByName("PROPVALUE").AsString())});
    }
    return rows;
}

// Like the item reader, keeps the file's own order, so a test can check that the row at position i
// carries page id i.
std::vector<TPageRow> ReadPageRows(const QString& path) {
    std::vector<TPageRow> rows;
    TLeafTable t;
    OpenFileTable(t, path, kPageTable);
    for (t.First(); !t.Eof(); t.Next()) {
        rows.push_back({int(t.FieldByName("PAGEID").AsInteger()),
                        Q(t.FieldByName("NAME").AsString()),
                        Q(t.FieldByName("BACKGROUND").AsString()),
                        int(t.FieldByName("ITEMCOUNT").AsInteger())});
    }
    return rows;
}

// A vector of pairs rather than a map: the key order is itself under test, and repeated keys must
// not collapse.
TInfo ReadInfoRows(const QString& path) {
    TInfo rows;
    TLeafTable t;
    OpenFileTable(t, path, kInfoTable);
    for (t.First(); !t.Eof(); t.Next()) {
        rows.emplace_back(Q(t.FieldByName("NAME").AsString()),
                          Q(t.FieldByName("VALUE").AsString()));
    }
    return rows;
}

// The first row with the key wins. The marker text keeps an absent key apart from a stored empty
// value, which matters for PASSWORD, where an ordinary album is expected to hold an empty row.
QString InfoValue(const TInfo& info, const QString& key) {
    for (const auto& [k, v] : info) {
        if (k == key) {
            return v;
        }
    }
    return QStringLiteral("<missing>");
}

// Rewrites a saved album file with its rows passed through edit functions.
void RewriteAlbum(const QString& path, const std::function<void(TInfo&)>& editInfo,
                  const std::function<void(std::vector<TPageRow>&)>& editPages,
                  const std::function<void(std::vector<TItemRow>&)>& editItems) {
    // All three tables are read into memory before the file is removed below; reversing that order
    // would lose the rows. A null edit function passes its table through unchanged. ITEMCOUNT is
    // not recomputed when an edit drops item rows, so a page may then announce more than the file
    // holds.
    TInfo info = ReadInfoRows(path);
    std::vector<TPageRow> pages = ReadPageRows(path);
    std::vector<TItemRow> items = ReadItemRows(path);
    if (editInfo) {
        editInfo(info);
    }
    if (editPages) {
        editPages(pages);
    }
    if (editItems) {
        editItems(items);
    }
    // The old file goes first so that the new one holds just the rows given, with nothing left
    // from the earlier database.
    QFile::remove(path);
    WriteAlbumRows(path, info, pages, items);
}

// Changes the value in place, so the row keeps its position; an unknown key is appended at the
// end. If a key were repeated, just the first row would change.
void SetInfo(TInfo& info, const QString& key, const QString& value) {
    for (auto& [k, v] : info) {
        if (k == key) {
            v = value;
            return;
        }
    }
    info.emplace_back(key, value);
}

// Unlike SetInfo, which stops at the first match, this drops every row with the key, so no
// duplicate can stand in for the removed one.
void RemoveInfo(TInfo& info, const QString& key) {
    std::erase_if(info, [&](const auto& kv) { return kv.first == key; });
}

// ---- fixture --------------------------------------------------------------------------------

class AlbumFileTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body. The manager is given plain
    // addresses of fixture members, which is why their declaration order below matters.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_album.SetDialogs(&m_dialogs);
        m_album.SetProgressWindow(&m_progress);
    }

    // Only forms a path and creates nothing. The pictures and sounds that FillAlbum names this way
    // do not exist on disk, so the tests exercise paths, not media content.
    QString File(const QString& name) const { return m_dir.filePath(name); }

    // A new album (four pages) with one item of every kind on page 1 and 2, every property
    // away from its default.
    void FillAlbum(TAlbumManager& album) {
        // Uses fixed values and no clock or randomness of its own, so filling a second manager
        // yields the album a loaded one is compared with. Changing a value here shifts the
        // expectations of several tests, such as font size 14 or page name "Summer".
        album.NewAlbum();
        TRdPage* p1 = album.Pages(1);
        p1->Name = QStringLiteral("Summer");
        p1->Background = QStringLiteral("/themes/beach.jpg");
        // The cast is unchecked and relies on AddImageFile returning an image item, as the one on
        // the note relies on AddNote returning a text item.
        auto* image = static_cast<TImageRdItem*>(
            p1->AddImageFile(File("pic.jpg"), 800, 600, QStringLiteral("<$P>2")));
        image->Mask = QStringLiteral("Heart");
        auto* note = static_cast<TTextRdItem*>(
            p1->AddNote(QStringLiteral("Line one\r\nLine two"), 100, 200, 3000, 900,
                        QStringLiteral("<$U>https://example.org"), 255));
        // With all four style flags on, a style whose row is missing or odd shows up as false
        // beside the others. MissingRowsKeepDefaultsOrFallbacks depends on this for bold and
        // italic.
        note->Font = {QStringLiteral("DejaVu Serif"), 14, 65280, true, true, true, true};
        note->BackColor = 123456;
        note->Transparent = false;
        note->WordWrap = false;
        // The shape and the media are local objects gone when the function returns, so they go
        // onto the page through AddCopy, whose items outlive them.
        TShapeRdItem shape(nullptr);
        // Negative numbers, here and in LineColor, make the round trip cover signed values as
        // well.
        shape.Left = -50;
        shape.Top = 9000;
        shape.Width = 11000;
        shape.Height = 20;
        shape.ShapeStyle = ssRLLine;
        shape.LineColor = -1;
        shape.LineWidth = 7;
        shape.LineStyle = 4;
        album.Pages(2)->AddCopy(shape);
        TMediaRdItem media(nullptr);
        media.Left = 1;
        media.Top = 2;
        media.Width = 3;
        media.Height = 4;
        media.SetFileNameDirect(File("song.wav"));
        album.Pages(2)->AddCopy(media);
        TCustomAlbumProperties& p = album.Properties();
        p.Author = QStringLiteral("Ann");
        // A fixed text, so two albums filled on different days still compare equal. The
        // modification date is different: saving stamps it.
        p.CreateDate = QStringLiteral("1/2/03");
        p.Name = QStringLiteral("Holidays");
        p.Note = QStringLiteral("A note");
        p.ThemeId = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
        p.EnableFlip = false;
        p.ShowImgViewerBtn = false;
        p.SmoothResizeImage = false;
        p.FlipSound = File("flip.wav");
        p.BgndMusic = QStringLiteral("/music/tune.mp3");
        p.SetBackgroundImage(File("bgnd.jpg"));
    }

    // Saves the filled album and returns the file.
    QString SavedAlbum(const QString& name = QStringLiteral("album.fvl")) {
        // A fresh manager each time, leaving m_album untouched. Loops call this with the default
        // name to overwrite the file edited in the previous round and start from an intact album.
        TAlbumManager album;
        FillAlbum(album);
        const QString path = File(name);
        album.SaveToFile(path);
        return path;
    }

    // Turns the outcome of a load into text, so success and each kind of refusal can be compared
    // the same way. The load goes into m_album, which the test inspects afterwards. Other
    // exception types are not caught and fail the test.
    QString LoadError(const QString& path) {
        try {
            m_album.LoadFromFile(path);
        } catch (const AlbumManagerException& e) {
            return e.Message();
        }
        return QStringLiteral("<loaded>");
    }

    // Declaration order matters. m_log has to exist before m_progress, which is built from it, and
    // m_album comes last so that it is destroyed first, while the dialogs and progress window it
    // points to are still alive. The folder outlives them all.
    QTemporaryDir m_dir;
    TCallLog m_log;
    FakeDialogs m_dialogs;
    FakeProgress m_progress{m_log};
    TAlbumManager m_album;
};

// Compares through the property text, so anything SaveToText leaves out goes unnoticed. The count
// is asserted first because the loop indexes both pages by the first one's count; a mismatch ends
// this helper, not the calling test.
void ExpectSameItems(const TRdPage& a, const TRdPage& b) {
    ASSERT_EQ(a.ItemCount(), b.ItemCount());
    for (int j = 0; j < a.ItemCount(); ++j) {
        QString x, y;
        a.Items(j)->SaveToText(x);
        b.Items(j)->SaveToText(y);
        EXPECT_EQ(x, y) << "item " << j;
    }
}

// ---- round trip and row form ----------------------------------------------------------------

TEST_F(AlbumFileTest, RoundTripKeepsEveryPageItemAndProperty) {
    TAlbumManager original;
    FillAlbum(original);
    const QString path = File("album.fvl");
    // The save stamps the day it is made.
    SetTodayClock([] { return QDate(2031, 12, 24); });
    original.SaveToFile(path);
    // An empty function puts the clock back before the load. The date of 2031 found below must
    // then come from the file and not from the moment of loading, and later tests in the process
    // see the usual clock.
    SetTodayClock({});

    m_album.LoadFromFile(path);
    ASSERT_EQ(m_album.PageCount(), 4);
    // A completed load leaves the index at -1. A refused one leaves -3, as
    // DamagedContentIsReportedAndLeavesNothingLoaded checks.
    EXPECT_EQ(m_album.CurrentIndex(), -1);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_album.Pages(i)->Name, original.Pages(i)->Name);
        EXPECT_EQ(m_album.Pages(i)->Background, original.Pages(i)->Background);
        EXPECT_EQ(m_album.Pages(i)->Kind, original.Pages(i)->Kind);
        ExpectSameItems(*m_album.Pages(i), *original.Pages(i));
    }
    const TCustomAlbumProperties& a = m_album.Properties();
    const TCustomAlbumProperties& b = original.Properties();
    EXPECT_EQ(a.Version, b.Version);
    EXPECT_EQ(a.Author, b.Author);
    EXPECT_EQ(a.CreateDate, b.CreateDate);
    // The date is stored as text in the system locale's short form. Building the expectation the
    // same way keeps the test independent of the machine's locale.
    EXPECT_EQ(a.ModifyDate, QLocale::system().toString(QDate(2031, 12, 24), QLocale::ShortFormat));
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Note, b.Note);
    EXPECT_EQ(a.ThemeId, b.ThemeId);
    EXPECT_FALSE(a.EnableFlip);
    EXPECT_FALSE(a.ShowImgViewerBtn);
    EXPECT_FALSE(a.SmoothResizeImage);
    EXPECT_EQ(a.FlipSound, b.FlipSound);
    EXPECT_EQ(a.BgndMusic, b.BgndMusic);
    EXPECT_EQ(a.BgndImage(), b.BgndImage());
    EXPECT_EQ(a.PageCount, 4);

    // Ids are positions without gaps.
    const std::vector<TPageRow> pages = ReadPageRows(path);
    ASSERT_EQ(pages.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pages[i].Page, i);
        EXPECT_EQ(pages[i].ItemCount, original.Pages(i)->ItemCount());
    }
    // An item has many property rows; the set folds them into one pair per item. Pages 0 and 3
    // hold no items and so give no pair, leaving two items each on pages 1 and 2.
    std::set<std::pair<int, int>> ids;
    for (const TItemRow& r : ReadItemRows(path)) {
        ids.insert({r.Page, r.Item});
    }
    EXPECT_EQ(ids, (std::set<std::pair<int, int>>{{1, 0}, {1, 1}, {2, 0}, {2, 1}}));

    // The loaded items are wired to the album's change event.
    int changes = 0;
    // Attached after the load, so changes made while loading are not counted and a single SetText
    // must give exactly one event.
    m_album.OnChange = [&](TAlbumObject*) { ++changes; };
    static_cast<TTextRdItem*>(m_album.Pages(1)->Items(1))->SetText(QStringLiteral("x"));
    EXPECT_EQ(changes, 1);
}

TEST_F(AlbumFileTest, RowsFollowTheFileLayout) {
    // The album holds one image on page 2 and is otherwise new, which keeps the expected rows
    // short enough to write out in full.
    TAlbumManager album;
    album.NewAlbum();
    album.Properties().Author = QStringLiteral("Ann");
    TImageRdItem image(nullptr);
    image.Left = 800;
    image.Top = 500;
    image.Width = 8400;
    image.Height = 9000;
    image.SetFileNameDirect(File("pic.jpg"));
    album.Pages(2)->AddCopy(image);
    const QString path = File("layout.fvl");
    album.SaveToFile(path);

    // Joined into one string so that the order of the keys is checked too, and a mismatch shows
    // the whole list.
    QStringList keys;
    for (const auto& kv : ReadInfoRows(path)) {
        keys << kv.first;
    }
    EXPECT_EQ(keys.join(','), QStringLiteral("VERSION,AUTHOR,CREATEDATE,MODIFYDATE,NAME,NOTE,"
                                             "THEMEID,ENABLEFLIP,SHOWIMGVIEWERBTN,"
                                             "SMOOTHRESIZEIMAGE,FLIPSOUND,BGNDMUSIC,BGNDIMAGE,"
                                             "PASSWORD,PAGECOUNT"));
    const TInfo info = ReadInfoRows(path);
    EXPECT_EQ(InfoValue(info, "VERSION"), "0.01");
    // Booleans take two forms: INFO stores a true flag as -1, while item rows use the words TRUE
    // and FALSE, as the note further down shows.
    EXPECT_EQ(InfoValue(info, "ENABLEFLIP"), "-1");
    EXPECT_EQ(InfoValue(info, "FLIPSOUND"), "<$APPHOME>flipSnd.wav");
    EXPECT_EQ(InfoValue(info, "PAGECOUNT"), "4");
    // The row is present and empty; had it been absent, InfoValue would have returned its marker
    // instead.
    EXPECT_EQ(InfoValue(info, "PASSWORD"), "");

    // Properties nobody set are written as well: LINK carries the no-link macro and MASK an empty
    // value. The picture lies in the album's own folder, so its path is shortened to the USERHOME
    // macro.
    const std::vector<TItemRow> expected = {
        {2, 0, "CLASSNAME", "TImageRdItem"},
        {2, 0, "LEFT", "800"},
        {2, 0, "TOP", "500"},
        {2, 0, "WIDTH", "8400"},
        {2, 0, "HEIGHT", "9000"},
        {2, 0, "LINK", "<$N>"},
        {2, 0, "FILENAME", "<$USERHOME>pic.jpg"},
        {2, 0, "MASK", ""},
    };
    EXPECT_EQ(ReadItemRows(path), expected);
    const std::vector<TPageRow> pages = ReadPageRows(path);
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[0].Name, "COVER");
    EXPECT_EQ(pages[3].Name, "BACK");
    EXPECT_EQ(pages[2].ItemCount, 1);

    // A note writes booleans as TRUE/FALSE, in its property order.
    album.Pages(1)->AddNote(QStringLiteral("hi"), 1, 2, 3, 4, kNoLink, 5);
    album.SaveToFile(path);
    QStringList noteRows;
    // The image on page 2 is still in the file, so the rows are narrowed to the note's page.
    for (const TItemRow& r : ReadItemRows(path)) {
        if (r.Page == 1) {
            noteRows << r.Name + '=' + r.Value;
        }
    }
    // The font name is taken from a default TFontInfo instead of being written out here. The last
    // AddNote argument, 5, comes back as FONTCOLOR=5; the remaining font and colour values are
    // defaults.
    EXPECT_EQ(noteRows.join(' '),
              "CLASSNAME=TTextRdItem LEFT=1 TOP=2 WIDTH=3 HEIGHT=4 LINK=<$N> TEXT=hi FONTNAME=" +
                  TFontInfo().Name +
                  " FONTSIZE=8 FONTBOLD=FALSE FONTITALIC=FALSE "
                  "FONTUNDERLINE=FALSE FONTSTRIKEOUT=FALSE FONTCOLOR=5 BACKCOLOR=16777215 "
                  "TRANSPARENT=TRUE WORDWRAP=TRUE");
}

TEST_F(AlbumFileTest, ItemRowsInAnotherOrderStillLoad) {
    const QString path = SavedAlbum();
    // Reversed, the class name of an item comes after all its other properties, and page 2 comes
    // before page 1. A loader that needed CLASSNAME first, or ids in rising order, would fail
    // here.
    RewriteAlbum(path, nullptr, nullptr,
                 [](std::vector<TItemRow>& rows) { std::reverse(rows.begin(), rows.end()); });
    m_album.LoadFromFile(path);
    TAlbumManager original;
    FillAlbum(original);
    for (int i = 0; i < 4; ++i) {
        ExpectSameItems(*m_album.Pages(i), *original.Pages(i));
    }
}

// Page and item ids are whatever the file holds: rows with extreme ids, and rows repeated with
// other values after the ones the album wrote, leave each page and property to its first row.
TEST_F(AlbumFileTest, DuplicateAndExtremeIdsLoadTheFirstRowOfEach) {
    const QString path = SavedAlbum();
    // Valid page ids run from 0 to 3, so 4 is the first one past the end. The int limits and their
    // neighbours are values where adding or subtracting one could overflow, or where an id could
    // be mistaken for a marker.
    const int ids[] = {INT_MIN, INT_MIN + 1, -1, 4, INT_MAX - 1, INT_MAX};
    RewriteAlbum(
        path, nullptr,
        [&](std::vector<TPageRow>& pages) {
            std::vector<TPageRow> rows;
            for (const int id : ids) {
                // Each stray page claims one item, so a loader that took it for a real page would
                // go looking for that item.
                rows.push_back({id, QStringLiteral("Stray"), QString(), 1});
            }
            // The file ends up with 14 page rows: six strays, the real pages in the order 3, 2, 1,
            // 0, then four copies with altered names. The first row for a given id is therefore
            // the genuine one, though not in its usual place.
            std::reverse(pages.begin(), pages.end());
            rows.insert(rows.end(), pages.begin(), pages.end());
            // Taken by value, so that the altered name goes into the copy alone and the genuine
            // rows already inserted keep theirs.
            for (TPageRow page : pages) {
                page.Name += QStringLiteral(" again");
                rows.push_back(page);
            }
            pages = rows;
        },
        [&](std::vector<TItemRow>& items) {
            std::vector<TItemRow> rows;
            for (const int id : ids) {
                // Pairs each odd id with itself, 0 and 1, in both roles, giving 36 stray rows. For
                // id 4 these include page 1, item 4 and page 4, item 1. No pair names a real item,
                // since the real ones have ids 0 and 1 on pages 1 and 2.
                for (const int other : {id, 0, 1}) {
                    rows.push_back({id, other, QStringLiteral("LEFT"), QStringLiteral("7")});
                    rows.push_back({other, id, QStringLiteral("LEFT"), QStringLiteral("7")});
                }
            }
            std::reverse(items.begin(), items.end());
            rows.insert(rows.end(), items.begin(), items.end());
            for (TItemRow item : items) {
                // The suffix turns a number such as 800 into 800x, which the loader refuses. A
                // load that succeeds thus shows that the repeated rows were not used in place of
                // the first ones.
                item.Value += QStringLiteral("x");
                rows.push_back(item);
            }
            items = rows;
        });
    // Asserted, since the page comparisons below would index into an empty album after a refusal.
    ASSERT_EQ(LoadError(path), "<loaded>");
    TAlbumManager original;
    FillAlbum(original);
    ASSERT_EQ(m_album.PageCount(), original.PageCount());
    for (int i = 0; i < original.PageCount(); ++i) {
        EXPECT_EQ(m_album.Pages(i)->Name, original.Pages(i)->Name);
        ExpectSameItems(*m_album.Pages(i), *original.Pages(i));
    }
}

// ---- paths ----------------------------------------------------------------------------------

TEST_F(AlbumFileTest, PicturesMoveWithTheAlbum) {
    const QString oldDir = File("old");
    const QString newDir = File("new");
    QDir().mkpath(oldDir);
    // Creates the parent as well. Saving does not make missing folders, as
    // SaveIntoAFolderThatIsNotThereFails shows, so both trees are set up beforehand.
    QDir().mkpath(newDir + "/sub");
    TAlbumManager album;
    album.NewAlbum();
    album.Pages(1)->AddImageFile(oldDir + "/pic.jpg", 0, 0, kNoLink);
    // AppHome() is expected to end with a separator, because the relative part is appended
    // directly.
    album.Pages(1)->AddImageFile(AppHome() + "stock/star.jpg", 0, 0, kNoLink);
    album.Pages(1)->AddImageFile(QStringLiteral("/elsewhere/x.jpg"), 0, 0, kNoLink);
    TMediaRdItem media(nullptr);
    media.SetFileNameDirect(oldDir + "/song.wav");
    album.Pages(1)->AddCopy(media);
    album.Properties().SetBackgroundImage(oldDir + "/bgnd.jpg");
    album.SaveToFile(oldDir + "/a.fvl");

    QStringList values;
    for (const TItemRow& r : ReadItemRows(oldDir + "/a.fvl")) {
        if (r.Name == "FILENAME") {
            values << r.Value;
        }
    }
    // Four cases in item order: under the album's folder, under the application's folder, under
    // neither, and a media item. The last lies beside the album too, yet keeps its absolute path.
    EXPECT_EQ(values, QStringList({"<$USERHOME>pic.jpg", "<$APPHOME>stock/star.jpg",
                                   "/elsewhere/x.jpg", oldDir + "/song.wav"}));
    EXPECT_EQ(InfoValue(ReadInfoRows(oldDir + "/a.fvl"), "BGNDIMAGE"), "<$USERHOME>bgnd.jpg");

    // Only the album file moves. The checks below concern how stored paths are expanded, so no
    // picture needs to be there.
    ASSERT_TRUE(QFile::rename(oldDir + "/a.fvl", newDir + "/sub/a.fvl"));
    m_album.LoadFromFile(newDir + "/sub/a.fvl");
    const auto* image = static_cast<TImageRdItem*>(m_album.Pages(1)->Items(0));
    // The stored <$USERHOME>pic.jpg is expanded against the folder the file is loaded from, so
    // old/pic.jpg becomes new/sub/pic.jpg.
    EXPECT_EQ(image->FileName(), newDir + "/sub/pic.jpg");
    EXPECT_EQ(static_cast<TImageRdItem*>(m_album.Pages(1)->Items(1))->FileName(),
              AppHome() + "stock/star.jpg");
    EXPECT_EQ(static_cast<TMediaRdItem*>(m_album.Pages(1)->Items(3))->FileName(),
              oldDir + "/song.wav"); // media paths are stored unchanged
    EXPECT_EQ(m_album.Properties().BgndImage(), newDir + "/sub/bgnd.jpg");
    EXPECT_EQ(m_album.Properties().FlipSound, AppHome() + "flipSnd.wav");
}

// ---- checks on opening ----------------------------------------------------------------------

TEST_F(AlbumFileTest, VersionTextComparesBytewise) {
    // The file's version is compared with 0.01 as text, and a greater one is refused. "0.1" is
    // greater because its third character is 1 against 0; "0.009" is smaller because its fourth is
    // 0 against 1; the empty text comes before everything.
    const struct {
        const char* version;
        bool opens;
    } cases[] = {{"0.1", false}, {"0.02", false}, {"1", false},   {"0.01", true},
                 {"0.0", true},  {"", true},      {"0.009", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // Saved again for each case, so the version set in one round does not carry over into the
        // next.
        const QString path = SavedAlbum();
        RewriteAlbum(
            path, [&](TInfo& i) { SetInfo(i, "VERSION", c.version); }, nullptr, nullptr);
        EXPECT_EQ(LoadError(path), c.opens ? QStringLiteral("<loaded>")
                                           : QStringLiteral("This file was created with a new "
                                                            "version of Folivo, Can not open it!"));
        EXPECT_EQ(m_album.PageCount(), c.opens ? 4 : 0);
    }
}

// An album with a password is saved encrypted: nothing of its pages, notes or paths is in
// the file, it opens only with the password, and it stays encrypted through later saves until
// the password is removed.
TEST_F(AlbumFileTest, ProtectedAlbumIsEncryptedAndAsksItsPassword) {
    TAlbumManager album;
    FillAlbum(album);
    album.Properties().SetPassword(QStringLiteral("Secret"));
    const QString path = File("locked.fvl");
    album.SaveToFile(path);
    // Reads the file anew at each call, so the same check serves after later saves to the same
    // path.
    const auto fileBytes = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_TRUE(IsSealedHead(fileBytes().left(16).toStdString()));
    for (const char* secret : {"Summer", "Line one", "pic.jpg", "Holidays", "PASSWORD", "argon2"})
        EXPECT_FALSE(fileBytes().contains(secret)) << secret;

    // No value in the optional plays the part of a dialog closed without an answer, which has a
    // message different from that for a wrong password.
    m_dialogs.Password.reset();
    EXPECT_EQ(LoadError(path), "Must enter the password!");
    EXPECT_EQ(m_album.PageCount(), 0);
    // Differs from the real password just in the case of one letter, which must be enough to
    // refuse it.
    m_dialogs.Password = QStringLiteral("secret");
    EXPECT_EQ(LoadError(path), "The password is wrong.");
    EXPECT_EQ(m_album.PageCount(), 0);
    // The wrong password has to be noticed before any page is read, so no progress line for page 0
    // may have been logged.
    EXPECT_FALSE(m_log.contains(QStringLiteral("Progress Loading page 0 ... 0")));
    m_dialogs.Password = QStringLiteral("Secret");
    // Cleared so that the count of password questions further down covers this one load and not
    // the two refused ones.
    m_log.clear();
    EXPECT_EQ(LoadError(path), "<loaded>");
    EXPECT_EQ(m_album.PageCount(), 4);
    EXPECT_EQ(m_album.Pages(1)->Name, "Summer");
    EXPECT_EQ(m_log.filter(QStringLiteral("Checking password")).size(), 1); // asked once

    // Saved again with the key it was opened with: still encrypted, same password.
    m_album.Pages(1)->Name = QStringLiteral("Autumn");
    m_album.SaveToFile(path);
    EXPECT_FALSE(fileBytes().contains("Autumn"));
    ASSERT_EQ(LoadError(path), "<loaded>");
    EXPECT_EQ(m_album.Pages(1)->Name, "Autumn");

    // Without the password it is an ordinary album again.
    m_album.Properties().SetPassword(QString());
    m_album.SaveToFile(path);
    EXPECT_FALSE(IsSealedHead(fileBytes().left(16).toStdString()));
    // With no answer available, a question would end in "Must enter the password!"; a plain
    // success shows that nothing was asked.
    m_dialogs.Password.reset();
    EXPECT_EQ(LoadError(path), "<loaded>");
    // The row has to exist and be empty: for an absent one InfoValue returns a non-empty marker,
    // which would fail this check.
    EXPECT_FALSE(InfoValue(ReadInfoRows(path), "PASSWORD").size() > 0);
}

// An album of an earlier version carries its password as a digest (or in plain text) among
// readable rows: it is asked for as before, and the album is encrypted from its next save.
TEST_F(AlbumFileTest, OlderPasswordAlbumIsEncryptedOnItsNextSave) {
    TAlbumManager album;
    FillAlbum(album);
    const QString path = File("older.fvl");
    album.SaveToFile(path);
    // A separate properties object serves just to turn the password into its stored form; the
    // album being rewritten is saved without one.
    TCustomAlbumProperties digest;
    digest.SetPassword(QStringLiteral("Secret"));
    // Runs once with the digest and once with the plain text. SetInfo replaces the value left by
    // the first round, so the file never carries both.
    for (const QString& stored : {digest.StoredPassword(), QStringLiteral("Secret")}) {
        RewriteAlbum(
            path, [&](TInfo& i) { SetInfo(i, "PASSWORD", stored); }, nullptr, nullptr);
        m_dialogs.Password = QStringLiteral("secret");
        // The message differs from the one for an encrypted file, "The password is wrong.", so the
        // test can tell which of the two checks refused.
        EXPECT_EQ(LoadError(path), "Password not correct!");
        m_dialogs.Password = QStringLiteral("Secret");
        ASSERT_EQ(LoadError(path), "<loaded>");
        const QString copy = File("older-saved.fvl");
        // Saved under a second name so that the first file keeps its readable rows, which
        // RewriteAlbum needs in the next round.
        m_album.SaveToFile(copy);
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(IsSealedHead(f.read(16).toStdString())) << stored.left(10).toStdString();
        EXPECT_EQ(LoadError(copy), "<loaded>");
        m_dialogs.Password = QStringLiteral("wrong");
        EXPECT_EQ(LoadError(copy), "The password is wrong.");
    }
}

TEST_F(AlbumFileTest, PageCountDecidesThePagesRead) {
    const QString path = SavedAlbum();
    RewriteAlbum(
        path, [](TInfo& i) { SetInfo(i, "PAGECOUNT", "2"); }, nullptr, nullptr);
    ASSERT_EQ(LoadError(path), "<loaded>");
    ASSERT_EQ(m_album.PageCount(), 2);
    EXPECT_EQ(m_album.Pages(1)->Name, "Summer");
    // The row with id 1 was an inner page when saved. Being the last of two, it now becomes the
    // back cover, so the kind follows from position and page count.
    EXPECT_EQ(m_album.Pages(1)->Kind, TPageKind::pkBackCover);

    // The file still has its four page rows, ids 0 to 3, since the first edit touched just the
    // count. Asking for five makes id 4 the first one not found.
    RewriteAlbum(
        path, [](TInfo& i) { SetInfo(i, "PAGECOUNT", "5"); }, nullptr, nullptr);
    EXPECT_EQ(LoadError(path), "Can not load page with PAGEID 4 .");
    // Pages 0 to 3 do exist in the file, but a load that fails on a later page must keep none of
    // them.
    EXPECT_EQ(m_album.PageCount(), 0);
}

// A glance (a file manager's thumbnail) reads the front cover alone and asks for nothing.
TEST_F(AlbumFileTest, FrontCoverLoadReadsOnePageAndSkipsPasswordAlbums) {
    using TCoverLoad = TAlbumManager::TCoverLoad;
    const QString path = SavedAlbum();
    ASSERT_EQ(m_album.LoadFrontCoverFromFile(path), TCoverLoad::clLoaded);
    ASSERT_EQ(m_album.PageCount(), 1);
    EXPECT_EQ(m_album.Pages(0)->Kind, TPageKind::pkFrontCover);
    // The progress log stands in as evidence that reading stopped after the cover.
    EXPECT_TRUE(m_log.filter(QStringLiteral("Loading page 1")).isEmpty());

    TAlbumManager locked;
    FillAlbum(locked);
    locked.Properties().SetPassword(QStringLiteral("Secret"));
    const QString lockedPath = File("locked.fvl");
    locked.SaveToFile(lockedPath);
    m_dialogs.Password = QStringLiteral("Secret"); // never asked
    m_log.clear();
    // A protected album is reported through the return value, not by an exception, so a caller can
    // tell it apart from a damaged file.
    EXPECT_EQ(m_album.LoadFrontCoverFromFile(lockedPath), TCoverLoad::clPasswordProtected);
    // The manager still held the cover loaded above; being turned away drops it as well.
    EXPECT_EQ(m_album.PageCount(), 0);
    EXPECT_TRUE(m_log.filter(QStringLiteral("Checking password")).isEmpty());
    // Damage still raises as a full load does.
    EXPECT_THROW(m_album.LoadFrontCoverFromFile(File("missing.fvl")), AlbumManagerException);
}

TEST_F(AlbumFileTest, DamagedContentIsReportedAndLeavesNothingLoaded) {
    // The wording must match the program's message letter for letter, grammar included.
    const QString notCorrect = "The file [%1] not an correct album file!";
    const struct {
        const char* what;
        std::function<void(TInfo&)> info;
        std::function<void(std::vector<TItemRow>&)> items;
        QString message; // %1: the file name
    } cases[] = {
        {"unknown class", nullptr,
         [](auto& rows) {
             // FillAlbum places a single shape, the first item of page 2, so one class row
             // changes.
             for (auto& r : rows)
                 if (r.Name == "CLASSNAME" && r.Value == "TShapeRdItem")
                     r.Value = "TVideoRdItem";
         },
         "Unknown item class name TVideoRdItem !"},
        {"class row missing", nullptr,
         [](auto& rows) {
             // Removes the class rows of both items on page 2 while their other properties stay,
             // leaving items whose type cannot be known.
             std::erase_if(rows, [](auto& r) { return r.Page == 2 && r.Name == "CLASSNAME"; });
         },
         "Can not locate item's class name"},
        {"font size no number", nullptr,
         [](auto& rows) {
             for (auto& r : rows)
                 if (r.Name == "FONTSIZE")
                     r.Value = "big";
         },
         notCorrect},
        {"shape style beyond a byte", nullptr,
         [](auto& rows) {
             // 300 does not fit in a byte and would wrap to 44 (300 - 256) if it were merely
             // narrowed. The load has to refuse the file instead.
             for (auto& r : rows)
                 if (r.Name == "SHAPESTYLE")
                     r.Value = "300";
         },
         notCorrect},
        {"page count no number", [](TInfo& i) { SetInfo(i, "PAGECOUNT", "4x"); }, nullptr,
         notCorrect},
        {"page count missing", [](TInfo& i) { RemoveInfo(i, "PAGECOUNT"); }, nullptr, notCorrect},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new intact file for each case, so the damage does not add up from one to the next.
        const QString path = SavedAlbum();
        RewriteAlbum(path, c.info, nullptr, c.items);
        // Messages without a %1 come back from arg() unchanged, though Qt logs a warning about the
        // unused argument.
        EXPECT_EQ(LoadError(path), c.message.arg(path));
        EXPECT_EQ(m_album.PageCount(), 0);
        EXPECT_EQ(m_album.CurrentIndex(), -3);
        // The saved file names its album "Holidays", so finding the default name shows that
        // properties from a refused file do not stay behind.
        EXPECT_EQ(m_album.Properties().Name, TCustomAlbumProperties::kDefaultName);
    }
}

TEST_F(AlbumFileTest, MissingAndForeignFiles) {
    const QString missing = File("none.fvl");
    EXPECT_EQ(LoadError(missing), "The file [" + missing + "] not exists!");
    const QString junk = File("junk.fvl");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Filler of 3000 equal bytes, so the refusal comes from the content and not from an empty
    // file.
    f.write(QByteArray(3000, 'x'));
    f.close();
    EXPECT_EQ(LoadError(junk), "The file [" + junk + "] not an correct album file!");
    // A database without the album's tables.
    const QString other = File("other.fvl");
    {
        // Declared in a scope of its own so that the database object is gone before the same file
        // is loaded. It has an INFO table with the right fields, but no tables for pages or items.
        TLeafDatabase db;
        db.SetDatabaseName(S(other));
        ASSERT_TRUE(db.CreateDatabase(S(other)));
        db.CreateTable("INFO", InfoFieldDefs());
    }
    EXPECT_EQ(LoadError(other), "The file [" + other + "] not an correct album file!");
    EXPECT_EQ(m_album.PageCount(), 0);
}

// ---- rows that are missing or odd -----------------------------------------------------------

TEST_F(AlbumFileTest, MissingRowsKeepDefaultsOrFallbacks) {
    const QString path = SavedAlbum();
    RewriteAlbum(
        path,
        [](TInfo& i) {
            RemoveInfo(i, "ENABLEFLIP");
            SetInfo(i, "SHOWIMGVIEWERBTN", "Maybe");
            SetInfo(i, "SMOOTHRESIZEIMAGE", "fAlSe");
        },
        nullptr,
        [](std::vector<TItemRow>& rows) {
            // FillAlbum gave LineStyle 4 and switched italic on, so the 0 and the false expected
            // below cannot have come from the file. The text was not empty either.
            std::erase_if(rows, [](const TItemRow& r) {
                return r.Name == "LINESTYLE" || (r.Name == "LINK" && r.Page == 2) ||
                       r.Name == "FONTITALIC" || r.Name == "TEXT";
            });
            for (TItemRow& r : rows) {
                if (r.Name == "FONTBOLD") {
                    r.Value = "True"; // only "TRUE" is true in item rows
                }
            }
        });
    ASSERT_EQ(LoadError(path), "<loaded>");
    const TCustomAlbumProperties& p = m_album.Properties();
    EXPECT_FALSE(p.EnableFlip);        // fallback, although a new album has it on
    EXPECT_TRUE(p.ShowImgViewerBtn);   // fallback for an odd word
    EXPECT_FALSE(p.SmoothResizeImage); // any letter case
    const auto* shape = static_cast<TShapeRdItem*>(m_album.Pages(2)->Items(0));
    EXPECT_EQ(shape->LineStyle, 0);
    EXPECT_EQ(shape->ShapeStyle, ssRLLine);
    EXPECT_EQ(shape->Link, kNoLink);
    const auto* note = static_cast<TTextRdItem*>(m_album.Pages(1)->Items(1));
    EXPECT_EQ(note->Text(), "");
    EXPECT_FALSE(note->Font.Bold);
    EXPECT_FALSE(note->Font.Italic); // no row: the constructor's style
    // The row for this style was left alone, which shows that a missing neighbour affects just its
    // own property.
    EXPECT_TRUE(note->Font.Underline);
    EXPECT_FALSE(note->Transparent);
    EXPECT_FALSE(note->WordWrap);
    EXPECT_EQ(note->Font.Size, 14);
}

// Numbers are read as the text parser reads them, whatever form another program stored them in.
TEST_F(AlbumFileTest, ItemNumbersInEveryFormTheParserTakes) {
    // Range and syntax are treated differently. Anything that fits a 32-bit int is held to the
    // limits of plus or minus 1000000, so 2147483647 loads as 1000000; one more, 2147483648, does
    // not fit and the whole file is refused, as it is for text that is no number.
    const struct {
        const char* stored;
        std::optional<int> left; // nothing: the file is refused
    } cases[] = {
        {"12", 12},
        {"-50", -50},
        {" 12 ", 12},
        {"+5", 5},
        {"-0", 0},
        {"007", 7},
        {"1000000", 1000000},
        {"123456789", 1000000}, // held to the range an item may have
        {"2147483647", 1000000},
        {"-2147483648", -1000000},
        {"2147483648", std::nullopt},
        {"1 2", std::nullopt},
        {"12a", std::nullopt},
        {"", std::nullopt},
        {"\xD9\xA3", std::nullopt}, // an Arabic-Indic digit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const QString path = SavedAlbum();
        RewriteAlbum(path, nullptr, nullptr, [&](std::vector<TItemRow>& rows) {
            for (TItemRow& r : rows) {
                // Page 2 holds a shape and a media item, so two LEFT rows change. The check
                // further down looks at the shape, item 0.
                if (r.Page == 2 && r.Name == "LEFT") {
                    // Decoded as UTF-8 because the last case is a two-byte character that counts
                    // as a digit in Unicode but must not be taken as one here.
                    r.Value = QString::fromUtf8(c.stored);
                }
            }
        });
        if (c.left) {
            ASSERT_EQ(LoadError(path), "<loaded>");
            EXPECT_EQ(m_album.Pages(2)->Items(0)->Left, *c.left);
        } else {
            EXPECT_EQ(LoadError(path), "The file [" + path + "] not an correct album file!");
        }
    }
}

// ---- long texts -----------------------------------------------------------------------------

TEST_F(AlbumFileTest, LongTextsSurviveInEveryScript) {
    // The three units cover different widths in UTF-8: one byte per character, three bytes, and a
    // mix with four-byte emoji. The 5000 units of CJK text, for example, take 15000 bytes.
    const QString latin = QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    const QString cjk = QString::fromUtf8("春眠不覚暁処処聞啼鳥夜来風雨声花落知多少");
    const QString emoji = QString::fromUtf8("😀🌸👨‍👩‍👧x🎉");
    for (const QString& unit : {latin, cjk, emoji}) {
        QString text;
        while (text.size() < 5000) {
            text += unit;
        }
        text.truncate(5000);
        // Cutting at 5000 UTF-16 units can split an emoji. That unit is 15 long, counting its two
        // joiners, so 333 repeats give 4995 and the remaining 5 end inside the third emoji;
        // dropping the lone half leaves 4999. Kept, it could not survive the conversion to UTF-8.
        if (text.back().isHighSurrogate()) {
            text.chop(1);
        }
        SCOPED_TRACE(unit.toStdString());
        TAlbumManager album;
        album.NewAlbum();
        album.Pages(1)->AddNote(text, 0, 0, 10, 10, kNoLink, 0);
        album.Properties().Note = text;
        const QString path = File("long.fvl");
        album.SaveToFile(path);

        // The first row holds what an older reader always saw: the field's worth of bytes.
        const QByteArray bytes = text.toUtf8();
        QByteArray first;
        // The loop keeps the last row named exactly TEXT. The checks that follow hold because the
        // later pieces of the value are stored under some other name.
        for (const TItemRow& r : ReadItemRows(path)) {
            if (r.Name == "TEXT") {
                first = r.Value.toUtf8();
            }
        }
        EXPECT_LE(first.size(), kPropValueSize);
        // A UTF-8 character takes at most four bytes, so stepping back to a character boundary
        // costs at most three. A shorter first piece would mean wasted room in the field.
        EXPECT_GT(first.size(), kPropValueSize - 4);
        EXPECT_TRUE(bytes.startsWith(first));
        // A character cut in half would decode to the replacement character and encode to
        // different bytes, so equality shows that the cut fell on a boundary.
        EXPECT_EQ(QString::fromUtf8(first).toUtf8(), first); // no broken character

        m_album.LoadFromFile(path);
        EXPECT_EQ(static_cast<TTextRdItem*>(m_album.Pages(1)->Items(0))->Text(), text);
        EXPECT_EQ(m_album.Properties().Note, text);

        // Saving again over a longer earlier value leaves no stale pieces behind.
        TLeafDatabase db;
        db.SetDatabaseName(S(path));
        db.SetFileName(S(path));
        db.Open();
        // Writes the properties straight into the existing INFO table, where the note is still the
        // long text in several pieces. Were the later pieces left in place, reading would append
        // them to "short".
        TCustomAlbumProperties props;
        props.Note = QStringLiteral("short");
        props.SaveToDatabase(db);
        // A second object, so that the value has to come from the database and not from the one
        // just saved.
        TCustomAlbumProperties back;
        back.LoadFromDatabase(db);
        EXPECT_EQ(back.Note, "short");
    }
}

TEST(AlbumFileSplitTest, PiecesCutOnCharacterBoundaries) {
    // An empty text still gives one empty piece, so a property without a value gets a row.
    EXPECT_EQ(SplitForField(QString(), 500), QStringList({QString()}));
    // With a limit of 3 the text is returned whole although it is longer, whereas the limit of 4
    // in the cases below does cut.
    EXPECT_EQ(SplitForField(QStringLiteral("abcdefg"), 3), QStringList({"abcdefg"}));
    const QString euro = QString::fromUtf8("€€€"); // three bytes each
    // The limit counts bytes, not characters: two euro signs need 6 bytes and do not fit in 4, so
    // each stands alone and one byte per piece goes unused.
    EXPECT_EQ(SplitForField(euro, 4), QStringList({QString::fromUtf8("€"), QString::fromUtf8("€"),
                                                   QString::fromUtf8("€")}));
    EXPECT_EQ(SplitForField(QStringLiteral("abcdefghij"), 4), QStringList({"abcd", "efgh", "ij"}));
}

// ---- safe saving ----------------------------------------------------------------------------

// A progress window that fails on a chosen page, like a write that fails half-way.
class FailingProgress : public IProgressWindow {
public:
    void ShowProgress() override {}
    // Throws on an exact match of the whole text, so the failure hits one chosen step of the save
    // and the steps before it have really been carried out.
    void SetProgress(const QString& text, int) override {
        if (text == FailOn) {
            throw std::runtime_error("disk full");
        }
    }
    void HideProgress() override {}
    QString FailOn;
};

TEST_F(AlbumFileTest, FailedSaveLeavesTheOldAlbumUntouched) {
    const QString path = SavedAlbum();
    // Read and write for the owner, read for the group and nothing for others: a mode a newly
    // created file would not normally get, so finding it after the second save shows that it was
    // carried over.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray before = in.readAll();
    // Closed because the same QFile object is opened again after the failed save.
    in.close();

    TAlbumManager album;
    FillAlbum(album);
    // Four pages plus 40 make 44, so page 30 exists and the failure comes well after writing has
    // begun.
    for (int i = 0; i < 40; ++i) {
        album.InsertPage(1);
    }
    FailingProgress failing;
    failing.FailOn = QStringLiteral("Saving page 30 ...");
    album.SetProgressWindow(&failing);
    EXPECT_THROW(album.SaveToFile(path), std::runtime_error);

    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), before);
    in.close();
    // The failed save must also clear up after itself: any temporary or partial file in the folder
    // would appear in this list.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({"album.fvl"}));

    // A save that completes replaces the file and keeps its permissions.
    album.SetProgressWindow(nullptr);
    album.SaveToFile(path);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({"album.fvl"}));
    // Qt also reports separate flags for the current user, which depend on who runs the test. The
    // mask keeps just the owner, group and other bits.
    const auto modeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                          QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(path) & modeBits,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    m_album.LoadFromFile(path);
    EXPECT_EQ(m_album.PageCount(), 44);
}

TEST_F(AlbumFileTest, SaveIntoAFolderThatIsNotThereFails) {
    TAlbumManager album;
    album.NewAlbum();
    // The missing folder is not created, and the failure comes as the album's own exception type.
    EXPECT_THROW(album.SaveToFile(File("no/such/folder/a.fvl")), AlbumManagerException);
}

// ---- memory databases and the player's properties -------------------------------------------

// An exported album: the three tables and IMAGE in a memory database.
class MemoryAlbum {
public:
    // Order matters: the medium is set before the database is created, and the tables must exist
    // before SaveToDatabase fills them. Failures are reported with EXPECT because GoogleTest's
    // ASSERT macros cannot be used in a constructor.
    explicit MemoryAlbum(TAlbumManager& album, bool withSounds) {
        m_db.SetMediumType(folivo::leafdb::TLeafDBMediumType::mtMemory);
        const std::string name = folivo::leafdb::MemoryDatabaseName(m_stream);
        m_db.SetDatabaseName(name);
        EXPECT_TRUE(m_db.CreateDatabase(name, AlbumCreateOptions()));
        CreateAlbumTables(m_db);
        album.SaveToDatabase(m_db);
        TLeafTable info;
        OpenTableOf(info, m_db, kInfoTable);
        TInfoRows rows(info);
        // Adds the rows that the player's properties read, each testing something else: a plain
        // false, a word that is no boolean and must fall back, and a number.
        rows.Write("FULLSCREEN", "0");
        rows.Write("AUTOFLIPWHENSTART", "Nope");
        rows.Write("AUTOFLIPDELAY", "7");
        info.Close();
        // Borrows the name field from INFO and leaves an empty second entry, which the next call
        // fills in as a blob field named VALUE.
        folivo::leafdb::TLeafFieldDefs image = {InfoFieldDefs()[0], {}};
        folivo::leafdb::MakeFieldItem("VALUE", folivo::leafdb::TFieldType::ftBlob, 0, image[1]);
        m_db.CreateTable(kImageTable, image);
        if (withSounds) {
            TLeafTable t;
            OpenTableOf(t, m_db, kImageTable);
            for (const char* n : {"*flipsound", "*BgndMusic"}) {
                t.Append();
                t.FieldByName("NAME").SetAsString(n);
                // The first byte is the letter after the asterisk, f or B, so the two sounds
                // differ and a mix-up between them would show in the bytes read back.
                t.FieldByName("VALUE").SetAsBytes({uint8_t(n[1]), 1, 2, 3});
                t.Post();
            }
        }
    }
    TLeafDatabase& Db() { return m_db; }

private:
    // Declared before the database because the database's name is made from this stream. Members
    // are destroyed in reverse order, so the stream outlives the database using it.
    folivo::leafdb::TMemoryStream m_stream;
    TLeafDatabase m_db;
};

// The sound files in memory this process holds open (memory_file.h).
int OpenSoundFiles() {
    // Entries in /proc/self/fd are links, and the target of an in-memory file contains memfd: and
    // its name. QDir::System is needed as such targets do not exist as ordinary paths and would
    // otherwise be left out. The result covers the whole process, so callers compare it with an
    // earlier count.
    int count = 0;
    for (const QFileInfo& fd :
         QDir(QStringLiteral("/proc/self/fd"))
             .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget().contains(QLatin1String("memfd:Folivo"))) {
            ++count;
        }
    }
    return count;
}

// A file that cannot be opened gives an empty array, which fails the comparison with the four
// expected bytes instead of passing unnoticed.
QByteArray ReadAll(const QString& fileName) {
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(AlbumFileTest, PlayerReadsAMemoryAlbumWithItsSounds) {
    TAlbumManager source;
    FillAlbum(source);
    MemoryAlbum memory(source, true);
    // A temporary folder of the test's own, watched for copies of the sounds.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Kept apart from the value, since qgetenv returns an empty array both for an unset variable
    // and for an empty one, and the two must be restored differently.
    const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    // The baseline for the counts below, each of which adds two per player with sounds loaded.
    const int openBefore = OpenSoundFiles();
    {
        // Lives in an inner scope so that its destruction can be observed: the count after the
        // scope must be back at the baseline.
        TAlbumManager player(std::make_unique<TDBAlbumProperties>());
        player.LoadFromDatabase(memory.Db());
        ASSERT_EQ(player.PageCount(), 4);
        ExpectSameItems(*player.Pages(1), *source.Pages(1));
        // The cast is valid because the manager was constructed with this type of properties.
        auto& p = static_cast<TDBAlbumProperties&>(player.Properties());
        EXPECT_FALSE(p.FullScreen);
        EXPECT_TRUE(p.AutoFlipWhenStart); // fallback
        EXPECT_EQ(p.AutoFlipDelay, 7);
        const QStringList sounds = p.SoundFiles();
        ASSERT_EQ(sounds.size(), 2);
        EXPECT_EQ(p.FlipSound, sounds[0]);
        EXPECT_EQ(p.BgndMusic, sounds[1]);
        for (const QString& s : sounds) {
            EXPECT_TRUE(s.startsWith("/proc/self/fd/")) << s.toStdString();
            EXPECT_TRUE(QFileInfo(s).isFile()) << s.toStdString();
        }
        EXPECT_EQ(OpenSoundFiles(), openBefore + 2);
        EXPECT_EQ(ReadAll(p.FlipSound), QByteArray("f\1\2\3", 4));
        EXPECT_EQ(ReadAll(p.BgndMusic), QByteArray("B\1\2\3", 4));
        // Read-only for everyone: a reader cannot change the album's sound.
        QFile writer(p.FlipSound);
        // The whole chain has to fail, not a particular step. Opening may be refused, but with
        // enough rights it could succeed, and since Qt buffers writes, an error may first appear
        // at the flush.
        EXPECT_FALSE(writer.open(QIODevice::WriteOnly | QIODevice::Append) &&
                     writer.write("x", 1) == 1 && writer.flush());
        writer.close();
        EXPECT_EQ(ReadAll(p.FlipSound), QByteArray("f\1\2\3", 4));

        // Loading again replaces the copies; a second player gets names of its own.
        TAlbumManager other(std::make_unique<TDBAlbumProperties>());
        other.LoadFromDatabase(memory.Db());
        EXPECT_NE(other.Properties().FlipSound, p.FlipSound);
        EXPECT_EQ(OpenSoundFiles(), openBefore + 4);
        player.LoadFromDatabase(memory.Db());
        // Still four although the player loaded a second time: its two earlier copies were
        // released when the new ones were made.
        EXPECT_EQ(OpenSoundFiles(), openBefore + 4);
        EXPECT_EQ(ReadAll(p.FlipSound), QByteArray("f\1\2\3", 4));
        player.Clear(); // cleared properties drop their copies
        // The two that remain belong to the other player, whose copies are not affected by the
        // clearing.
        EXPECT_EQ(OpenSoundFiles(), openBefore + 2);
        EXPECT_TRUE(p.FlipSound.isEmpty());
        EXPECT_TRUE(p.SoundFiles().isEmpty());
        // Loaded once more so that the player holds copies again when it is destroyed, which makes
        // the count after the scope test the destructor and not the Clear above.
        player.LoadFromDatabase(memory.Db());
    }
    EXPECT_EQ(OpenSoundFiles(), openBefore);
    // Nothing of the sounds was ever written into the temporary folder.
    EXPECT_EQ(QDir::tempPath(), temp.path());
    // The check before this one confirms that Qt really took the watched folder as its temporary
    // one; without that, finding it empty would prove little. Hidden files are included in the
    // search.
    EXPECT_TRUE(QDir(temp.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    if (hadTemp) {
        // The environment belongs to the whole process, so later tests must find it as it was,
        // including unset.
        qputenv("TMPDIR", oldTemp);
    } else {
        qunsetenv("TMPDIR");
    }
    TDBAlbumProperties props;
    // The player's properties only read: saving them is refused with the album's exception.
    EXPECT_THROW(props.SaveToDatabase(memory.Db()), AlbumManagerException);
}

TEST_F(AlbumFileTest, PlayerWithoutSoundRowsPlaysNothing) {
    TAlbumManager source;
    FillAlbum(source);
    // The image table still exists here but has no rows, which is a different case from a missing
    // table.
    MemoryAlbum memory(source, false);
    TAlbumManager player(std::make_unique<TDBAlbumProperties>());
    player.LoadFromDatabase(memory.Db());
    const auto& p = static_cast<const TDBAlbumProperties&>(player.Properties());
    // The source album names a flip sound and a background tune, yet both are empty in the player.
    // It takes its sounds from the image table and does not fall back on those paths.
    EXPECT_TRUE(p.FlipSound.isEmpty());
    EXPECT_TRUE(p.BgndMusic.isEmpty());
    EXPECT_TRUE(p.SoundFiles().isEmpty());
    // Memory albums never write paths relative to a folder.
    const QString image = static_cast<TImageRdItem*>(player.Pages(1)->Items(0))->FileName();
    EXPECT_EQ(image, File("pic.jpg"));
}

} // namespace
} // namespace folivo::album
