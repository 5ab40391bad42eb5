/*
 * Shows one album page as a widget: the page paints background and number, and a child view per
 * record item paints itself on top. SetRdPage ties the record to the widget by loading the
 * background, building the views in record order and installing callbacks, so that later items and
 * background changes arrive by themselves. The order of TPhotoItems' list is the stacking order,
 * and both PaintToBitmap and RenderBelowItem rely on it. Mouse events of the views come back to
 * the page, which edits through the selection in edit mode and follows links otherwise. Views
 * point at records they do not own, so they are freed before the page lets go of its record.
 */
#include "pages/photo_page.h"

#include "album/album_manager.h"
#include "album/property_text.h"
#include "album/rd_item.h"
#include "album/rd_page.h"
#include "pages/image_photo_item.h"
#include "pages/link_target.h"
#include "pages/media_photo_item.h"
#include "pages/page_container.h"
#include "pages/photo_page_exception.h"
#include "pages/shape_photo_item.h"
#include "pages/text_photo_item.h"
#include "resources/image_loader.h"
#include "resources/smooth_scale.h"
#include "shell/messages.h"

#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace folivo::pages {

using folivo::album::TItemViewClass;
using folivo::album::TRdItem;
using folivo::album::TRdPage;

namespace {
const QString kPageSection = QStringLiteral("TPhotoPage");
const QString kItemsSection = QStringLiteral("TPhotoItems");

// A drag starts once the group has moved more than this many pixels.
constexpr int kDragThreshold = 5;

[[noreturn]] void RaiseNoView() {
    RaisePhotoPage(XLM_MSG("TPhotoPage", "NoPhotoItemImplemented", "No photo item implemented!"));
}

// The page and album exceptions carry their text as a QString, so it is taken from there; other
// exceptions give their what() text, read as UTF-8.
QString ErrorText(const std::exception& error) {
    if (const auto* page = dynamic_cast<const PhotoPageException*>(&error)) {
        return page->Message();
    }
    if (const auto* album = dynamic_cast<const folivo::album::AlbumManagerException*>(&error)) {
        return album->Message();
    }
    return QString::fromUtf8(error.what());
}

// The page number as drawn: index a shows "a" when 0 < a < count - 1; covers show none.
QString PageNumberOf(const TRdPage& page) {
    const int index = page.PageIndex();
    // Without a manager the count is 0 and no index passes the test below. With four pages, 1 and
    // 2 show a number, while 0 and 3 do not.
    const int count = page.Manager() != nullptr ? page.Manager()->PageCount() : 0;
    return (index > 0 && index < count - 1) ? QString::number(index) : QString();
}
} // namespace

// ---------------------------------------------------------------------------------------
// TPhotoItems

TPhotoItem* TPhotoItems::CreateView(TRdItem* item) {
    // Builds the view that matches the record's class, wires it to the page, loads it and puts it
    // on top. An item without a view class raises before anything has been created.
    TPhotoItem* view = nullptr;
    switch (item->ViewClass()) {
    case TItemViewClass::vcImagePhotoItem:
        view = new TImagePhotoItem(item, m_page);
        break;
    case TItemViewClass::vcTextPhotoItem:
        view = new TTextPhotoItem(item, m_page);
        break;
    case TItemViewClass::vcShapePhotoItem:
        view = new TShapePhotoItem(item, m_page);
        break;
    case TItemViewClass::vcMediaPhotoItem:
        view = new TMediaPhotoItem(item, m_page);
        break;
    case TItemViewClass::vcNone:
        RaiseNoView();
    }
    // From here on a failure, such as one while loading, deletes the new view and passes the
    // exception on, so the caller is not left with a half-made child widget.
    try {
        TPhotoPage* page = m_page;
        view->OnMouseDown = [page](TPhotoItem* s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x,
                                   int y) { page->ItemMouseDown(s, b, m, x, y); };
        view->OnMouseMove = [page](TPhotoItem* s, Qt::MouseButtons b, Qt::KeyboardModifiers m,
                                   int x, int y) { page->ItemMouseMove(s, b, m, x, y); };
        view->OnMouseUp = [page](TPhotoItem* s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x,
                                 int y) { page->ItemMouseUp(s, b, m, x, y); };
        // Called here and not from the base constructor, where a virtual call would not reach the
        // derived class. The view is not in m_views yet, so RenderBelowItem, if asked for it now,
        // draws the views already there.
        view->LoadFromItem(item);
        // Qt does not show a child added to a visible parent until it is told to.
        view->show();
        view->raise();
        m_views.push_back(view);
        // Selection frames stay above every item view.
        m_page->Selection().RaiseFrames();
    } catch (...) {
        delete view;
        throw;
    }
    return view;
}

void TPhotoItems::Delete(TPhotoItem* view) {
    const auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end()) {
        RaisePhotoPage(
            XLM_MSG("TPhotoItems", "CanNotFoundItemToDelete", "Can not found item to delete!"));
    }
    // The handlers go first, so that no mouse event reaches the page from a view being removed.
    // The view also leaves the list before it is freed, so the list does not hold a dead pointer
    // while the destructor runs.
    view->OnMouseDown = nullptr;
    view->OnMouseMove = nullptr;
    view->OnMouseUp = nullptr;
    m_views.erase(it);
    delete view;
}

TPhotoItem* TPhotoItems::Get(int index) const {
    if (index < 0 || index >= Count()) {
        RaisePhotoPage(XLM_MSG("TPhotoItems", "IndexOutOfBound", "index out of bound!"));
    }
    return m_views[index];
}

int TPhotoItems::IndexOf(const TPhotoItem* view) const {
    const auto it = std::find(m_views.begin(), m_views.end(), view);
    return it == m_views.end() ? -1 : int(it - m_views.begin());
}

void TPhotoItems::Clear() {
    // The list is emptied before the first view is freed, so code that runs during the destruction
    // finds no views instead of dangling pointers.
    std::vector<TPhotoItem*> views;
    views.swap(m_views);
    for (TPhotoItem* view : views) {
        delete view;
    }
}

// Places the views from their records without writing back. Repeated resizing therefore does not
// add up truncation errors in the records.
void TPhotoItems::Relayout() {
    for (TPhotoItem* view : m_views) {
        view->UpdateBounds();
    }
}

void TPhotoItems::MoveToFront(TPhotoItem* view) {
    // An unknown view is ignored here, whereas Delete raises for it. List and widget stacking are
    // changed together, because bitmaps are painted in list order and the screen in widget order.
    // The record's own item order is not touched.
    const int index = IndexOf(view);
    if (index < 0) {
        return;
    }
    m_views.erase(m_views.begin() + index);
    m_views.push_back(view);
    view->raise();
    m_page->Selection().RaiseFrames();
}

void TPhotoItems::MoveToBack(TPhotoItem* view) {
    const int index = IndexOf(view);
    if (index < 0) {
        return;
    }
    m_views.erase(m_views.begin() + index);
    m_views.insert(m_views.begin(), view);
    // Nothing has moved up, so the selection frames need no raising here.
    view->lower();
}

// ---------------------------------------------------------------------------------------
// TPhotoPage

TPhotoPage::TPhotoPage(QWidget* parent)
    : QWidget(parent), m_selection(std::make_unique<TMultiSelecter>(this)),
      m_items(std::make_unique<TPhotoItems>(this)) {
    // Qt no longer clears the widget before painting, so DrawPage has to cover the whole area
    // itself; it fills with white when there is no picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TPhotoPage::~TPhotoPage() {
    // The callbacks capture this page and would be called on a dead object if the record lived
    // longer. The views are then freed while the selection and the item list still exist; left to
    // Qt, child widgets would go only in the base destructor, after these members.
    if (m_rdPage != nullptr) {
        m_rdPage->OnItemAdded = nullptr;
        m_rdPage->OnBackgroundChanged = nullptr;
    }
    m_selection->Clear();
    m_items->Clear();
}

bool TPhotoPage::EditMode() const {
    return m_rdPage != nullptr && m_rdPage->Selectable();
}

void TPhotoPage::SetRdPage(TRdPage* page) {
    // Binding the page that is already bound does nothing, not even a reload. Otherwise the old
    // page is let go completely before the new one is taken up, and null just unbinds.
    if (page == m_rdPage) {
        return;
    }
    if (m_rdPage != nullptr) {
        // The selection entries point at item views, so they must go before the views are freed.
        m_selection->Clear();
        m_items->Clear();
        m_rdPage->OnItemAdded = nullptr;
        m_rdPage->OnBackgroundChanged = nullptr;
        m_rdPage = nullptr;
    }
    if (page != nullptr) {
        // The record and its background come first, so that masked pictures are cut out
        // over this page's background and not the previous one.
        m_rdPage = page;
        try {
            ReloadBackground();
            for (int i = 0; i < page->ItemCount(); ++i) {
                TRdItem* item = page->Items(i);
                if (item->ViewClass() == TItemViewClass::vcNone) {
                    RaiseNoView();
                }
                m_items->CreateView(item);
            }
        } catch (...) {
            // Leave the view unbound and empty: views of a half-bound page would outlive
            // their binding and point at records the next binding does not own, and the
            // background and number of an earlier page must not stay on an empty one.
            m_items->Clear();
            m_rdPage = nullptr;
            m_background = QImage();
            m_scaledBackground = QImage();
            m_pageNumberText.clear();
            update();
            throw;
        }
        // Installed only once every view exists, so a bind that failed leaves no callback behind
        // on the record.
        page->OnItemAdded = [this](TRdPage* p, TRdItem* item) { ItemAdded(p, item); };
        page->OnBackgroundChanged = [this](TRdPage*) { ReloadBackground(); };
    }
    // Reached only after a successful bind or an unbind, since a failed bind has thrown by now. An
    // unbound page reports index -1 and count -1.
    if (OnPageInfo) {
        if (page != nullptr) {
            const int count = page->Manager() != nullptr ? page->Manager()->PageCount() : 0;
            OnPageInfo(this, page->PageIndex(), true, count);
        } else {
            OnPageInfo(this, -1, false, -1);
        }
    }
}

void TPhotoPage::ReloadBackground() {
    if (m_rdPage == nullptr) {
        RaisePhotoPage(XLM_MSG("TPhotoPage", "FRdPageNotAssigned", "FRdPage not assigned!"));
    }
    // The cache key tells whether the picture below is the same image data as before, without
    // comparing pixels.
    const qint64 before = m_background.cacheKey();
    bool loaded = false;
    if (!m_rdPage->Background.isEmpty()) {
        try {
            // Loaded into a local image, so a file that fails halfway leaves m_background as it
            // was. The failure is not reported; the theme's picture for this kind of page takes
            // over.
            QImage picture;
            folivo::resources::TImageLoader().LoadFromFile(m_rdPage->Background, picture);
            m_background = std::move(picture);
            loaded = true;
        } catch (const std::exception&) {
        }
    }
    if (!loaded && m_theme != nullptr) {
        m_background = m_theme->Picture(m_rdPage->Kind);
    }
    // The same picture again (the theme's, page after page): its scaled copy still holds, and
    // a printer given the very same picture keeps one copy of it.
    if (m_background.cacheKey() != before) {
        m_scaledBackground = QImage();
    }
    m_pageNumberText = PageNumberOf(*m_rdPage);
    update();
}

void TPhotoPage::RefreshThemeBackground() {
    // A page whose own background file exists keeps it when the theme changes; the others take the
    // new theme's picture.
    if (m_rdPage == nullptr || QFileInfo::exists(m_rdPage->Background)) {
        return;
    }
    if (m_theme != nullptr) {
        m_background = m_theme->Picture(m_rdPage->Kind);
        m_scaledBackground = QImage();
    }
    update();
}

// Keeps one scaled copy and makes it again when the wanted pixel size differs: 467 x 594 at ratio
// 1.5 needs 701 x 891. Only the size is compared, so whoever changes m_background must also clear
// the copy. The result is null without a background or when scaling fails, and the reference
// refers to the member, which the next call may replace.
const QImage& TPhotoPage::ScaledBackground(const QSize& size, qreal ratio) {
    // Scaled to device pixels, so a HiDPI screen shows the background sharp.
    const QSize pixels(qRound(size.width() * ratio), qRound(size.height() * ratio));
    if (m_scaledBackground.size() != pixels) {
        m_scaledBackground = QImage();
        if (!m_background.isNull() && !pixels.isEmpty()) {
            try {
                m_scaledBackground = folivo::resources::SmoothScale(m_background, pixels)
                                         .convertToFormat(QImage::Format_RGB32);
            } catch (const std::exception&) {
            }
        }
    }
    // With the ratio set, the painter draws the larger image at its logical size.
    m_scaledBackground.setDevicePixelRatio(ratio);
    return m_scaledBackground;
}

QFont TPhotoPage::PageNumberFont(int viewWidth) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
    // The size is 15 points at the reference width and grows in proportion. The lower bound of 1
    // matters on very narrow pages, because Qt rejects a point size of 0.
    font.setPointSize(std::max(1, viewWidth * 15 / folivo::album::kReferencePageWidth));
    return font;
}

// Uses only the size of rect and draws from the origin. The page number is placed by the widget's
// own size, so rect should have that size, as it does in both callers here.
void TPhotoPage::DrawPage(QPainter& painter, const QRect& rect) {
    const QSize size(rect.width(), rect.height());
    const qreal ratio = painter.device() != nullptr
                            ? std::max<qreal>(1.0, painter.device()->devicePixelRatioF())
                            : 1.0;
    const QImage& background = ScaledBackground(size, ratio);
    if (background.isNull()) {
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    } else {
        painter.drawImage(QPoint(0, 0), background);
    }
    DrawPageNumber(painter);
}

void TPhotoPage::DrawPageNumber(QPainter& painter) {
    if (m_pageNumberText.isEmpty()) {
        return;
    }
    painter.save();
    painter.setFont(PageNumberFont(width()));
    const QFontMetrics metrics = painter.fontMetrics();
    const int tw = metrics.horizontalAdvance(m_pageNumberText);
    const int th = metrics.height();
    // Centred, with its top two text heights above the lower edge: on a page 594 high with text 20
    // high, y is 554 and one text height stays free below.
    const int x = (width() - tw) / 2;
    const int y = height() - 2 * th;
    // The silver copy, one pixel right and down, is drawn first and becomes the shadow under the
    // black text.
    painter.setPen(QColor(192, 192, 192));
    painter.drawText(QRect(x + 1, y + 1, tw, th), Qt::AlignLeft | Qt::AlignTop, m_pageNumberText);
    painter.setPen(Qt::black);
    painter.drawText(QRect(x, y, tw, th), Qt::AlignLeft | Qt::AlignTop, m_pageNumberText);
    painter.restore();
}

void TPhotoPage::PaintToBitmap(QImage& bitmap, qreal devicePixelRatio) {
    const qreal ratio = std::max<qreal>(devicePixelRatio, 1.0);
    // The image is sized in device pixels, 934 x 1188 for a page of 467 x 594 at ratio 2, while
    // the drawing below goes on in widget coordinates. A ratio below 1 counts as 1.
    QImage work(QSize(qRound(width() * ratio), qRound(height() * ratio)), QImage::Format_RGB32);
    work.setDevicePixelRatio(ratio);
    // A page without width or height gives a null image, which cannot be painted on, so the caller
    // gets a null bitmap.
    if (work.isNull()) {
        bitmap = QImage();
        return;
    }
    {
        QPainter painter(&work);
        if (m_rdPage != nullptr) {
            DrawPage(painter, rect());
            // Back to front in list order. The views are drawn directly and not grabbed from the
            // screen, so selection frames do not get into the picture.
            for (int i = 0; i < m_items->Count(); ++i) {
                TPhotoItem* view = m_items->Get(i);
                view->DrawTo(painter, view->geometry());
            }
        } else if (auto* container = qobject_cast<TPageContainer*>(parentWidget())) {
            // The container is handed the image itself, and an image can have only one active
            // painter, so this one must end first.
            painter.end();
            container->PaintBackgroundTo(work, geometry());
        } else {
            painter.fillRect(rect(), Qt::black);
        }
    }
    // 24 bits per pixel, as every consumer of page pictures expects.
    bitmap = work.convertToFormat(QImage::Format_RGB888);
    bitmap.setDevicePixelRatio(ratio);
}

void TPhotoPage::ItemAdded(TRdPage*, TRdItem* item) {
    if (item->ViewClass() == TItemViewClass::vcNone) {
        RaiseNoView();
    }
    // Runs when the bound record reports a new item: makes its view, corrects its shape and
    // selects it.
    TPhotoItem* view = m_items->CreateView(item);
    int w = view->width();
    int h = view->height();
    if (view->FitAspect(w, h)) {
        // Tracking is on, so the fitted size also goes into the record. A 4:3 picture added as 200
        // x 200 pixels becomes 200 x 150 there too.
        view->SetBoundsRect(QRect(view->pos(), QSize(w, h)));
    }
    if (m_partner != nullptr) {
        // Only one of the two facing pages keeps a selection.
        m_partner->Selection().Clear();
    }
    m_selection->Select(view, true);
}

void TPhotoPage::FollowLink(TPhotoItem* item) {
    if (item == nullptr || item->RdItem() == nullptr) {
        return;
    }
    const QString& link = item->RdItem()->Link;
    if (!link.contains(QLatin1String("<$"))) {
        return; // no link text at all (a pasted item without LINK): nothing to follow
    }
    // A link "<$P>3" splits into kind P and value 3. The kinds N (none), P (page) and U (address)
    // are compared without regard to case; another kind raises.
    const TLinkParts parts = SplitLink(link);
    if (parts.Kind.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) {
        return;
    }
    if (parts.Kind.compare(QLatin1String("P"), Qt::CaseInsensitive) == 0) {
        const int index = folivo::album::StrToInt(parts.Value.trimmed());
        // Turning pages rebinds the pages and frees their item views, the clicked one among
        // them, whose mouse handler is still running: turn once the event has been handled.
        QMetaObject::invokeMethod(
            this,
            [this, index] {
                // This runs from the event loop, outside the try block of ItemMouseDown, so errors
                // must be caught here. The record is checked again because the page may have been
                // unbound in the meantime; if the page itself is gone, Qt drops the call.
                try {
                    if (m_rdPage != nullptr && m_rdPage->Manager() != nullptr) {
                        m_rdPage->Manager()->FlipTo(index);
                    }
                } catch (const std::exception& error) {
                    shell::ShowError(ErrorText(error), window());
                }
            },
            Qt::QueuedConnection);
        return;
    }
    if (parts.Kind.compare(QLatin1String("U"), Qt::CaseInsensitive) == 0) {
        if (!OpenLinkTarget(window(), parts.Value)) {
            RaisePhotoPage(XLM_MSG("TPhotoPage", "ErrorWhenLink", "Error when link to [%s]!"),
                           {parts.Value});
        }
        return;
    }
    RaisePhotoPage(XLM_MSG("TPhotoPage", "UnknownLink", "Unknown link to [%s]!"), {parts.Value});
}

void TPhotoPage::PopupMenu(QMenu* menu, QObject* component, const QPoint& globalPos) {
    // Set before the menu opens, because popup() returns at once and the chosen action runs later;
    // the property then tells which object the menu was opened for.
    menu->setProperty(kPopupComponent, QVariant::fromValue<QObject*>(component));
    menu->popup(globalPos);
}

void TPhotoPage::mousePressEvent(QMouseEvent* event) {
    if (m_partner != nullptr) {
        m_partner->Selection().Clear();
    }
    // A press on the empty page ends the selection unless Shift is held. Presses on items arrive
    // through ItemMouseDown instead.
    if (EditMode()) {
        m_selection->ClearUnlessShift(event->modifiers().testFlag(Qt::ShiftModifier));
    }
    if (event->button() == Qt::RightButton && m_pagePopup) {
        PopupMenu(m_pagePopup, this, event->globalPosition().toPoint());
    }
    QWidget::mousePressEvent(event);
}

void TPhotoPage::ItemMouseDown(TPhotoItem* sender, Qt::MouseButton button,
                               Qt::KeyboardModifiers shift, int x, int y) {
    // Qt does not support exceptions leaving an event handler, so errors end in a message box here
    // and in ItemMouseUp.
    try {
        if (EditMode()) {
            if (m_partner != nullptr) {
                m_partner->Selection().Clear();
            }
            m_selection->Click(sender, shift.testFlag(Qt::ShiftModifier));
            // Asked after the click has been applied: a drag begins only if the item is selected
            // now. The point is kept in the item's own coordinates.
            if (m_selection->Find(sender) != nullptr) {
                m_dragging = true;
                m_downPoint = QPoint(x, y);
            }
            if (button == Qt::RightButton && m_itemPopup) {
                PopupMenu(m_itemPopup, sender, sender->mapToGlobal(QPoint(x, y)));
            }
            m_moved = false;
            return;
        }
        if (button == Qt::LeftButton) {
            FollowLink(sender);
        } else if (button == Qt::RightButton && m_pagePopup) {
            PopupMenu(m_pagePopup, this, sender->mapToGlobal(QPoint(x, y)));
        }
    } catch (const std::exception& error) {
        shell::ShowError(ErrorText(error), window());
    }
}

void TPhotoPage::ItemMouseMove(TPhotoItem* sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers,
                               int x, int y) {
    if (!EditMode() || sender == nullptr || !buttons.testFlag(Qt::LeftButton) || !m_dragging) {
        return;
    }
    // During the drag only the frames move and the items stay put. The mouse offset is therefore
    // the whole distance since the press, and the target is worked out from the items' rectangle
    // each time instead of adding up steps.
    const QRect frames = m_selection->FramesRect();
    const QRect items = m_selection->ItemsRect();
    if (frames.isNull() || items.isNull()) {
        return;
    }
    const QPoint margins = ItemMargins(width(), height());
    const int mx = margins.x();
    const int my = margins.y();
    // Left and top of the moved group, first shifted inside the margin; then the shifted right
    // and bottom edges push it back. A group wider than the inner area thus rests at the
    // right margin, wherever the mouse goes.
    int left = std::max(items.left() + (x - m_downPoint.x()), mx);
    int top = std::max(items.top() + (y - m_downPoint.y()), my);
    // For a group at 100, 80 wide, on a page of 467 with margin 10, an offset of 400 gives left
    // 500 and right 580. That is 123 beyond 457, so left becomes 377.
    const int right = left + items.width();
    const int bottom = top + items.height();
    if (right > width() - mx) {
        left -= right - (width() - mx);
    }
    if (bottom > height() - my) {
        top -= bottom - (height() - my);
    }
    // Six pixels along either axis start the movement, five do not, which keeps a slightly shaky
    // click from shifting items. Once started, single pixels count.
    if (!m_moved) {
        m_moved = std::abs(left - frames.left()) > kDragThreshold ||
                  std::abs(top - frames.top()) > kDragThreshold;
    }
    if (m_moved && (left != frames.left() || top != frames.top())) {
        m_selection->OffsetFrames(left - frames.left(), top - frames.top());
    }
}

void TPhotoPage::ItemMouseUp(TPhotoItem* sender, Qt::MouseButton button, Qt::KeyboardModifiers,
                             int x, int y) {
    try {
        if (EditMode() && button == Qt::LeftButton && m_dragging && sender != nullptr) {
            if (m_partner != nullptr && !m_partner->isHidden() && m_partner->RdPage() != nullptr &&
                parentWidget() != nullptr) {
                // The partner's geometry is in the coordinates of the common parent, so the drop
                // point is mapped there before comparing.
                const QPoint p = sender->mapTo(parentWidget(), QPoint(x, y));
                const QRect r = m_partner->geometry();
                if (p.x() > r.left() && p.x() < r.left() + r.width() && p.y() > r.top() &&
                    p.y() < r.top() + r.height()) {
                    // The records are collected before the first copy is made. AddCopy can lead to
                    // the partner's ItemAdded, which clears the selection of its own partner, and
                    // that may be the selection being read here.
                    std::vector<TRdItem*> dragged;
                    for (int i = 0; i < m_selection->Count(); ++i) {
                        dragged.push_back(m_selection->Get(i)->Item()->RdItem());
                    }
                    for (TRdItem* item : dragged) {
                        m_partner->RdPage()->AddCopy(*item);
                    }
                    return; // the dragged items stay where they were
                }
            }
            if (TSelecter* entry = m_selection->Find(sender)) {
                // A click without movement leaves frame and item equal, so nothing is applied and
                // OnChange is not fired.
                if (entry->Frame() != sender->geometry()) {
                    m_selection->ApplyFrames();
                    m_selection->UpdateRects();
                    if (TRdItem* item = sender->RdItem(); item != nullptr && item->OnChange) {
                        item->OnChange(item);
                    }
                }
            }
        }
    } catch (const std::exception& error) {
        shell::ShowError(ErrorText(error), window());
    }
    // Also reached after an error has been shown, so a failed drop does not leave the drag
    // running.
    m_dragging = false;
    m_moved = false;
}

void TPhotoPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Only background and number are painted here; the item views are child widgets and paint
    // themselves.
    DrawPage(painter, rect());
}

void TPhotoPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_items->Relayout();
}

// ---------------------------------------------------------------------------------------

QImage RenderBelowItem(TPhotoPage& page, const QRect& rect, const TPhotoItem* item, QSize outSize) {
    // Draws what lies under an item and returns the part inside rect: background, page number and
    // the views before the item in the list. When the item is null or not listed yet, every listed
    // view is drawn. The image is at least 1 x 1, so that there is something to paint on.
    QImage work(page.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    work.fill(Qt::white);
    {
        QPainter painter(&work);
        TRdPage* record = page.RdPage();
        QImage background = page.Background();
        if (background.isNull() && record != nullptr && page.Theme() != nullptr) {
            background = page.Theme()->Picture(record->Kind);
        }
        // Scaled anew to the page's logical size, which leaves the page's cached copy alone. If
        // scaling fails, the white fill remains.
        if (!background.isNull() && !page.size().isEmpty()) {
            try {
                painter.drawImage(QPoint(0, 0),
                                  folivo::resources::SmoothScale(background, page.size()));
            } catch (const std::exception&) {
            }
        }
        if (record != nullptr && !PageNumberOf(*record).isEmpty()) {
            painter.setFont(TPhotoPage::PageNumberFont(page.width()));
            const QFontMetrics metrics = painter.fontMetrics();
            const QString text = page.PageNumberText();
            const int tw = metrics.horizontalAdvance(text);
            const int th = metrics.height();
            painter.setPen(Qt::black);
            painter.drawText(QRect((page.width() - tw) / 2, page.height() - 2 * th, tw, th),
                             Qt::AlignLeft | Qt::AlignTop, PageNumberOf(*record));
        }
        for (int i = 0; i < page.Items().Count(); ++i) {
            TPhotoItem* view = page.Items().Get(i);
            // The list runs from back to front, so the item itself and whatever lies above it are
            // left out.
            if (view == item) {
                break;
            }
            view->DrawTo(painter, view->geometry());
        }
    }
    // Without a size of its own, or with the same one, the result is a plain cut-out.
    if (outSize.isEmpty() || outSize == rect.size()) {
        return work.copy(rect).convertToFormat(QImage::Format_RGB888);
    }
    // Only as large as asked: an item far larger than its page must not cost its own size.
    QImage out(outSize, QImage::Format_RGB888);
    // Parts of rect that reach beyond the page stay white, and so does the whole result for an
    // empty rect, which must not get to the divisions below.
    out.fill(Qt::white);
    if (!rect.isEmpty()) {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The translation is in page pixels and takes effect before the scaling. For a rect of 400
        // x 200 at (50, 20) and an output of 100 x 50, page point (50, 20) lands on (0, 0) and
        // (450, 220) on (100, 50).
        painter.scale(double(outSize.width()) / rect.width(),
                      double(outSize.height()) / rect.height());
        painter.translate(-rect.topLeft());
        painter.drawImage(QPoint(0, 0), work);
    }
    return out;
}

} // namespace folivo::pages
