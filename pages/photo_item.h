// TPhotoItem: the visible control of one item record on a page view, and the base of the
// four kinds (TImagePhotoItem, TTextPhotoItem, TShapePhotoItem, TMediaPhotoItem).
//
// The view keeps no geometry of its own: its bounds follow the record's LEFT, TOP, WIDTH and
// HEIGHT (page units) on the page view's current size, with truncating integer division in
// 64 bits. While Tracking is set, bounds given through SetBoundsRect are written back to the
// record; placing the view from the record (UpdateBounds) never writes back.
//
// Ownership: created by the page view's TPhotoItems with the page view as Qt parent and
// freed by it. The record is not owned; the view installs its ItemChanged as the record's
// OnRefresh and removes it when destroyed, so a view must go before its record.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

class QPainter;

namespace folivo::album {
class TRdItem;
class IImageCache;
} // namespace folivo::album

namespace folivo::pages {

class TPhotoPage;

// A link text split as "<$" kind ">" value. Without "<$ ... >" the kind is empty.
struct TLinkParts {
    QString Kind;
    QString Value;
};
TLinkParts SplitLink(const QString& link);

// Windows RGB colour (red in the low byte) as a QColor.
QColor ColorFromRgbInt(int color);

// Record geometry in page units to pixels on a page of width x height, 64-bit and clamped
// to what a widget can hold.
QRect ItemBoundsOnPage(const folivo::album::TRdItem& item, int pageWidth, int pageHeight);

class TPhotoItem : public QWidget {
    Q_OBJECT
public:
    TPhotoItem(folivo::album::TRdItem* item, TPhotoPage* page);
    ~TPhotoItem() override;

    // Draws the item into rect of any painter (the page bitmap, the printer, ...).
    virtual void DrawTo(QPainter& painter, const QRect& rect);
    // The record changed: take its properties again.
    virtual void ItemChanged();
    // May change a proposed size to the picture's aspect; true when it changed anything.
    virtual bool FitAspect(int& width, int& height);
    // Takes the kind's properties from the record.
    virtual void LoadFromItem(folivo::album::TRdItem* item) = 0;

    // Places the view from the record (tracking off), then fires OnBoundsChanged.
    void UpdateBounds();
    // Cursor and tooltip from the record's link.
    void UpdateLinkHint();
    // Moves and sizes the view in one step; the record follows while Tracking is set.
    void SetBoundsRect(const QRect& bounds);

    TPhotoPage* Page() const { return m_page; }
    folivo::album::TRdItem* RdItem() const { return m_item; }
    bool Tracking() const { return m_tracking; }

    std::function<void(TPhotoItem* view)> OnBoundsChanged;
    // Installed by the page view (TPhotoItems::CreateView); coordinates are the item's own.
    std::function<void(TPhotoItem*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)> OnMouseDown;
    std::function<void(TPhotoItem*, Qt::MouseButtons, Qt::KeyboardModifiers, int, int)> OnMouseMove;
    std::function<void(TPhotoItem*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)> OnMouseUp;

protected:
    // The view was moved or sized. The base writes the geometry back while tracking.
    virtual void BoundsChanged();
    // The image cache of the album that owns the record, or nullptr.
    folivo::album::IImageCache* ImageCache() const;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ApplyGeometry(const QRect& bounds);

    TPhotoPage* m_page;
    folivo::album::TRdItem* m_item;
    bool m_tracking = true;
};

} // namespace folivo::pages
