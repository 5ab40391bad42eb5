/*
 * Keeps the selection of a page view as a list of TSelecter entries, each with a frame rectangle
 * that can move apart from its item's bounds. Click turns a mouse click into Select or Deselect,
 * and both end by recomputing the union rectangles and the active flags. OffsetFrames shifts the
 * frames alone, and ApplyFrames then writes them to the items. In the other direction, a change of
 * an item's bounds reaches its entry through OnBoundsChanged.
 */
#include "pages/multi_selecter.h"

#include "pages/photo_item.h"
#include "pages/photo_page.h"
#include "pages/photo_page_exception.h"

#include <algorithm>

namespace folivo::pages {

namespace {
const QString kSection = QStringLiteral("TMultiSelecter");
}

TSelecter::TSelecter(TPhotoPage* page, TPhotoItem* item) : m_page(page), m_item(item) {
    m_item->OnBoundsChanged = [this](TPhotoItem*) { FollowItem(); };
    PlaceFrame(m_item->geometry());
}

TSelecter::~TSelecter() {
    if (m_item != nullptr) {
        // The callback captures this selecter, so it must not outlive it. The item is dereferenced
        // here, so it has to be deselected before it is destroyed.
        m_item->OnBoundsChanged = nullptr;
    }
}

void TSelecter::FollowItem() {
    PlaceFrame(m_item->geometry());
}

void TSelecter::PlaceFrame(const QRect& rect) {
    m_frame = rect;
}

TMultiSelecter::TMultiSelecter(TPhotoPage* page) : m_page(page) {}

TMultiSelecter::~TMultiSelecter() = default;

TSelecter* TMultiSelecter::Get(int index) const {
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return m_entries[index].get();
}

TSelecter* TMultiSelecter::Find(const TPhotoItem* item) const {
    for (const auto& entry : m_entries) {
        if (entry->Item() == item) {
            return entry.get();
        }
    }
    return nullptr;
}

void TMultiSelecter::Click(TPhotoItem* item, bool shift) {
    if (item == nullptr) {
        return;
    }
    if (shift) {
        if (Find(item) != nullptr) {
            Deselect(item);
        } else {
            Select(item, true);
        }
    } else if (Find(item) == nullptr) {
        Select(item, false);
    }
}

void TMultiSelecter::Select(TPhotoItem* item, bool add) {
    if (item == nullptr) {
        RaisePhotoPage(kSection, QStringLiteral("CanNotSelectNil"),
                       QStringLiteral("Can not select an nil item!"));
    }
    // Tested before Clear, so selecting a member of a group without add keeps the whole group.
    if (Find(item) != nullptr) {
        return;
    }
    if (!add) {
        Clear();
    }
    m_entries.push_back(std::make_unique<TSelecter>(m_page, item));
    UpdateRects();
    UpdateActive();
}

void TMultiSelecter::Deselect(TPhotoItem* item) {
    if (item == nullptr) {
        RaisePhotoPage(kSection, QStringLiteral("CanNotDeselectNil"),
                       QStringLiteral("Can not deselect an nil item!"));
    }
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [item](const auto& e) { return e->Item() == item; });
    if (it == m_entries.end()) {
        return;
    }
    m_entries.erase(it);
    UpdateRects();
    UpdateActive();
}

void TMultiSelecter::Clear() {
    m_entries.clear();
    m_framesRect = QRect();
    m_itemsRect = QRect();
}

void TMultiSelecter::ClearUnlessShift(bool shift) {
    if (!shift) {
        Clear();
    }
}

void TMultiSelecter::UpdateRects() {
    m_framesRect = QRect();
    m_itemsRect = QRect();
    for (const auto& entry : m_entries) {
        // Frames (10, 10, 20 x 20) and (50, 10, 20 x 20) unite to (10, 10, 60 x 20).
        m_framesRect = m_framesRect.isNull() ? entry->Frame() : m_framesRect.united(entry->Frame());
        const QRect bounds = entry->Item()->geometry();
        m_itemsRect = m_itemsRect.isNull() ? bounds : m_itemsRect.united(bounds);
    }
}

void TMultiSelecter::UpdateActive() {
    if (m_entries.empty()) {
        return;
    }
    // A second entry makes both inactive; deselecting one of them makes the other active again.
    const bool single = m_entries.size() == 1;
    for (const auto& entry : m_entries) {
        entry->SetActive(single);
    }
}

void TMultiSelecter::ApplyFrames() {
    for (const auto& entry : m_entries) {
        entry->Item()->SetBoundsRect(entry->Frame());
    }
    UpdateRects();
}

void TMultiSelecter::OffsetFrames(int dx, int dy) {
    for (const auto& entry : m_entries) {
        // The items stay where they are, so the recomputed ItemsRect still gives their old place
        // until ApplyFrames runs.
        entry->PlaceFrame(entry->Frame().translated(dx, dy));
    }
    UpdateRects();
}

} // namespace folivo::pages
