#include "album/text_rd_item.h"

#include "album/album_collaborators.h"
#include "album/property_text.h"

namespace folivo::album {

TTextRdItem::TTextRdItem(TRdPage* page) : TRdItem(page) {
    m_viewClass = TItemViewClass::vcTextPhotoItem;
}

bool TTextRdItem::Edit() {
    IAlbumDialogs* dialogs = Dialogs();
    if (dialogs == nullptr) {
        return false;
    }
    TTextPropertiesInfo info{m_text, Font, BackColor, Transparent, WordWrap, Link};
    if (!dialogs->EditTextProperties(info)) {
        return false;
    }
    m_text = info.Text;
    Font = info.Font;
    BackColor = info.BackColor;
    Transparent = info.Transparent;
    WordWrap = info.WordWrap;
    Link = info.Link;
    return true;
}

void TTextRdItem::SaveToText(QString& text) const {
    TRdItem::SaveToText(text);
    AppendTextProperty(text, QStringLiteral("TEXT"), m_text);
    AppendTextProperty(text, QStringLiteral("FONTNAME"), Font.Name);
    AppendIntegerProperty(text, QStringLiteral("FONTSIZE"), Font.Size);
    AppendBooleanProperty(text, QStringLiteral("FONTBOLD"), Font.Bold);
    AppendBooleanProperty(text, QStringLiteral("FONTITALIC"), Font.Italic);
    AppendBooleanProperty(text, QStringLiteral("FONTUNDERLINE"), Font.Underline);
    AppendBooleanProperty(text, QStringLiteral("FONTSTRIKEOUT"), Font.StrikeOut);
    AppendColorProperty(text, QStringLiteral("FONTCOLOR"), Font.Color);
    AppendColorProperty(text, QStringLiteral("BACKCOLOR"), BackColor);
    AppendBooleanProperty(text, QStringLiteral("TRANSPARENT"), Transparent);
    AppendBooleanProperty(text, QStringLiteral("WORDWRAP"), WordWrap);
}

void TTextRdItem::LoadFromText(const QStringList& lines) {
    TRdItem::LoadFromText(lines);
    m_text = ReadTextProperty(lines, QStringLiteral("TEXT"));
    TFontInfo font = Font;
    font.Name = ReadTextProperty(lines, QStringLiteral("FONTNAME"));
    font.Size = ReadIntegerProperty(lines, QStringLiteral("FONTSIZE"));
    font.Bold = ReadBooleanProperty(lines, QStringLiteral("FONTBOLD"));
    font.Italic = ReadBooleanProperty(lines, QStringLiteral("FONTITALIC"));
    font.Underline = ReadBooleanProperty(lines, QStringLiteral("FONTUNDERLINE"));
    font.StrikeOut = ReadBooleanProperty(lines, QStringLiteral("FONTSTRIKEOUT"));
    font.Color = ReadColorProperty(lines, QStringLiteral("FONTCOLOR"));
    Font = font;
    BackColor = ReadColorProperty(lines, QStringLiteral("BACKCOLOR"));
    Transparent = ReadBooleanProperty(lines, QStringLiteral("TRANSPARENT"));
    WordWrap = ReadBooleanProperty(lines, QStringLiteral("WORDWRAP"));
}

void TTextRdItem::Assign(const TRdItem& source) {
    TRdItem::Assign(source);
    if (const auto* note = dynamic_cast<const TTextRdItem*>(&source)) {
        SetText(note->m_text);
        Font = note->Font;
        BackColor = note->BackColor;
        Transparent = note->Transparent;
        WordWrap = note->WordWrap;
    }
}

void TTextRdItem::SetText(const QString& text) {
    m_text = text;
    NotifyChanged();
}

} // namespace folivo::album
