// The preview of a picture in the property dialogs: a lowered panel tiled with a
// checkerboard of 8-pixel squares on which the picture is drawn centred, smoothly scaled to
// fit the panel less a 7-pixel margin on each side, keeping its aspect ratio. With a mask
// name the picture is first cut through the mask over the checkerboard.
//
// A picture that cannot be loaded, or a mask that cannot be applied, is ignored: the panel
// shows what it can (the bare checkerboard, or the picture without the mask).
#pragma once

#include <QFrame>
#include <QImage>
#include <QString>
#include <QUuid>

namespace folivo::editor {

class TImagePreviewPanel : public QFrame {
    Q_OBJECT
public:
    explicit TImagePreviewPanel(QWidget* parent);

    // Loads the picture through the image source; an empty or unloadable name clears it.
    void SetImageFile(const QString& fileName);
    void SetPicture(const QImage& picture);
    void SetMask(const QString& maskName);
    // The front cover of an installed theme ({GUID}); a theme without a readable cover (or
    // no theme source) shows the bare pattern.
    void SetThemeCover(const QUuid& themeId);
    void Clear();

    bool HasPicture() const { return !m_picture.isNull(); }
    const QString& Mask() const { return m_mask; }
    // The picture as drawn (scaled, masked), empty without a picture.
    QImage Composed();

    static constexpr int kMargin = 7;
    static constexpr int kSquare = 8;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect PictureRect() const;
    void Invalidate();

    QImage m_picture;
    QString m_mask;
    QImage m_composed; // cache of the scaled (and masked) picture at PictureRect
};

// Fills image with the checkerboard as seen from a panel whose origin lies at -origin.
void PaintCheckerboard(QImage& image, QPoint origin);

} // namespace folivo::editor
