#include "album/shape_rd_item.h"

#include "album/album_collaborators.h"
#include "album/album_file.h"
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

namespace {
// Style bytes: a stored value outside one byte is as wrong as one that is no number.
bool ReadByte(const QString& name, int value, std::uint8_t& target) {
    if (value < 0 || value > 255) {
        throw TRowFormatError("'" + QString::number(value).toStdString() +
                              "' is not a valid value of " + name.toStdString());
    }
    target = static_cast<std::uint8_t>(value);
    return true;
}
} // namespace

void TShapeRdItem::LoadFromTable(TItemRows& rows, int pageId, int itemId) {
    TRdItem::LoadFromTable(rows, pageId, itemId);
    int value = 0;
    if (ReadRowInteger(QStringLiteral("SHAPESTYLE"), value)) {
        ReadByte(QStringLiteral("SHAPESTYLE"), value, ShapeStyle);
    }
    ReadRowInteger(QStringLiteral("LINECOLOR"), LineColor);
    ReadRowInteger(QStringLiteral("LINEWIDTH"), LineWidth);
    if (ReadRowInteger(QStringLiteral("LINESTYLE"), value)) {
        ReadByte(QStringLiteral("LINESTYLE"), value, LineStyle);
    }
}

void TShapeRdItem::SaveToTable(TItemRows& rows, int pageId, int itemId) {
    TRdItem::SaveToTable(rows, pageId, itemId);
    WriteRowInteger(QStringLiteral("SHAPESTYLE"), ShapeStyle);
    WriteRowInteger(QStringLiteral("LINECOLOR"), LineColor);
    WriteRowInteger(QStringLiteral("LINEWIDTH"), LineWidth);
    WriteRowInteger(QStringLiteral("LINESTYLE"), LineStyle);
}

} // namespace folivo::album
