/*
 * Checks the book geometry and the leaf counts as plain calculations, then a whole container bound
 * to an album. The fixture connects the album to the container's two page views, so ShowPages
 * changes what the pages and paggers show. Drawing is checked by painting into images and reading
 * single pixels, with expected positions derived from the page size.
 */
#include "pages/page_container.h"
#include "pages/page_resources.h"
#include "pages/pager.h"
#include "pages/pages_test_support.h"
#include "pages/photo_page.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace folivo::pages::testing {
namespace {

// The table gives only the left page; the other three rectangles follow from it. In the second
// case, 1000 x 400, the free height of 360 sets the page size, so the page touches the top margin
// at 20.
TEST(BookLayoutTest, PagesKeepTheirAspectAndCentre) {
    const struct {
        QSize client;
        QRect left;
    } cases[] = {
        // Width limits: 480 x 610.5 -> 611 (nearest); top 20 + (660 - 611) div 2.
        {{1000, 700}, {500 - 480, 44, 480, 611}},
        // Height limits: 360 x 283.03 -> 283.
        {{1000, 400}, {500 - 283, 20, 283, 360}},
    };
    for (const auto& c : cases) {
        const TBookLayout layout = ComputeBookLayout(QRect(QPoint(0, 0), c.client));
        EXPECT_EQ(layout.LeftPage, c.left);
        // Shifting by exactly one page width means the pages meet at the spine with neither gap
        // nor overlap.
        EXPECT_EQ(layout.RightPage, c.left.translated(c.left.width(), 0));
        EXPECT_EQ(layout.LeftPagger, QRect(c.left.left() - 16, c.left.top() - 1,
                                           c.left.width() + 16, c.left.height() + 16));
        // The right pagger is 17 pixels wider than its page, the left one only 16.
        EXPECT_EQ(layout.RightPagger, QRect(c.left.left() + c.left.width(), c.left.top() - 1,
                                            c.left.width() + 17, c.left.height() + 16));
    }
    // A window smaller than its margins gives empty pages, not negative ones.
    const TBookLayout tiny = ComputeBookLayout(QRect(0, 0, 10, 10));
    // With 20-pixel margins on a 10-pixel client the free width is -30, so this exercises the
    // clamp to zero.
    EXPECT_GE(tiny.LeftPage.width(), 0);
    EXPECT_GE(tiny.LeftPage.height(), 0);
}

// Neighbouring indices can differ by a leaf: of 8 pages, index 3 has 1 leaf turned and index 4 has
// 2. An odd count of 7 still gives 3 leaves, index -1 gives none at all, and at 40 pages the total
// stays at 6, with 5 turned at index 39.
TEST(EdgeCountsTest, ShortAlbumsShowALeafPerEdgeLongOnesSix) {
    const struct {
        int index;
        int count;
        int turned;
        int total;
    } cases[] = {
        {3, 8, 1, 3},  {4, 8, 2, 3},  {0, 8, 0, 3},   {-1, 8, 0, 0},
        {1, 40, 0, 6}, {3, 40, 1, 6}, {39, 40, 5, 6}, {5, 7, 2, 3},
    };
    for (const auto& c : cases) {
        const TEdgeCounts counts = ComputeEdgeCounts(c.index, c.count);
        EXPECT_EQ(counts.Turned, c.turned) << c.index << " of " << c.count;
        EXPECT_EQ(counts.Total, c.total) << c.index << " of " << c.count;
    }
}

// m_book belongs to this fixture and is destroyed before the inherited album, so TearDown must
// unhook the views while both still exist.
class PageContainerTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        // The same client size as the first layout case, so the pages are 480 x 611 in the tests
        // below.
        m_book.resize(1000, 700);
        m_book.LayoutPages(); // a hidden widget gets its resize event only when shown
        m_album.SetLeftView(m_book.LeftPage());
        m_album.SetRightView(m_book.RightPage());
    }
    void TearDown() override {
        // The album leaves its current pages while the views are still connected; only then are
        // they taken away.
        m_album.ShowPages(-3);
        m_album.SetLeftView(nullptr);
        m_album.SetRightView(nullptr);
        PagesTest::TearDown();
    }
    TPageContainer m_book{nullptr};
};

TEST_F(PageContainerTest, FrontCoverHidesTheLeftPagger) {
    MakeAlbum(8);
    m_album.ShowPages(-3);
    m_album.ShowPages(-1);
    EXPECT_TRUE(m_book.LeftPagger()->isHidden());
    EXPECT_FALSE(m_book.RightPagger()->isHidden());
    EXPECT_EQ(m_book.RightPagger()->TotalEdges(), 3);
    m_album.ShowPages(3);
    EXPECT_FALSE(m_book.LeftPagger()->isHidden());
    EXPECT_EQ(m_book.LeftPagger()->TurnedEdges(), 1);
    // The right pagger counts its leaves as total minus turned. One leaf left over agrees with
    // index 4 of 8 in the table above: 3 - 2 = 1.
    EXPECT_EQ(m_book.RightPagger()->TotalEdges() - m_book.RightPagger()->TurnedEdges(), 1);
}

TEST_F(PageContainerTest, ClickingThePaggersTurnsThePages) {
    MakeAlbum(8);
    m_album.ShowPages(-3);
    m_album.ShowPages(1);
    m_book.show();
    // The right pagger starts at the spine, as its page does, so x = 480 + 8 lies inside the
    // 17-pixel strip that sticks out past the page.
    const QRect right = m_book.RightPage()->geometry();
    // The strip beside the right page belongs to the right pagger.
    QTest::mouseClick(m_book.RightPagger(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(right.width() + 8, right.height() / 2));
    EXPECT_EQ(m_album.CurrentIndex(), 3);
    // The left pagger starts 16 pixels before its page, so x = 4 is in its strip. Each click moves
    // the index by two, a full spread: 1 to 3 and back to 1.
    QTest::mouseClick(m_book.LeftPagger(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 100));
    EXPECT_EQ(m_album.CurrentIndex(), 1);
    EXPECT_EQ(m_book.RightPagger()->toolTip(), "Flip to Next Page");
    EXPECT_EQ(m_book.LeftPagger()->toolTip(), "Flip to Previous Page");
}

TEST_F(PageContainerTest, EdgeLinesLieWhereTheBookRulesPutThem) {
    MakeAlbum(8);
    m_album.ShowPages(3);
    const QColor grey(128, 128, 128);
    const int w = m_book.RightPage()->width();
    const int h = m_book.RightPage()->height();
    {
        QImage canvas(m_book.RightPagger()->size(), QImage::Format_RGB888);
        // Red is not used by the edges, so a pixel that is still red was not drawn on.
        canvas.fill(Qt::red);
        QPainter painter(&canvas);
        m_book.RightPagger()->DrawEdges(painter, m_book.RightPage()->rect());
        painter.end();
        EXPECT_EQ(canvas.pixelColor(w / 2, 0), QColor(Qt::black));     // top outline
        EXPECT_EQ(canvas.pixelColor(w, h / 2), QColor(Qt::black));     // outer outline
        // One leaf is a white line followed by a grey one. At index 3 of 8 pages a single leaf
        // remains on this side, so the third column must be untouched.
        EXPECT_EQ(canvas.pixelColor(w + 1, h / 2), QColor(Qt::white)); // one leaf
        EXPECT_EQ(canvas.pixelColor(w + 2, h / 2), grey);
        EXPECT_EQ(canvas.pixelColor(w + 3, h / 2), QColor(Qt::red));   // and no more
        EXPECT_EQ(canvas.pixelColor(w / 2, h + 2), QColor(Qt::white)); // along the foot
        EXPECT_EQ(canvas.pixelColor(w / 2, h + 3), grey);
        EXPECT_EQ(canvas.pixelColor(w + 1, 1), QColor(Qt::red)); // edges start 2 rows down
    }
    {
        const int pw = m_book.LeftPagger()->width();
        QImage canvas(m_book.LeftPagger()->size(), QImage::Format_RGB888);
        canvas.fill(Qt::red);
        QPainter painter(&canvas);
        m_book.LeftPagger()->DrawEdges(painter, m_book.LeftPage()->rect());
        painter.end();
        // The last column before the page: 496 - 480 - 1 = 15. The outline lies there and the leaf
        // runs outwards from it, at columns 14 and 13.
        const int x0 = pw - w - 1;
        EXPECT_EQ(canvas.pixelColor(x0, h / 2), QColor(Qt::black));
        EXPECT_EQ(canvas.pixelColor(x0 - 1, h / 2), QColor(Qt::white));
        EXPECT_EQ(canvas.pixelColor(x0 - 2, h / 2), grey);
        EXPECT_EQ(canvas.pixelColor(x0 - 3, h / 2), QColor(Qt::red));
    }
}

TEST_F(PageContainerTest, BackdropFallsBackAndTilesFromTheOrigin) {
    m_book.SetBackground(m_dir.filePath("missing.png"));
    EXPECT_EQ(m_book.BackgroundTile(), BackgroundPicture());
    QImage tile(10, 10, QImage::Format_RGB888);
    tile.fill(Qt::blue);
    for (int i = 0; i < 10; ++i) {
        // Yellow on the diagonal means a pixel's colour tells whether its column and row within
        // the tile are equal.
        tile.setPixelColor(i, i, Qt::yellow);
    }
    const QString file = m_dir.filePath("tile.png");
    ASSERT_TRUE(tile.save(file));
    m_book.SetBackground(file);
    QImage part(6, 6, QImage::Format_RGB888);
    m_book.PaintBackgroundTo(part, QRect(23, 23, 6, 6));
    EXPECT_EQ(part.size(), QSize(6, 6));
    EXPECT_EQ(part.pixelColor(0, 0), QColor(Qt::yellow)); // (23, 23) is (3, 3) of a tile
    // Container point (24, 23) is tile pixel (4, 3), which is off the diagonal.
    EXPECT_EQ(part.pixelColor(1, 0), QColor(Qt::blue));
}

// MakeAlbum is not called here, so the views have no page to draw and must show what lies behind
// them.
TEST_F(PageContainerTest, UnboundPageRendersTheBackdropOfItsPlace) {
    m_book.LayoutPages();
    QImage bitmap;
    m_book.LeftPage()->PaintToBitmap(bitmap);
    // QImage comparison also requires equal formats, so the expected picture has to be RGB888 like
    // the page's own.
    QImage expected(bitmap.size(), QImage::Format_RGB888);
    m_book.PaintBackgroundTo(expected, m_book.LeftPage()->geometry());
    EXPECT_EQ(bitmap, expected);
}

TEST_F(PageContainerTest, RenderedBookShowsBackdropPagesAndNumbers) {
    MakeAlbum(8);
    m_album.ShowPages(-3);
    m_album.ShowPages(3);
    const QImage book = m_book.RenderToImage();
    // (5, 5) is inside the 20-pixel margin, clear of the pages, and falls in the first tile, so
    // tile and book coordinates agree.
    EXPECT_EQ(book.pixelColor(5, 5), BackgroundPicture().pixelColor(5, 5));
    const QRect left = m_book.LeftPage()->geometry();
    EXPECT_EQ(book.pixelColor(left.center()), KindColor(TPageKind::pkLeftPage));
    EXPECT_EQ(book.pixelColor(m_book.RightPage()->geometry().center()),
              KindColor(TPageKind::pkRightPage));
    // The page number "3" sits centred above the foot: some dark pixel there.
    bool inked = false;
    // The search covers a box 30 pixels wide and 60 high instead of one exact pixel, so it does
    // not depend on the shape of the glyph.
    for (int y = left.bottom() - 60; y < left.bottom(); ++y) {
        for (int x = left.center().x() - 15; x < left.center().x() + 15; ++x) {
            inked = inked || book.pixelColor(x, y).lightness() < 60;
        }
    }
    EXPECT_TRUE(inked);
}

} // namespace
} // namespace folivo::pages::testing
