/*
 * Shows a sound record as an icon and drives the looping wave sound through the PageServices
 * hooks: LoadFromItem starts it, the destructor stops it.
 */
#include "pages/media_photo_item.h"

#include "album/media_rd_item.h"
#include "pages/page_resources.h"
#include "pages/page_services.h"

#include <QPainter>

namespace folivo::pages {

TMediaPhotoItem::TMediaPhotoItem(folivo::album::TRdItem* item, TPhotoPage* page)
    : TPhotoItem(item, page), m_icon(MediaIconPicture()) {}

TMediaPhotoItem::~TMediaPhotoItem() {
    // Either sound hook may be unset, so each is tested before its call.
    if (PageServices().StopSound) {
        PageServices().StopSound();
    }
}

void TMediaPhotoItem::LoadFromItem(folivo::album::TRdItem* item) {
    // A record of another type leaves the file name unchanged.
    if (const auto* media = dynamic_cast<const folivo::album::TMediaRdItem*>(item)) {
        m_fileName = media->FileName();
    }
    if (PageServices().PlayLoopingSound) {
        PageServices().PlayLoopingSound(m_fileName);
    }
    update();
}

void TMediaPhotoItem::DrawTo(QPainter& painter, const QRect& rect) {
    // Keeps the smoothing hint from leaking into later drawing.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, m_icon);
    painter.restore();
}

} // namespace folivo::pages
