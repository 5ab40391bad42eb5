/*
 * Gives an album item a widget on its page view and converts between the item's page-relative
 * units and pixels. Bounds flow both ways: UpdateBounds places the widget from the item, while
 * SetBoundsRect moves the widget and writes the result back. The m_tracking flag tells the two
 * directions apart. Changes to the item arrive through OnRefresh and reload the view and its link
 * hint. Mouse events are passed on to whichever callbacks are set.
 */
#include "pages/photo_item.h"

#include "album/album_manager.h"
#include "album/rd_item.h"
#include "album/rd_page.h"
#include "lang/xlm_system.h"
#include "pages/multi_selector.h"
#include "pages/page_resources.h"
#include "pages/photo_page.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace folivo::pages {

using folivo::album::kPageUnits;

namespace {
const QString kSection = QStringLiteral("TPhotoItem");
// The largest coordinate a widget takes; record values beyond it come from damaged files.
constexpr qint64 kMaxCoordinate = QWIDGETSIZE_MAX;

int ToPixels(qint64 units, int pageSize) {
    // The product is formed in 64 bits, so large units cannot overflow before the division and the
    // clamp.
    const qint64 pixels = units * pageSize / kPageUnits; // truncates toward zero
    return int(std::clamp(pixels, -kMaxCoordinate, kMaxCoordinate));
}

int ToUnits(int pixels, int pageSize) {
    // A page without a size yet would otherwise cause a division by zero.
    if (pageSize <= 0) {
        return 0;
    }
    const qint64 units = qint64(pixels) * kPageUnits / pageSize;
    return int(std::clamp<qint64>(units, INT_MIN, INT_MAX));
}
} // namespace

// "<$P>12" gives Kind "P" and Value "12", and "<$N>" gives Kind "N" with an empty Value. Text
// before "<$" is ignored. Without "<$" or a closing ">", both parts stay empty.
TLinkParts SplitLink(const QString& link) {
    TLinkParts parts;
    const int start = link.indexOf(QLatin1String("<$"));
    if (start < 0) {
        return parts;
    }
    const int end = link.indexOf(QLatin1Char('>'), start + 2);
    if (end < 0) {
        return parts;
    }
    parts.Kind = link.mid(start + 2, end - start - 2);
    parts.Value = link.mid(end + 1);
    return parts;
}

// Red is in the lowest byte, the reverse of Qt's own QRgb order: 0xFF8000 becomes red 0, green
// 128, blue 255.
QColor ColorFromRgbInt(int color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QRect ItemBoundsOnPage(const folivo::album::TRdItem& item, int pageWidth, int pageHeight) {
    const int left = ToPixels(item.Left, pageWidth);
    const int top = ToPixels(item.Top, pageHeight);
    // A negative size becomes 0, while a negative left or top is kept, so an item may start
    // outside the page.
    const int width = std::max(0, ToPixels(item.Width, pageWidth));
    const int height = std::max(0, ToPixels(item.Height, pageHeight));
    return QRect(left, top, width, height);
}

TPhotoItem::TPhotoItem(folivo::album::TRdItem* item, TPhotoPage* page)
    : QWidget(page), m_page(page), m_item(item) {
    setAttribute(Qt::WA_NoSystemBackground);
    // The callback captures this widget, so the destructor has to clear it before the item can
    // refresh again. The item must not be null here.
    m_item->OnRefresh = [this](folivo::album::TAlbumObject*) { ItemChanged(); };
    UpdateLinkHint();
    UpdateBounds();
}

TPhotoItem::~TPhotoItem() {
    if (m_item != nullptr) {
        m_item->OnRefresh = nullptr;
        m_item = nullptr;
    }
}

void TPhotoItem::DrawTo(QPainter& painter, const QRect& rect) {
    painter.save();
    painter.setPen(QPen(Qt::blue, 1));
    painter.drawLine(rect.left(), rect.top(), rect.left() + rect.width(),
                     rect.top() + rect.height());
    painter.drawLine(rect.left() + rect.width(), rect.top(), rect.left(),
                     rect.top() + rect.height());
    painter.restore();
}

void TPhotoItem::ItemChanged() {
    if (m_item == nullptr) {
        return;
    }
    LoadFromItem(m_item);
    UpdateLinkHint();
}

// By default no aspect ratio is imposed: both sizes stay untouched and false is returned.
bool TPhotoItem::FitAspect(int&, int&) {
    return false;
}

void TPhotoItem::UpdateBounds() {
    // With tracking off, the new geometry is not written back. Pixels are coarser than or
    // different from units and both conversions truncate, so writing back would shift the item a
    // little at each page resize.
    m_tracking = false;
    ApplyGeometry(ItemBoundsOnPage(*m_item, m_page->width(), m_page->height()));
    m_tracking = true;
    if (OnBoundsChanged) {
        OnBoundsChanged(this);
    }
}

void TPhotoItem::SetBoundsRect(const QRect& bounds) {
    // Tracking is on here, so the new pixel bounds are also stored in the item's units.
    ApplyGeometry(bounds);
}

void TPhotoItem::ApplyGeometry(const QRect& bounds) {
    // Unchanged bounds leave the item's stored units alone instead of replacing them with values
    // rounded from pixels.
    if (geometry() == bounds) {
        return;
    }
    setGeometry(bounds);
    BoundsChanged();
}

void TPhotoItem::BoundsChanged() {
    if (!m_tracking || m_item == nullptr) {
        return;
    }
    const int pw = m_page->width();
    const int ph = m_page->height();
    m_item->Left = ToUnits(x(), pw);
    m_item->Top = ToUnits(y(), ph);
    m_item->Width = ToUnits(width(), pw);
    m_item->Height = ToUnits(height(), ph);
}

void TPhotoItem::UpdateLinkHint() {
    if (m_item == nullptr) {
        return;
    }
    const TLinkParts link = SplitLink(m_item->Link);
    if (link.Kind.compare(QLatin1String("P"), Qt::CaseInsensitive) == 0) {
        setCursor(HandPointCursor());
        setToolTip(folivo::lang::XlmFormat(XLM_MSG("TPhotoItem", "FlipToPage", "Flip to Page: %s"),
                                           {link.Value}));
    } else if (link.Kind.compare(QLatin1String("U"), Qt::CaseInsensitive) == 0) {
        setCursor(HandPointCursor());
        setToolTip(folivo::lang::XlmFormat(XLM_MSG("TPhotoItem", "GoToURL", "Go to URL: \"%s\""),
                                           {link.Value}));
    } else {
        // The link may have been changed or removed since the last call, so an earlier hand cursor
        // and hint are cleared.
        unsetCursor();
        setToolTip(QString());
    }
}

folivo::album::IImageCache* TPhotoItem::ImageCache() const {
    if (m_item == nullptr || m_item->Page() == nullptr || m_item->Page()->Manager() == nullptr) {
        return nullptr;
    }
    return m_item->Page()->Manager()->ImageCache();
}

void TPhotoItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawTo(painter, rect());
}

// The base handler is not called, since it would ignore the event and let it pass on to the page.
// Coordinates are relative to this item.
void TPhotoItem::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown) {
        const QPoint p = event->position().toPoint();
        OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
    }
}

void TPhotoItem::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) {
        const QPoint p = event->position().toPoint();
        OnMouseMove(this, event->buttons(), event->modifiers(), p.x(), p.y());
    }
}

void TPhotoItem::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseUp) {
        const QPoint p = event->position().toPoint();
        OnMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
    }
}

void TPhotoItem::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handler forwards to mousePressEvent, so OnMouseDown also runs for the second press,
    // before the checks below.
    QWidget::mouseDoubleClickEvent(event);
    if (m_item == nullptr || m_item->Page() == nullptr || !m_item->Page()->Selectable()) {
        return;
    }
    // With several items selected, a double click opens no properties.
    if (m_page->Selection().Count() <= 1) {
        m_item->ShowProperties();
    }
}

} // namespace folivo::pages
