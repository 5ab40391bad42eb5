// A text note.
#pragma once

#include "album/rd_item.h"

namespace folivo::album {

inline constexpr int kWhite = 16777215;

class TTextRdItem : public TRdItem {
public:
    explicit TTextRdItem(TRdPage* page);

    QString ClassName() const override { return QStringLiteral("TTextRdItem"); }
    bool Edit() override;
    // Base, then "TEXT", the font ("FONTNAME", "FONTSIZE", "FONTBOLD", "FONTITALIC",
    // "FONTUNDERLINE", "FONTSTRIKEOUT", "FONTCOLOR"), "BACKCOLOR", "TRANSPARENT", "WORDWRAP".
    // In property text a missing flag reads as false (a note pasted without "WORDWRAP" does
    // not wrap); in rows a style flag without its row leaves that style bit as it is.
    TItemProperties Properties() const override;

    const QString& Text() const { return m_text; }
    // Stores the text, then fires OnChange and OnRefresh.
    void SetText(const QString& text);
    // Stores the text without events (loading).
    void SetTextDirect(const QString& text) { m_text = text; }

    int BackColor = kWhite;
    TFontInfo Font;
    bool Transparent = true; // the page shows through; BackColor is not painted
    bool WordWrap = true;

private:
    QString m_text;
};

} // namespace folivo::album
