/*
 * Checks how item views place themselves, draw and react to their records, mostly by binding a
 * real page view to a page of a small album. Many tests add records to m_record, bind it to
 * m_page, and then read the view's state or paint it into a small white image and probe its
 * pixels. The mask and sound services are replaced through PageServices() by lambdas that note the
 * calls. Records are added before binding, because binding is what builds the views from them.
 */
#include "album/media_rd_item.h"
#include "pages/image_photo_item.h"
#include "pages/media_photo_item.h"
#include "pages/page_resources.h"
#include "pages/pages_test_support.h"
#include "pages/photo_item.h"
#include "pages/photo_page.h"
#include "pages/shape_photo_item.h"
#include "pages/text_photo_item.h"

#include <QPainter>
#include <climits>
#include <gtest/gtest.h>

namespace folivo::pages::testing {
namespace {

using folivo::album::TRdPage;

// Holds one page view of 467 x 594 pixels and the record of page 1 that the tests fill. The pixel
// numbers expected below depend on this size.
class PhotoItemTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        MakeAlbum(4);
        m_page.resize(467, 594);
        m_page.SetTheme(m_album.Theme());
        m_record = m_album.Pages(1);
    }
    void TearDown() override {
        // Unbinding frees the item views and takes the page's callbacks off the record before the
        // base class tears down; m_page itself is destroyed only after TearDown.
        m_page.SetRdPage(nullptr);
        PagesTest::TearDown();
    }
    // Returns the view of the item added last, because SetRdPage builds the views in the record's
    // order. On a record without items this raises, as Get(-1) is out of bounds.
    TPhotoItem* Bind() {
        m_page.SetRdPage(m_record);
        return m_page.Items().Get(m_page.Items().Count() - 1);
    }
    TPhotoPage m_page{nullptr};
    TRdPage* m_record = nullptr;
};

TEST_F(PhotoItemTest, GeometryFollowsTheRecordWithTruncatingDivision) {
    auto* item = AddShape(m_record, 800, 500, 8400, 9000);
    TPhotoItem* view = Bind();
    // 800 * 467 / 10000 = 37.36 gives 37, and 9000 * 594 / 10000 = 534.6 gives 534, where rounding
    // would give 535.
    EXPECT_EQ(view->geometry(), QRect(37, 29, 392, 534));

    // Placing from the record never writes back.
    m_page.resize(1000, 1000);
    // Qt holds back the resize event of a widget that is not shown, so the views are placed again
    // by hand.
    m_page.Items().Relayout();
    EXPECT_EQ(view->geometry(), QRect(80, 50, 840, 900));
    EXPECT_EQ(item->Left, 800);

    // Moving the view writes the truncated page units back.
    m_page.resize(467, 594);
    m_page.Items().Relayout();
    view->SetBoundsRect(QRect(38, 30, 392, 534));
    // 38 pixels become 813 units, and 813 units would place the view at 37 (37.97 truncated). A
    // round trip can lose a pixel, which is why placing from the record must not write back.
    EXPECT_EQ(item->Left, 38 * 10000 / 467);
    EXPECT_EQ(item->Top, 30 * 10000 / 594);
    EXPECT_EQ(item->Width, 392 * 10000 / 467);
    EXPECT_EQ(item->Height, 534 * 10000 / 594);
}

TEST_F(PhotoItemTest, AbsurdRecordSizesNeitherCrashNorHang) {
    // INT_MAX units on a page 467 pixels wide come to 100287486 pixels, more than a Qt widget may
    // have, so the bounds must be clamped, and the product needs 64 bits.
    AddShape(m_record, INT_MAX, INT_MIN, INT_MAX, INT_MAX);
    AddImage(m_record, m_dir.filePath("nothing.jpg"), -5, -5, INT_MAX, INT_MAX);
    m_page.SetRdPage(m_record);
    ASSERT_EQ(m_page.Items().Count(), 2);
    EXPECT_LE(m_page.Items().Get(0)->width(), QWIDGETSIZE_MAX);
    // A hang is ctest's timeout to catch: a clock here fails on a busy machine.
    QImage bitmap;
    // Each view is drawn at its own geometry, so the missing picture's placeholder gets an
    // enormous rectangle here.
    m_page.PaintToBitmap(bitmap);
    EXPECT_EQ(bitmap.size(), QSize(467, 594));
}

TEST_F(PhotoItemTest, LinkCursorAndHint) {
    const struct {
        QString link;
        bool hand;
        QString hint;
    } cases[] = {{"<$P>3", true, "Flip to Page: 3"},
                 {"<$u>https://example.org", true, "Go to URL: \"https://example.org\""},
                 {"<$N>", false, ""}};
    for (const auto& c : cases) {
        AddShape(m_record, 0, 0, 1000, 1000, c.link);
        TPhotoItem* view = Bind();
        // Links show the program's own pointing hand, not the system's.
        const bool hand = view->cursor().shape() == Qt::BitmapCursor &&
                          view->cursor().hotSpot() == HandPointCursor().hotSpot();
        EXPECT_EQ(hand, c.hand) << c.link.toStdString();
        EXPECT_EQ(view->toolTip(), c.hint);
        // SetRdPage returns at once for a page that is already bound, so the page is unbound to
        // make the next Bind build its views anew.
        m_page.SetRdPage(nullptr);
    }
}

TEST_F(PhotoItemTest, ImageFitsItsPictureAspectOnlyWhenLoaded) {
    const struct {
        QSize offered;
        QSize fitted;
        bool changed;
    } cases[] = {{{200, 200}, {200, 150}, true},
                 {{100, 200}, {100, 75}, true},
                 {{400, 100}, {133, 100}, true},
                 {{80, 60}, {80, 60}, false}};
    for (const auto& c : cases) {
        int w = c.offered.width();
        int h = c.offered.height();
        // For a 4:3 picture, width 200 asks for height 150. In 400 x 100 the height is the limit,
        // and 100 * 400 / 300 = 133.3 is cut to 133. 80 x 60 already fits, so nothing changes.
        EXPECT_EQ(FitAspectToPicture(400, 300, w, h), c.changed);
        EXPECT_EQ(QSize(w, h), c.fitted);
    }
    // Through the view: the cache knows the picture's size once it loaded it.
    AddImage(m_record, WritePicture(m_dir, "p.png", QSize(400, 300)), 1000, 1000, 4000, 4000);
    AddImage(m_record, m_dir.filePath("missing.png"), 1000, 1000, 4000, 4000);
    m_page.SetRdPage(m_record);
    auto* loaded = static_cast<TImagePhotoItem*>(m_page.Items().Get(0));
    auto* missing = static_cast<TImagePhotoItem*>(m_page.Items().Get(1));
    ASSERT_TRUE(loaded->Loaded());
    EXPECT_EQ(loaded->SourceSize(), QSize(400, 300));
    int w = 200;
    int h = 200;
    EXPECT_TRUE(loaded->FitAspect(w, h));
    EXPECT_EQ(QSize(w, h), QSize(200, 150));
    EXPECT_FALSE(missing->Loaded());
    EXPECT_FALSE(missing->FitAspect(w, h));
}

TEST_F(PhotoItemTest, MissingPictureShowsTheStripedPlaceholder) {
    AddImage(m_record, m_dir.filePath("missing.png"), 0, 0, 10000, 10000);
    auto* view = static_cast<TImagePhotoItem*>(Bind());
    QImage canvas(40, 40, QImage::Format_RGB888);
    canvas.fill(Qt::white);
    {
        // DrawTo paints into whatever rectangle it is given, so a small image will do although the
        // view covers the page. The painter is gone before the pixels are read.
        QPainter painter(&canvas);
        view->DrawTo(painter, QRect(0, 0, 40, 40));
    }
    const QColor silver(192, 192, 192);
    // A 4-pixel line centred on rows 0, 8, 16, ...: rows 8..9 silver, rows 4..5 white (above
    // and below the file name's band in the middle).
    EXPECT_EQ(canvas.pixelColor(20, 8), silver);
    EXPECT_EQ(canvas.pixelColor(20, 4), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(20, 32), silver);
}

TEST_F(PhotoItemTest, PlaceholderShowsTheFileNameInsideTheBox) {
    // Counts pixels of lightness below 150. The silver lines, at 192, and the white ground do not
    // count, so a result above zero means that text was drawn.
    const auto darkPixels = [](const QImage& image, const QRect& area) {
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                dark += image.pixelColor(x, y).lightness() < 150 ? 1 : 0;
        return dark;
    };
    struct Case {
        QRect box;
        QString name;
        bool label;
    };
    // A name too long for its box must still show some text; a box only 6 pixels high and an empty
    // name show none.
    for (const Case& c :
         {Case{{10, 10, 180, 40}, "holiday.jpg", true},
          Case{{10, 10, 60, 40}, "a very long name of a picture.jpg", true},
          Case{{10, 10, 180, 6}, "holiday.jpg", false}, Case{{10, 10, 180, 40}, "", false}}) {
        SCOPED_TRACE(c.name.toStdString());
        QImage canvas(200, 60, QImage::Format_RGB888);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            DrawPlaceholder(painter, c.box, c.name);
        }
        EXPECT_EQ(darkPixels(canvas, c.box) > 0, c.label);
        // Whites out the box on a copy; dark pixels that remain can only be text that ran out of
        // it.
        QImage outside = canvas;
        QPainter(&outside).fillRect(c.box.adjusted(-3, -3, 3, 3), Qt::white); // the lines' width
        EXPECT_EQ(darkPixels(outside, outside.rect()), 0);
    }
}
TEST_F(PhotoItemTest, MaskCutsThePictureOverWhatLiesBelowOnThisPage) {
    // A mask that hides the whole picture shows exactly what lies below the item.
    QStringList masks;
    PageServices().ApplyMask = [&](QImage& picture, QImage& background, const QString& mask) {
        masks << mask;
        ASSERT_EQ(picture.size(), background.size());
        picture = background;
    };
    AddShape(m_record, 0, 0, 10000, 10000); // below: a rectangle outline around the page
    auto* image = AddImage(m_record, WritePicture(m_dir, "m.png", QSize(40, 40), Qt::red), 2000,
                           2000, 4000, 4000);
    // The mask is set before binding, since CreateView loads the view's properties from the record
    // at that point.
    image->Mask = "Oval";
    // Bound after another page, so a stale background would show.
    m_page.SetRdPage(m_album.Pages(0));
    auto* view = static_cast<TImagePhotoItem*>(Bind());
    ASSERT_TRUE(view->Loaded());
    // One entry means that the mask was applied exactly once during the bind.
    EXPECT_EQ(masks, QStringList({"Oval"}));
    EXPECT_EQ(view->Bitmap().pixelColor(10, 10), KindColor(TPageKind::pkLeftPage));
    // A mask that cannot be loaded leaves the placeholder.
    PageServices().ApplyMask = [](QImage&, QImage&, const QString&) {
        throw std::runtime_error("Mask Oval not exists!");
    };
    // Loads the item again, now with the throwing service. The exception must not leave
    // ItemChanged, or the test would fail here.
    view->ItemChanged();
    EXPECT_FALSE(view->Loaded());
}

TEST_F(PhotoItemTest, NoteFontScalesWithThePageWidth) {
    // At 467 pixels a size of 10 is drawn as 20. A width of 233 gives 20 * 233 / 467 = 9.98, which
    // is cut to 9, and huge input stops at 2000.
    EXPECT_EQ(TTextPhotoItem::ScaledFontSize(10, 467), 20);
    EXPECT_EQ(TTextPhotoItem::ScaledFontSize(10, 233), 9);
    EXPECT_EQ(TTextPhotoItem::ScaledFontSize(INT_MAX, INT_MAX), 2000);
    auto* note = static_cast<folivo::album::TTextRdItem*>(
        m_record->AddNote("x", 0, 0, 5000, 5000, "<$N>", 0));
    note->Font.Size = 10;
    auto* view = static_cast<TTextPhotoItem*>(Bind());
    view->ItemChanged();
    EXPECT_EQ(view->DrawFont(m_page.width()).pointSize(), 20);
}

// A wrapped note breaks a word wider than itself onto further lines; unwrapped, it stays on
// one line.
TEST_F(PhotoItemTest, WrappedNotesBreakWordsWiderThanTheNote) {
    auto* note = static_cast<folivo::album::TTextRdItem*>(
        m_record->AddNote(QString(60, QLatin1Char('W')), 0, 0, 10000, 10000, "<$N>", 0));
    // Without a filled ground, a pixel that is not white must belong to the text.
    note->Transparent = true;
    auto* view = static_cast<TTextPhotoItem*>(Bind());
    const auto inkedRows = [&](bool wrap) {
        note->WordWrap = wrap;
        view->ItemChanged();
        QImage canvas(120, 200, QImage::Format_RGB888);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            view->DrawTo(painter, canvas.rect());
        }
        // Ends as the lowest row with ink, or -1 when nothing was drawn; the break leaves only the
        // current row.
        int lowest = -1;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                if (canvas.pixelColor(x, y) != QColor(Qt::white)) {
                    lowest = y;
                    break;
                }
            }
        }
        return lowest;
    };
    const int oneLine = inkedRows(false);
    // Rules out -1, with which the comparison below would pass for almost any result.
    ASSERT_GT(oneLine, 0);
    EXPECT_GT(inkedRows(true), 2 * oneLine) << "the long word goes on over several lines";
}

TEST_F(PhotoItemTest, VerticalAndHorizontalLineShapesDrawOneEdge) {
    const struct {
        int style;
        QPoint inked;
        QPoint blank;
    } cases[] = {{4, {10, 30}, {40, 10}}, {5, {40, 10}, {10, 30}}, {0, {10, 30}, {30, 30}}};
    // Style 4 inks the left edge and not the top, style 5 the reverse, and style 0 leaves the
    // middle empty. The rectangle covers pixels 10 to 49.
    for (const auto& c : cases) {
        QImage canvas(60, 60, QImage::Format_RGB888);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            painter.setPen(Qt::black);
            DrawShape(painter, QRect(10, 10, 40, 40), c.style);
        }
        EXPECT_EQ(canvas.pixelColor(c.inked), QColor(Qt::black)) << "style " << c.style;
        EXPECT_EQ(canvas.pixelColor(c.blank), QColor(Qt::white)) << "style " << c.style;
        // Right and bottom are exclusive: nothing at x = 50 or y = 50.
        EXPECT_EQ(canvas.pixelColor(50, 30), QColor(Qt::white)) << "style " << c.style;
        EXPECT_EQ(canvas.pixelColor(30, 50), QColor(Qt::white)) << "style " << c.style;
    }
    // 2 and 5 are PS_DOT and PS_NULL in the Windows API; an unknown number falls back to a solid
    // line.
    EXPECT_EQ(PenStyleFromWindows(2), Qt::DotLine);
    EXPECT_EQ(PenStyleFromWindows(5), Qt::NoPen);
    EXPECT_EQ(PenStyleFromWindows(99), Qt::SolidLine);
}

TEST_F(PhotoItemTest, MediaItemPlaysItsSoundAndStopsWhenGone) {
    int stops = 0;
    PageServices().StopSound = [&] { ++stops; };
    folivo::album::TMediaRdItem media(nullptr);
    media.Width = 1000;
    media.Height = 1000;
    media.SetFileNameDirect("song.wav");
    m_record->AddCopy(media);
    Bind();
    EXPECT_EQ(Sounds, QStringList({"song.wav"}));
    // Unbinding destroys the view, which must stop the sound once. It happens inside the test
    // because the service counts into a local variable.
    m_page.SetRdPage(nullptr);
    EXPECT_EQ(stops, 1);
}

} // namespace
} // namespace folivo::pages::testing
