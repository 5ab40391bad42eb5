/*
 * Drives TLeafTable cursors against a database held in memory and checks position, state, stored
 * values and the exact text of errors. The fixture creates INFO, ITEM and KEYED anew for each
 * test; a test binds a cursor to one of them by name, opens it, and changes records through
 * Append, Insert or Edit, then field setters, then Post. Several tests open a second cursor, or
 * close the database and open it again, to tell what was stored from what one cursor remembers.
 * INFO and ITEM are read in the order records were added, KEYED through its indexes.
 */
#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"
#include "leafdb/leaf_test_support.h"

#include <ctime>
#include <gtest/gtest.h>
#include <sstream>

namespace folivo::leafdb {
namespace {

using namespace testing;

// A memory database with the album tables and a keyed table; cursors bind to it by name.
class LeafTableTest : public ::testing::Test {
protected:
    // The tables can only be made once the database exists, so a failed CreateDatabase ends SetUp
    // here, and GoogleTest then skips the test body.
    void SetUp() override {
        m_name = MemoryDatabaseName(m_stream);
        m_db.SetMediumType(TLeafDBMediumType::mtMemory);
        m_db.SetDatabaseName(m_name);
        m_db.SetKeepConnection(true);
        ASSERT_TRUE(m_db.CreateDatabase(m_name));
        m_db.CreateTable("INFO", InfoFields());
        m_db.CreateTable("ITEM", ItemFields());
        m_db.CreateTable(
            "KEYED", {Field("ID", TFieldType::ftAutoInc), Field("NAME", TFieldType::ftString, 20),
                      Field("WHEN", TFieldType::ftDate), Field("STAMP", TFieldType::ftDateTime),
                      Field("PIC", TFieldType::ftBlob)});
        // Unique and case-insensitive together: "DELTA" collides with a stored "delta". The
        // primary index on ID is not added here; it comes with the AutoInc field.
        m_db.AddIndex("KEYED", "BYNAME", {"NAME"}, tiUnique | tiCaseInsensitive);
    }

    // Call it on a closed cursor, since an open one refuses a new database or table name. The
    // database name goes first because setting it clears the table and index names, so a test that
    // wants an index sets it after Bind.
    void Bind(TLeafTable& t, const std::string& table) {
        t.SetMediumType(TLeafDBMediumType::mtMemory);
        t.SetDatabaseName(m_name);
        t.SetTableName(table);
    }

    // Leaves the cursor on the added record, in browse state.
    void AddInfo(TLeafTable& t, const std::string& name, const std::string& value) {
        t.Append();
        t.FieldByName("NAME").SetAsString(name);
        t.FieldByName("VALUE").SetAsString(value);
        t.Post();
    }

    // Reads in the cursor's current order and leaves it on the last record with Eof true, so a
    // test that cares about position must move again afterwards.
    std::vector<std::string> Column(TLeafTable& t, const std::string& field) {
        std::vector<std::string> values;
        for (t.First(); !t.Eof(); t.Next())
            values.push_back(t.FieldByName(field).AsString());
        return values;
    }

    // Declared before m_db, so it is destroyed after it: the stream the database was named from
    // outlives the database.
    TMemoryStream m_stream;
    std::string m_name;
    TLeafDatabase m_db;
};

TEST_F(LeafTableTest, NavigationOverThreeRecordsAndAfterADelete) {
    TLeafTable t;
    Bind(t, "INFO");
    t.Open();
    // With no records the cursor is at both ends at once, and RecNo is 0 because positions count
    // from 1.
    EXPECT_TRUE(t.Eof());
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.RecNo(), 0);
    EXPECT_EQ(t.FieldByName("NAME").AsString(), ""); // an empty table reads empty values
    AddInfo(t, "a", "1");
    AddInfo(t, "b", "2");
    AddInfo(t, "c", "3");
    EXPECT_EQ(t.RecordCount(), 3);

    t.First();
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.RecNo(), 1);
    // The first two calls of Next move to b and c. The third has nowhere to go: it sets Eof and
    // leaves the cursor on c, so c is still readable and Prior goes to record 2, not 3.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(t.Eof());
        t.Next();
    }
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.FieldByName("NAME").AsString(), "c");
    t.Prior();
    EXPECT_EQ(t.RecNo(), 2);
    t.Delete();
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.FieldByName("NAME").AsString(), "c"); // the record that followed
    EXPECT_EQ(Column(t, "NAME"), (std::vector<std::string>{"a", "c"}));
    // Last sets Eof at once, without a further Next.
    t.Last();
    EXPECT_TRUE(t.Eof());
    t.Delete(); // the last one: the cursor goes to the new last
    EXPECT_EQ(t.FieldByName("NAME").AsString(), "a");
    // Record 1 is the only one left, so Prior cannot move and just sets Bof.
    t.SetRecNo(1);
    t.Prior();
    EXPECT_TRUE(t.Bof());

    // The deletions are in the file: a fresh cursor agrees, also once the table has been
    // loaded again from what still sits in the I/O buffer.
    TLeafTable other;
    Bind(other, "INFO");
    other.Open();
    EXPECT_EQ(Column(other, "NAME"), (std::vector<std::string>{"a"}));
    AddInfo(other, "d", "4");
    other.Close();
    t.Close();
    // Guards the check below: if the pages had already been written out, the reopen would not show
    // that a load sees changes still waiting in the buffer.
    ASSERT_TRUE(m_db.FileIO()->Buffer().HasDirtyPages());
    other.Open();
    EXPECT_EQ(Column(other, "NAME"), (std::vector<std::string>{"a", "d"}));
}

TEST_F(LeafTableTest, LocateAndLookup) {
    TLeafTable info;
    Bind(info, "INFO");
    info.Open();
    AddInfo(info, "Title", "My album");
    AddInfo(info, "Author", "Me");
    EXPECT_TRUE(info.Locate("NAME", {std::string("title")}, loCaseInsensitive));
    EXPECT_EQ(info.FieldByName("VALUE").AsString(), "My album");
    // Without loCaseInsensitive the match is exact, so "title" misses "Title".
    EXPECT_FALSE(info.Locate("NAME", {std::string("title")}, 0));
    EXPECT_TRUE(info.Locate("NAME", {std::string("Aut")}, loPartialKey));
    EXPECT_EQ(info.FieldByName("VALUE").AsString(), "Me");

    TLeafTable item;
    Bind(item, "ITEM");
    item.Open();
    // Near misses surround the wanted key 2, 0, CLASSNAME: record 2 differs only in PROPNAME,
    // record 4 only in ITEMID, and record 5 repeats the key. A search that ignored one of the key
    // fields, or returned the last match, would not end on record 3.
    const struct {
        int page, id;
        const char* prop;
        const char* value;
    } rows[] = {{1, 0, "CLASSNAME", "a"}, {2, 0, "LEFT", "b"},      {2, 0, "CLASSNAME", "c"},
                {2, 1, "CLASSNAME", "d"}, {2, 0, "CLASSNAME", "e"}, {3, 0, "CLASSNAME", "f"}};
    for (const auto& r : rows) {
        item.Append();
        item.FieldByName("PAGEID").SetAsInteger(r.page);
        item.FieldByName("ITEMID").SetAsInteger(r.id);
        item.FieldByName("PROPNAME").SetAsString(r.prop);
        item.FieldByName("PROPVALUE").SetAsString(r.value);
        item.Post();
    }
    const std::string key = "PAGEID;ITEMID;PROPNAME";
    ASSERT_TRUE(
        item.Locate(key, {int64_t{2}, int64_t{0}, std::string("classname")}, loCaseInsensitive));
    EXPECT_EQ(item.FieldByName("PROPVALUE").AsString(), "c"); // first in append order
    EXPECT_EQ(item.RecNo(), 3);
    // Nothing found: the cursor stays.
    EXPECT_FALSE(item.Locate(key, {int64_t{9}, int64_t{0}, std::string("X")}, loCaseInsensitive));
    EXPECT_EQ(item.RecNo(), 3);
    // Values convert to the fields' types.
    EXPECT_TRUE(item.Locate("PAGEID", {std::string("3")}, loCaseInsensitive));
    EXPECT_EQ(item.FieldByName("PROPVALUE").AsString(), "f");

    item.First();
    // The result holds one value per requested field in the order asked, here PROPVALUE and then
    // ITEMID, each in its field's own type.
    const auto found =
        item.Lookup(key, {int64_t{2}, int64_t{1}, std::string("CLASSNAME")}, "PROPVALUE;ITEMID");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(std::get<std::string>(found[0]), "d");
    EXPECT_EQ(std::get<int64_t>(found[1]), 1);
    EXPECT_EQ(item.RecNo(), 1); // Lookup does not move
    // No match gives an empty list, not a list of nulls.
    EXPECT_TRUE(item.Lookup("PAGEID", {int64_t{7}}, "PROPVALUE").empty());

    // A wrong field name, or a value that cannot become the field's type, is an error and not a
    // plain "not found".
    EXPECT_LEAFDB_ERROR(item.Locate("PAGEID;NOPE", {int64_t{1}, int64_t{1}}, 0),
                        "Field 'NOPE' not found");
    EXPECT_LEAFDB_ERROR(item.Locate("PAGEID", {std::string("two")}, 0),
                        "'two' is not a valid integer value");
}

TEST_F(LeafTableTest, AppendAndInsertPositionsInNaturalAndIndexOrders) {
    TLeafTable info;
    Bind(info, "INFO");
    info.Open();
    AddInfo(info, "a", "");
    AddInfo(info, "b", "");
    info.First();
    // Insert and Append store to the same place in natural order but differ in where the cursor
    // ends: after Insert it is back on a, while after Append it is on the new record, number 4.
    info.Insert();
    info.FieldByName("NAME").SetAsString("z");
    info.Post();
    // Natural order: added at the end; the cursor stays where Insert found it.
    EXPECT_EQ(info.FieldByName("NAME").AsString(), "a");
    EXPECT_EQ(Column(info, "NAME"), (std::vector<std::string>{"a", "b", "z"}));
    info.First();
    AddInfo(info, "y", "");
    EXPECT_FALSE(info.Eof());
    EXPECT_EQ(info.RecNo(), 4);
    EXPECT_EQ(info.FieldByName("NAME").AsString(), "y");

    // The AutoInc primary index orders KEYED by default; BYNAME when asked.
    TLeafTable keyed;
    Bind(keyed, "KEYED");
    // Must follow Bind, which would clear the index name.
    keyed.SetIndexName("BYNAME");
    keyed.Open();
    ASSERT_EQ(keyed.IndexDefs().size(), 2u);
    EXPECT_EQ(keyed.IndexDefs()[0].fields, "ID");
    EXPECT_EQ(keyed.IndexDefs()[0].options, tiPrimary);
    for (const char* name : {"delta", "alpha", "charlie"}) {
        keyed.Insert();
        keyed.FieldByName("NAME").SetAsString(name);
        keyed.Post();
        EXPECT_EQ(keyed.FieldByName("NAME").AsString(), name); // on the new record
    }
    // The names got IDs 1, 2 and 3 in the order delta, alpha, charlie. Sorted by name, charlie
    // stands between the others, so the cursor is at position 2 on ID 3.
    EXPECT_EQ(keyed.RecNo(), 2);
    EXPECT_EQ(keyed.FieldByName("ID").AsInteger(), 3);
    EXPECT_EQ(Column(keyed, "NAME"), (std::vector<std::string>{"alpha", "charlie", "delta"}));

    // An edit that changes the key moves the record; the cursor follows it.
    keyed.First();
    // The first record is alpha with ID 2. Renamed to echo it sorts after charlie and delta, which
    // makes it position 3 with the ID unchanged.
    keyed.Edit();
    keyed.FieldByName("NAME").SetAsString("echo");
    keyed.Post();
    EXPECT_EQ(keyed.RecNo(), 3);
    EXPECT_EQ(keyed.FieldByName("ID").AsInteger(), 2);

    // A duplicate unique key leaves the cursor editing.
    keyed.Append();
    keyed.FieldByName("NAME").SetAsString("DELTA");
    EXPECT_LEAFDB_ERROR(keyed.Post(), "Invalid unique field value 'DELTA'");
    EXPECT_EQ(keyed.State(), TDataSetState::dsInsert);
    // The pending record survives the refused Post, so a corrected name is enough to try again. It
    // then gets ID 4, directly after 3: the failed attempt left no gap in the numbering.
    keyed.FieldByName("NAME").SetAsString("foxtrot");
    keyed.Post();
    EXPECT_EQ(keyed.FieldByName("ID").AsInteger(), 4);

    // The index may be changed while the cursor is open. An empty name goes back to the primary
    // order, by ID: delta 1, echo 2, charlie 3, foxtrot 4.
    keyed.SetIndexName("");
    EXPECT_EQ(Column(keyed, "NAME"),
              (std::vector<std::string>{"delta", "echo", "charlie", "foxtrot"}));
}

TEST_F(LeafTableTest, FieldAccessConversionsAndStates) {
    TLeafTable info;
    Bind(info, "INFO");
    info.Open();
    AddInfo(info, "n", "12");
    // Field names match without regard to case, and the stored text "12" converts on reading.
    EXPECT_EQ(info.FieldByName("value").AsInteger(), 12);
    EXPECT_LEAFDB_ERROR(info.FieldByName("NOPE"), "Field 'NOPE' not found");
    EXPECT_LEAFDB_ERROR(info.FieldByName("VALUE").SetAsString("x"),
                        "Dataset not in edit or insert mode");
    info.Edit();
    info.FieldByName("VALUE").SetAsString("abc");
    EXPECT_LEAFDB_ERROR(info.FieldByName("VALUE").AsInteger(),
                        "'abc' is not a valid integer value");
    // 64 characters go in and the first 50 come back: overlong text is cut without an error,
    // unlike a NUL, which is refused.
    info.FieldByName("NAME").SetAsString(std::string(60, 'x') + "tail"); // NAME holds 50
    info.Post();
    EXPECT_EQ(info.FieldByName("NAME").AsString(), std::string(50, 'x'));
    EXPECT_EQ(info.FieldByName("NAME").AsStringView(), std::string(50, 'x'));
    EXPECT_EQ(info.FieldByName("VALUE").AsString(), "abc");
    // A field set from its own view (the record being edited): the text moves, never lost.
    info.Edit();
    TLeafField& value = info.FieldByName("VALUE");
    value.SetAsString(value.AsStringView());
    EXPECT_EQ(value.AsString(), "abc");
    value.SetAsString(value.AsStringView().substr(1));
    EXPECT_EQ(value.AsString(), "bc");
    // Drops the pending edit, so the record keeps "abc" for the checks that follow.
    info.Cancel();
    info.Edit();
    info.FieldByName("VALUE").SetAsString("changed");
    info.Cancel();
    EXPECT_EQ(info.FieldByName("VALUE").AsString(), "abc");
    // A changed field is posted when the cursor moves on.
    info.Edit();
    info.FieldByName("VALUE").SetAsInteger(-7);
    info.First();
    EXPECT_EQ(info.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(info.FieldByName("VALUE").AsInteger(), -7);

    // Binding is fixed while open; closed cursors refuse work.
    const std::string open = "Cannot perform this operation on an open dataset";
    EXPECT_LEAFDB_ERROR(info.SetTableName("ITEM"), open);
    EXPECT_LEAFDB_ERROR(info.SetDatabaseName("x"), open);
    info.Close();
    const std::string closed = "Cannot perform this operation on a closed dataset";
    EXPECT_LEAFDB_ERROR(info.Next(), closed);
    EXPECT_LEAFDB_ERROR(info.FieldByName("NAME"), closed);
    // SetDatabaseName clears both the table and the index name, even when it is given the name
    // already in use. That is why the Open below complains about table ''.
    info.SetIndexName("X");
    info.SetDatabaseName(m_name);
    EXPECT_EQ(info.TableName(), "");
    EXPECT_EQ(info.IndexName(), "");
    EXPECT_LEAFDB_ERROR(info.Open(), "Table '' not found");
    info.SetTableName("NOTHERE");
    EXPECT_LEAFDB_ERROR(info.Open(), "Table 'NOTHERE' not found");
    // A failed Open must leave nothing behind: the cursor is inactive and the database counts no
    // client.
    EXPECT_FALSE(info.Active());
    EXPECT_EQ(m_db.ClientCount(), 0);
}

TEST_F(LeafTableTest, NewRecordDefaultsAndDates) {
    TLeafTable keyed;
    Bind(keyed, "KEYED");
    keyed.Open();
    keyed.Append();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char today[16];
    std::strftime(today, sizeof today, "%Y-%m-%d", &local);
    // A new record starts with today's local date in a date field, but with zero in a date-time
    // field, and day zero prints as 1899-12-30.
    EXPECT_EQ(keyed.FieldByName("WHEN").AsString(), today);
    EXPECT_EQ(keyed.FieldByName("STAMP").AsDateTime(), 0.0);
    EXPECT_EQ(keyed.FieldByName("STAMP").AsString(), "1899-12-30 00:00:00");
    keyed.FieldByName("STAMP").SetAsString("2024-02-29 13:45:10");
    keyed.FieldByName("WHEN").SetAsString("2000-01-01");
    keyed.FieldByName("NAME").SetAsString("x");
    // 2 to the power 40 does not fit the field. The refused value leaves no trace: Post still
    // assigns the first number, 1.
    EXPECT_LEAFDB_ERROR(keyed.FieldByName("ID").SetAsInteger(int64_t{1} << 40),
                        "1099511627776 is not a valid value for field 'ID'");
    keyed.Post();
    EXPECT_EQ(keyed.FieldByName("STAMP").AsString(), "2024-02-29 13:45:10");
    // 36526 is the number of days from 1899-12-30 to 2000-01-01.
    EXPECT_EQ(keyed.FieldByName("WHEN").AsDateTime(), 36526.0);
    EXPECT_EQ(keyed.FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(keyed.FieldByName("NAME").AsStringView(), "x");
    // AsString converts from other types, whereas AsStringView needs a field that holds text.
    EXPECT_LEAFDB_ERROR(keyed.FieldByName("ID").AsStringView(), "Field 'ID' is not a text field");
}

TEST_F(LeafTableTest, BlobsRoundTripThroughStreamsAndReopen) {
    std::vector<uint8_t> picture(100000);
    // The product is formed first, then shifted, then cut to its low byte: i = 1 gives 7919 >> 3 =
    // 989, stored as 221. The varied bytes would expose a lost, repeated or shifted stretch, which
    // a constant fill would hide.
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<uint8_t>(i * 7919 >> 3);
    {
        TLeafTable keyed;
        Bind(keyed, "KEYED");
        keyed.Open();
        keyed.Append();
        keyed.FieldByName("NAME").SetAsString("pic");
        std::istringstream in(std::string(picture.begin(), picture.end()));
        keyed.FieldByName("PIC").LoadFromStream(in);
        keyed.Post();
        keyed.Append();
        keyed.FieldByName("NAME").SetAsString("streamed");
        // Successive writes are joined, so the field holds the six bytes "abcdef" once the record
        // is posted.
        auto out = keyed.CreateBlobStream(keyed.FieldByName("PIC"), TBlobStreamMode::bmWrite);
        out->Write("abc", 3);
        out->Write("def", 3);
        keyed.Post();
    }
    // The writing cursor is already gone at this point, so what follows reads stored data and not
    // a cursor's memory.
    m_db.Close();
    TLeafTable keyed;
    Bind(keyed, "KEYED");
    keyed.Open();
    std::ostringstream saved;
    keyed.FieldByName("PIC").SaveToStream(saved);
    EXPECT_EQ(saved.str(), std::string(picture.begin(), picture.end()));
    // Editing another field keeps the blob.
    keyed.Edit();
    keyed.FieldByName("NAME").SetAsString("renamed");
    keyed.Post();
    EXPECT_EQ(keyed.FieldByName("PIC").AsBytes(), picture);
    keyed.Next();
    auto in = keyed.CreateBlobStream(keyed.FieldByName("PIC"), TBlobStreamMode::bmRead);
    // Zero-filled and larger than the blob: Read returns the 6 bytes there are, and the zeros left
    // over end the string for the comparison.
    char text[8] = {};
    EXPECT_EQ(in->Read(text, sizeof text), 6u);
    EXPECT_STREQ(text, "abcdef");
    EXPECT_LEAFDB_ERROR(in->Write("x", 1), "Cannot modify a read-only dataset");
    // Writing through a blob stream needs the record in edit state, and Post stores the result.
    keyed.Edit();
    auto rw = keyed.CreateBlobStream(keyed.FieldByName("PIC"), TBlobStreamMode::bmReadWrite);
    // A read-write stream starts from the existing content. Offset 6 is its end, so the write
    // extends the blob to 7 bytes.
    rw->Seek(6);
    rw->Write("!", 1);
    keyed.Post();
    EXPECT_EQ(keyed.FieldByName("PIC").AsString(), "abcdef!");
    EXPECT_LEAFDB_ERROR(keyed.CreateBlobStream(keyed.FieldByName("NAME"), TBlobStreamMode::bmRead),
                        "Field 'NAME' is not a blob field");
}

// A reader that wants a short text gets at most that much: a larger blob is damage, found
// before it is inflated, and the same blob stays readable for a reader that takes it.
TEST_F(LeafTableTest, BlobReadersSetTheLimit) {
    // Zeros compress to a small fraction of their length, so a limit compared with the stored size
    // would not catch this blob.
    const std::vector<uint8_t> zeros(200000, 0);
    {
        TLeafTable keyed;
        Bind(keyed, "KEYED");
        keyed.Open();
        keyed.Append();
        keyed.FieldByName("NAME").SetAsString("bomb");
        keyed.FieldByName("PIC").SetAsBytes(zeros);
        keyed.Post();
    }
    m_db.Close();
    TLeafTable keyed;
    Bind(keyed, "KEYED");
    keyed.Open();
    // Written out instead of using the error macro because the exception type and its Detail()
    // text are both checked. ADD_FAILURE reports the case where nothing is thrown.
    try {
        keyed.FieldByName("PIC").AsString(500);
        ADD_FAILURE() << "read past the limit";
    } catch (const LeafDBDamagedException& e) {
        EXPECT_NE(e.Detail().find("more than the reader takes"), std::string::npos) << e.Detail();
    }
    // The limit is inclusive: a blob of exactly that size is read.
    EXPECT_EQ(keyed.FieldByName("PIC").AsBytes(zeros.size()), zeros);
    EXPECT_EQ(keyed.FieldByName("NAME").AsString(1), "bomb"); // no blob: no limit
}

// A string field cannot carry a NUL: the text would come back cut there. Blobs can.
TEST_F(LeafTableTest, TextWithANulIsRefusedNotCut) {
    TLeafTable info;
    Bind(info, "INFO");
    info.Open();
    info.Append();
    // The explicit length 5 matters: built from the literal alone, the string would end at the NUL
    // and hold just "ab".
    EXPECT_LEAFDB_ERROR(info.FieldByName("VALUE").SetAsString(std::string("ab\0cd", 5)),
                        "Field 'VALUE' cannot hold a NUL character");
    info.Cancel();
    TLeafTable keyed;
    Bind(keyed, "KEYED");
    keyed.Open();
    keyed.Append();
    keyed.FieldByName("NAME").SetAsString("nul");
    keyed.FieldByName("PIC").SetAsString(std::string("ab\0cd", 5));
    keyed.Post();
    EXPECT_EQ(keyed.FieldByName("PIC").AsString(), std::string("ab\0cd", 5));
}

TEST_F(LeafTableTest, BookmarksAndRefreshSeeOtherCursors) {
    TLeafTable a, b;
    Bind(a, "INFO");
    Bind(b, "INFO");
    a.Open();
    AddInfo(a, "one", "");
    AddInfo(a, "two", "");
    b.Open();
    AddInfo(a, "three", "");
    // Each cursor keeps its own list of records, taken when it opens and renewed by Refresh.
    // Values are not part of that list, which is why a deleted record can still be listed below
    // and yet fail when read.
    EXPECT_EQ(b.RecordCount(), 2); // its copy of the order
    b.Refresh();
    EXPECT_EQ(b.RecordCount(), 3);
    b.Last();
    // The bookmark names a record, not a position: it survives moving away, but not the deletion
    // of its record.
    const auto mark = b.GetBookmark();
    b.First();
    b.GotoBookmark(mark);
    EXPECT_EQ(b.FieldByName("NAME").AsString(), "three");
    b.Delete();
    EXPECT_LEAFDB_ERROR(b.GotoBookmark(mark), "Bookmark not found");
    // The other cursor still lists it; reading it reports that it is gone.
    a.Last();
    EXPECT_LEAFDB_ERROR(a.FieldByName("NAME").AsString(), "Record not found");
    a.Refresh();
    EXPECT_EQ(a.RecordCount(), 2);
}

} // namespace
} // namespace folivo::leafdb
