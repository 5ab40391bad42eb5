// A picture item: the picture scaled to the view's size, taken from the album's image cache,
// optionally cut out through a mask over what lies beneath it on the page. A picture or mask
// that cannot be loaded shows the striped placeholder and reports nothing.
#pragma once

#include "pages/photo_item.h"

namespace folivo::pages {

class TImagePhotoItem : public TPhotoItem {
    Q_OBJECT
public:
    TImagePhotoItem(folivo::album::TRdItem* item, TPhotoPage* page);
    ~TImagePhotoItem() override;

    void DrawTo(QPainter& painter, const QRect& rect) override;
    // Declines (false) until a picture is loaded; otherwise shrinks the side that is too
    // long for the picture's aspect.
    bool FitAspect(int& width, int& height) override;
    void LoadFromItem(folivo::album::TRdItem* item) override;

    bool Loaded() const { return m_loaded; }
    const QImage& Bitmap() const { return m_bitmap; }
    QSize SourceSize() const { return QSize(m_sourceWidth, m_sourceHeight); }
    const QString& FileName() const { return m_fileName; }
    const QString& MaskName() const { return m_mask; }

    // Fired first when the view is destroyed (the image viewer button lets go of it).
    std::function<void(TImagePhotoItem* view)> OnDestroying;

protected:
    void BoundsChanged() override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Loads now, or marks the picture to be loaded when first drawn when the page view asks
    // for that (TPhotoPage::PicturesWhenDrawn).
    void LoadPicture();
    // The guarded load: picture at the client size, source size, mask. Errors leave the view
    // unloaded.
    void LoadNow();
    void ApplyMask();

    QImage m_bitmap;
    bool m_loaded = false;
    bool m_pending = false; // to be loaded when first drawn
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    QString m_fileName;
    QString m_mask;
};

// The fit rule on its own: sw x sh is the picture, w x h the proposed box.
bool FitAspectToPicture(int sourceWidth, int sourceHeight, int& width, int& height);

// Draws the striped placeholder (a thick silver line every 8 pixels) into rect, with fileName
// (the missing picture's name; none when empty) in small text across its middle, elided to
// fit and never outside rect.
void DrawPlaceholder(QPainter& painter, const QRect& rect, const QString& fileName = {});

} // namespace folivo::pages
