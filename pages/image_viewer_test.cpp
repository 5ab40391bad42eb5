/*
 * Tests the button on a laid-out book view with two picture items, and the viewer window on its
 * own. The button tests replace CursorPos with m_cursor and call Tick by hand, so they need
 * neither the real cursor nor a wait for the timer. The window tests send mouse, wheel and key
 * events to the widgets and compare zoom, size and scroll positions. Both fixtures build on
 * PagesTest, whose SetUp and TearDown enclose those of the button tests.
 */
#include "pages/image_photo_item.h"
#include "pages/image_viewer.h"
#include "pages/link_label.h"
#include "pages/page_container.h"
#include "pages/pages_test_support.h"
#include "pages/photo_page.h"
#include "pages/photo_page_exception.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace folivo::pages::testing {
namespace {

// sendEvent delivers the move before it returns, so the caller can check the result on its next
// line. The real cursor does not move.
void MoveMouseOver(QWidget* view, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

class ImageViewerTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        MakeAlbum(4);
        const QString picture = WritePicture(m_dir, "a.png", QSize(80, 60));
        AddImage(m_album.Pages(1), picture, 500, 500, 4000, 3000);
        AddImage(m_album.Pages(1), picture, 5000, 5000, 4000, 3000);
        m_book.resize(1000, 700);
        m_book.LayoutPages();
        m_album.SetLeftView(m_book.LeftPage());
        m_album.SetRightView(m_book.RightPage());
        // Both pictures were added to Pages(1), and View reads them from the left page, so this
        // call has to put that page on the left.
        m_album.ShowPages(1);
        m_book.show();
        Viewer()->CursorPos = [this] { return m_cursor; };
    }
    // m_book is a member here and is destroyed before the inherited m_album, so the album must let
    // go of both views first.
    void TearDown() override {
        m_album.ShowPages(-3);
        m_album.SetLeftView(nullptr);
        m_album.SetRightView(nullptr);
        PagesTest::TearDown();
    }
    TImageViewer* Viewer() { return m_book.ImageViewer(); }
    // The cast holds only because SetUp puts nothing but images on this page.
    TImagePhotoItem* View(int index) {
        return static_cast<TImagePhotoItem*>(m_book.LeftPage()->Items().Get(index));
    }
    // Puts the cursor over view at a point (global position for the timer's check).
    void Hover(TImagePhotoItem* view, QPoint at) {
        // The move event shows the button; m_cursor is what Tick reads later. Both have to name
        // the same point.
        m_cursor = view->mapToGlobal(at);
        MoveMouseOver(view, at);
    }

    TPageContainer m_book{nullptr};
    QPoint m_cursor;
};

TEST_F(ImageViewerTest, ButtonFollowsTheMouseFromItemToItem) {
    TImagePhotoItem* first = View(0);
    Hover(first, QPoint(5, 5));
    ASSERT_TRUE(Viewer()->isVisible());
    EXPECT_EQ(Viewer()->Item(), first);
    EXPECT_EQ(Viewer()->geometry(),
              QRect(first->mapTo(&m_book, QPoint(first->width() - 40, 10)), QSize(30, 30)));
    EXPECT_EQ(Viewer()->Button()->toolTip(), "View Image...");
    // Straight onto the second item: the button goes with it at once.
    TImagePhotoItem* second = View(1);
    Hover(second, QPoint(3, 3));
    EXPECT_EQ(Viewer()->Item(), second);
    EXPECT_EQ(Viewer()->pos(), second->mapTo(&m_book, QPoint(second->width() - 40, 10)));
    // The first item's destruction no longer concerns the button.
    EXPECT_FALSE(first->OnDestroying);
}

TEST_F(ImageViewerTest, HidesOnTheThirdTickOffTheItem) {
    TImagePhotoItem* view = View(0);
    Hover(view, QPoint(5, 5));
    EXPECT_EQ(Viewer()->Timer()->interval(), 300);
    EXPECT_TRUE(Viewer()->Timer()->isActive());
    Viewer()->Tick(); // still over it: the countdown starts again
    EXPECT_EQ(Viewer()->Countdown(), 3);
    // 5 pixels past the right edge. The next two ticks take the countdown from 3 to 1, and the
    // third hides the button.
    m_cursor = view->mapToGlobal(QPoint(view->width() + 5, 5));
    Viewer()->Tick();
    Viewer()->Tick();
    EXPECT_TRUE(Viewer()->isVisible());
    Viewer()->Tick();
    EXPECT_FALSE(Viewer()->isVisible());
    EXPECT_FALSE(Viewer()->Timer()->isActive());
    EXPECT_EQ(Viewer()->Item(), nullptr);
}

TEST_F(ImageViewerTest, DeletingTheItemHidesTheButton) {
    Hover(View(0), QPoint(5, 5));
    ASSERT_TRUE(Viewer()->isVisible());
    // No Tick follows: the button has to vanish through OnDestroying alone.
    m_book.LeftPage()->Items().Delete(View(0)); // as the Delete command frees the view
    EXPECT_FALSE(Viewer()->isVisible());
    EXPECT_EQ(Viewer()->Item(), nullptr);
}

TEST_F(ImageViewerTest, NoButtonWhenTheAlbumHidesIt) {
    // Set before the hover; without this line the same hover shows the button, as the tests above
    // check.
    m_album.Properties().ShowImgViewerBtn = false;
    Hover(View(0), QPoint(5, 5));
    EXPECT_FALSE(Viewer()->isVisible());
}

TEST_F(ImageViewerTest, ClickViewsTheItemsPictureAndErrorsAreShown) {
    QStringList viewed;
    // Replaced so the click does not open the modal window, which would block the test.
    Viewer()->OnViewImage = [&](const QString& file) { viewed << file; };
    Hover(View(0), QPoint(5, 5));
    Viewer()->Button()->click();
    EXPECT_EQ(viewed, QStringList{View(0)->FileName()});

    Viewer()->HideButton();
    // click() works on a hidden button too. Its exception ends in the recorded error, while
    // ShowFor, called directly below, throws to the test.
    Viewer()->Button()->click();
    EXPECT_EQ(LastError(), "ImagePhotoItem not assigned yet!");
    try {
        Viewer()->ShowFor(nullptr);
        FAIL() << "no error";
    } catch (const PhotoPageException& e) {
        EXPECT_EQ(e.Message(), "ImagePhotoItem can not be nil");
    }
}

// The book view's link label: bottom-most child, top right, opens the product's web site.
TEST_F(ImageViewerTest, BookViewLinkOpensTheWebSite) {
    TLinkLabel* link = m_book.HomePageLink();
    // children() follows the stacking order of the widgets, so first is the bottom and last the
    // top.
    EXPECT_EQ(m_book.children().first(), link);
    EXPECT_EQ(m_book.children().last(), Viewer());
    EXPECT_EQ(link->pos(), QPoint(m_book.width() - link->width() - 5, 3));
    EXPECT_TRUE(link->text().startsWith("http"));
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(Opened, QStringList{link->text()});
}

// ---- the window ---------------------------------------------------------------------------

class ViewerWindowTest : public PagesTest {
protected:
    // A picture of w x h with a different colour in each quarter.
    static QImage Picture(int w, int h) {
        QImage image(w, h, QImage::Format_RGB888);
        image.fill(Qt::white);
        // Only the top-left quarter turns red; the rest stays white.
        for (int y = 0; y < h / 2; ++y) {
            for (int x = 0; x < w / 2; ++x) {
                image.setPixelColor(x, y, Qt::red);
            }
        }
        return image;
    }
    void Drag(QWidget* picture, QPoint from, QPoint to) {
        QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, from);
        // Built by hand to carry the held left button, since the window's filter ignores moves
        // without it.
        QMouseEvent move(QEvent::MouseMove, to, picture->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picture, &move);
        QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, to);
    }
    QPoint Scroll(const TfrmImageViewer& form) {
        return {form.ScrollBox()->horizontalScrollBar()->value(),
                form.ScrollBox()->verticalScrollBar()->value()};
    }
};

TEST_F(ViewerWindowTest, SmallPictureShowsWholeAndStaysWhenDragged) {
    TfrmImageViewer form(nullptr);
    form.resize(400, 300);
    form.SetPicture(Picture(50, 40));
    form.show();
    // 50 x 40 would fit several times over, but FitZoom stops at 1.
    EXPECT_EQ(form.Zoom(), 1.0);
    EXPECT_FALSE(form.ScrollBox()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(form.ScrollBox()->verticalScrollBar()->isVisible());
    const QPoint before = form.Picture()->pos();
    // Both scroll ranges are empty, so the drag is clamped to no movement.
    Drag(form.Picture(), QPoint(10, 10), QPoint(30, 25));
    EXPECT_EQ(form.Picture()->pos(), before);
}

TEST_F(ViewerWindowTest, LargePictureFitsThenShowsFullSizeAndScrollsByDragging) {
    TfrmImageViewer form(nullptr);
    form.resize(400, 300);
    form.SetPicture(Picture(2000, 1000));
    form.show();
    // Width decides here: about 400 / 2000, so close to 0.2 at a pixel ratio of 1.
    EXPECT_LT(form.Zoom(), 1.0);
    EXPECT_DOUBLE_EQ(form.Zoom(), form.FitZoom());
    EXPECT_LE(form.Picture()->width(), form.ScrollBox()->viewport()->width());

    QTest::keyClick(&form, Qt::Key_1);
    EXPECT_EQ(form.Zoom(), 1.0);
    const double dpr = form.devicePixelRatioF();
    // At a pixel ratio of 2 the full size is 1000 logical pixels.
    EXPECT_EQ(form.Picture()->width(), qRound(2000 / dpr));
    // The picture follows the mouse: dragging left by 30 scrolls right by 30.
    const QPoint start = Scroll(form);
    // Key 1 zoomed around the middle, so there is room to scroll both ways: 600 - 570 gives 30 and
    // 400 - 390 gives 10.
    Drag(form.Picture(), QPoint(600, 400), QPoint(570, 390));
    EXPECT_EQ(Scroll(form), start + QPoint(30, 10));

    QTest::keyClick(&form, Qt::Key_0);
    EXPECT_DOUBLE_EQ(form.Zoom(), form.FitZoom());
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ViewerWindowTest, WheelZoomsAtTheCursor) {
    TfrmImageViewer form(nullptr);
    form.resize(400, 300);
    form.SetPicture(Picture(2000, 1000));
    form.show();
    // Starts at exactly 1.0, so one notch must give 1.25.
    QTest::keyClick(&form, Qt::Key_1);
    QWidget* viewport = form.ScrollBox()->viewport();
    const QPoint cursor(100, 80);
    const QPointF before = QPointF(form.Picture()->mapFrom(viewport, cursor)) / form.Zoom();
    QWheelEvent wheel(cursor, viewport->mapToGlobal(cursor), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_DOUBLE_EQ(form.Zoom(), 1.25);
    const QPointF after = QPointF(form.Picture()->mapFrom(viewport, cursor)) / form.Zoom();
    // Scroll bars hold whole pixels, so the point under the cursor may shift by a fraction.
    EXPECT_NEAR(after.x(), before.x(), 1.0);
    EXPECT_NEAR(after.y(), before.y(), 1.0);
}

TEST_F(ViewerWindowTest, ViewImageTakesTheMainWindowsBoundsAndFlags) {
    QWidget main(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    main.setGeometry(50, 60, 700, 500);
    const QString file = WritePicture(m_dir, "big.png", QSize(900, 700));
    bool checked = false;
    // ViewImage blocks in its modal loop, so the checks are queued first and run inside that loop.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfrmImageViewer*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->geometry(), main.geometry());
        EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(form->windowTitle(), "Image Viewer...");
        checked = true;
        // Ends the modal loop as a rejection, which is why ViewImage returns false below.
        form->reject();
    });
    EXPECT_FALSE(ViewImage(&main, file));
    // Proves that the queued checks ran to their end.
    EXPECT_TRUE(checked);
    // A picture that cannot be loaded opens no window.
    EXPECT_ANY_THROW(ViewImage(&main, m_dir.filePath("missing.png")));
}

} // namespace
} // namespace folivo::pages::testing
