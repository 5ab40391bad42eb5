/*
 * Exercises a page's item list and the code around it: picture fitting, adding through dialogs or
 * from given values, copying, pasting property text, reordering, property dialogs and the registry
 * of item classes. The fixture builds an album with fake dialogs, takes one page from it and
 * records album change events in m_changes and the class names passed to OnItemAdded in m_added.
 * Tests steer a dialog by setting the fake's values and Confirm before the call. Reports from the
 * page and its items reach the album's handler, so tests that need exact counts reset m_changes
 * after their preparations.
 */
#include "album/album_manager.h"
#include "album/album_test_doubles.h"
#include "album/image_rd_item.h"
#include "album/media_rd_item.h"
#include "album/path_macro.h"
#include "album/property_text.h"
#include "album/rd_item_class_manager.h"
#include "album/rd_page.h"
#include "album/shape_rd_item.h"
#include "album/text_rd_item.h"

#include <gtest/gtest.h>

namespace folivo::album {
namespace {

using testing::FakeDialogs;

// A page of an album with recording dialogs and a change counter.
class RdPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_album.SetDialogs(&m_dialogs);
        // Installed before NewAlbum, so events fired while the album is built would be counted
        // too; the reset at the end of SetUp makes the tests start from zero.
        m_album.OnChange = [this](TAlbumObject*) { ++m_changes; };
        m_album.NewAlbum();
        m_page = m_album.Pages(1);
        m_page->OnItemAdded = [this](TRdPage*, TRdItem* item) { m_added << item->ClassName(); };
        m_changes = 0;
    }

    // Gives an item as its property lines, so that items of different classes can be compared
    // through the base type.
    static QStringList Lines(const TRdItem& item) {
        QString text;
        item.SaveToText(text);
        return SplitPropertyText(text);
    }

    // Declared before the album, which holds a pointer to it: members are destroyed in reverse
    // order, so the dialogs outlive the album.
    FakeDialogs m_dialogs;
    TAlbumManager m_album;
    TRdPage* m_page = nullptr;
    int m_changes = 0;
    QStringList m_added;
};

// The two directions have different scales, weighted 467 to 594. For 934 x 594 the full width
// stays and the height becomes 8400 * 467 / 594 * 594 / 934 = 4200; centring gives Top = 500 +
// (9000 - 4200) / 2 = 2900. For 467 x 1188 the width halves to 4200 * 9000 / 8400 = 4500 and Left
// is 800 + (8400 - 4500) / 2 = 2750. A zero or negative size yields the whole box.
TEST_F(RdPageTest, ImageFitting) {
    struct Case {
        int w, h;
        TItemBox box;
    } cases[] = {
        {8400 * 467, 9000 * 594, {800, 500, 8400, 9000}}, // equal ratios keep the box
        {934, 594, {800, 2900, 8400, 4200}},
        {0, 0, {800, 500, 8400, 9000}},
        {-5, 100, {800, 500, 8400, 9000}},
        {467, 1188, {2750, 500, 4500, 9000}},  // taller: width shrinks
        {2147483647, 1, {800, 5000, 8400, 0}}, // absurd sizes stay inside the box
        {1, 2147483647, {5000, 500, 0, 9000}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitImageBox(c.w, c.h), c.box) << c.w << "x" << c.h;
    }
}

// Halves are exact in a double, so these are true ties: 4199.5 and 4200.5 both end at 4200, where
// rounding halves up would give 4201 for the second. 2.4999 and 2.5001 show that the even rule
// applies at the exact half and not near it.
TEST(RoundHalfEvenTest, HalvesGoToTheEvenNeighbour) {
    const std::pair<double, int> cases[] = {
        {0.5, 0},       {1.5, 2},    {2.5, 2},    {687.5, 688}, {4199.5, 4200},
        {4200.5, 4200}, {2.4999, 2}, {2.5001, 3}, {-0.5, 0},    {-1.5, -2}};
    for (const auto& [value, rounded] : cases) {
        EXPECT_EQ(RoundHalfEven(value), rounded) << value;
    }
}

TEST_F(RdPageTest, AddImageFileAppendsWiredItem) {
    TRdItem* item = m_page->AddImageFile("/p/a.jpg", 934, 594, "<$P>2");
    ASSERT_EQ(m_page->ItemCount(), 1);
    // The returned pointer is the page's own item, not a copy; the page frees it, so the caller
    // must not.
    EXPECT_EQ(m_page->Items(0), item);
    auto* image = dynamic_cast<TImageRdItem*>(item);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->FileName(), "/p/a.jpg");
    EXPECT_EQ(image->Link, "<$P>2");
    EXPECT_EQ(image->ViewClass(), TItemViewClass::vcImagePhotoItem);
    EXPECT_EQ(m_added, QStringList{"TImageRdItem"});
    EXPECT_EQ(m_changes, 1); // the file-name setter
    image->SetFileName("/p/b.jpg");
    EXPECT_EQ(m_changes, 2); // the item reports to the album
}

// The page is still empty, so even index 0 is one past the end. The exception is caught by hand
// because the message text is part of what is checked.
TEST_F(RdPageTest, IndexOutOfRange) {
    try {
        m_page->Items(0);
        FAIL();
    } catch (const AlbumManagerException& e) {
        EXPECT_EQ(e.Message(), "Index 0 out of range!");
    }
}

TEST_F(RdPageTest, NewItemsThroughDialog) {
    m_dialogs.NewText = "hello";
    TRdItem* note = m_page->AddNewNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(dynamic_cast<TTextRdItem*>(note)->Text(), "hello");
    // Compared as a TItemBox, so that one check covers all four default geometry values.
    EXPECT_EQ((TItemBox{note->Left, note->Top, note->Width, note->Height}),
              (TItemBox{800, 500, 2000, 700}));
    TRdItem* image = m_page->AddNewImage();
    EXPECT_EQ((TItemBox{image->Left, image->Top, image->Width, image->Height}),
              (TItemBox{800, 500, 8400, 9000}));
    EXPECT_EQ(m_page->ItemCount(), 2);
    EXPECT_EQ(m_added, (QStringList{"TTextRdItem", "TImageRdItem"}));
    // One event per confirmed item: two adds, two changes.
    EXPECT_EQ(m_changes, 2);

    m_dialogs.Confirm = false;
    // Cleared so that the zero below speaks for the cancelled dialogs alone; a cancelled add must
    // neither append nor report.
    m_changes = 0;
    EXPECT_EQ(m_page->AddNewNote(), nullptr);
    EXPECT_EQ(m_page->AddNewShape(), nullptr);
    EXPECT_EQ(m_page->ItemCount(), 2);
    EXPECT_EQ(m_changes, 0);
}

// A page without an album has no dialogs to confirm with, so the dialog operations behave as if
// cancelled instead of raising.
TEST_F(RdPageTest, WithoutDialogsNothingIsAdded) {
    TRdPage lone(nullptr);
    EXPECT_EQ(lone.AddNewImage(), nullptr);
    EXPECT_EQ(lone.ItemCount(), 0);
    EXPECT_FALSE(lone.EditProperties());
    EXPECT_EQ(lone.PageIndex(), -1);
}

TEST_F(RdPageTest, PropertyTextRoundTripForEveryKind) {
    // The line break inside the text must survive: values are stored in base64, so it cannot be
    // taken for the end of a property.
    auto* note =
        dynamic_cast<TTextRdItem*>(m_page->AddNote("two\nlines", 1, 2, 3, 4, "<$U>x", 255));
    note->Font.Bold = true;
    note->Font.Italic = true;
    note->Font.Name = "Serif";
    note->Font.Size = 14;
    note->WordWrap = false;
    note->BackColor = 123;
    // The source is a temporary that is gone after this statement; the copy on the page has to
    // stand on its own.
    auto* shape = dynamic_cast<TShapeRdItem*>(m_page->AddCopy(TShapeRdItem(nullptr)));
    shape->ShapeStyle = ssEllipse;
    shape->LineWidth = 3;
    shape->LineStyle = 2;
    // A negative number has to come through the text form with its sign.
    shape->LineColor = -16777208;
    auto* media = dynamic_cast<TMediaRdItem*>(m_page->AddCopy(TMediaRdItem(nullptr)));
    media->SetFileName("/s/a.wav");
    auto* image = dynamic_cast<TImageRdItem*>(m_page->AddImageFile("/p/a.jpg", 10, 10, "<$N>"));
    image->Mask = "Heart";

    // Built on the same album, so class names are looked up in that album's registry, but the page
    // is a local that frees its pasted items itself.
    TRdPage target(&m_album);
    for (int i = 0; i < m_page->ItemCount(); ++i) {
        const TRdItem& source = *m_page->Items(i);
        TRdItem* pasted = target.AddItemFromText(Lines(source));
        EXPECT_EQ(pasted->ClassName(), source.ClassName());
        EXPECT_EQ(Lines(*pasted), Lines(source)) << source.ClassName().toStdString();
    }
    // Equal text alone would not reveal a property that SaveToText leaves out, since it would be
    // absent on both sides; Bold and Italic are therefore read from the pasted item directly.
    const auto* pastedNote = dynamic_cast<TTextRdItem*>(target.Items(0));
    EXPECT_TRUE(pastedNote->Font.Bold);
    EXPECT_TRUE(pastedNote->Font.Italic);
    EXPECT_FALSE(pastedNote->WordWrap);
}

TEST_F(RdPageTest, PropertyTextEdgeCases) {
    QString text;
    AppendTextProperty(text, "CLASSNAME", "ttextrditem"); // registry ignores case
    AppendIntegerProperty(text, "LEFT", 1);
    // A repeated name: the first value wins, so the item ends with Left 1 and not 2.
    AppendIntegerProperty(text, "LEFT", 2);
    AppendIntegerProperty(text, "TOP", 3);
    AppendIntegerProperty(text, "WIDTH", 4);
    AppendIntegerProperty(text, "HEIGHT", 5);
    // A name with nothing after the equals sign, ended by the usual carriage return; it reads as
    // an empty string and raises nothing.
    text += "LINK=\r";
    AppendIntegerProperty(text, "FONTSIZE", 9);
    AppendIntegerProperty(text, "FONTCOLOR", 0);
    AppendIntegerProperty(text, "BACKCOLOR", 0);
    // no WORDWRAP, no TRANSPARENT
    auto* note = dynamic_cast<TTextRdItem*>(m_page->AddItemFromText(SplitPropertyText(text)));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Left, 1);
    EXPECT_EQ(note->Link, "");
    EXPECT_FALSE(note->WordWrap);               // a missing boolean reads as false...
    EXPECT_TRUE(TTextRdItem(nullptr).WordWrap); // ...while a new note wraps
    // The item carries the registered spelling of its class, not the lower-case one from the text.
    EXPECT_EQ(m_added, QStringList{"TTextRdItem"});
}

TEST_F(RdPageTest, BadPropertyTextLeavesPageUnchanged) {
    QString image;
    TImageRdItem(nullptr).SaveToText(image);
    QString badWidth = image;
    // Numbers are stored as base64 of their digits, so the zero width has to be searched for in
    // that form. "@@@" holds no base64 characters and decodes to nothing, hence the empty quotes
    // in the expected message. If the replacement found no match, the text would stay valid and
    // the case would fail by not raising.
    badWidth.replace("WIDTH=" + QString::fromLatin1(QByteArray("0").toBase64()), "WIDTH=@@@");
    QString shape;
    TShapeRdItem(nullptr).SaveToText(shape);
    QString badStyle = shape;
    // 300 is a well-formed integer but no shape style; it is refused with the same message as text
    // that is not a number.
    badStyle.replace("SHAPESTYLE=" + QString::fromLatin1(QByteArray("0").toBase64()),
                     "SHAPESTYLE=" + QString::fromLatin1(QByteArray("300").toBase64()));
    QString unknown = image;
    unknown.replace(QString::fromLatin1(QByteArray("TImageRdItem").toBase64()),
                    QString::fromLatin1(QByteArray("TEvilItem").toBase64()));
    struct Case {
        const char* what;
        QString text;
        QString message;
    } cases[] = {
        {"unknown class", unknown, "Unknown item class name TEvilItem !"},
        {"no class", "LEFT=MQ==\r", "Unknown item class name  !"},
        {"garbage", "\x01\x02=\xff\r====", "Unknown item class name  !"},
        {"bad width", badWidth, "'' is not a valid integer value"},
        {"absurd shape style", badStyle, "'300' is not a valid integer value"},
        {"empty", "", "Unknown item class name  !"},
    };
    // The failure is recorded without leaving the loop, so the remaining cases still run. Where no
    // class name can be read, the message has two spaces before the exclamation mark, because the
    // name between them is empty.
    for (const Case& c : cases) {
        try {
            m_page->AddItemFromText(SplitPropertyText(c.text));
            ADD_FAILURE() << c.what;
        } catch (const AlbumManagerException& e) {
            EXPECT_EQ(e.Message(), c.message) << c.what;
        }
    }
    EXPECT_EQ(m_page->ItemCount(), 0);
    // An item that fails to read must not be announced either: handlers of OnItemAdded would
    // otherwise see an item that never joins the page.
    EXPECT_TRUE(m_added.isEmpty());
}

// The source belongs to no page, while the copy must point to the page it was added to. Unlike
// AddImageFile, which reports once through the file-name setter, AddCopy brings the values over
// without any change event.
TEST_F(RdPageTest, CopyTakesKindValuesWithoutFiringOnTheNewItem) {
    TImageRdItem source(nullptr);
    source.Left = 7;
    source.Link = "<$P>1";
    source.SetFileNameDirect("/p/x.jpg");
    source.Mask = "Star";
    auto* copy = dynamic_cast<TImageRdItem*>(m_page->AddCopy(source));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Left, 7);
    EXPECT_EQ(copy->Link, "<$P>1");
    EXPECT_EQ(copy->FileName(), "/p/x.jpg");
    EXPECT_EQ(copy->Mask, "Star");
    EXPECT_EQ(copy->Page(), m_page);
    EXPECT_EQ(m_changes, 0);
}

TEST_F(RdPageTest, Ordering) {
    TRdItem* a = m_page->AddNote("a", 0, 0, 1, 1, kNoLink, 0);
    TRdItem* b = m_page->AddNote("b", 0, 0, 1, 1, kNoLink, 0);
    TRdItem* c = m_page->AddNote("c", 0, 0, 1, 1, kNoLink, 0);
    // Joins the note texts in paint order, so the leftmost letter is the item at the bottom.
    auto order = [this] {
        QString s;
        for (int i = 0; i < m_page->ItemCount(); ++i) {
            s += dynamic_cast<TTextRdItem*>(m_page->Items(i))->Text();
        }
        return s;
    };
    // Adding the notes may have reported changes; from here each of the four operations must count
    // exactly once.
    m_changes = 0;
    m_page->BringToFront(a);
    EXPECT_EQ(order(), "bca");
    m_page->SendToBack(c);
    EXPECT_EQ(order(), "cba");
    m_page->SendToBack(c); // already first: same order, still reported
    EXPECT_EQ(order(), "cba");
    // Frees the note, so b dangles from here on and must not be used again.
    m_page->DeleteItem(b);
    EXPECT_EQ(order(), "ca");
    EXPECT_EQ(m_changes, 4);

    // An item that is on no page: the three operations must raise before they change or report
    // anything, which is why the count stays at 4.
    TTextRdItem stranger(nullptr);
    TRdPage* page = m_page;
    const std::function<void()> ops[] = {[&] { page->BringToFront(&stranger); },
                                         [&] { page->SendToBack(&stranger); },
                                         [&] { page->DeleteItem(&stranger); }};
    for (const auto& op : ops) {
        try {
            op();
            ADD_FAILURE();
        } catch (const AlbumManagerException& e) {
            EXPECT_EQ(e.Message(), "Can not found item!");
        }
    }
    EXPECT_EQ(m_changes, 4);
}

TEST_F(RdPageTest, EditPropertiesTakesNameAndBackground) {
    QStringList events;
    // Counts the background event apart from the page's change event; one confirmed dialog gives
    // one of each.
    m_page->OnBackgroundChanged = [&](TRdPage*) { events << "background"; };
    m_dialogs.NewName = "Holiday";
    m_dialogs.NewBackground = "/b/x.jpg";
    EXPECT_TRUE(m_page->EditProperties());
    EXPECT_EQ(m_dialogs.Calls.last(), "PageProperties 1");
    EXPECT_EQ(m_page->Name, "Holiday");
    EXPECT_EQ(m_page->Background, "/b/x.jpg");
    EXPECT_EQ(events, QStringList{"background"});
    EXPECT_EQ(m_changes, 1);

    // After a cancel the new name in the dialog must not reach the page, and no further change is
    // reported.
    m_dialogs.Confirm = false;
    m_dialogs.NewName = "Other";
    EXPECT_FALSE(m_page->EditProperties());
    EXPECT_EQ(m_page->Name, "Holiday");
    EXPECT_EQ(m_changes, 1);
}

// The order matters to listeners: the new value is reported first and the request to refresh
// follows. A cancelled dialog fires neither, so the list stays at two entries.
TEST_F(RdPageTest, ShowPropertiesFiresChangeThenRefresh) {
    TRdItem* item = m_page->AddImageFile("/p/a.jpg", 0, 0, kNoLink);
    QStringList events;
    item->OnChange = [&](TAlbumObject*) { events << "change"; };
    item->OnRefresh = [&](TAlbumObject*) { events << "refresh"; };
    m_dialogs.NewFileName = "/p/b.jpg";
    EXPECT_TRUE(item->ShowProperties());
    EXPECT_EQ(events, (QStringList{"change", "refresh"}));
    EXPECT_EQ(dynamic_cast<TImageRdItem*>(item)->FileName(), "/p/b.jpg");
    m_dialogs.Confirm = false;
    EXPECT_FALSE(item->ShowProperties());
    EXPECT_EQ(events.size(), 2);
}

TEST_F(RdPageTest, ExtendFunctions) {
    auto* image = dynamic_cast<TImageRdItem*>(m_page->AddImageFile("/p/a.jpg", 0, 0, kNoLink));
    QString caption;
    EXPECT_TRUE(image->GetExtendFunction3(caption));
    EXPECT_EQ(caption, "Create exif information note");
    // Appends a note to the page that holds the image. The image pointer stays valid when the list
    // grows, because the page stores pointers to its items and only those move.
    image->ExecuteExtendFunction3();
    ASSERT_EQ(m_page->ItemCount(), 2);
    const auto* note = dynamic_cast<TTextRdItem*>(m_page->Items(1));
    EXPECT_EQ(note->Text(), "EXIF");
    // The lower half of the default image box: its top is 500 + 9000 / 2 = 5000, its height 4500,
    // and left and width are unchanged.
    EXPECT_EQ((TItemBox{note->Left, note->Top, note->Width, note->Height}),
              (TItemBox{800, 5000, 8400, 4500}));
    EXPECT_EQ(note->Font.Color, kExifNoteColor);

    m_dialogs.RetouchedName = "/p/a-retouched.jpg";
    // Takes over the file name the retouching dialog returns, so the viewer opened next must
    // receive the new name.
    image->ExecuteExtendFunction2();
    EXPECT_EQ(image->FileName(), "/p/a-retouched.jpg");
    image->ExecuteExtendFunction1();
    EXPECT_EQ(m_dialogs.Calls.last(), "ViewImage /p/a-retouched.jpg");

    // A note offers no first function, and running one it lacks raises instead of doing nothing;
    // callers ask GetExtendFunction before they execute.
    TTextRdItem plain(nullptr);
    EXPECT_FALSE(plain.GetExtendFunction1(caption));
    try {
        plain.ExecuteExtendFunction2();
        FAIL();
    } catch (const AlbumManagerException& e) {
        EXPECT_EQ(e.Message(), "Not enable extend function!");
    }
    TImageRdItem lone(nullptr); // no album, no tools
    EXPECT_THROW(lone.ExecuteExtendFunction1(), AlbumManagerException);
}

TEST(RdItemClassManagerTest, RegistersInOrderWithProgress) {
    TRdItemClassManager registry;
    QStringList texts;
    // Joins text and pause into one string, so order, wording and pause are compared together.
    registry.OnProgress = [&](TAlbumObject*, const QString& text, int pause) {
        texts << QStringLiteral("%1/%2").arg(text).arg(pause);
    };
    registry.RegisterItemClasses();
    EXPECT_EQ(texts, (QStringList{"Loading TTextRdItem/5", "Loading TImageRdItem/5",
                                  "Loading TMediaRdItem/5", "Loading TShapeRdItem/5"}));
    ASSERT_EQ(registry.Count(), 4);
    // Registration order fixes the indexes: the second class registered is at index 1.
    EXPECT_EQ(registry.Get(1).ClassName, "TImageRdItem");
    // Lookup ignores case, yet the item created reports the registered spelling. The check for
    // nullptr stops the test before the next line would dereference it.
    ASSERT_NE(registry.FindClass("tshaperditem"), nullptr);
    EXPECT_EQ(registry.FindClass("tshaperditem")->Create(nullptr)->ClassName(), "TShapeRdItem");
    // The base class is not registered, so its name finds nothing.
    EXPECT_EQ(registry.FindClass("TRdItem"), nullptr);
}

} // namespace
} // namespace folivo::album
