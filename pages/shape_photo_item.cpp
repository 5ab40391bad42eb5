/*
 * Paints a shape note on an album page. LoadFromItem copies the style, colour, width and pen style
 * out of the album record, and DrawTo builds a pen from those copies at each paint, so the record
 * itself is not read while drawing. DrawShape holds the geometry apart from the item and relies on
 * the caller for pen and brush. Until LoadFromItem has run, the item draws as a plain rectangle
 * with a solid pen.
 */
#include "pages/shape_photo_item.h"

#include "album/shape_rd_item.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>

namespace folivo::pages {

Qt::PenStyle PenStyleFromWindows(int style) {
    switch (style) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    case 5:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

TShapePhotoItem::TShapePhotoItem(folivo::album::TRdItem* item, TPhotoPage* page)
    : TPhotoItem(item, page) {}

void TShapePhotoItem::LoadFromItem(folivo::album::TRdItem* item) {
    // A record of another type leaves the fields as they were; the repaint below is still
    // requested.
    if (const auto* shape = dynamic_cast<const folivo::album::TShapeRdItem*>(item)) {
        m_style = shape->ShapeStyle;
        m_lineColor = shape->LineColor;
        m_lineWidth = shape->LineWidth;
        m_penStyle = shape->LineStyle;
    }
    update();
}

void DrawShape(QPainter& painter, const QRect& rect, int style) {
    // Right and bottom are exclusive, as the shapes were first drawn: a rectangle covers
    // L .. R - 1 and T .. B - 1.
    const int l = rect.left();
    const int t = rect.top();
    const int r = rect.left() + rect.width();
    const int b = rect.top() + rect.height();
    switch (style) {
    case 0:
        // Qt's outline ends one pixel past the width it is given, hence the - 1: left 10 and width
        // 100 give r = 110, a drawn width of 99, and a one-pixel pen marks columns 10 to 109.
        painter.drawRect(l, t, r - l - 1, b - t - 1);
        break;
    case 1:
        painter.drawRoundedRect(QRectF(l, t, r - l - 1, b - t - 1), 10, 10);
        break;
    case 2:
        painter.drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
        break;
    case 3: {
        const QPoint apex(l + (r - l) / 2, t);
        // A polyline does not close itself, so the apex is repeated as the last point.
        painter.drawPolyline(QPolygon({apex, QPoint(l, b - 1), QPoint(r, b - 1), apex}));
        break;
    }
    case 4:
        painter.drawLine(l, t, l, b - 1);
        break;
    case 5:
        painter.drawLine(l, t, r - 1, t);
        break;
    case 6:
        painter.drawLine(l, t, r - 1, b - 1);
        break;
    case 7:
        painter.drawLine(r - 1, t, l, b - 1);
        break;
    default:
        break;
    }
}

void TShapePhotoItem::DrawTo(QPainter& painter, const QRect& rect) {
    painter.save();
    QPen pen(ColorFromRgbInt(m_lineColor));
    // A negative stored width becomes 0, which Qt draws as a one-pixel line at any painter scale.
    pen.setWidth(std::clamp(m_lineWidth, 0, 1000));
    pen.setStyle(PenStyleFromWindows(m_penStyle));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    DrawShape(painter, rect, m_style);
    painter.restore();
}

} // namespace folivo::pages
