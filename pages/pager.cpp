/*
 * Draws the stacked leaf edges beside and below a page and turns the page on a click. The attached
 * page view reports its index, visibility and page count through OnPageInfo; PageInfo turns these
 * into edge counts, shows or hides the strip and repaints it. The base class handles attaching,
 * painting and the mouse, while the left and right subclasses supply the drawing, the hint and the
 * direction of the turn.
 */
#include "pages/pager.h"

#include "album/album_manager.h"
#include "album/rd_page.h"
#include "lang/xlm_object.h"
#include "pages/page_resources.h"
#include "pages/photo_page.h"
#include "shell/messages.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace folivo::pages {

namespace {
// At most this many edges are drawn on either side of the book.
constexpr int kMaxEdges = 6;
const QColor kEdgeGrey(128, 128, 128);

// A line as the edges were first drawn: from (x1, y1) up to, not including, (x2, y2).
// Only horizontal and vertical lines occur here.
void EdgeLine(QPainter& painter, int x1, int y1, int x2, int y2) {
    // Without this return, an empty line would still paint one pixel.
    if (x1 == x2 && y1 == y2) {
        return;
    }
    // QPainter includes the end point, so it is pulled back one pixel along the line's direction.
    // A line from (0, 0) to (5, 0) covers x = 0 to 4.
    const int dx = (x2 > x1) - (x2 < x1);
    const int dy = (y2 > y1) - (y2 < y1);
    painter.drawLine(x1, y1, x2 - dx, y2 - dy);
}
} // namespace

// An odd page count is rounded up to whole leaves. With 8 pages and index 3, one edge is turned
// out of a total of 3, which leaves 2 on the right. With 20 pages the stack is scaled to 6 edges:
// index 10 gives 10 * 6 / 20 = 3.
TEdgeCounts ComputeEdgeCounts(int a, int c) {
    TEdgeCounts counts;
    if (c % 2 != 0) {
        ++c;
    }
    if (c / 2 > kMaxEdges) {
        counts.Turned = int(qint64(a) * kMaxEdges / c);
        // Scaling can round an early page down to nothing: index 3 of 20 gives 18 / 20 = 0. One
        // edge is then shown, since a leaf has been turned.
        if (a > 1 && counts.Turned <= 0) {
            counts.Turned = 1;
        }
        counts.Total = a < 0 ? 0 : kMaxEdges;
    } else {
        counts.Turned = a / 2;
        counts.Total = a < 0 ? 0 : (c - 2) / 2;
    }
    return counts;
}

TPagger::TPagger(QWidget* parent)
    : QWidget(parent),
      m_xlm(std::make_unique<folivo::lang::TxlmObject>(this, QStringLiteral("TPagger"))) {
    setCursor(HandPointCursor());
    hide();
    m_xlm->OnLanguageChanged = [this](folivo::lang::TxlmObject*) { UpdateHint(); };
}

TPagger::~TPagger() {
    // The page's callback captures this pagger, so it must be cleared here. The attached page
    // therefore has to be alive still, or have been detached earlier.
    Attach(nullptr);
}

void TPagger::Attach(TPhotoPage* page) {
    if (m_page != nullptr) {
        m_page->OnPageInfo = nullptr;
    }
    m_page = page;
    if (m_page != nullptr) {
        m_page->OnPageInfo = [this](TPhotoPage* s, int a, bool v, int c) { PageInfo(s, a, v, c); };
    }
}

void TPagger::PageInfo(TPhotoPage*, int pageIndex, bool visible, int pageCount) {
    const TEdgeCounts counts = ComputeEdgeCounts(pageIndex, pageCount);
    m_turned = counts.Turned;
    m_total = counts.Total;
    setVisible(visible);
    update();
}

void TPagger::paintEvent(QPaintEvent*) {
    if (m_page == nullptr) {
        return;
    }
    QPainter painter(this);
    DrawEdges(painter, m_page->rect());
}

void TPagger::mousePressEvent(QMouseEvent* event) {
    if (event->buttons().testFlag(Qt::RightButton) && m_popup) {
        // The property tells the shared menu's handlers which widget it was opened from, so it is
        // set before the menu appears.
        m_popup->setProperty(TPhotoPage::kPopupComponent, QVariant::fromValue<QObject*>(this));
        m_popup->popup(event->globalPosition().toPoint());
    }
    m_pressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TPagger::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // A click counts only if the left button went down on this pagger and is released inside it;
    // dragging off cancels it.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click && m_page != nullptr) {
        // Exceptions must not travel through Qt's event dispatch, so a failed turn ends in a
        // message box here.
        try {
            Flip();
        } catch (const std::exception& error) {
            shell::ShowError(QString::fromUtf8(error.what()), window());
        }
    }
}

// ---------------------------------------------------------------------------------------

TLeftPagger::TLeftPagger(QWidget* parent) : TPagger(parent) {
    // Called from the subclass because a virtual call in the base constructor would not reach this
    // override.
    UpdateHint();
}

void TLeftPagger::UpdateHint() {
    setToolTip(Xlm().GetMessage(XLM_MSG("TPagger", "FlipToPrevious", "Flip to Previous Page")));
}

void TLeftPagger::Flip() {
    // A click does nothing while the view has no page or the page has no album.
    if (Page()->RdPage() != nullptr && Page()->RdPage()->Manager() != nullptr) {
        Page()->RdPage()->Manager()->FlipToPrevious();
    }
}

void TLeftPagger::DrawEdges(QPainter& painter, const QRect& pageRect) {
    const int w = pageRect.width();
    const int h = pageRect.height();
    const int pw = width();
    painter.setPen(Qt::black);
    EdgeLine(painter, pw, 0, pw - w - 1, 0);
    EdgeLine(painter, pw - w - 1, 0, pw - w - 1, h + 1);
    EdgeLine(painter, pw - w - 1, h + 1, pw, h + 1);
    // The page is aligned to the strip's right side, and x0 is the column of its black outline.
    // With a strip of 483 and a page of 467, x0 is 15; the first leaf takes columns 14 and 13, and
    // a sixth would end at column 3.
    const int x0 = pw - w - 1;
    for (int k = 0; k < m_turned; ++k) {
        painter.setPen(Qt::white);
        EdgeLine(painter, x0 - 1 - 2 * k, 2 * k + 2, x0 - 1 - 2 * k, h + 2 * k + 2);
        painter.setPen(kEdgeGrey);
        EdgeLine(painter, x0 - 2 - 2 * k, 2 * k + 2, x0 - 2 - 2 * k, h + 2 * k + 3);
    }
    for (int k = 0; k < m_turned; ++k) {
        painter.setPen(Qt::white);
        EdgeLine(painter, x0 - 1 - 2 * k, h + 2 + 2 * k, x0 - 1 - 2 * k + w, h + 2 + 2 * k);
        painter.setPen(kEdgeGrey);
        EdgeLine(painter, x0 - 2 - 2 * k, h + 3 + 2 * k, x0 - 2 - 2 * k + w, h + 3 + 2 * k);
    }
}

// ---------------------------------------------------------------------------------------

TRightPagger::TRightPagger(QWidget* parent) : TPagger(parent) {
    UpdateHint();
}

void TRightPagger::UpdateHint() {
    setToolTip(Xlm().GetMessage(XLM_MSG("TPagger", "FlipToNext", "Flip to Next Page")));
}

void TRightPagger::Flip() {
    if (Page()->RdPage() != nullptr && Page()->RdPage()->Manager() != nullptr) {
        Page()->RdPage()->Manager()->FlipToNext();
    }
}

void TRightPagger::DrawEdges(QPainter& painter, const QRect& pageRect) {
    const int w = pageRect.width();
    const int h = pageRect.height();
    painter.setPen(Qt::black);
    EdgeLine(painter, 0, 0, w, 0);
    EdgeLine(painter, w, 0, w, h + 1);
    // The end x of -1 is exclusive, so the line reaches column 0.
    EdgeLine(painter, w, h + 1, -1, h + 1);
    // The right side shows the leaves still to come. Each one is a white and a grey line, set two
    // pixels further out and down than the one before.
    const int edges = m_total - m_turned;
    for (int k = 0; k < edges; ++k) {
        painter.setPen(Qt::white);
        EdgeLine(painter, w + 1 + 2 * k, 2 * k + 2, w + 1 + 2 * k, h + 2 * k + 2);
        painter.setPen(kEdgeGrey);
        EdgeLine(painter, w + 2 + 2 * k, 2 * k + 2, w + 2 + 2 * k, h + 2 * k + 3);
        painter.setPen(Qt::white);
        EdgeLine(painter, 2 * k + 2, h + 2 + 2 * k, w + 2 * k + 2, h + 2 + 2 * k);
        painter.setPen(kEdgeGrey);
        EdgeLine(painter, 2 * k + 3, h + 3 + 2 * k, w + 2 * k + 3, h + 3 + 2 * k);
    }
}

} // namespace folivo::pages
