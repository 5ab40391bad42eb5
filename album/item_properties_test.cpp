// Every item kind against the rows the album file schema names for it: the stored names in
// order, the defaults, and a non-default value of every property through property text, album
// rows and a copy. The expected lists are written out here, and values are set and read
// through the items' own fields, so a table entry bound to the wrong field fails too.
#include "album/album_file.h"
#include "album/album_types.h"
#include "album/image_rd_item.h"
#include "album/item_properties.h"
#include "album/media_rd_item.h"
#include "album/property_text.h"
#include "album/shape_rd_item.h"
#include "album/text_rd_item.h"
#include "leafdb/file_object.h"
#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"
#include "leafdb/memory_registry.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>

namespace folivo::album {
namespace {

using folivo::leafdb::TLeafDatabase;
using folivo::leafdb::TLeafTable;

// One stored property: its name, the value of a new item and a value unlike it, both as
// Render (below) writes them.
struct TSchemaRow {
    // Default and Changed must differ, or a property that is never stored or copied would pass
    // unnoticed.
    QString Name, Default, Changed;
};

// An item kind: its rows after "CLASSNAME" and the base ones, how to make one, how to give
// every property its changed value and how to read them all back, through the fields.
struct TKindCase {
    // Compared with what the item itself reports, and also used to pick the kind that sends no
    // notice on a copy.
    QString ClassName;
    // The order counts: ReadOwn must return its values in this same order, since ReadAll pairs the
    // two by position.
    std::vector<TSchemaRow> Own;
    std::function<std::unique_ptr<TRdItem>()> Make;
    // Sets only the kind's own fields; ChangeAll sets the base ones before calling it.
    std::function<void(TRdItem&)> Change;
    std::function<QStringList(const TRdItem&)> ReadOwn;
};

// These overloads give one text form for fields and table values alike, so both can be compared
// with the same literals. It is the test's own form: a flag is true here, but TRUE in an album
// row.
QString Render(int value) {
    return QString::number(value);
}
QString Render(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
QString Render(const QString& value) {
    return value;
}
// Visits the stored alternative, so an int, a bool or a QString reaches its own overload above.
QString Render(const TItemPropertyValue& value) {
    return std::visit([](const auto& v) { return Render(v); }, value);
}

// Repeats the expected base entries by hand instead of calling BaseItemProperties, so a change to
// that table shows up as a difference.
const std::vector<TSchemaRow> kBaseRows = {
    {"LEFT", "0", "-800"},     {"TOP", "0", "1200"},
    {"WIDTH", "0", "4321"},    {"HEIGHT", "0", "-1234"}, // geometry may stick out of the page
    {"LINK", "<$N>", "<$P>7"},
};

// The album's folder of the rows; a file inside it is stored with "<$USERHOME>".
const QString kFolder = QStringLiteral("/albums/trip/");

// An unchecked cast: the item must really be a TItem. In Kinds this holds because each case's
// functions are used on items from its own Make.
template <class TItem> const TItem& As(const TRdItem& item) {
    return static_cast<const TItem&>(item);
}
template <class TItem> TItem& As(TRdItem& item) {
    return static_cast<TItem&>(item);
}

// Builds the cases afresh on each call. The items are made without a page, so whatever the tests
// do with them must work with a null page.
std::vector<TKindCase> Kinds() {
    return {
        {"TImageRdItem",
         {{"FILENAME", "", kFolder + "pics/a.png"}, {"MASK", "", "Heart"}},
         [] { return std::make_unique<TImageRdItem>(nullptr); },
         [](TRdItem& item) {
             // Stored without events, so preparing the source item does not involve notification.
             As<TImageRdItem>(item).SetFileNameDirect(kFolder + "pics/a.png");
             As<TImageRdItem>(item).Mask = "Heart";
         },
         [](const TRdItem& item) {
             const auto& image = As<TImageRdItem>(item);
             return QStringList{image.FileName(), image.Mask};
         }},
        {"TTextRdItem",
         {{"TEXT", "", "two\nlines"},
          {"FONTNAME", TFontInfo().Name, "Serif"},
          {"FONTSIZE", "8", "13"},
          {"FONTBOLD", "false", "true"},
          {"FONTITALIC", "false", "true"},
          {"FONTUNDERLINE", "false", "true"},
          {"FONTSTRIKEOUT", "false", "true"},
          {"FONTCOLOR", "0", "255"},
          {"BACKCOLOR", "16777215", "65280"},
          {"TRANSPARENT", "true", "false"},
          {"WORDWRAP", "true", "false"}},
         [] { return std::make_unique<TTextRdItem>(nullptr); },
         [](TRdItem& item) {
             auto& note = As<TTextRdItem>(item);
             note.SetTextDirect("two\nlines");
             // Filled by position: name, size, colour, then the four style flags. The rows have
             // another order, with FONTCOLOR after the flags, so 13 and 255 must not be swapped
             // here.
             note.Font = {"Serif", 13, 255, true, true, true, true};
             note.BackColor = 65280;
             note.Transparent = false;
             note.WordWrap = false;
         },
         [](const TRdItem& item) {
             const auto& note = As<TTextRdItem>(item);
             const TFontInfo& f = note.Font;
             return QStringList{note.Text(),
                                f.Name,
                                Render(f.Size),
                                Render(f.Bold),
                                Render(f.Italic),
                                Render(f.Underline),
                                Render(f.StrikeOut),
                                Render(f.Color),
                                Render(note.BackColor),
                                Render(note.Transparent),
                                Render(note.WordWrap)};
         }},
        {"TShapeRdItem",
         {{"SHAPESTYLE", "0", "7"},
          {"LINECOLOR", "0", "12632256"},
          {"LINEWIDTH", "1", "5"},
          {"LINESTYLE", "0", "4"}},
         [] { return std::make_unique<TShapeRdItem>(nullptr); },
         [](TRdItem& item) {
             auto& shape = As<TShapeRdItem>(item);
             // Has to equal the 7 expected for SHAPESTYLE above, which ties the constant to the
             // number stored in albums.
             shape.ShapeStyle = ssRLLine;
             shape.LineColor = 12632256;
             shape.LineWidth = 5;
             shape.LineStyle = 4;
         },
         [](const TRdItem& item) {
             const auto& shape = As<TShapeRdItem>(item);
             return QStringList{Render(shape.ShapeStyle), Render(shape.LineColor),
                                Render(shape.LineWidth), Render(shape.LineStyle)};
         }},
        {"TMediaRdItem",
         {{"FILENAME", "", kFolder + "song.ogg"}},
         [] { return std::make_unique<TMediaRdItem>(nullptr); },
         [](TRdItem& item) { As<TMediaRdItem>(item).SetFileNameDirect(kFolder + "song.ogg"); },
         [](const TRdItem& item) { return QStringList{As<TMediaRdItem>(item).FileName()}; }},
    };
}

// Base rows come first, as in the property tables, and CLASSNAME is left to the callers because it
// is no table entry.
std::vector<TSchemaRow> AllRows(const TKindCase& kind) {
    std::vector<TSchemaRow> rows = kBaseRows;
    rows.insert(rows.end(), kind.Own.begin(), kind.Own.end());
    return rows;
}

// "NAME=value" of every property, read through the fields.
QStringList ReadAll(const TKindCase& kind, const TRdItem& item) {
    // The base fields are listed in the order of kBaseRows, which the pairing by index below
    // depends on.
    const QStringList values = QStringList{Render(item.Left), Render(item.Top), Render(item.Width),
                                           Render(item.Height), item.Link} +
                               kind.ReadOwn(item);
    const std::vector<TSchemaRow> rows = AllRows(kind);
    QStringList out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // If ReadOwn returns too few values, the row shows as <missing> and the comparison fails,
        // with no access outside the list.
        out << rows[i].Name + "=" + values.value(qsizetype(i), "<missing>");
    }
    return out;
}

// The member pointer picks the column, so the same function gives the expected defaults and the
// expected changed values.
QStringList Expected(const TKindCase& kind, QString TSchemaRow::*value) {
    QStringList out;
    for (const TSchemaRow& row : AllRows(kind)) {
        out << row.Name + "=" + row.*value;
    }
    return out;
}

// These literals must match the Changed column of kBaseRows, as each kind's Change must match its
// own rows.
void ChangeAll(const TKindCase& kind, TRdItem& item) {
    item.Left = -800;
    item.Top = 1200;
    item.Width = 4321;
    item.Height = -1234;
    item.Link = "<$P>7";
    kind.Change(item);
}

// An in-memory album database whose ITEM cursor stays open for the test.
class ItemRowsTest : public ::testing::Test {
protected:
    // The steps depend on each other: the database must exist before its tables, the tables before
    // the cursor opens ITEM, and the open cursor before m_items is made from it.
    void SetUp() override {
        m_db.SetMediumType(folivo::leafdb::TLeafDBMediumType::mtMemory);
        const std::string name = folivo::leafdb::MemoryDatabaseName(m_stream);
        m_db.SetDatabaseName(name);
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body.
        ASSERT_TRUE(m_db.CreateDatabase(name, AlbumCreateOptions()));
        CreateAlbumTables(m_db);
        OpenTableOf(m_cursor, m_db, kItemTable);
        m_items.emplace(m_cursor, kFolder);
    }

    // The (name, value) of every row of a page written so far.
    std::vector<std::pair<QString, QString>> Rows(int pageId) {
        std::vector<std::pair<QString, QString>> rows;
        // Moves the cursor that m_items was made from and leaves it at the end, so code that needs
        // a certain row afterwards has to locate it again, as Load does.
        for (m_cursor.First(); !m_cursor.Eof(); m_cursor.Next()) {
            if (m_cursor.FieldByName("PAGEID").AsInteger() != pageId) {
                continue;
            }
            rows.emplace_back(QString::fromStdString(m_cursor.FieldByName("PROPNAME").AsString()),
                              QString::fromStdString(m_cursor.FieldByName("PROPVALUE").AsString()));
        }
        return rows;
    }

    // Loads item 0 of a page as the page does: the cursor stands on its "CLASSNAME" row.
    void Load(TRdItem& item, int pageId) {
        // On failure this leaves only the helper. The item then keeps its defaults, so the
        // caller's comparison with the changed values fails too.
        ASSERT_TRUE(m_items->Locate(pageId, 0, "CLASSNAME"));
        item.LoadFromTable(*m_items, pageId, 0);
        item.ReleaseRows();
    }

    // Members are destroyed in reverse order: the rows object goes first, then the cursor, the
    // database and last the stream its name was made from.
    folivo::leafdb::TMemoryStream m_stream;
    TLeafDatabase m_db;
    TLeafTable m_cursor;
    std::optional<TItemRows> m_items; // made once the cursor is open
};

TEST_F(ItemRowsTest, EachKindStoresTheSchemaRowsInOrderWithItsDefaults) {
    int pageId = 0;
    for (const TKindCase& kind : Kinds()) {
        // Each kind gets its own page number, starting at 1, because all kinds write item 0 into
        // the same table.
        ++pageId;
        SCOPED_TRACE(kind.ClassName.toStdString());
        const std::unique_ptr<TRdItem> item = kind.Make();
        EXPECT_EQ(item->ClassName(), kind.ClassName);
        QStringList schemaNames{"CLASSNAME"};
        for (const TSchemaRow& row : AllRows(kind)) {
            schemaNames << row.Name;
        }

        // CLASSNAME is put in by hand so that the table's names can be compared with those in the
        // text and the rows, where it is written first.
        QStringList tableNames{"CLASSNAME"}, tableDefaults;
        for (const TItemProperty& property : item->Properties()) {
            tableNames << property.Name;
            tableDefaults << property.Name + "=" + Render(property.Default);
        }
        EXPECT_EQ(tableNames, schemaNames);
        // The defaults are checked twice: as the table declares them, and as a newly made item
        // really holds them. A declared default that drifts from the field's initial value fails
        // one of the two.
        EXPECT_EQ(tableDefaults, Expected(kind, &TSchemaRow::Default));
        EXPECT_EQ(ReadAll(kind, *item), Expected(kind, &TSchemaRow::Default));

        QString text;
        item->SaveToText(text);
        QStringList textNames;
        for (const QString& line : SplitPropertyText(text)) {
            // Takes the part before the first equals sign only, because the Base64 value behind it
            // may end in equals signs of its own.
            textNames << line.section('=', 0, 0);
        }
        EXPECT_EQ(textNames, schemaNames);

        item->SaveToTable(*m_items, pageId, 0);
        item->ReleaseRows();
        QStringList rowNames;
        for (const auto& [name, value] : Rows(pageId)) {
            rowNames << name;
        }
        // Compares whole lists, so a missing, extra, repeated or misplaced row is a failure.
        EXPECT_EQ(rowNames, schemaNames);
    }
}

// Sends one changed item along three separate paths, each into a new item of the same kind. The
// new item starts with defaults, so a property lost on the way shows its old value.
TEST_F(ItemRowsTest, EveryPropertyTravelsThroughTextRowsAndCopies) {
    int pageId = 0;
    for (const TKindCase& kind : Kinds()) {
        ++pageId;
        SCOPED_TRACE(kind.ClassName.toStdString());
        const QStringList changed = Expected(kind, &TSchemaRow::Changed);
        const std::unique_ptr<TRdItem> source = kind.Make();
        ChangeAll(kind, *source);
        // Checks Change and ReadOwn against each other first; if they disagree, the later
        // comparisons would say nothing about storage.
        ASSERT_EQ(ReadAll(kind, *source), changed);
        // The table reads the same fields.
        QStringList throughTable;
        // Calls Get through the table, while ReadAll reads the fields by name. An entry bound to a
        // neighbouring field therefore gives a different value here.
        for (const TItemProperty& property : source->Properties()) {
            throughTable << property.Name + "=" + Render(property.Get(*source));
        }
        EXPECT_EQ(throughTable, changed);

        QString text;
        source->SaveToText(text);
        const std::unique_ptr<TRdItem> fromText = kind.Make();
        fromText->LoadFromText(SplitPropertyText(text));
        EXPECT_EQ(ReadAll(kind, *fromText), changed);

        source->SaveToTable(*m_items, pageId, 0);
        source->ReleaseRows();
        const std::unique_ptr<TRdItem> fromRows = kind.Make();
        Load(*fromRows, pageId);
        EXPECT_EQ(ReadAll(kind, *fromRows), changed);

        const std::unique_ptr<TRdItem> copy = kind.Make();
        int notices = 0;
        // Attached just before Assign, so the count covers the copy alone.
        copy->OnChange = [&](TAlbumObject*) { ++notices; };
        copy->Assign(*source);
        EXPECT_EQ(ReadAll(kind, *copy), changed);
        // A file name or a note's text is copied through its notifying setter.
        EXPECT_EQ(notices, kind.ClassName == "TShapeRdItem" ? 0 : 1);
    }
}

TEST_F(ItemRowsTest, RowFormsOfPathsFlagsAndNumbers) {
    TImageRdItem image(nullptr);
    image.SetFileNameDirect(kFolder + "pics/a.png");
    TMediaRdItem media(nullptr);
    media.SetFileNameDirect(kFolder + "song.ogg");
    TTextRdItem note(nullptr);
    note.Font.Bold = true;
    note.Left = -5;
    // The three items share page 0 under item numbers 0, 1 and 2. The image has to be written
    // first, because the map below keeps the first FILENAME it meets.
    image.SaveToTable(*m_items, 0, 0);
    media.SaveToTable(*m_items, 0, 1);
    note.SaveToTable(*m_items, 0, 2);
    std::map<QString, QString> values;
    for (const auto& [name, value] : Rows(0)) {
        values.try_emplace(name, value); // first writer wins: the image's FILENAME
    }
    // The folder prefix /albums/trip/ gives way to the macro and the rest of the path stays. A row
    // that was never written would read as an empty string and fail.
    EXPECT_EQ(values["FILENAME"], "<$USERHOME>pics/a.png");
    EXPECT_EQ(values["FONTBOLD"], "TRUE");
    EXPECT_EQ(values["FONTITALIC"], "FALSE");
    const auto rows = Rows(0);
    // Skips the image's FILENAME, which starts with a macro, and so finds the media item's row of
    // the same name.
    const auto mediaFile = std::ranges::find_if(rows, [](const auto& row) {
        return row.first == "FILENAME" && !row.second.startsWith("<$");
    });
    // Fatal, because the next check reads through this iterator.
    ASSERT_NE(mediaFile, rows.end());
    EXPECT_EQ(mediaFile->second, kFolder + "song.ogg"); // the media file: no macros
    // The image and the media item keep LEFT at 0, so exactly one row may hold the note's -5.
    EXPECT_TRUE(std::ranges::count(rows, std::pair<QString, QString>("LEFT", "-5")) == 1);
}

// Spoils one line at a time in an otherwise complete property text, so the exception can be traced
// to that line. A left-out line must give the same message as an empty number, and 256 and -1,
// just outside 0 to 255, the same as the word red.
TEST(ItemTextTest, MissingOrMalformedNumbersAndOutOfRangeBytesAreRefused) {
    TShapeRdItem shape(nullptr);
    QString text;
    shape.SaveToText(text);
    const QStringList lines = SplitPropertyText(text);
    struct Case {
        const char* name;
        QString value; // empty: the line is left out
        const char* message;
    } cases[] = {
        {"LINEWIDTH", "", "'' is not a valid integer value"},
        {"LINECOLOR", "red", "'red' is not a valid integer value"},
        {"SHAPESTYLE", "256", "'256' is not a valid integer value"},
        {"LINESTYLE", "-1", "'-1' is not a valid integer value"},
        {"TOP", "", "'' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList changed;
        for (const QString& line : lines) {
            if (line.section('=', 0, 0) != c.name) {
                changed << line;
            } else if (!c.value.isEmpty()) {
                // Values in property text are Base64 of their UTF-8 bytes. A plain 256 would not
                // reach the number check as 256.
                changed << QString(c.name) + "=" + EncodeBase64(c.value.toUtf8());
            }
        }
        TShapeRdItem target(nullptr);
        try {
            target.LoadFromText(changed);
            // FAIL returns from the test, so the first case that loads without an exception ends
            // the loop.
            FAIL() << "no exception";
        } catch (const AlbumManagerException& error) {
            EXPECT_EQ(error.Message(), c.message);
        }
    }
}

} // namespace
} // namespace folivo::album
