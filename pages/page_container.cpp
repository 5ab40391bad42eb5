/*
 * Arranges two facing pages, their page-edge controls and a flipper on a tiled backdrop, and
 * paints that backdrop on screen or into a picture. ComputeBookLayout does the arithmetic without
 * needing a widget; LayoutPages applies its rectangles on each resize and before each render.
 * SetBackground chooses the tile, and both paintEvent and PaintBackgroundTo draw it through
 * PaintTiles, so a copied patch lines up with the backdrop at the same place.
 */
#include "pages/page_container.h"

#include "album/rd_page.h"
#include "pages/image_viewer.h"
#include "pages/link_label.h"
#include "pages/page_flipper.h"
#include "pages/page_resources.h"
#include "pages/pager.h"
#include "pages/photo_page.h"
#include "resources/image_loader.h"
#include "shell/messages.h"

#include <QPaintEvent>
#include <QPainter>

namespace folivo::pages {

namespace {
// Room around the book on every side.
constexpr int kBookMargin = 20;
// The paggers' strip beside and below the pages.
constexpr int kEdgeStrip = 16;
} // namespace

// Example: a 1000 x 700 client leaves 960 x 660 inside the margins, so a page may take up to 480 x
// 660. The width limits it, the height becomes 611, and the top is 20 + (660 - 611) / 2 = 44.
TBookLayout ComputeBookLayout(const QRect& client) {
    const int l = client.left() + kBookMargin;
    const int t = client.top() + kBookMargin;
    // Built from left() + width() because QRect::right() is one less than that sum.
    const int r = client.left() + client.width() - kBookMargin;
    const int b = client.top() + client.height() - kBookMargin;
    // A client 10 pixels wide gives (-10 - 20) / 2 = -15 here; the clamp makes that an empty page.
    const int w = std::max(0, (r - l) / 2);
    const int h = std::max(0, b - t);
    int pageWidth = 0;
    int pageHeight = 0;
    if (double(h) / folivo::album::kReferencePageHeight >=
        double(w) / folivo::album::kReferencePageWidth) {
        pageWidth = w;
        pageHeight = folivo::album::RoundHalfEven(double(w) * folivo::album::kReferencePageHeight /
                                                  folivo::album::kReferencePageWidth);
    } else {
        pageHeight = h;
        pageWidth = folivo::album::RoundHalfEven(double(h) * folivo::album::kReferencePageWidth /
                                                 folivo::album::kReferencePageHeight);
    }
    // The division drops an odd pixel: 961 free columns give two pages of at most 480, and the
    // spare column stays on the right.
    const int spine = l + (r - l) / 2;
    const int top = t + (b - t - pageHeight) / 2;
    TBookLayout layout;
    layout.LeftPage = QRect(spine - pageWidth, top, pageWidth, pageHeight);
    layout.RightPage = QRect(spine, top, pageWidth, pageHeight);
    // The paggers extend under the pages as well as past them; the pages, being later children,
    // cover all but what sticks out.
    layout.LeftPagger = QRect(spine - pageWidth - kEdgeStrip, top - 1, pageWidth + kEdgeStrip,
                              pageHeight + kEdgeStrip);
    layout.RightPagger = QRect(spine, top - 1, pageWidth + kEdgeStrip + 1, pageHeight + kEdgeStrip);
    return layout;
}

TPageContainer::TPageContainer(QWidget* parent) : QWidget(parent) {
    // Qt does not clear the widget before painting, so paintEvent must fill the exposed area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Child order matters: later children lie above earlier ones.
    m_link = new TLinkLabel(this);
    m_link->setObjectName(QStringLiteral("lblHomePage"));
    m_link->setText(QStringLiteral(FOLIVO_HOME_URL));
    // resizeEvent places the link by its width, so the size has to be settled first.
    m_link->adjustSize();
    m_link->OnClick = [] { shell::OpenUrl(QUrl(QStringLiteral(FOLIVO_HOME_URL))); };
    m_leftPagger = new TLeftPagger(this);
    m_rightPagger = new TRightPagger(this);
    m_leftPage = new TPhotoPage(this);
    m_rightPage = new TPhotoPage(this);
    m_flipper = new TPageFlipper2(this);
    m_viewer = new TImageViewer(this);
    SetBackground(QString());
    m_leftPage->SetPartnerPage(m_rightPage);
    m_rightPage->SetPartnerPage(m_leftPage);
    // The paggers are created before the pages in order to lie below them, so they can be given
    // their pages only now.
    m_leftPagger->Attach(m_leftPage);
    m_rightPagger->Attach(m_rightPage);
}

// Each pagger lets go of its page before that page is deleted, so it never holds a pointer to a
// destroyed view. Deleting a child also removes it from its parent, so ~QWidget does not delete it
// again.
TPageContainer::~TPageContainer() {
    delete m_viewer;
    delete m_flipper;
    m_leftPagger->Attach(nullptr);
    delete m_leftPage;
    m_rightPagger->Attach(nullptr);
    delete m_rightPage;
    delete m_leftPagger;
    delete m_rightPagger;
    delete m_link;
}

void TPageContainer::SetViewerPopup(QMenu* menu) {
    m_viewer->SetPopup(menu);
}

void TPageContainer::SetPagePopup(QMenu* menu) {
    m_leftPage->SetPagePopup(menu);
    m_rightPage->SetPagePopup(menu);
}

void TPageContainer::SetItemPopup(QMenu* menu) {
    m_leftPage->SetItemPopup(menu);
    m_rightPage->SetItemPopup(menu);
}

void TPageContainer::SetPaggerPopup(QMenu* menu) {
    m_leftPagger->SetPopup(menu);
    m_rightPagger->SetPopup(menu);
}

void TPageContainer::SetBackground(const QString& fileName) {
    QImage tile;
    if (!fileName.isEmpty()) {
        try {
            folivo::resources::TImageLoader().LoadFromFile(fileName, tile);
        } catch (const std::exception&) {
            // A load that failed halfway may have left something in the tile; a null image selects
            // the built-in one below.
            tile = QImage();
        }
    }
    m_tile = tile.isNull() ? BackgroundPicture() : tile.convertToFormat(QImage::Format_RGB888);
    update();
}

void TPageContainer::LayoutPages() {
    const TBookLayout layout = ComputeBookLayout(rect());
    m_leftPage->setGeometry(layout.LeftPage);
    m_rightPage->setGeometry(layout.RightPage);
    m_leftPagger->setGeometry(layout.LeftPagger);
    m_rightPagger->setGeometry(layout.RightPagger);
    // Hidden views get their resize event only when shown: lay their items out now.
    m_leftPage->Items().Relayout();
    m_rightPage->Items().Relayout();
}

// The area is in container coordinates, and the offset maps them to the painter's target. Tiles
// always start at the container's origin, whatever area is asked for.
void TPageContainer::PaintTiles(QPainter& painter, const QRect& area, const QPoint& offset) const {
    const int tw = m_tile.width();
    const int th = m_tile.height();
    if (tw <= 0 || th <= 0) {
        return;
    }
    // The inclusive bound covers a partial last column: width 1000 with 300-pixel tiles gives a =
    // 0 to 3, the last one starting at 900.
    for (int a = 0; a <= width() / tw; ++a) {
        for (int b = 0; b <= height() / th; ++b) {
            const int x = a * tw;
            const int y = b * th;
            if (x + tw >= area.left() && y + th >= area.top() && area.left() + area.width() >= x &&
                area.top() + area.height() >= y) {
                painter.drawImage(QPoint(x, y) - offset, m_tile);
            }
        }
    }
}

void TPageContainer::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    PaintTiles(painter, event->rect(), QPoint(0, 0));
}

// For a rect at (23, 23) and 10-pixel tiles, the tile at (20, 20) is drawn at (-3, -3), so bitmap
// pixel (0, 0) shows tile pixel (3, 3).
void TPageContainer::PaintBackgroundTo(QImage& bitmap, const QRect& rect) const {
    QPainter painter(&bitmap);
    PaintTiles(painter, rect, rect.topLeft());
}

void TPageContainer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutPages();
    m_link->move(width() - m_link->width() - 5, 3);
}

QImage TPageContainer::RenderToImage() {
    // A container that was never shown may not have had its resize event, so the children are
    // placed here.
    LayoutPages();
    QImage image(size(), QImage::Format_RGB32);
    render(&image);
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace folivo::pages
