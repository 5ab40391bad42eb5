// A simple shape: rectangle, rounded rectangle, ellipse, triangle or one of four lines.
#pragma once

#include "album/rd_item.h"

#include <cstdint>

namespace folivo::album {

// Stored as one byte; the values are part of the file format.
enum TShapeStyle : std::uint8_t {
    ssRectangle = 0,
    ssRoundRect = 1,
    ssEllipse = 2,
    ssTriangle = 3,
    ssVLine = 4,
    ssHLine = 5,
    ssLRLine = 6, // top left to bottom right
    ssRLLine = 7, // top right to bottom left
};

class TShapeRdItem : public TRdItem {
public:
    explicit TShapeRdItem(TRdPage* page);

    QString ClassName() const override { return QStringLiteral("TShapeRdItem"); }
    bool Edit() override;
    // Base, then "SHAPESTYLE", "LINECOLOR", "LINEWIDTH", "LINESTYLE". The two styles are
    // single bytes: values outside 0..255 are refused like any malformed integer.
    TItemProperties Properties() const override;

    std::uint8_t ShapeStyle = ssRectangle;
    int LineColor = 0;
    int LineWidth = 1;          // pixels
    std::uint8_t LineStyle = 0; // pen style: 0 solid, 1 dash, 2 dot, 3 dash-dot, ...
};

} // namespace folivo::album
