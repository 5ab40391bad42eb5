/*
 * Tests page views against real album records: binding and background choice, links outside edit
 * mode, and selecting and dragging inside it. The first fixture and the link tests drive one
 * free-standing view that is bound by hand. The drag tests attach both pages of a book to the
 * album, so ShowPages does the binding and the facing page can take a drop. Mouse input mostly
 * goes straight into the item handlers in the order press, move, release. Link outcomes are read
 * back from recorded questions, errors and opened addresses, which loops over several targets must
 * clear between rounds.
 */
#include "album/rd_item.h"
#include "album/rd_item_class_manager.h"
#include "pages/page_container.h"
#include "pages/pages_test_support.h"
#include "pages/photo_item.h"
#include "pages/photo_page.h"
#include "pages/photo_page_exception.h"
#include "shell/app_shell.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace folivo::pages::testing {
namespace {

using folivo::album::TRdPage;

// Keeps one view without a parent, reused for each binding in a test. Nothing shows a page by
// itself here: a test has to call SetRdPage, because the album does not know this view.
class PhotoPageTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        MakeAlbum(8);
        // The size matters for the page number font, whose size is width x 15 div 467, so this
        // width gives exactly 15.
        m_page.resize(467, 594);
        m_page.SetTheme(m_album.Theme());
    }
    void TearDown() override {
        // Unbinds before the base class tears down, since a bound record holds callbacks that
        // point at the view.
        m_page.SetRdPage(nullptr);
        PagesTest::TearDown();
    }
    // Renders the page off screen and samples it halfway across but only a third of the way down,
    // at (233, 198) for a 467 x 594 view. A result is meaningful only for evenly coloured
    // backgrounds with no item over that point.
    QColor CentrePixel() {
        QImage bitmap;
        m_page.PaintToBitmap(bitmap);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns one.
        EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);
        return bitmap.pixelColor(bitmap.width() / 2, bitmap.height() / 3);
    }
    TPhotoPage m_page{nullptr};
};

// The page views' exception names itself to the shell below, which cannot see it.
TEST(PhotoPageException, ErrorBoxesNameItsClass) {
    // The name comes from the predicate that photo_page_exception.cpp registers during static
    // initialization. It tests with dynamic_cast, so the exception is recognised through a plain
    // std::exception reference.
    EXPECT_EQ(folivo::shell::ExceptionClassName(folivo::pages::PhotoPageException("x")),
              "PhotoPageException");
}

// With eight pages the covers are indexes 0 and 7, and their number text is empty. Inner pages
// show their index unchanged, so index 1 reads "1" and index 6 reads "6".
TEST_F(PhotoPageTest, PageNumbersSkipTheCovers) {
    const struct {
        int index;
        QString number;
    } cases[] = {{0, ""}, {1, "1"}, {6, "6"}, {7, ""}};
    for (const auto& c : cases) {
        m_page.SetRdPage(m_album.Pages(c.index));
        EXPECT_EQ(m_page.PageNumberText(), c.number) << "page " << c.index;
    }
}

TEST_F(PhotoPageTest, BackgroundFallsBackToTheThemePictureOfTheKind) {
    TRdPage* page = m_album.Pages(3);
    // The file is never written, so the record names a picture that cannot be loaded. That is a
    // different path from a record with no picture name, yet it must end at the same theme
    // picture.
    page->Background = m_dir.filePath("missing.png");
    m_page.SetRdPage(page);
    EXPECT_EQ(CentrePixel(), KindColor(TPageKind::pkLeftPage));

    m_page.SetRdPage(m_album.EmptyPage());
    EXPECT_EQ(CentrePixel(), KindColor(TPageKind::pkEmptyPage));

    // A page with its own picture shows it.
    TRdPage* own = m_album.Pages(4);
    // A single colour survives the stretch from 20 x 20 to the page size unchanged, so the sampled
    // pixel can be compared exactly.
    own->Background = WritePicture(m_dir, "own.png", QSize(20, 20), QColor(10, 200, 30));
    m_page.SetRdPage(own);
    EXPECT_EQ(CentrePixel(), QColor(10, 200, 30));
}

// Counts OnPageInfo calls to tell a real binding from a skipped one. Binding page 1 reports once,
// binding it again adds nothing, and unbinding reports a second time.
TEST_F(PhotoPageTest, RebindingTheBoundRecordDoesNothing) {
    int reports = 0;
    m_page.OnPageInfo = [&](TPhotoPage*, int, bool, int) { ++reports; };
    AddShape(m_album.Pages(1), 1000, 1000, 2000, 2000);
    m_page.SetRdPage(m_album.Pages(1));
    TPhotoItem* view = m_page.Items().Get(0);
    m_page.SetRdPage(m_album.Pages(1));
    EXPECT_EQ(reports, 1);
    // The same pointer shows that the item views were not rebuilt, so a selection or drag that
    // refers to them would stay valid.
    EXPECT_EQ(m_page.Items().Get(0), view);
    m_page.SetRdPage(nullptr);
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(m_page.Items().Count(), 0);
}

// A record class that can be registered and stored on a page but overrides nothing that would name
// a view, so CreateView has nothing to create for it.
class NoViewItem : public folivo::album::TRdItem {
public:
    using TRdItem::TRdItem;
    QString ClassName() const override { return "TNoViewItem"; }
    bool Edit() override { return false; }
};

// Puts the shape first and the record without a view second, so binding fails after one view
// already exists. That makes the test cover the undoing of a partly built page and not just an
// early refusal.
TEST_F(PhotoPageTest, ARecordWithoutViewFailsTheBindingAndLeavesTheViewEmpty) {
    folivo::album::TRdItemClassManager classes;
    classes.RegisterItemClasses();
    classes.RegisterClass(
        {"TNoViewItem", [](TRdPage* p) { return std::make_unique<NoViewItem>(p); }});
    // The album keeps using this local manager, so it has to be detached again before the test
    // function ends.
    m_album.SetItemClasses(&classes);
    TRdPage* page = m_album.Pages(2);
    AddShape(page, 1000, 1000, 2000, 2000);
    page->AddCopy(NoViewItem(page));
    ASSERT_EQ(page->ItemCount(), 2);
    m_page.SetRdPage(m_album.Pages(1)); // a good page first: its looks must not stay
    // Page 1 must really show a number here; otherwise the later check for an empty text would
    // pass without proving that anything was cleared.
    ASSERT_FALSE(m_page.PageNumberText().isEmpty());
    try {
        m_page.SetRdPage(page);
        FAIL() << "no exception";
    } catch (const PhotoPageException& error) {
        EXPECT_EQ(error.Message(), "No photo item implemented!");
    }
    // Nothing of the half-bound page, or of the one before, stays behind.
    EXPECT_EQ(m_page.RdPage(), nullptr);
    EXPECT_TRUE(m_page.Background().isNull());
    EXPECT_TRUE(m_page.PageNumberText().isEmpty());
    EXPECT_EQ(m_page.Items().Count(), 0);
    // A callback left on the record would call into a view that is no longer bound to it as soon
    // as an item is added.
    EXPECT_FALSE(page->OnItemAdded);
    // Items added later are refused the same way.
    page->Items(1)->Link = "<$N>";
    m_page.SetRdPage(m_album.Pages(1));
    // Calls the handler directly, as the record's callback would, and passes the item without a
    // view that sits on page 2.
    EXPECT_THROW(m_page.ItemAdded(m_album.Pages(1), page->Items(1)), PhotoPageException);
    // Must come before the local class manager goes out of scope, or the album would be left with
    // a dangling pointer.
    m_album.SetItemClasses(nullptr);
}

// Covers both ways to address a view wrongly. With one item only index 0 is valid, so Get(1)
// raises, and a view that belongs to another page is refused by Delete although the pointer itself
// is good.
TEST_F(PhotoPageTest, ItemsCollectionChecksIndexesAndMembers) {
    AddShape(m_album.Pages(1), 1000, 1000, 2000, 2000);
    m_page.SetRdPage(m_album.Pages(1));
    EXPECT_THROW(m_page.Items().Get(1), PhotoPageException);
    TPhotoPage other(nullptr);
    other.resize(100, 100);
    TRdPage* page = m_album.Pages(2);
    AddShape(page, 0, 0, 100, 100);
    other.SetRdPage(page);
    try {
        m_page.Items().Delete(other.Items().Get(0));
        FAIL();
    } catch (const PhotoPageException& error) {
        EXPECT_EQ(error.Message(), "Can not found item to delete!");
    }
    // Unbinds the second view while its record is still alive, which also frees its item views.
    other.SetRdPage(nullptr);
}

// ---- links outside edit mode ------------------------------------------------------------

class LinkTest : public PhotoPageTest {
protected:
    // Adds a shape carrying the link to page 1 and presses on it with edit mode off. Each call
    // adds one more shape, and from the second call on the page is already bound, so SetRdPage
    // does nothing and the new view comes from the record reporting the added item.
    void Click(const QString& link) {
        m_album.Selectable = false;
        TRdPage* page = m_album.Pages(1);
        AddShape(page, 1000, 1000, 2000, 2000, link);
        m_page.SetRdPage(page);
        // Views are appended in item order, so the last one belongs to the shape just added and
        // not to one left by an earlier click.
        TPhotoItem* view = m_page.Items().Get(m_page.Items().Count() - 1);
        // A press is enough, because links are followed on mouse down; no release is sent.
        m_page.ItemMouseDown(view, Qt::LeftButton, Qt::NoModifier, 3, 3);
    }
};

TEST_F(LinkTest, PageLinkFlipsNoLinkDoesNothingUnknownKindIsReported) {
    m_album.ShowPages(1);
    Click("<$P>3");
    EXPECT_EQ(m_album.CurrentIndex(), 1) << "the page turns once the click is handled";
    // Page turns are queued, so the index still reads 1 right after the click and becomes 3 only
    // when the event loop runs.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_album.CurrentIndex(), 3);
    EXPECT_TRUE(LastError().isEmpty());

    Click("<$n>");
    EXPECT_EQ(m_album.CurrentIndex(), 3);
    EXPECT_TRUE(LastError().isEmpty());

    // A pasted item without LINK has no link text at all: nothing to follow, no error.
    Click("");
    EXPECT_TRUE(LastError().isEmpty());

    Click("<$X>abc");
    // The message quotes only the text after the kind marker: "<$X>abc" is reported as [abc].
    EXPECT_EQ(LastError(), "Unknown link to [abc]!");
}

// The kind letter works in either case, as "<$U>" and "<$u>" both open. A mail address may carry a
// subject and a body without causing a question. These links open within the click, so no event
// processing is needed before the check.
TEST_F(LinkTest, WebAndMailAddressesOpenWithoutAsking) {
    Click("<$U>https://example.org/a?b=1");
    Click("<$u>mailto:someone@example.org");
    Click("<$U>mailto:someone@example.org?Subject=Hi&body=Hello");
    EXPECT_EQ(Opened, QStringList({"https://example.org/a?b=1", "mailto:someone@example.org",
                                   "mailto:someone@example.org?Subject=Hi&body=Hello"}));
    EXPECT_TRUE(LastQuestion().isEmpty());
}

TEST_F(LinkTest, OtherTargetsAskFirstAndOpenOnlyOnYes) {
    for (const QString target :
         {"/usr/bin/xterm", "file:///etc/passwd", "smb://host/share", "javascript:alert(1)",
          "http:no-host", "mailto:a@example.org?cc=b@example.org",
          "mailto:a@example.org?subject=x&attach=/home/u/.ssh/id_rsa"}) {
        // Clears what the previous target left, so the question, the error and the opened list
        // checked below belong to this target alone.
        Answers.Records.clear();
        Opened.clear();
        Answer(false);
        Click("<$U>" + target);
        EXPECT_TRUE(LastQuestion().contains(target)) << target.toStdString();
        EXPECT_TRUE(Opened.isEmpty()) << target.toStdString();
        // Declining is an ordinary outcome: nothing opens and no error is reported, unlike a
        // refusal after a yes.
        EXPECT_TRUE(LastError().isEmpty());
    }
}

// After a yes the desktop's opener still gets only what it shows: web and mail addresses and
// files whose name and content are both a picture, sound, video or document. Programs,
// launchers, Java archives, scripts, web pages, special files and other schemes are refused.
TEST_F(LinkTest, AfterYesOnlyAddressesAndShownFilesOpen) {
    // Creates a file in the test directory and returns its full path, so a case can build its
    // target in place. The file is closed when the local QFile goes out of scope, before the link
    // is clicked.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // The explicit length of 20 is needed because the data contains zero bytes, at which a plain C
    // string would end.
    const QByteArray jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00",
                          20);
    const QByteArray windowsProgram = "MZ\x90\x00" + QByteArray(60, '\0') + "PE\0\0";
    const QString photo = write("photo.jpg", jpeg);
    const QString runnable = write("runnable.jpg", jpeg);
    // The bytes and the extension equal those of photo.jpg, so the owner's execute permission is
    // the only reason left to refuse this file.
    QFile::setPermissions(runnable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::link(photo, m_dir.filePath("linked.jpg"));
    // Opening a pipe for reading normally blocks until a writer appears. The file type therefore
    // has to be checked before the content, or this case would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_dir.filePath("fifo.jpg")).constData(), 0600), 0);
    QDir(m_dir.path()).mkdir("folder.jpg");
    const QString program = QCoreApplication::applicationFilePath();
    const struct {
        QString target;
        QString opened; // empty: refused
    } cases[] = {
        {photo, QUrl::fromLocalFile(photo).toString()},
        {"file://" + m_dir.filePath("linked.jpg"),
         QUrl::fromLocalFile(m_dir.filePath("linked.jpg")).toString()},
        {write("notes.txt", "Dear reader,\n"), "file://" + m_dir.filePath("notes.txt")},
        {write("trip.pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"),
         "file://" + m_dir.filePath("trip.pdf")},
        {write("song.mp3",
               QByteArray("ID3\x03\x00\x00\x00\x00\x00\x0A", 10) + QByteArray(10, '\0')),
         "file://" + m_dir.filePath("song.mp3")},
        {"www.example.org", "http://www.example.org"},
        {"mailto:a@example.org?cc=b@example.org", "mailto:a@example.org?cc=b@example.org"},
        {runnable, {}},
        {program, {}},
        {"file://" + program, {}},
        {write("evil.desktop", "[Desktop Entry]\nExec=sh\n"), {}},
        {"file:///usr/share/applications/x.DESKTOP", {}},
        {write("game.jar", QByteArray("PK\x03\x04\x14\x00\x08\x00", 8) + QByteArray(30, '\0')), {}},
        {write("setup.exe", windowsProgram), {}},
        {write("holiday.jpg", windowsProgram), {}},
        {write("readme.txt", "#!/bin/sh\nrm -rf ~\n"), {}},
        {write("page.html", "<html><script>alert(1)</script></html>"), {}},
        {write("drawing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><script/></svg>"), {}},
        {write("unknown", QByteArray("\x01\x02\x03\x04\x05", 5)), {}},
        {m_dir.filePath("fifo.jpg"), {}},
        {m_dir.filePath("folder.jpg"), {}},
        {"/dev/zero", {}},
        {"/usr/share/doc", {}},
        {"ftp://example.org/file", {}},
        {"smb://host/share", {}},
        {"steam://run/1", {}},
        {"javascript:alert(1)", {}},
        {"http:no-host", {}},
        {"mailto:a@example.org?subject=x&attach=/home/u/.ssh/id_rsa", {}},
        {"mailto:a@example.org?Attachment=/etc/passwd", {}},
    };
    Answer(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        Answers.Records.clear();
        Opened.clear();
        Click("<$U>" + c.target);
        // The question is asked even for targets that are refused afterwards, so the refusal
        // follows the yes and does not replace the question.
        EXPECT_TRUE(LastQuestion().contains(c.target));
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(Opened.isEmpty()) << Opened.join(' ').toStdString();
            // The error quotes the target as written in the link, not a converted address.
            EXPECT_EQ(LastError(), "Error when link to [" + c.target + "]!");
        } else {
            EXPECT_EQ(Opened, QStringList({c.opened}));
            EXPECT_TRUE(LastError().isEmpty());
        }
    }
}

// The opener reporting failure gives the same message as a refused target, here for an address
// that needs no question.
TEST_F(LinkTest, FailedOpenIsReported) {
    Answers.UrlOpener = [](const QUrl&) { return false; };
    Click("<$U>https://example.org/");
    EXPECT_EQ(LastError(), "Error when link to [https://example.org/]!");
}

// ---- dragging in edit mode --------------------------------------------------------------

class DragTest : public PagesTest {
protected:
    // Sizes the book and lays out its pages before the album gets the views, so items are placed
    // on pages of their final size. From here on the tests work in 480 x 611 pixels, with item
    // positions in ten-thousandths of the page's width and height.
    void SetUp() override {
        PagesTest::SetUp();
        MakeAlbum(8);
        m_book.resize(1000, 700); // pages 480 x 611
        m_book.LayoutPages();
        m_album.SetLeftView(m_book.LeftPage());
        m_album.SetRightView(m_book.RightPage());
        m_album.OnChange = [this](folivo::album::TAlbumObject*) { ++m_changes; };
    }
    // Detaches the views before the album is torn down. The book is a member of this class and is
    // destroyed before the base class's members, so the album must not keep pointers to its pages.
    void TearDown() override {
        m_album.ShowPages(-3);
        m_album.SetLeftView(nullptr);
        m_album.SetRightView(nullptr);
        PagesTest::TearDown();
    }
    TPhotoPage* Left() { return m_book.LeftPage(); }
    // The page's first two views, both selected (the second with Shift).
    std::pair<TPhotoItem*, TPhotoItem*> SelectBoth() {
        TPhotoItem* a = Left()->Items().Get(0);
        TPhotoItem* b = Left()->Items().Get(1);
        // The plain press starts a new selection and the Shift press adds to it. No release
        // follows, so the press on the second view is still active and a caller may go straight on
        // with a move.
        Left()->ItemMouseDown(a, Qt::LeftButton, Qt::NoModifier, 5, 5);
        Left()->ItemMouseDown(b, Qt::LeftButton, Qt::ShiftModifier, 5, 5);
        return {a, b};
    }
    // Press on view at (5, 5), move by (dx, dy), release there.
    void Drag(TPhotoItem* view, int dx, int dy) {
        // Coordinates are relative to the item, so Drag(view, 40, 6) presses at (5, 5) and moves
        // and releases at (45, 11).
        Left()->ItemMouseDown(view, Qt::LeftButton, Qt::NoModifier, 5, 5);
        Left()->ItemMouseMove(view, Qt::LeftButton, Qt::NoModifier, 5 + dx, 5 + dy);
        Left()->ItemMouseUp(view, Qt::LeftButton, Qt::NoModifier, 5 + dx, 5 + dy);
    }
    TPageContainer m_book{nullptr};
    int m_changes = 0;
};

// A real click on a page link in the book: turning pages frees the clicked view, which must
// not happen while its own mouse handler runs (AddressSanitizer reports it otherwise).
TEST_F(DragTest, ClickedPageLinkTurnsAfterItsHandler) {
    m_album.Selectable = false;
    AddShape(m_album.Pages(1), 1000, 1000, 2000, 2000, QStringLiteral("<$P>5"));
    m_album.ShowPages(1);
    ASSERT_GT(Left()->Items().Count(), 0);
    // QPointer becomes null when the view is destroyed, which lets the test see the rebuild
    // without touching freed memory.
    QPointer<TPhotoItem> view = Left()->Items().Get(Left()->Items().Count() - 1);
    QTest::mousePress(view.data(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    // Runs the event loop until the queued page turn has happened; checking the index at once
    // would still find page 1.
    QTRY_COMPARE(m_album.CurrentIndex(), 5);
    EXPECT_TRUE(view.isNull()) << "the page's views were rebuilt";
    EXPECT_TRUE(LastError().isEmpty()) << LastError().toStdString();
}

TEST_F(DragTest, SmallMovesChangeNothingLargerMovesMoveTheItem) {
    TRdPage* page = m_album.Pages(1);
    auto* item = AddShape(page, 3000, 3000, 2000, 2000);
    m_album.ShowPages(1);
    TPhotoItem* view = Left()->Items().Get(0);
    const QRect before = view->geometry();

    // Five pixels along both axes still count as a click. In the second drag 40 pixels across are
    // enough, and the 6 pixels down are applied as well, with nothing deducted for the threshold.
    Drag(view, 5, -5);
    EXPECT_EQ(view->geometry(), before);
    EXPECT_EQ(item->Left, 3000);
    // The counter runs from SetUp on, so this also shows that adding the shape and showing the
    // page are not reported as changes.
    EXPECT_EQ(m_changes, 0);

    Drag(view, 40, 6);
    EXPECT_EQ(view->geometry(), before.translated(40, 6));
    // The item starts at 3000 x 480 / 10000 = 144 pixels. Moved by 40 it is at 184, and 184 x
    // 10000 / 480 is stored as 3833 after integer division.
    EXPECT_EQ(item->Left, (before.left() + 40) * 10000 / 480);
    // A whole drag is reported as one change.
    EXPECT_EQ(m_changes, 1);
    EXPECT_FALSE(Left()->Dragging());
}

TEST_F(DragTest, AGroupStopsAtTheTopLeftMargin) {
    TRdPage* page = m_album.Pages(1);
    AddShape(page, 2000, 2000, 1000, 1000);
    AddShape(page, 4000, 3000, 1000, 1000);
    m_album.ShowPages(1);
    const auto [a, b] = SelectBoth();
    ASSERT_EQ(Left()->Selection().Count(), 2);
    // Continues the press left open by SelectBoth. The target lies far beyond the page corner, so
    // the margins and not the mouse decide where the group ends.
    Left()->ItemMouseMove(b, Qt::LeftButton, Qt::NoModifier, -900, -900);
    Left()->ItemMouseUp(b, Qt::LeftButton, Qt::NoModifier, -900, -900);
    const QRect group = a->geometry().united(b->geometry());
    // Integer division gives 480 x 800 / 10000 = 38 and 611 x 500 / 10000 = 30. The united
    // rectangle is held at (38, 30), so the items keep their distance from each other.
    EXPECT_EQ(group.topLeft(), QPoint(480 * 800 / 10000, 611 * 500 / 10000));
    // Against the bottom-right margin the group's far edges stop there.
    Left()->ItemMouseDown(b, Qt::LeftButton, Qt::NoModifier, 5, 5);
    // The press before this had no Shift, but the pressed item was already selected, so the group
    // stays selected and moves together.
    Left()->ItemMouseMove(b, Qt::LeftButton, Qt::NoModifier, 2000, 2000);
    Left()->ItemMouseUp(b, Qt::LeftButton, Qt::NoModifier, 2000, 2000);
    const QRect moved = a->geometry().united(b->geometry());
    // Left plus width is used because QRect::right() is one less. The limits are 480 - 38 = 442
    // across and 611 - 30 = 581 down.
    EXPECT_EQ(moved.left() + moved.width(), 480 - 480 * 800 / 10000);
    EXPECT_EQ(moved.top() + moved.height(), 611 - 611 * 500 / 10000);
}

// A group wider than the page's inner area rests against the right margin whichever way the
// mouse goes; after the page is resized the next drag is bounded by where the items are now.
TEST_F(DragTest, AWideGroupRestsAtTheRightMarginAndResizesFollow) {
    TRdPage* page = m_album.Pages(1);
    AddShape(page, 200, 2000, 4500, 1000);
    AddShape(page, 5000, 3000, 4900, 1000);
    m_album.ShowPages(1);
    const auto [a, b] = SelectBoth();
    ASSERT_EQ(Left()->Selection().Count(), 2);
    const int width = a->geometry().united(b->geometry()).width();
    // The items span from 200 to 9900, about 465 pixels, while the margins leave only 480 - 2 x 38
    // = 404. The resting position is therefore negative, with the left edge hanging off the page.
    const int rest = 480 - 480 * 800 / 10000 - width;
    // Each step exceeds the click threshold, so these are real drags that end in the same place.
    // The width check shows that the items are not pushed together.
    for (const int dx : {-100, 100, -30}) {
        Left()->ItemMouseDown(b, Qt::LeftButton, Qt::NoModifier, 5, 5);
        Left()->ItemMouseMove(b, Qt::LeftButton, Qt::NoModifier, 5 + dx, 5);
        Left()->ItemMouseUp(b, Qt::LeftButton, Qt::NoModifier, 5 + dx, 5);
        const QRect group = a->geometry().united(b->geometry());
        EXPECT_EQ(group.left(), rest) << dx;
        EXPECT_EQ(group.width(), width) << dx;
    }

    // The page grows: the items and their frames follow, and so does the union.
    m_book.resize(1200, 800);
    m_book.LayoutPages();
    const QRect items = a->geometry().united(b->geometry());
    // The selection's rectangle limits the next drag, so one kept from before the resize would
    // stop the group at the wrong place.
    EXPECT_EQ(Left()->Selection().ItemsRect(), items);
}

TEST_F(DragTest, DroppingOnTheFacingPageCopiesTheItems) {
    TRdPage* left = m_album.Pages(1);
    TRdPage* right = m_album.Pages(2);
    auto* item = AddShape(left, 3000, 3000, 2000, 2000);
    item->LineColor = 0x123456;
    m_album.ShowPages(1);
    m_book.show();
    TPhotoItem* view = Left()->Items().Get(0);
    const QRect before = view->geometry();
    // From the item into the middle of the right page, in the item's coordinates.
    const QPoint target = view->mapFrom(&m_book, m_book.RightPage()->geometry().center());
    Left()->ItemMouseDown(view, Qt::LeftButton, Qt::NoModifier, 5, 5);
    Left()->ItemMouseMove(view, Qt::LeftButton, Qt::NoModifier, target.x(), target.y());
    Left()->ItemMouseUp(view, Qt::LeftButton, Qt::NoModifier, target.x(), target.y());

    ASSERT_EQ(right->ItemCount(), 1);
    auto* copy = dynamic_cast<folivo::album::TShapeRdItem*>(right->Items(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->LineColor, 0x123456);
    // The copy takes the original's position on its own page, not the point where the mouse was
    // released.
    EXPECT_EQ(copy->Left, 3000);
    EXPECT_EQ(left->ItemCount(), 1);
    // The source item returns to where it was, on screen and in the record, because a drop on the
    // facing page copies and does not move.
    EXPECT_EQ(view->geometry(), before);
    EXPECT_EQ(item->Left, 3000);
    // The copy has its view on the right page and is selected there; the left selection is gone.
    EXPECT_EQ(m_book.RightPage()->Items().Count(), 1);
    EXPECT_EQ(m_book.RightPage()->Selection().Count(), 1);
    EXPECT_EQ(Left()->Selection().Count(), 0);
}

TEST_F(DragTest, ClickOnThePageClearsBothSelectionsUnlessShift) {
    AddShape(m_album.Pages(1), 3000, 3000, 2000, 2000);
    m_album.ShowPages(1);
    Left()->ItemMouseDown(Left()->Items().Get(0), Qt::LeftButton, Qt::NoModifier, 5, 5);
    Left()->ItemMouseUp(Left()->Items().Get(0), Qt::LeftButton, Qt::NoModifier, 5, 5);
    ASSERT_EQ(Left()->Selection().Count(), 1);
    m_book.show();
    // The Shift click comes first, while there is still a selection to preserve. The item begins
    // at about (144, 183), so a click at (2, 2) reaches the page itself and not an item.
    QTest::mouseClick(Left(), Qt::LeftButton, Qt::ShiftModifier, QPoint(2, 2));
    EXPECT_EQ(Left()->Selection().Count(), 1);
    QTest::mouseClick(Left(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(Left()->Selection().Count(), 0);
}

} // namespace
} // namespace folivo::pages::testing
