/*
 * Shows and edits the selection of a page view. A TMultiSelecter holds one TSelecter per selected
 * item, and each TSelecter puts its line and handle widgets on the page around its frame. Mouse
 * events on a handle go to HandleMouseDown, HandleMouseMove and HandleMouseUp: the press stores
 * the grab point, moves reshape the frame, and the release sizes the item and reports the change.
 * A group is moved by OffsetFrames and then ApplyFrames. Bounds changes come back through the
 * item's OnBoundsChanged into FollowItem, which also refreshes the union rectangles.
 */
#include "pages/multi_selector.h"

#include "album/album_types.h"
#include "album/rd_item.h"
#include "pages/photo_item.h"
#include "pages/photo_page.h"
#include "pages/photo_page_exception.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace folivo::pages {

namespace {
const QString kSection = QStringLiteral("TMultiSelecter");
} // namespace

// Integer division rounds down: a view of 1000 x 604 pixels has margins of (80, 30).
QPoint ItemMargins(int width, int height) {
    // In ten-thousandths of the page, as item geometry is stored.
    return {width * 800 / folivo::album::kPageUnits, height * 500 / folivo::album::kPageUnits};
}

const QColor TSelecter::ActiveColor(16, 158, 235);
const QColor TSelecter::InactiveColor(128, 128, 128);

// ---------------------------------------------------------------------------------------
// Handles and lines

TSelectHandle::TSelectHandle(TSelecter* selecter, int index, QWidget* parent)
    : QWidget(parent), m_selecter(selecter), m_index(index), m_color(TSelecter::InactiveColor) {
    // Diagonal, vertical, the other diagonal and horizontal, clockwise from the top-left.
    static const Qt::CursorShape shapes[TSelecter::kHandleCount] = {
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    // The index is not checked here, so it must lie in 0..7.
    setCursor(shapes[index]);
    // Spares Qt from clearing the background first; this holds as long as paintEvent fills the
    // whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(TSelecter::kHandleSize, TSelecter::kHandleSize);
    // Stays hidden until the TSelecter constructor has placed it, so it does not appear at the
    // page's corner first.
    hide();
}

void TSelectHandle::SetColor(const QColor& color) {
    if (m_color != color) {
        m_color = color;
        update();
    }
}

void TSelectHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
}

void TSelectHandle::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    m_selecter->HandleMouseDown(m_index, event->button(), p.x(), p.y());
    event->accept(); // a press on a handle must not reach the page (it would clear the selection)
}

void TSelectHandle::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    m_selecter->HandleMouseMove(m_index, event->buttons(), p.x(), p.y());
    event->accept();
}

void TSelectHandle::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    m_selecter->HandleMouseUp(m_index, event->button(), p.x(), p.y());
    event->accept();
}

TFrameLine::TFrameLine(QWidget* parent) : QWidget(parent) {
    // A press on a line goes to whatever lies beneath it, so the frame does not block clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

void TFrameLine::paintEvent(QPaintEvent*) {
    // Every other pixel grey, the rest white, so the line shows on dark and light pages.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QColor grey(128, 128, 128);
    const bool across = width() >= height();
    const int length = across ? width() : height();
    const QPoint origin = mapToParent(QPoint(0, 0));
    // Phase from the page position, so the dots of neighbouring lines stay in step.
    const int phase = (across ? origin.x() : origin.y()) & 1;
    // A line starting at page x 7 has phase 1 and paints its own pixels 1, 3, 5, which are page
    // pixels 8, 10, 12; one starting at 6 has phase 0 and paints 6, 8, 10. Grey thus falls on even
    // page coordinates in both cases.
    for (int i = phase; i < length; i += 2) {
        painter.fillRect(across ? QRect(i, 0, 1, height()) : QRect(0, i, width(), 1), grey);
    }
}

// ---------------------------------------------------------------------------------------
// TSelecter

TSelecter::TSelecter(TPhotoPage* page, TPhotoItem* item) : m_page(page), m_item(item) {
    // Without a page the selecter still keeps its frame but has no widgets; the later loops skip
    // the empty pointers.
    if (m_page != nullptr) {
        for (int i = 0; i < 4; ++i) {
            m_lines[i] = new TFrameLine(m_page);
        }
        for (int i = 0; i < kHandleCount; ++i) {
            m_handles[i] = new TSelectHandle(this, i, m_page);
        }
    }
    m_item->OnBoundsChanged = [this](TPhotoItem*) { FollowItem(); };
    PlaceFrame(m_item->geometry());
    // m_active starts as false, so this call passes the early return in SetActive and gives the
    // handles their active colour.
    SetActive(true);
    ForEachControl([](QWidget* control) { control->show(); });
}

void TSelecter::ForEachControl(const std::function<void(QWidget*)>& action) const {
    // Lines first, so that the handles end up above them.
    for (const auto& line : m_lines) {
        if (line) {
            action(line);
        }
    }
    for (const auto& handle : m_handles) {
        if (handle) {
            action(handle);
        }
    }
}

TSelecter::~TSelecter() {
    if (m_item != nullptr) {
        m_item->OnBoundsChanged = nullptr;
    }
    // The controls are children of the page. A QPointer turns null when Qt has already deleted its
    // widget along with the parent, so nothing is deleted twice.
    ForEachControl([](QWidget* control) { delete control; });
}

void TSelecter::FollowItem() {
    PlaceFrame(m_item->geometry());
    // The group's union rectangles bound the next drag: they follow too.
    if (m_page != nullptr) {
        m_page->Selection().UpdateRects();
    }
}

// Centres each 5 x 5 handle on the frame lines. For a frame at (100, 100) of 200 x 100, handle 0
// goes to (97, 97) and covers 97..101 around the left line at x 99; handle 4 goes to (298, 198)
// and covers 298..302 around the right line at x 300. Here r and b are one past the last pixel,
// unlike QRect::right() and bottom().
QPoint TSelecter::HandlePosition(const QRect& frame, int handle) {
    const int l = frame.left();
    const int t = frame.top();
    const int r = frame.left() + frame.width();
    const int b = frame.top() + frame.height();
    const int midX = l + (r - l) / 2 - 2;
    const int midY = t + (b - t) / 2 - 2;
    switch (handle) {
    case 0:
        return {l - 3, t - 3};
    case 1:
        return {midX, t - 3};
    case 2:
        return {r - 2, t - 3};
    case 3:
        return {r - 2, midY};
    case 4:
        return {r - 2, b - 2};
    case 5:
        return {midX, b - 2};
    case 6:
        return {l - 3, b - 2};
    default:
        return {l - 3, midY};
    }
}

void TSelecter::PlaceFrame(const QRect& rect) {
    m_frame = rect;
    const int l = rect.left();
    const int t = rect.top();
    const int w = rect.width();
    const int h = rect.height();
    // The lines run just outside the frame and leave the four corner pixels open; the corner
    // handles cover those.
    const QRect lines[4] = {QRect(l, t - 1, w, 1), QRect(l + w, t, 1, h), QRect(l, t + h, w, 1),
                            QRect(l - 1, t, 1, h)};
    for (int i = 0; i < 4; ++i) {
        if (m_lines[i]) {
            m_lines[i]->setGeometry(lines[i]);
        }
    }
    for (int i = 0; i < kHandleCount; ++i) {
        if (m_handles[i]) {
            m_handles[i]->move(HandlePosition(rect, i));
        }
    }
}

void TSelecter::RaiseFrame() {
    ForEachControl([](QWidget* control) { control->raise(); });
}

void TSelecter::SetActive(bool active) {
    if (active == m_active) {
        return;
    }
    m_active = active;
    for (auto& handle : m_handles) {
        if (handle) {
            handle->SetColor(active ? ActiveColor : InactiveColor);
            handle->setEnabled(active);
        }
    }
}

TSelectHandle* TSelecter::Handle(int index) const {
    return index >= 0 && index < kHandleCount ? m_handles[index].data() : nullptr;
}

QWidget* TSelecter::Line(int index) const {
    return index >= 0 && index < 4 ? m_lines[index].data() : nullptr;
}

void TSelecter::HandleMouseDown(int, Qt::MouseButton button, int x, int y) {
    if (m_active && button == Qt::LeftButton) {
        // The grab point inside the handle. PlaceFrame moves the handle along with the frame, so
        // the difference taken in HandleMouseMove is how far the pointer has run ahead of the
        // handle, not the distance since the press. Grabbed at x 2 and moved to 12, the edge
        // shifts by 10; the handle follows, and the same pointer position then reads 2 again.
        m_down = QPoint(x, y);
    }
}

void TSelecter::HandleMouseMove(int handle, Qt::MouseButtons buttons, int x, int y) {
    if (!m_active || !buttons.testFlag(Qt::LeftButton) || m_page == nullptr || handle < 0 ||
        handle >= kHandleCount) {
        return;
    }
    // Which side each handle drags: -1 the left or top side, 1 the right or bottom side, 0
    // neither (the handle sits in the middle of that direction).
    static constexpr int kSideX[kHandleCount] = {-1, 0, 1, 1, 1, 0, -1, -1};
    static constexpr int kSideY[kHandleCount] = {-1, -1, -1, 0, 1, 1, 1, 0};
    const int sx = kSideX[handle];
    const int sy = kSideY[handle];
    int l = m_frame.left();
    int t = m_frame.top();
    int r = m_frame.left() + m_frame.width();
    int b = m_frame.top() + m_frame.height();
    const int pw = m_page->width();
    const int ph = m_page->height();
    const QPoint margins = ItemMargins(pw, ph);
    const int mx = margins.x();
    const int my = margins.y();
    if (sx < 0) {
        // The margin is applied first and the minimum size last, so the minimum wins where they
        // conflict. With l = 100, r = 300 and a margin of 80, a move by -50 stops at 80 and a move
        // by +250 stops at 290.
        l = std::max(l + x - m_down.x(), mx);
        l = std::min(l, r - kMinimumSize);
    } else if (sx > 0) {
        r = std::min(r + x - m_down.x(), pw - mx);
        r = std::max(r, l + kMinimumSize);
    }
    if (sy < 0) {
        t = std::max(t + y - m_down.y(), my);
        t = std::min(t, b - kMinimumSize);
    } else if (sy > 0) {
        b = std::min(b + y - m_down.y(), ph - my);
        b = std::max(b, t + kMinimumSize);
    }
    // An edge handle offers the side the user does not drag all the room up to the page
    // margin, so a picture keeps its aspect by growing or shrinking that side.
    int w = sx != 0 ? r - l : pw - mx - l;
    // In a view of 1000 x 600 with t = 100, handle 3 offers a height of 600 - 30 - 100 = 470. When
    // FitAspect returns false both sizes are dropped, and the side that is not dragged keeps its
    // length.
    int h = sy != 0 ? b - t : ph - my - t;
    if (m_item->FitAspect(w, h)) {
        // The fitted size is laid out from the edges opposite the handle: handle 0 keeps the right
        // and bottom edges in place. In a direction the handle does not drag, the left or top edge
        // stays, so handle 3 changes the height at the bottom.
        if (sx < 0) {
            l = r - w;
        } else {
            r = l + w;
        }
        if (sy < 0) {
            t = b - h;
        } else {
            b = t + h;
        }
    }
    const QRect frame(l, t, r - l, b - t);
    if (frame != m_frame) {
        PlaceFrame(frame);
    }
}

void TSelecter::HandleMouseUp(int, Qt::MouseButton button, int, int) {
    if (!m_active || button != Qt::LeftButton) {
        return;
    }
    // Taken before the item is resized, so that a press and release that leaves the geometry as it
    // was raises no OnChange.
    const QRect before = m_item->geometry();
    m_item->SetBoundsRect(m_frame);
    // Done before OnChange, so a listener finds the union rectangles up to date.
    if (m_page != nullptr) {
        m_page->Selection().UpdateRects();
    }
    folivo::album::TRdItem* record = m_item->RdItem();
    if (record != nullptr && record->OnChange && m_item->geometry() != before) {
        record->OnChange(record);
    }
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
    // A null item is ignored here, whereas Select and Deselect raise an error for it.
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
        RaisePhotoPage(XLM_MSG("TMultiSelecter", "CanNotSelectNil", "Can not select an nil item!"));
    }
    // Must come before Clear: otherwise selecting a member of a group without add would drop the
    // rest of the group.
    if (Find(item) != nullptr) {
        return;
    }
    if (!add) {
        Clear();
    }
    m_entries.push_back(std::make_unique<TSelecter>(m_page, item));
    UpdateRects();
    // The new selecter made itself active in its constructor. If it joined others, this turns all
    // of them inactive.
    UpdateActive();
}

void TMultiSelecter::Deselect(TPhotoItem* item) {
    if (item == nullptr) {
        RaisePhotoPage(
            XLM_MSG("TMultiSelecter", "CanNotDeselectNil", "Can not deselect an nil item!"));
    }
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [item](const auto& e) { return e->Item() == item; });
    if (it == m_entries.end()) {
        return;
    }
    // Destroying the entry also removes its lines and handles from the page and detaches it from
    // the item's OnBoundsChanged.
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
        // The frames and the item bounds are united separately because they differ during a drag,
        // when the frames have moved and the items have not.
        m_framesRect = m_framesRect.isNull() ? entry->Frame() : m_framesRect.united(entry->Frame());
        const QRect bounds = entry->Item()->geometry();
        m_itemsRect = m_itemsRect.isNull() ? bounds : m_itemsRect.united(bounds);
    }
}

void TMultiSelecter::UpdateActive() {
    if (m_entries.empty()) {
        return;
    }
    const bool single = m_entries.size() == 1;
    for (const auto& entry : m_entries) {
        entry->SetActive(single);
    }
}

void TMultiSelecter::ApplyFrames() {
    for (const auto& entry : m_entries) {
        // If the item reports its new bounds through OnBoundsChanged, FollowItem replaces the
        // frame with the geometry the item really took.
        entry->Item()->SetBoundsRect(entry->Frame());
    }
    UpdateRects();
}

void TMultiSelecter::RaiseFrames() {
    for (const auto& entry : m_entries) {
        // Entries are raised in selection order, so where frames overlap the item selected last
        // has its frame on top.
        entry->RaiseFrame();
    }
}

void TMultiSelecter::OffsetFrames(int dx, int dy) {
    for (const auto& entry : m_entries) {
        // The offset is applied as given and adds up over calls. Page margins are not checked
        // here, so the caller has to limit dx and dy.
        entry->PlaceFrame(entry->Frame().translated(dx, dy));
    }
    UpdateRects();
}

} // namespace folivo::pages
