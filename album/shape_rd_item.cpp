/*
 * Lets the user edit a shape through the album's dialogs and lists the fields that are stored for
 * it, both working on the same public members.
 */
#include "album/shape_rd_item.h"

#include "album/album_collaborators.h"

namespace folivo::album {

TShapeRdItem::TShapeRdItem(TRdPage* page) : TRdItem(page) {
    m_viewClass = TItemViewClass::vcShapePhotoItem;
}

// Returns false with the shape untouched when there are no dialogs or the edit is not accepted.
bool TShapeRdItem::Edit() {
    IAlbumDialogs* dialogs = Dialogs();
    if (dialogs == nullptr) {
        return false;
    }
    // Filled by position, so the order here must follow the struct's members.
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

TItemProperties TShapeRdItem::Properties() const {
    using enum TItemPropertyKind;
    using T = TShapeRdItem;
    // Built on the first call and shared by all shapes: entries name members, not an object.
    static const std::vector<TItemProperty> properties = WithBaseProperties({
        ItemField<T, &T::ShapeStyle>(QStringLiteral("SHAPESTYLE"), ipByte, int(ssRectangle)),
        ItemField<T, &T::LineColor>(QStringLiteral("LINECOLOR"), ipColor, 0),
        ItemField<T, &T::LineWidth>(QStringLiteral("LINEWIDTH"), ipInteger, 1),
        ItemField<T, &T::LineStyle>(QStringLiteral("LINESTYLE"), ipByte, 0),
    });
    return properties;
}

} // namespace folivo::album
