// A text note. The stored font size is the size at a page 233.5 pixels wide: it is drawn at
// size x page width x 2 div 467 points.
#pragma once

#include "album/album_types.h"
#include "pages/photo_item.h"

namespace folivo::pages {

class TTextPhotoItem : public TPhotoItem {
    Q_OBJECT
public:
    TTextPhotoItem(folivo::album::TRdItem* item, TPhotoPage* page);

    void DrawTo(QPainter& painter, const QRect& rect) override;
    void LoadFromItem(folivo::album::TRdItem* item) override;

    // The point size drawn on a page view of pageWidth pixels (at least 1).
    static int ScaledFontSize(int storedSize, int pageWidth);
    // The drawing font for a page view of pageWidth pixels.
    QFont DrawFont(int pageWidth) const;

private:
    folivo::album::TFontInfo m_font;
    QString m_text;
    int m_backColor = 0;
    bool m_transparent = true;
    bool m_wordWrap = true;
};

} // namespace folivo::pages
