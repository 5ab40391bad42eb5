#include "album/text_rd_item.h"

#include "album/album_collaborators.h"
#include "album/album_file.h"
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

void TTextRdItem::LoadFromTable(TItemRows& rows, int pageId, int itemId) {
    TRdItem::LoadFromTable(rows, pageId, itemId);
    ReadRowText(QStringLiteral("TEXT"), m_text);
    // Style flags start from the font's current style: a flag with a row sets or clears
    // its bit, one without leaves it.
    TFontInfo font = Font;
    ReadRowText(QStringLiteral("FONTNAME"), font.Name);
    ReadRowInteger(QStringLiteral("FONTSIZE"), font.Size);
    ReadRowBoolean(QStringLiteral("FONTBOLD"), font.Bold);
    ReadRowBoolean(QStringLiteral("FONTITALIC"), font.Italic);
    ReadRowBoolean(QStringLiteral("FONTUNDERLINE"), font.Underline);
    ReadRowBoolean(QStringLiteral("FONTSTRIKEOUT"), font.StrikeOut);
    ReadRowInteger(QStringLiteral("FONTCOLOR"), font.Color);
    Font = font;
    ReadRowInteger(QStringLiteral("BACKCOLOR"), BackColor);
    ReadRowBoolean(QStringLiteral("TRANSPARENT"), Transparent);
    ReadRowBoolean(QStringLiteral("WORDWRAP"), WordWrap);
}

void TTextRdItem::SaveToTable(TItemRows& rows, int pageId, int itemId) {
    TRdItem::SaveToTable(rows, pageId, itemId);
    WriteRowText(QStringLiteral("TEXT"), m_text);
    WriteRowText(QStringLiteral("FONTNAME"), Font.Name);
    WriteRowInteger(QStringLiteral("FONTSIZE"), Font.Size);
    WriteRowBoolean(QStringLiteral("FONTBOLD"), Font.Bold);
    WriteRowBoolean(QStringLiteral("FONTITALIC"), Font.Italic);
    WriteRowBoolean(QStringLiteral("FONTUNDERLINE"), Font.Underline);
    WriteRowBoolean(QStringLiteral("FONTSTRIKEOUT"), Font.StrikeOut);
    WriteRowInteger(QStringLiteral("FONTCOLOR"), Font.Color);
    WriteRowInteger(QStringLiteral("BACKCOLOR"), BackColor);
    WriteRowBoolean(QStringLiteral("TRANSPARENT"), Transparent);
    WriteRowBoolean(QStringLiteral("WORDWRAP"), WordWrap);
}

} // namespace folivo::album
