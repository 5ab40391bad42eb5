// A shape: rectangle, rounded rectangle, ellipse, triangle or one of four lines, drawn with
// the record's pen (colour, width, Windows pen style) and no fill.
#pragma once

#include "pages/photo_item.h"

#include <cstdint>

namespace folivo::pages {

// Windows pen styles as stored in albums, mapped to Qt: 0 solid, 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot, 5 none, 6 inside-frame (solid); anything else solid.
Qt::PenStyle PenStyleFromWindows(int style);

class TShapePhotoItem : public TPhotoItem {
    Q_OBJECT
public:
    TShapePhotoItem(folivo::album::TRdItem* item, TPhotoPage* page);

    void DrawTo(QPainter& painter, const QRect& rect) override;
    void LoadFromItem(folivo::album::TRdItem* item) override;

private:
    std::uint8_t m_style = 0;
    int m_lineColor = 0;
    int m_lineWidth = 1;
    std::uint8_t m_penStyle = 0;
};

// The drawing of a shape style into rect (L, T, R, B = left, top, left + width,
// top + height); styles outside 0..7 draw nothing.
void DrawShape(QPainter& painter, const QRect& rect, int style);

} // namespace folivo::pages
