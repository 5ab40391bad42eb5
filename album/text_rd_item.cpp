/*
 * Lets the user edit a text note, lists its stored fields and announces text changes. Edit and
 * Properties cover the same text, font, colour and flags, so a new field usually has to be added
 * to both.
 */
#include "album/text_rd_item.h"

#include "album/album_collaborators.h"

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
    // Assigned directly, not through SetText, so no change event is fired here; the true result is
    // what tells the caller that the note was edited.
    m_text = info.Text;
    Font = info.Font;
    BackColor = info.BackColor;
    Transparent = info.Transparent;
    WordWrap = info.WordWrap;
    Link = info.Link;
    return true;
}

TItemProperties TTextRdItem::Properties() const {
    using enum TItemPropertyKind;
    using T = TTextRdItem;
    using F = TFontInfo;
    // A default-made font supplies the defaults below, so they stay equal to those of a new note's
    // Font. It must be declared before the list that reads it.
    static const TFontInfo kFont;
    static const std::vector<TItemProperty> properties = WithBaseProperties({
        ItemField<T, &T::m_text>(QStringLiteral("TEXT"), ipText, QString(), true),
        ItemField<T, &T::Font, &F::Name>(QStringLiteral("FONTNAME"), ipText, kFont.Name),
        ItemField<T, &T::Font, &F::Size>(QStringLiteral("FONTSIZE"), ipInteger, kFont.Size),
        ItemField<T, &T::Font, &F::Bold>(QStringLiteral("FONTBOLD"), ipFlag, kFont.Bold),
        ItemField<T, &T::Font, &F::Italic>(QStringLiteral("FONTITALIC"), ipFlag, kFont.Italic),
        ItemField<T, &T::Font, &F::Underline>(QStringLiteral("FONTUNDERLINE"), ipFlag,
                                              kFont.Underline),
        ItemField<T, &T::Font, &F::StrikeOut>(QStringLiteral("FONTSTRIKEOUT"), ipFlag,
                                              kFont.StrikeOut),
        ItemField<T, &T::Font, &F::Color>(QStringLiteral("FONTCOLOR"), ipColor, kFont.Color),
        ItemField<T, &T::BackColor>(QStringLiteral("BACKCOLOR"), ipColor, kWhite),
        ItemField<T, &T::Transparent>(QStringLiteral("TRANSPARENT"), ipFlag, true),
        ItemField<T, &T::WordWrap>(QStringLiteral("WORDWRAP"), ipFlag, true),
    });
    return properties;
}

// Stores first, so that listeners already see the new text. Setting an equal text notifies as
// well.
void TTextRdItem::SetText(const QString& text) {
    m_text = text;
    NotifyChanged();
}

} // namespace folivo::album
