/*
 * Paints a text note whose letters grow with the page. LoadFromItem copies the text, font and
 * colours from the album record; DrawTo fills the background unless the note is transparent, then
 * draws the text clipped to the note. The font is worked out again at each paint because it
 * depends on the current width of the page, not on the size of the note.
 */
#include "pages/text_photo_item.h"

#include "album/text_rd_item.h"
#include "pages/photo_page.h"

#include <QPainter>
#include <QTextOption>
#include <algorithm>

namespace folivo::pages {

TTextPhotoItem::TTextPhotoItem(folivo::album::TRdItem* item, TPhotoPage* page)
    : TPhotoItem(item, page) {}

void TTextPhotoItem::LoadFromItem(folivo::album::TRdItem* item) {
    if (const auto* text = dynamic_cast<const folivo::album::TTextRdItem*>(item)) {
        m_text = text->Text();
        m_font = text->Font;
        m_backColor = text->BackColor;
        m_transparent = text->Transparent;
        m_wordWrap = text->WordWrap;
    }
    update();
}

int TTextPhotoItem::ScaledFontSize(int storedSize, int pageWidth) {
    // The product is taken in 64 bits so that a large stored size cannot overflow before the
    // division. With the reference width of 467, size 12 on a page 467 wide gives 12 x 467 x 2 /
    // 467 = 24.
    const qint64 size = qint64(storedSize) * pageWidth * 2 / folivo::album::kReferencePageWidth;
    // Qt rejects point sizes of 0 or less, so tiny pages still get 1.
    return int(std::clamp<qint64>(size, 1, 2000));
}

QFont TTextPhotoItem::DrawFont(int pageWidth) const {
    QFont font;
    // The second family is the fallback when the album's font is not installed.
    font.setFamilies({m_font.Name, QStringLiteral("DejaVu Sans")});
    font.setPointSize(ScaledFontSize(m_font.Size, pageWidth));
    font.setBold(m_font.Bold);
    font.setItalic(m_font.Italic);
    font.setUnderline(m_font.Underline);
    font.setStrikeOut(m_font.StrikeOut);
    return font;
}

void TTextPhotoItem::DrawTo(QPainter& painter, const QRect& rect) {
    painter.save();
    if (!m_transparent) {
        painter.fillRect(rect, ColorFromRgbInt(m_backColor));
    }
    painter.setFont(DrawFont(Page()->width()));
    painter.setPen(ColorFromRgbInt(m_font.Color));
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    QTextOption option((rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    option.setTextDirection(layoutDirection());
    // Wrapped notes break between words, and inside a word that is wider than the note.
    option.setWrapMode(m_wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                  : QTextOption::NoWrap);
    // Intersecting keeps a clip the caller has already set; replacing it could let the note paint
    // outside that area.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawText(QRectF(rect), m_text, option);
    painter.restore();
}

} // namespace folivo::pages
