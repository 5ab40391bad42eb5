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
    void SaveToText(QString& text) const override;
    // A missing boolean reads as false (a note pasted without "WORDWRAP" does not wrap).
    void LoadFromText(const QStringList& lines) override;
    void Assign(const TRdItem& source) override;
    void LoadFromTable(TItemRows& rows, int pageId, int itemId) override;
    void SaveToTable(TItemRows& rows, int pageId, int itemId) override;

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
