// The selection of one page view: the selected item views in selection order, each with
// its selecter (TSelecter) that keeps the item's frame while the user drags.
//
// Rectangles are in page-view pixels. FramesRect and ItemsRect are the unions of the
// entries' frames and of the selected views' bounds; both are null (QRect()) when nothing
// is selected.
//
// Ownership: the page view owns its TMultiSelecter, which owns its entries; item views are
// not owned. Errors: PhotoPageException.
#pragma once

#include <QRect>
#include <memory>
#include <vector>

namespace folivo::pages {

class TPhotoItem;
class TPhotoPage;

class TSelecter {
public:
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
    void SetActive(bool active) { m_active = active; }
    bool Active() const { return m_active; }

    TPhotoItem* Item() const { return m_item; }
    TPhotoPage* Page() const { return m_page; }
    const QRect& Frame() const { return m_frame; }

private:
    TPhotoPage* m_page;
    TPhotoItem* m_item;
    QRect m_frame;
    bool m_active = true;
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

    const QRect& FramesRect() const { return m_framesRect; }
    const QRect& ItemsRect() const { return m_itemsRect; }

private:
    TPhotoPage* m_page;
    std::vector<std::unique_ptr<TSelecter>> m_entries;
    QRect m_framesRect;
    QRect m_itemsRect;
};

} // namespace folivo::pages
