/*
 * Checks album pages drawn outside the book, through RenderAlbumPage and through a TPageRenderer
 * kept for several pages, and the page choice and sheet fitting beside them. The drawing tests
 * build an album with MakeAlbum and compare single pixels with KindColor, so a wrong page shows as
 * a wrong colour. The PageRange tests need no album and compare plain values.
 */
#include "export/page_renderer.h"
#include "pages/pages_test_support.h"
#include "pages/photo_page.h"

#include <QPainter>

namespace folivo::exporting {
namespace {

using folivo::album::TPageKind;
using folivo::pages::testing::KindColor;

class PageRendererTest : public folivo::pages::testing::PagesTest {};

TEST_F(PageRendererTest, RendersOnePageAndRefusesIndexesOutsideTheAlbum) {
    MakeAlbum(4);
    const QImage cover = RenderAlbumPage(m_album, 0, QSize(140, 178));
    EXPECT_EQ(cover.size(), QSize(140, 178));
    EXPECT_EQ(cover.pixelColor(70, 20), KindColor(TPageKind::pkFrontCover));
    EXPECT_EQ(RenderAlbumPage(m_album, 3, QSize(50, 60)).pixelColor(25, 10),
              KindColor(TPageKind::pkBackCover));
    for (int bad : {-1, 4}) {
        try {
            RenderAlbumPage(m_album, bad, QSize(10, 10));
            ADD_FAILURE() << bad;
        } catch (const PageRenderException& e) {
            EXPECT_STREQ(e.what(), "Page index out of bound!");
        }
    }
}

TEST_F(PageRendererTest, TheShownSpreadIsBoundAgainAfterwards) {
    MakeAlbum(6);
    folivo::pages::TPhotoPage left(nullptr);
    folivo::pages::TPhotoPage right(nullptr);
    left.resize(100, 127);
    right.resize(100, 127);
    m_album.SetLeftView(&left);
    m_album.SetRightView(&right);
    m_album.ShowPages(1);
    {
        TPageRenderer renderer(m_album);
        // Pages 1 and 2 are the ones the shown views hold, so the hidden view takes both records
        // over before the end of this block destroys the renderer and the spread is bound again.
        renderer.Render(1, QSize(60, 76));
        renderer.Render(2, QSize(60, 76));
        EXPECT_THROW(renderer.Render(9, QSize(60, 76)), PageRenderException);
    }
    EXPECT_EQ(left.RdPage(), m_album.Pages(1));
    EXPECT_EQ(right.RdPage(), m_album.Pages(2));
    // The shown views get the record's notifications again: a new item appears on screen.
    AddShape(m_album.Pages(1), 100, 100, 2000, 2000);
    EXPECT_EQ(left.Items().Count(), 1);
    // The views are locals and go before the fixture's album, which must not keep pointers to
    // them.
    m_album.SetLeftView(nullptr);
    m_album.SetRightView(nullptr);
}

TEST_F(PageRendererTest, PaintFillsTheTargetOnAnyPainter) {
    MakeAlbum(4);
    QImage sheet(300, 300, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        TPageRenderer renderer(m_album);
        // The target spans x 100 to 200 and y 50 to 250, so the 467 by 594 view is squeezed
        // unevenly to fill it. The white probes lie two pixels beyond its left and bottom edges.
        renderer.Paint(1, painter, QRectF(100, 50, 100, 200), QSize(467, 594));
    }
    EXPECT_EQ(sheet.pixelColor(150, 150), KindColor(TPageKind::pkLeftPage));
    EXPECT_EQ(sheet.pixelColor(98, 150), QColor(Qt::white));
    EXPECT_EQ(sheet.pixelColor(150, 252), QColor(Qt::white));
}

TEST(PageRange, KindsSelectIndexesFromZero) {
    using K = TPageRangeKind;
    struct Case {
        int Count;
        K Kind;
        int From, To;
        std::vector<int> Pages;
    };
    // From and To matter for prPages alone: -4..99 is cut to the five existing indexes, while
    // prAll ignores its 0..0.
    const Case cases[] = {
        {5, K::prAll, 0, 0, {0, 1, 2, 3, 4}},
        {5, K::prOdd, 0, 0, {1, 3}},
        {5, K::prEven, 0, 0, {0, 2, 4}},
        {5, K::prPages, 1, 3, {1, 2, 3}},
        {5, K::prPages, 3, 1, {}},
        {5, K::prPages, -4, 99, {0, 1, 2, 3, 4}},
        {0, K::prAll, 0, -1, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SelectPages(c.Count, c.Kind, c.From, c.To), c.Pages)
            << int(c.Kind) << " " << c.From << ".." << c.To;
    }
}

TEST(PageRange, PageFitsCentredIntoTheSheet) {
    // A tall sheet: the width is full, the height centred.
    const QRectF tall = FitPageInto(QRectF(10, 10, 467, 1000));
    EXPECT_DOUBLE_EQ(tall.width(), 467);
    EXPECT_DOUBLE_EQ(tall.height(), 594);
    EXPECT_DOUBLE_EQ(tall.top(), 10 + (1000 - 594) / 2.0);
    // A wide sheet: the height is full, the width centred.
    const QRectF wide = FitPageInto(QRectF(0, 0, 2000, 1188));
    // The smaller factor wins: 1188 / 594 = 2 against 2000 / 467, about 4.3, so the width is 2 *
    // 467 = 934.
    EXPECT_DOUBLE_EQ(wide.height(), 1188);
    EXPECT_DOUBLE_EQ(wide.width(), 934);
    EXPECT_DOUBLE_EQ(wide.left(), (2000 - 934) / 2.0);
}

} // namespace
} // namespace folivo::exporting
