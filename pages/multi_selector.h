// The selection of one page view: the selected item views in selection order, each with
// its selecter (TSelecter) that shows the item's frame and resizes a single item.
//
// Rectangles are in page-view pixels. FramesRect and ItemsRect are the unions of the
// entries' frames and of the selected views' bounds; both are null (QRect()) when nothing
// is selected.
//
// A selecter draws its frame as four one-pixel dotted grey lines and eight 5 x 5 handles,
// numbered clockwise from the top-left corner (0 top-left ... 3 right-middle ... 7
// left-middle). They are child widgets of the page view, kept above the item views. The
// handles are blue and live while their selecter is active (the only selected item), grey
// and disabled otherwise; dragging one resizes the frame, and releasing it sizes the item.
//
// Ownership: the page view owns its TMultiSelecter, which owns its entries, which own their
// handle and line widgets; item views are not owned. Errors: PhotoPageException.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace folivo::pages {

class TPhotoItem;
class TPhotoPage;
class TSelecter;

// How far items stay from the edges of a page view of width x height, as (x, y) pixels: 8 %
// of the width and 5 % of the height. Moves and resizes stop there.
QPoint ItemMargins(int width, int height);

// One of the eight grab handles of a selection frame.
class TSelectHandle : public QWidget {
    Q_OBJECT
public:
    TSelectHandle(TSelecter* selecter, int index, QWidget* parent);
    int Index() const { return m_index; }
    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TSelecter* m_selecter;
    int m_index;
    QColor m_color;
};

// One side of a selection frame: a dotted grey line, transparent to the mouse.
class TFrameLine : public QWidget {
    Q_OBJECT
public:
    explicit TFrameLine(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TSelecter {
public:
    static constexpr int kHandleCount = 8;
    static constexpr int kHandleSize = 5;
    // The smallest frame a resize leaves, in pixels.
    static constexpr int kMinimumSize = 10;
    static const QColor ActiveColor;   // RGB(16, 158, 235)
    static const QColor InactiveColor; // RGB(128, 128, 128)

    // Follows the item's bounds from now on (its OnBoundsChanged) and takes them as Frame.
    TSelecter(TPhotoPage* page, TPhotoItem* item);
    ~TSelecter();
    TSelecter(const TSelecter&) = delete;
    TSelecter& operator=(const TSelecter&) = delete;

    // The item was laid out anew: Frame becomes its bounds.
    void FollowItem();
    // Shows the frame at rect; Frame becomes rect.
    void PlaceFrame(const QRect& rect);
    // Only an active selecter (the only selected item) can be resized by its handles.
    void SetActive(bool active);
    bool Active() const { return m_active; }
    // Puts the frame's lines and handles back on top of the item views.
    void RaiseFrame();

    // Mouse on handle n (0..7); x, y in the handle's own coordinates.
    void HandleMouseDown(int handle, Qt::MouseButton button, int x, int y);
    // While the left button is held: the frame follows the handle within the page margins,
    // never smaller than 10 x 10, fitted to the item's aspect. The item does not change yet.
    void HandleMouseMove(int handle, Qt::MouseButtons buttons, int x, int y);
    // Left button: the item takes the frame; its record's OnChange fires when it changed.
    void HandleMouseUp(int handle, Qt::MouseButton button, int x, int y);

    TPhotoItem* Item() const { return m_item; }
    TPhotoPage* Page() const { return m_page; }
    const QRect& Frame() const { return m_frame; }
    TSelectHandle* Handle(int index) const;
    // Top, right, bottom, left.
    QWidget* Line(int index) const;

    // Where handle n of a frame goes (its top-left corner).
    static QPoint HandlePosition(const QRect& frame, int handle);

private:
    // The frame's lines, then its handles.
    void ForEachControl(const std::function<void(QWidget*)>& action) const;

    TPhotoPage* m_page;
    TPhotoItem* m_item;
    QRect m_frame;
    bool m_active = false;
    QPoint m_down;
    std::array<QPointer<TSelectHandle>, kHandleCount> m_handles{};
    std::array<QPointer<TFrameLine>, 4> m_lines{};
};

class TMultiSelecter {
public:
    explicit TMultiSelecter(TPhotoPage* page);
    ~TMultiSelecter();
    TMultiSelecter(const TMultiSelecter&) = delete;
    TMultiSelecter& operator=(const TMultiSelecter&) = delete;

    int Count() const { return static_cast<int>(m_entries.size()); }
    // nullptr outside 0..Count-1.
    TSelecter* Get(int index) const;
    TSelecter* Find(const TPhotoItem* item) const;

    // A click on an item: with shift it toggles the item; without, an unselected item becomes
    // the only selected one and a selected one stays as it is (so a group can be dragged).
    void Click(TPhotoItem* item, bool shift);
    // nullptr raises "Can not select an nil item!"; a selected view changes nothing;
    // otherwise the selection is cleared first unless add is set.
    void Select(TPhotoItem* item, bool add);
    // nullptr raises "Can not deselect an nil item!"; an unselected view changes nothing.
    void Deselect(TPhotoItem* item);
    void Clear();
    void ClearUnlessShift(bool shift);

    void UpdateRects();
    void UpdateActive();
    // Moves and sizes every selected view to its frame (the records follow), then
    // recomputes ItemsRect.
    void ApplyFrames();
    void OffsetFrames(int dx, int dy);
    // Puts every entry's frame back on top of the item views.
    void RaiseFrames();

    const QRect& FramesRect() const { return m_framesRect; }
    const QRect& ItemsRect() const { return m_itemsRect; }

private:
    TPhotoPage* m_page;
    std::vector<std::unique_ptr<TSelecter>> m_entries;
    QRect m_framesRect;
    QRect m_itemsRect;
};

} // namespace folivo::pages
