#include "album/rd_item.h"
#include "pages/image_photo_item.h"
#include "pages/multi_selector.h"
#include "pages/pages_test_support.h"
#include "pages/photo_item.h"
#include "pages/photo_page.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace folivo::pages::testing {
namespace {

using folivo::album::TRdPage;

// A 480 x 600 page view: margins mx = 38 and my = 30, so frames stay inside
// (38, 30)-(442, 570).
class SelecterTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        MakeAlbum(4);
        m_record = m_album.Pages(1);
        m_album.OnChange = [this](folivo::album::TAlbumObject*) { ++m_changes; };
        m_page.resize(480, 600);
        m_page.SetTheme(m_album.Theme());
        m_page.SetRdPage(m_record);
    }
    void TearDown() override {
        m_page.SetRdPage(nullptr);
        PagesTest::TearDown();
    }
    // A shape at (120, 150)-(240, 300) on the page view, not selected.
    TPhotoItem* Shape() {
        AddShape(m_record, 2500, 2500, 2500, 2500);
        m_page.Selection().Clear();
        return m_page.Items().Get(m_page.Items().Count() - 1);
    }
    TSelecter* Only() {
        EXPECT_EQ(m_page.Selection().Count(), 1);
        return m_page.Selection().Get(0);
    }
    // Press handle n at (2, 2), move by (dx, dy) with the left button held.
    static void DragHandle(TSelecter* selecter, int n, int dx, int dy) {
        selecter->HandleMouseDown(n, Qt::LeftButton, 2, 2);
        selecter->HandleMouseMove(n, Qt::LeftButton, 2 + dx, 2 + dy);
    }

    TPhotoPage m_page{nullptr};
    TRdPage* m_record = nullptr;
    int m_changes = 0;
};

TEST_F(SelecterTest, FramesShowHandlesThatAreLiveOnlyForASingleItem) {
    TPhotoItem* a = Shape();
    TPhotoItem* b = Shape();
    m_page.Selection().Click(a, false);
    TSelecter* first = Only();

    // Handles around (120, 150)-(240, 300), clockwise from the top-left corner, with the
    // resize cursor of their direction; lines just outside the item.
    const struct {
        QPoint pos;
        Qt::CursorShape cursor;
    } handles[] = {{{117, 147}, Qt::SizeFDiagCursor}, {{178, 147}, Qt::SizeVerCursor},
                   {{238, 147}, Qt::SizeBDiagCursor}, {{238, 223}, Qt::SizeHorCursor},
                   {{238, 298}, Qt::SizeFDiagCursor}, {{178, 298}, Qt::SizeVerCursor},
                   {{117, 298}, Qt::SizeBDiagCursor}, {{117, 223}, Qt::SizeHorCursor}};
    for (int i = 0; i < TSelecter::kHandleCount; ++i) {
        TSelectHandle* handle = first->Handle(i);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->geometry(), QRect(handles[i].pos, QSize(5, 5))) << "handle " << i;
        EXPECT_EQ(handle->cursor().shape(), handles[i].cursor) << "handle " << i;
        EXPECT_EQ(handle->Color(), QColor(16, 158, 235));
        EXPECT_TRUE(handle->isEnabled());
    }
    EXPECT_EQ(first->Line(0)->geometry(), QRect(120, 149, 120, 1));
    EXPECT_EQ(first->Line(1)->geometry(), QRect(240, 150, 1, 150));
    EXPECT_EQ(first->Line(2)->geometry(), QRect(120, 300, 120, 1));
    EXPECT_EQ(first->Line(3)->geometry(), QRect(119, 150, 1, 150));

    // Two selected: every handle grey and dead; back to one: live again.
    m_page.Selection().Click(b, true);
    ASSERT_EQ(m_page.Selection().Count(), 2);
    for (int e = 0; e < 2; ++e) {
        for (int i = 0; i < TSelecter::kHandleCount; ++i) {
            EXPECT_EQ(m_page.Selection().Get(e)->Handle(i)->Color(), QColor(128, 128, 128));
            EXPECT_FALSE(m_page.Selection().Get(e)->Handle(i)->isEnabled());
        }
    }
    m_page.Selection().Click(b, true);
    EXPECT_EQ(Only()->Handle(4)->Color(), QColor(16, 158, 235));
    EXPECT_TRUE(Only()->Handle(4)->isEnabled());

    // A group move carries the frame along; a new page size lays it out with the item.
    m_page.show();
    m_page.Selection().OffsetFrames(10, 5);
    EXPECT_EQ(first->Handle(0)->pos(), QPoint(127, 152));
    EXPECT_EQ(first->Line(0)->geometry(), QRect(130, 154, 120, 1));
    m_page.resize(960, 1200);
    EXPECT_EQ(first->Frame(), a->geometry());
    EXPECT_EQ(first->Handle(4)->pos(), a->geometry().bottomRight() - QPoint(1, 1));

    // Deselecting frees the frame's widgets.
    QPointer<TSelectHandle> handle = first->Handle(0);
    m_page.Selection().Clear();
    EXPECT_TRUE(handle.isNull());
}

TEST_F(SelecterTest, HandlesResizeWithinTheMarginsAndNeverBelowTenPixels) {
    TPhotoItem* view = Shape();
    const QRect start = view->geometry();
    ASSERT_EQ(start, QRect(120, 150, 120, 150));
    const struct {
        int handle, dx, dy;
        QRect frame;
    } cases[] = {
        {0, 500, 500, {230, 290, 10, 10}},     // past the opposite corner: 10 x 10
        {4, -500, -500, {120, 150, 10, 10}},   // the same from the other side
        {0, -1000, -1000, {38, 30, 202, 270}}, // stops at the top-left margin
        {4, 1000, 1000, {120, 150, 322, 420}}, // stops at the bottom-right margin
        {1, 0, -50, {120, 100, 120, 200}},     // edges move one side only
        {2, 10, -10, {120, 140, 130, 160}},    {3, 30, 0, {120, 150, 150, 150}},
        {5, 0, 20, {120, 150, 120, 170}},      {6, -10, 10, {110, 150, 130, 160}},
        {7, -20, 0, {100, 150, 140, 150}},     {7, 400, 0, {230, 150, 10, 150}},
    };
    for (const auto& c : cases) {
        m_page.Selection().Click(view, false);
        TSelecter* selecter = Only();
        const int changes = m_changes;
        DragHandle(selecter, c.handle, c.dx, c.dy);
        EXPECT_EQ(selecter->Frame(), c.frame) << "handle " << c.handle << " by " << c.dx;
        EXPECT_EQ(view->geometry(), start) << "the item waits for the release";
        selecter->HandleMouseUp(c.handle, Qt::LeftButton, 2 + c.dx, 2 + c.dy);
        EXPECT_EQ(view->geometry(), c.frame);
        EXPECT_EQ(m_page.Selection().ItemsRect(), c.frame);
        EXPECT_EQ(m_changes, changes + 1);
        m_page.Selection().Clear();
        view->SetBoundsRect(start);
    }

    // Without the left button nothing moves; a release without a change changes nothing.
    m_page.Selection().Click(view, false);
    TSelecter* selecter = Only();
    selecter->HandleMouseDown(4, Qt::LeftButton, 2, 2);
    selecter->HandleMouseMove(4, Qt::NoButton, 40, 40);
    EXPECT_EQ(selecter->Frame(), start);
    const int changes = m_changes;
    selecter->HandleMouseUp(4, Qt::LeftButton, 40, 40);
    EXPECT_EQ(m_changes, changes);
    // The right button does not resize.
    DragHandle(selecter, 4, 20, 20);
    selecter->HandleMouseUp(4, Qt::RightButton, 22, 22);
    EXPECT_EQ(view->geometry(), start);
}

TEST_F(SelecterTest, APictureKeepsItsAspectOnEveryHandle) {
    // Added to the bound page, the 2:1 picture is fitted to (120, 150, 120, 60) and selected.
    AddImage(m_record, WritePicture(m_dir, "wide.png", QSize(400, 200)), 2500, 2500, 2500, 2500);
    auto* view = static_cast<TImagePhotoItem*>(m_page.Items().Get(0));
    ASSERT_TRUE(view->Loaded());
    const QRect start(120, 150, 120, 60);
    ASSERT_EQ(view->geometry(), start);
    const struct {
        QRect bounds;
        int handle, dx, dy;
        QRect frame;
    } cases[] = {
        // The right-middle handle widens it and the height follows.
        {start, 3, 40, 0, {120, 150, 160, 80}},
        // ... until the bottom margin: then the width gives way instead.
        {{120, 500, 120, 60}, 3, 200, 0, {120, 500, 140, 70}},
        {start, 7, -40, 0, {80, 150, 160, 80}},
        {start, 5, 0, 20, {120, 150, 160, 80}},
        {start, 1, 0, -20, {120, 130, 160, 80}},
        // A corner dragged off the aspect keeps the picture's shape inside it.
        {start, 4, 60, 0, {120, 150, 120, 60}},
        {start, 0, -40, -20, {80, 130, 160, 80}},
    };
    for (const auto& c : cases) {
        m_page.Selection().Clear();
        view->SetBoundsRect(c.bounds);
        m_page.Selection().Click(view, false);
        TSelecter* selecter = Only();
        DragHandle(selecter, c.handle, c.dx, c.dy);
        EXPECT_EQ(selecter->Frame(), c.frame) << "handle " << c.handle;
        selecter->HandleMouseUp(c.handle, Qt::LeftButton, 2 + c.dx, 2 + c.dy);
        EXPECT_EQ(view->geometry(), c.frame);
    }
}

TEST_F(SelecterTest, HandlesOfAGroupDoNotResize) {
    TPhotoItem* a = Shape();
    TPhotoItem* b = Shape();
    m_page.Selection().Click(a, false);
    m_page.Selection().Click(b, true);
    TSelecter* selecter = m_page.Selection().Get(0);
    DragHandle(selecter, 4, 30, 30);
    selecter->HandleMouseUp(4, Qt::LeftButton, 32, 32);
    EXPECT_EQ(a->geometry(), QRect(120, 150, 120, 150));
    EXPECT_EQ(m_changes, 0);
}

TEST_F(SelecterTest, TheMouseOnAHandleResizesAndKeepsTheSelection) {
    TPhotoItem* view = Shape();
    m_page.show();
    m_page.Selection().Click(view, false);
    // A later item over the first one does not hide its handles.
    AddShape(m_record, 4000, 4000, 2000, 2000);
    m_page.Selection().Clear();
    m_page.Selection().Click(view, false);
    TSelectHandle* handle = Only()->Handle(4);
    EXPECT_EQ(m_page.childAt(handle->geometry().center()), handle);

    const auto send = [&](QEvent::Type type, QPoint pagePoint, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
        // The handle moves with the frame, so every point is mapped where it is now.
        const QPoint local = handle->mapFrom(&m_page, pagePoint);
        QMouseEvent event(type, local, handle->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    const QPoint grab = handle->geometry().center();
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, grab + QPoint(15, 10), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, grab + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grab + QPoint(30, 20), Qt::LeftButton, Qt::NoButton);

    EXPECT_EQ(view->geometry(), QRect(120, 150, 150, 170));
    ASSERT_EQ(m_page.Selection().Count(), 1) << "the press must not reach the page";
    EXPECT_EQ(m_page.Selection().Get(0)->Item(), view);
    EXPECT_EQ(m_changes, 1);
}

} // namespace
} // namespace folivo::pages::testing
