// Album pages drawn outside the book: printing, print preview, PDF and the web export all
// draw an album page through a temporary page view that belongs to no window.
//
// TPageRenderer keeps one hidden page view for a run of pages. Binding a record to a view
// moves the record's change notifications to that view, so when the renderer goes the
// album manager binds the shown spread again (RefreshViews): the screen looks as before,
// whatever happened in between.
//
// Page ranges and sheet layout are here too, since printing and PDF choose and place pages
// the same way.
//
// Errors: PageRenderException "Page index out of bound!" ("PageIndexErr", looked up through
// the caller's language object when one is given); the page view's own errors pass on.
// Threading: user-interface thread.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QPainter;

namespace folivo::album {
class TAlbumManager;
}
namespace folivo::lang {
class ILangClient;
}
namespace folivo::pages {
class TPhotoItem;
class TPhotoPage;
} // namespace folivo::pages

namespace folivo::exporting {

class PageRenderException : public std::runtime_error {
public:
    explicit PageRenderException(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// The resolution page views are laid out for: point sizes of notes and page numbers turn
// into pixels at this many dots per inch, so a page drawn on a device of another resolution
// is drawn in these units and scaled (see PaintAlbumPage).
inline constexpr int kLayoutDpi = 96;

class TPageRenderer {
public:
    // album: not owned; messages: where "PageIndexErr" is looked up (nullptr: English).
    explicit TPageRenderer(album::TAlbumManager& album, lang::ILangClient* messages = nullptr);
    // Unbinds the hidden view and shows the album's current spread again.
    ~TPageRenderer();
    TPageRenderer(const TPageRenderer&) = delete;
    TPageRenderer& operator=(const TPageRenderer&) = delete;

    // Album page index (from 0) in a 24-bit picture of size.
    QImage Render(int index, QSize size);
    // Album page index painted onto painter, filling target (in the painter's current
    // coordinates). renderSize is the page view's size in pixels: the resolution of the
    // pictures on the page. Notes, page numbers and shapes are drawn as text and lines, so
    // they stay sharp on printers and stay text in a PDF whose writer's resolution is
    // kLayoutDpi. drawItem, when set, is offered each item view first (the painter in the
    // view's pixels); it returns true when it drew the item itself. drawBackground, when set,
    // is offered the page's background picture (its own size; null for none) and the page's
    // rectangle in the view's pixels; it returns true when it drew it there itself.
    // Pictures are loaded only when the view draws them: an item drawItem takes is never
    // decoded.
    using TItemPainter = std::function<bool(pages::TPhotoItem& item, QPainter& painter)>;
    using TBackgroundPainter =
        std::function<bool(const QImage& background, QPainter& painter, const QRect& page)>;
    void Paint(int index, QPainter& painter, const QRectF& target, QSize renderSize,
               const TItemPainter& drawItem = {}, const TBackgroundPainter& drawBackground = {});

private:
    pages::TPhotoPage& Bind(int index, QSize size);

    album::TAlbumManager& m_album;
    lang::ILangClient* m_messages;
    std::unique_ptr<pages::TPhotoPage> m_view;
};

// One page through a renderer of its own: the page's picture, and the shown spread as it
// was afterwards.
QImage RenderAlbumPage(album::TAlbumManager& album, int index, QSize size,
                       lang::ILangClient* messages = nullptr);

// Which pages a print or PDF run takes. Indexes count from 0 (the front cover); odd and
// even refer to those indexes.
enum class TPageRangeKind { prAll = 0, prOdd = 1, prEven = 2, prPages = 3 };

// The indexes 0..pageCount-1 that kind admits, in order; for prPages those with
// from <= i <= to (none when from > to).
std::vector<int> SelectPages(int pageCount, TPageRangeKind kind, int from, int to);

// The largest rectangle of the page's proportions (467 : 594) inside area, centred in it.
QRectF FitPageInto(const QRectF& area);

} // namespace folivo::exporting
