// TPhotoPage: the on-screen view of one page record — background (the page's own picture,
// else the theme's picture of the page's kind), page number, and one item view per item
// record. It routes the mouse: in edit mode (the album's Selectable flag) clicks select and
// drag items; outside it a left click follows the item's link. It also renders itself into
// a 24-bit bitmap for the flipper, printing and export.
//
// TPhotoItems owns the item views of one page view; its order is the paint order and the
// order of the record's items.
//
// Ownership: the page view never owns its record, its partner, its theme or its popup
// menus. A bound record's OnItemAdded and OnBackgroundChanged point at the view, so the
// view must be unbound (SetRdPage(nullptr)) or the record freed before the view goes; the
// destructor unbinds.
//
// Errors: PhotoPageException. Errors inside mouse handling go to the error handler
// (pages/messages.h), never out of the event loop. Threading: user-interface thread.
#pragma once

#include "album/album_collaborators.h"
#include "pages/multi_selector.h"

#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>
class QPainter;

namespace folivo::album {
class TRdItem;
class TRdPage;
} // namespace folivo::album

namespace folivo::pages {

class TPhotoItem;
class TPhotoPage;

class TPhotoItems {
public:
    explicit TPhotoItems(TPhotoPage* page) : m_page(page) {}
    ~TPhotoItems() { Clear(); }
    TPhotoItems(const TPhotoItems&) = delete;
    TPhotoItems& operator=(const TPhotoItems&) = delete;

    // Creates the view the record names, wires its mouse handlers to the page view, loads
    // the record's properties, shows it on top and appends it. On failure the view is freed
    // and the error passed on. A record that names no view raises "No photo item
    // implemented!".
    TPhotoItem* CreateView(folivo::album::TRdItem* item);
    // Raises "Can not found item to delete!" for a view not in the list.
    void Delete(TPhotoItem* view);
    int Count() const { return static_cast<int>(m_views.size()); }
    // Raises "index out of bound!" outside 0..Count-1.
    TPhotoItem* Get(int index) const;
    int IndexOf(const TPhotoItem* view) const;
    void Clear();
    void Relayout();
    // Moves a view to the end (top) or start (bottom) of the paint order.
    void MoveToFront(TPhotoItem* view);
    void MoveToBack(TPhotoItem* view);

private:
    TPhotoPage* m_page;
    std::vector<TPhotoItem*> m_views; // Qt children of the page view, freed by Clear/Delete
};

class TPhotoPage : public QWidget, public folivo::album::IPageView {
    Q_OBJECT
public:
    explicit TPhotoPage(QWidget* parent);
    ~TPhotoPage() override;

    // IPageView
    void SetRdPage(folivo::album::TRdPage* page) override;
    folivo::album::TRdPage* RdPage() const override { return m_rdPage; }
    void SetVisible(bool visible) override { setVisible(visible); }
    void SetTheme(folivo::album::ITheme* theme) override { m_theme = theme; }
    void RefreshThemeBackground() override;
    int Width() const override { return width(); }
    int Height() const override { return height(); }

    folivo::album::ITheme* Theme() const { return m_theme; }
    void SetPartnerPage(TPhotoPage* partner) { m_partner = partner; }
    TPhotoPage* PartnerPage() const { return m_partner; }
    void SetPagePopup(QMenu* menu) { m_pagePopup = menu; }
    void SetItemPopup(QMenu* menu) { m_itemPopup = menu; }
    QMenu* PagePopup() const { return m_pagePopup; }
    QMenu* ItemPopup() const { return m_itemPopup; }

    // Background and page number into rect of painter.
    void DrawPage(QPainter& painter, const QRect& rect);
    // The page number alone, where DrawPage puts it (for a caller that draws the background
    // itself).
    void DrawPageNumber(QPainter& painter);
    // The page and its items in a 24-bit bitmap of the view's size. devicePixelRatio > 1
    // renders at device resolution (the bitmap then has that ratio set) so text stays sharp
    // on HiDPI screens. An unbound view inside a page container shows the container's
    // backdrop for its place; elsewhere it is black.
    void PaintToBitmap(QImage& bitmap, qreal devicePixelRatio = 1.0);
    // Reloads the background and page number. Raises "FRdPage not assigned!" when unbound.
    void ReloadBackground();
    // The record's OnItemAdded: a view for the new item, fitted to its picture, selected.
    void ItemAdded(folivo::album::TRdPage* page, folivo::album::TRdItem* item);

    // Follows an item's link (outside edit mode). Raises "Unknown link to [%s]!" and
    // "Error when link to [%s]!".
    void FollowLink(TPhotoItem* item);

    // The mouse handlers installed on every item view; X, Y in the item's coordinates.
    void ItemMouseDown(TPhotoItem* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                       int x, int y);
    void ItemMouseMove(TPhotoItem* sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift,
                       int x, int y);
    void ItemMouseUp(TPhotoItem* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                     int y);

    // Off (the default): picture items load their pictures as they are bound and sized, so
    // a shown page has them ready. On: they load them when first drawn, so a page drawn by
    // someone who draws some pictures otherwise (a PDF passing JPEGs through) decodes only
    // the pictures it draws.
    void SetPicturesWhenDrawn(bool on) { m_picturesWhenDrawn = on; }
    bool PicturesWhenDrawn() const { return m_picturesWhenDrawn; }

    const QString& PageNumberText() const { return m_pageNumberText; }
    const QImage& Background() const { return m_background; }
    TMultiSelecter& Selection() { return *m_selection; }
    TPhotoItems& Items() { return *m_items; }
    bool Dragging() const { return m_dragging; }
    bool Moved() const { return m_moved; }

    // (this view, page index, visible, page count); (this, -1, false, -1) when unbound.
    std::function<void(TPhotoPage* sender, int pageIndex, bool visible, int pageCount)> OnPageInfo;

    // The page-number font for a view of the given width (size width x 15 div 467).
    static QFont PageNumberFont(int viewWidth);

    // Dynamic property set on a popup menu before it pops up: the page or item view it was
    // opened for (a QObject*).
    static constexpr const char* kPopupComponent = "popupComponent";

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void PopupMenu(QMenu* menu, QObject* component, const QPoint& globalPos);
    // The background stretched to size (logical pixels) at the device pixel ratio, kept
    // until either changes.
    const QImage& ScaledBackground(const QSize& size, qreal ratio);
    bool EditMode() const;

    folivo::album::TRdPage* m_rdPage = nullptr;
    TPhotoPage* m_partner = nullptr;
    folivo::album::ITheme* m_theme = nullptr;
    QPointer<QMenu> m_itemPopup;
    QPointer<QMenu> m_pagePopup;
    QImage m_background;
    QImage m_scaledBackground;
    QString m_pageNumberText;
    bool m_dragging = false;
    bool m_moved = false;
    bool m_picturesWhenDrawn = false;
    QPoint m_downPoint;
    std::unique_ptr<TMultiSelecter> m_selection;
    std::unique_ptr<TPhotoItems> m_items;
};

// The picture that lies under item on its page, cut to rect (page-view pixels): background,
// the page number without shadow, and the views below item. Used by masks. The result has
// size outSize (rect's size when empty), rect's content stretched to it.
QImage RenderBelowItem(TPhotoPage& page, const QRect& rect, const TPhotoItem* item,
                       QSize outSize = {});

} // namespace folivo::pages
