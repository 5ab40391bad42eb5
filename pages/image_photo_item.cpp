/*
 * Draws the view of one picture on a photo page, taking the picture from the image cache at the
 * view's exact size and showing striped lines with the file name when there is none. A new item or
 * new bounds drop the loaded state and go through LoadPicture, which either loads at once or
 * leaves a pending mark that the next DrawTo settles. Loading fills the bitmap, the source size
 * and the loaded flag together; drawing and aspect fitting both rely on that flag. A load that
 * throws a standard exception ends as a placeholder, not as an error to the caller.
 */
#include "pages/image_photo_item.h"

#include "album/album_collaborators.h"
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/path_macro.h"
#include "album/rd_page.h"
#include "pages/image_viewer.h"
#include "pages/page_services.h"
#include "pages/photo_page.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace folivo::pages {

TImagePhotoItem::TImagePhotoItem(folivo::album::TRdItem* item, TPhotoPage* page)
    : TPhotoItem(item, page) {
    setMouseTracking(true); // moves without a button place the image viewer button
}

// The callback runs in the destructor body, so the members and base classes still exist while it
// uses the pointer.
TImagePhotoItem::~TImagePhotoItem() {
    if (OnDestroying) {
        OnDestroying(this);
    }
}

// An item of another type leaves the file name and mask as they were, yet the picture is still
// loaded again.
void TImagePhotoItem::LoadFromItem(folivo::album::TRdItem* item) {
    if (const auto* image = dynamic_cast<const folivo::album::TImageRdItem*>(item)) {
        m_fileName = image->FileName();
        m_mask = image->Mask;
    }
    m_loaded = false;
    LoadPicture();
    update();
}

// The bitmap is made for one exact width and height, so a change of bounds needs a new one.
void TImagePhotoItem::BoundsChanged() {
    TPhotoItem::BoundsChanged();
    m_loaded = false;
    LoadPicture();
    update();
}

void TImagePhotoItem::LoadPicture() {
    m_pending = Page() != nullptr && Page()->PicturesWhenDrawn();
    if (!m_pending) {
        LoadNow();
    }
}

void TImagePhotoItem::LoadNow() {
    // Cleared before the attempt, so a failed load is not repeated at every draw; only a new item
    // or new bounds try again.
    m_pending = false;
    folivo::album::IImageCache* cache = ImageCache();
    if (cache == nullptr || m_fileName.isEmpty()) {
        return;
    }
    try {
        m_bitmap = cache->GetImage(m_fileName, width(), height());
        // Asked after GetImage because the cache answers sizes only for pictures it holds. This is
        // the file's true size, even when the master was decoded smaller.
        const QSize source = cache->GetImageSize(m_fileName);
        m_sourceWidth = source.width();
        m_sourceHeight = source.height();
        if (!m_mask.isEmpty()) {
            ApplyMask();
        }
        // Kept in the painter's native format: pages are drawn far more often than loaded.
        m_bitmap = m_bitmap.convertToFormat(m_bitmap.hasAlphaChannel()
                                                ? QImage::Format_ARGB32_Premultiplied
                                                : QImage::Format_RGB32);
        m_loaded = !m_bitmap.isNull();
    } catch (const std::exception&) {
        m_loaded = false;
    }
}

// The background is rendered at the bitmap's size, not the view's, because a capped picture can be
// smaller than its view. The exception for a missing mask function is caught in LoadNow and leads
// to the placeholder.
void TImagePhotoItem::ApplyMask() {
    QImage below = RenderBelowItem(*Page(), geometry(), this, m_bitmap.size());
    const TPageServices& services = PageServices();
    if (!services.ApplyMask) {
        throw std::runtime_error("no mask source");
    }
    QImage picture = m_bitmap.convertToFormat(QImage::Format_RGB888);
    services.ApplyMask(picture, below, m_mask);
    m_bitmap = std::move(picture);
}

namespace {

// The file name of a missing picture in small text over the placeholder's middle, on a white
// band so the lines do not cross it, elided to the box and clipped to it.
void DrawPlaceholderLabel(QPainter& painter, const QRect& rect, const QString& fileName) {
    const int pixels = std::min(12, rect.height() - 4);
    if (fileName.isEmpty() || pixels < 7 || rect.width() < 24) {
        return;
    }
    QFont font = painter.font();
    font.setPixelSize(pixels);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString text = metrics.elidedText(fileName, Qt::ElideMiddle, rect.width() - 8);
    if (text.isEmpty()) {
        return;
    }
    QRect band(0, 0, metrics.horizontalAdvance(text) + 6, metrics.height() + 2);
    band.moveCenter(rect.center());
    band = band.intersected(rect);
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillRect(band, QColor(255, 255, 255, 220));
    painter.setPen(QColor(96, 96, 96));
    painter.drawText(band, Qt::AlignCenter, text);
}

} // namespace

void DrawPlaceholder(QPainter& painter, const QRect& rect, const QString& fileName) {
    painter.save();
    painter.setPen(QPen(QColor(192, 192, 192), 4));
    // Only the visible rows: an absurd item height from a damaged file must not cost a line
    // per four pixels of it.
    QRect visible = rect;
    if (painter.hasClipping()) {
        visible = rect.intersected(painter.clipBoundingRect().toAlignedRect());
    } else if (painter.device() != nullptr) {
        visible =
            rect.intersected(QRect(0, 0, painter.device()->width(), painter.device()->height())
                                 .adjusted(-4, -4, 4, 4));
    }
    if (!visible.isEmpty()) {
        // Rows are 4 pixels apart and only even ones are drawn, so lines repeat every 8. With the
        // top at 0, height 100 and rows 40 to 59 visible, first is 9 and last is 15, giving lines
        // at 40, 48 and 56. The 64-bit subtraction keeps extreme coordinates from overflowing.
        const qint64 first = std::max<qint64>(0, (qint64(visible.top()) - rect.top() - 4) / 4);
        const qint64 last =
            std::min<qint64>(rect.height() / 4, (qint64(visible.bottom()) - rect.top() + 4) / 4);
        const int x1 = std::max(rect.left() - 1, visible.left() - 4);
        const int x2 = std::min(rect.left() + rect.width(), visible.right() + 4);
        for (qint64 i = first; i <= last; ++i) {
            if (i % 2 == 0) {
                const int y = int(rect.top() + 4 * i);
                painter.drawLine(x1, y, x2, y);
            }
        }
    }
    DrawPlaceholderLabel(painter, rect, fileName);
    painter.restore();
}

void TImagePhotoItem::DrawTo(QPainter& painter, const QRect& rect) {
    if (m_pending) {
        LoadNow();
    }
    if (m_loaded && m_bitmap.size() == rect.size()) {
        painter.drawImage(rect.topLeft(), m_bitmap);
    } else if (m_loaded) {
        // A view larger than the cache makes pictures (see CappedPictureSize), or a frame
        // being resized: stretch what there is.
        painter.drawImage(rect, m_bitmap);
    } else {
        DrawPlaceholder(painter, rect, folivo::album::ExtractFileName(m_fileName));
    }
}

// Shrinks one side of the box to the picture's shape and leaves the other alone. A 400 x 300
// picture in a 200 x 100 box has ratios 2 and 3, so the width becomes 133; in a 100 x 100 box the
// height becomes 75. False means empty input or equal ratios, with the box untouched.
bool FitAspectToPicture(int sourceWidth, int sourceHeight, int& width, int& height) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) {
        return false;
    }
    const double rw = double(sourceWidth) / width;
    const double rh = double(sourceHeight) / height;
    if (rw < rh) {
        width = folivo::album::RoundHalfEven(double(sourceWidth) * height / sourceHeight);
    } else if (rw > rh) {
        height = folivo::album::RoundHalfEven(double(width) * sourceHeight / sourceWidth);
    } else {
        return false;
    }
    return true;
}

// While a load is pending the source size is not yet known for the current item, so the box stays
// as given until the picture has been drawn once.
bool TImagePhotoItem::FitAspect(int& width, int& height) {
    if (!m_loaded) {
        return false;
    }
    return FitAspectToPicture(m_sourceWidth, m_sourceHeight, width, height);
}

void TImagePhotoItem::mouseMoveEvent(QMouseEvent* event) {
    TPhotoItem::mouseMoveEvent(event);
    // The image viewer button over this view, when the album shows it (SHOWIMGVIEWERBTN).
    const folivo::album::TRdItem* item = RdItem();
    const folivo::album::TAlbumManager* album =
        item != nullptr && item->Page() != nullptr ? item->Page()->Manager() : nullptr;
    if (album != nullptr && album->Properties().ShowImgViewerBtn) {
        if (TImageViewer* viewer = TImageViewer::ForView(this)) {
            viewer->ShowFor(this);
        }
    }
}

} // namespace folivo::pages
