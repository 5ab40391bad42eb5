/*
 * Paints album pages outside the editor through one hidden page view, which is created on first
 * use and bound to one page after another. Render gives a picture, while Paint draws into a
 * caller's painter and lets callbacks replace the background or single items. Binding can take a
 * page's record away from the view that shows it, so the renderer has to be destroyed before the
 * editor relies on its views again. Two helpers choose the pages and fit a page into an area.
 */
#include "export/page_renderer.h"

#include "album/album_manager.h"
#include "album/album_types.h"
#include "lang/xlm_messages.h"
#include "lang/xlm_system.h"
#include "pages/photo_item.h"
#include "pages/photo_page.h"

#include <QPainter>

namespace folivo::exporting {

TPageRenderer::TPageRenderer(album::TAlbumManager& album, lang::ILangClient* messages)
    : m_album(album), m_messages(messages) {}

TPageRenderer::~TPageRenderer() {
    try {
        if (m_view) {
            m_view->SetRdPage(nullptr);
            m_view.reset();
        }
        // Comes after the hidden view has released its record, so the editor's views can take it
        // back.
        m_album.RefreshViews();
    } catch (...) {
        // A destructor passes nothing on; the views are bound again by the next spread.
    }
}

// The returned view is reused: the next call binds it to another page.
pages::TPhotoPage& TPageRenderer::Bind(int index, QSize size) {
    if (index < 0 || index >= m_album.PageCount()) {
        // Looked up in the caller's section: the PDF export and the print manager register it
        // under theirs.
        const lang::TxlmMessageId& message =
            XLM_MSG("TPdfExporter", "PageIndexErr", "Page index out of bound!");
        throw PageRenderException(m_messages != nullptr ? m_messages->GetMessage(message)
                                                        : message.Text);
    }
    if (!m_view) {
        m_view = std::make_unique<pages::TPhotoPage>(nullptr);
        m_view->SetTheme(m_album.Theme());
        m_view->SetPicturesWhenDrawn(true);
    }
    m_view->SetRdPage(nullptr);
    // At least 1 x 1, which also keeps Paint from dividing by zero.
    m_view->resize(size.expandedTo(QSize(1, 1)));
    m_view->SetRdPage(m_album.Pages(index));
    return *m_view;
}

QImage TPageRenderer::Render(int index, QSize size) {
    QImage picture;
    Bind(index, size).PaintToBitmap(picture);
    return picture;
}

void TPageRenderer::Paint(int index, QPainter& painter, const QRectF& target, QSize renderSize,
                          const TItemPainter& drawItem, const TBackgroundPainter& drawBackground) {
    pages::TPhotoPage& view = Bind(index, renderSize);
    const QSize size = view.size();
    painter.save();
    painter.translate(target.topLeft());
    // Each axis has its own factor: a 100 x 100 view on a 200 x 300 target is scaled by 2 and 3,
    // so unequal proportions stretch the page.
    painter.scale(target.width() / size.width(), target.height() / size.height());
    painter.setClipRect(QRect(QPoint(0, 0), size), Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A callback that returns true has drawn the background, leaving just the page number to add;
    // false or no callback means the normal drawing. Items follow the same rule.
    if (drawBackground && drawBackground(view.Background(), painter, view.rect())) {
        view.DrawPageNumber(painter);
    } else {
        view.DrawPage(painter, view.rect());
    }
    for (int i = 0; i < view.Items().Count(); ++i) {
        pages::TPhotoItem* item = view.Items().Get(i);
        if (!drawItem || !drawItem(*item, painter)) {
            item->DrawTo(painter, item->geometry());
        }
    }
    painter.restore();
}

QImage RenderAlbumPage(album::TAlbumManager& album, int index, QSize size,
                       lang::ILangClient* messages) {
    TPageRenderer renderer(album, messages);
    return renderer.Render(index, size);
}

// Indexes count from 0 and both ends are included. Of five pages, prOdd takes 1 and 3, and prPages
// from 2 to 9 takes 2, 3 and 4; from above to takes none.
std::vector<int> SelectPages(int pageCount, TPageRangeKind kind, int from, int to) {
    std::vector<int> pages;
    for (int i = 0; i < pageCount; ++i) {
        const bool take = kind == TPageRangeKind::prAll ||
                          (kind == TPageRangeKind::prOdd && i % 2 == 1) ||
                          (kind == TPageRangeKind::prEven && i % 2 == 0) ||
                          (kind == TPageRangeKind::prPages && from <= i && i <= to);
        if (take) {
            pages.push_back(i);
        }
    }
    return pages;
}

QRectF FitPageInto(const QRectF& area) {
    const qreal pageW = album::kReferencePageWidth;
    const qreal pageH = album::kReferencePageHeight;
    // The smaller ratio wins, so the whole page fits and the spare room is split evenly on both
    // sides.
    const qreal scale = std::min(area.width() / pageW, area.height() / pageH);
    const QSizeF size(pageW * scale, pageH * scale);
    return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

} // namespace folivo::exporting
