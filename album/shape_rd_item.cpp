#include "album/shape_rd_item.h"

#include "album/album_collaborators.h"
#include "album/property_text.h"

namespace folivo::album {

TShapeRdItem::TShapeRdItem(TRdPage* page) : TRdItem(page) {
    m_viewClass = TItemViewClass::vcShapePhotoItem;
}

bool TShapeRdItem::Edit() {
    IAlbumDialogs* dialogs = Dialogs();
    if (dialogs == nullptr) {
        return false;
    }
    TShapePropertiesInfo info{ShapeStyle, LineColor, LineWidth, LineStyle, Link};
    if (!dialogs->EditShapeProperties(info)) {
        return false;
    }
    ShapeStyle = info.ShapeStyle;
    LineColor = info.LineColor;
    LineWidth = info.LineWidth;
    LineStyle = info.LineStyle;
    Link = info.Link;
    return true;
}

void TShapeRdItem::SaveToText(QString& text) const {
    TRdItem::SaveToText(text);
    AppendIntegerProperty(text, QStringLiteral("SHAPESTYLE"), ShapeStyle);
    AppendColorProperty(text, QStringLiteral("LINECOLOR"), LineColor);
    AppendIntegerProperty(text, QStringLiteral("LINEWIDTH"), LineWidth);
    AppendIntegerProperty(text, QStringLiteral("LINESTYLE"), LineStyle);
}

void TShapeRdItem::LoadFromText(const QStringList& lines) {
    TRdItem::LoadFromText(lines);
    ShapeStyle =
        static_cast<std::uint8_t>(ReadIntegerProperty(lines, QStringLiteral("SHAPESTYLE"), 0, 255));
    LineColor = ReadColorProperty(lines, QStringLiteral("LINECOLOR"));
    LineWidth = ReadIntegerProperty(lines, QStringLiteral("LINEWIDTH"));
    LineStyle =
        static_cast<std::uint8_t>(ReadIntegerProperty(lines, QStringLiteral("LINESTYLE"), 0, 255));
}

void TShapeRdItem::Assign(const TRdItem& source) {
    TRdItem::Assign(source);
    if (const auto* shape = dynamic_cast<const TShapeRdItem*>(&source)) {
        ShapeStyle = shape->ShapeStyle;
        LineColor = shape->LineColor;
        LineWidth = shape->LineWidth;
        LineStyle = shape->LineStyle;
    }
}

} // namespace folivo::album
