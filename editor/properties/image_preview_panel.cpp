/*
 * Draws a picture, optionally cut through a mask, centred over a checkerboard. The setters only
 * store their input and call Invalidate, which drops the composed image and schedules a repaint;
 * the scaling and masking happen later in Composed, when paintEvent or another caller asks for the
 * result. PictureRect supplies both the size to compose at and the place to draw, so the two
 * agree. Load and mask errors end here as a missing picture or an uncut one.
 */
#include "editor/properties/image_preview_panel.h"

#include "resources/image_loader.h"
#include "resources/mask_manager.h"
#include "resources/theme.h"

#include <QFileInfo>
#include <QPainter>
#include <exception>

namespace folivo::editor {

namespace {

// One tile: silver in the top-left and bottom-right quarters, white elsewhere.
QImage Tile() {
    // Two squares each way make the smallest repeating unit: 2 * 8 = 16 pixels, with quarters of
    // 8.
    const int size = 2 * TImagePreviewPanel::kSquare;
    QImage tile(size, size, QImage::Format_RGB32);
    tile.fill(Qt::white);
    QPainter painter(&tile);
    const QColor silver(192, 192, 192);
    painter.fillRect(0, 0, size / 2, size / 2, silver);
    painter.fillRect(size / 2, size / 2, size / 2, size / 2, silver);
    return tile;
}

const QImage& CachedTile() {
    static const QImage tile = Tile();
    return tile;
}

} // namespace

void PaintCheckerboard(QImage& image, QPoint origin) {
    QPainter painter(&image);
    // The origin is the offset into the pattern at the image's top-left pixel. With x = 23, column
    // 0 takes tile column 23 mod 16 = 7, which is what the panel paints at x = 23, so the squares
    // join without a seam.
    painter.drawTiledPixmap(image.rect(), QPixmap::fromImage(CachedTile()), origin);
}

TImagePreviewPanel::TImagePreviewPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    // Qt no longer erases the background before painting, so paintEvent must cover the whole
    // widget itself: the tiles fill the inside and QFrame draws the border.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImagePreviewPanel::SetImageFile(const QString& fileName) {
    QImage picture;
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
        try {
            // A reduced decode is enough for a panel; large photos load much faster.
            const QSize need = contentsRect().size().expandedTo(QSize(64, 64));
            // The 64-pixel minimum applies to each side separately and matters while the panel is
            // still tiny: contents of 10 x 10 ask for 64 x 64.
            resources::TImageLoader().LoadFromFileForSize(fileName, need, picture);
        } catch (const std::exception&) {
            picture = QImage();
        }
    }
    // Reached on failure and for an empty name too, so a null picture replaces the earlier one.
    SetPicture(picture);
}

void TImagePreviewPanel::SetPicture(const QImage& picture) {
    m_picture = picture;
    Invalidate();
}

void TImagePreviewPanel::SetMask(const QString& maskName) {
    if (maskName == m_mask)
        return;
    m_mask = maskName;
    Invalidate();
}

void TImagePreviewPanel::Clear() {
    SetPicture(QImage());
}

void TImagePreviewPanel::Invalidate() {
    m_composed = QImage();
    update();
}

QRect TImagePreviewPanel::PictureRect() const {
    if (m_picture.isNull())
        return {};
    // Contents of 358 x 218 at (1, 1) leave an area of 344 x 204 at (8, 8). An 800 x 600 picture
    // then becomes 272 x 204, placed at x = 8 + (344 - 272) / 2 = 44 and y = 8. Smaller pictures
    // are enlarged the same way.
    const QRect area = contentsRect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (area.width() <= 0 || area.height() <= 0)
        return {};
    const QSize size = m_picture.size().scaled(area.size(), Qt::KeepAspectRatio);
    // Integer scaling can round a side of a very thin picture to zero: 1000 x 1 in a width of 344
    // gets height 0 and is not drawn.
    if (size.isEmpty())
        return {};
    return QRect(area.x() + (area.width() - size.width()) / 2,
                 area.y() + (area.height() - size.height()) / 2, size.width(), size.height());
}

QImage TImagePreviewPanel::Composed() {
    const QRect target = PictureRect();
    if (target.isEmpty())
        return {};
    // Only the size is compared here; a new picture or mask has already emptied the cache through
    // Invalidate.
    if (!m_composed.isNull() && m_composed.size() == target.size())
        return m_composed;
    QImage scaled = m_picture.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_RGB888);
    if (!m_mask.isEmpty()) {
        QImage background(scaled.size(), QImage::Format_RGB888);
        PaintCheckerboard(background, target.topLeft());
        try {
            // The mask is applied to a copy, so an exception halfway leaves the scaled picture
            // untouched.
            QImage masked = scaled;
            resources::TMaskLoader().Apply(masked, background, m_mask);
            scaled = masked;
        } catch (const std::exception&) {
            // An unusable mask: the picture shows uncut.
        }
    }
    m_composed = scaled;
    return m_composed;
}

void TImagePreviewPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect inside = contentsRect();
    painter.drawTiledPixmap(inside, QPixmap::fromImage(CachedTile()), inside.topLeft());
    const QImage picture = Composed();
    if (!picture.isNull())
        painter.drawImage(PictureRect().topLeft(), picture);
    // The painter must be finished before QFrame::paintEvent opens its own on the same widget.
    painter.end();
    QFrame::paintEvent(event);
}

void TImagePreviewPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    Invalidate();
}

void TImagePreviewPanel::SetThemeCover(const QUuid& themeId) {
    QImage cover;
    if (resources::TCustomThemeManager* source = resources::ThemeSource()) {
        try {
            // The theme source is asked with the identifier as upper-case text in braces, and the
            // first picture name stands for the front cover.
            source->LoadThemeImage(themeId.toString(QUuid::WithBraces).toUpper(),
                                   QString::fromLatin1(resources::kThemePictureNames[0]), cover);
        } catch (const std::exception&) {
            cover = QImage();
        }
    }
    SetPicture(cover);
}

} // namespace folivo::editor
