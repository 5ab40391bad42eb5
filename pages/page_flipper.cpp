/*
 * Animates a page turn by laying a widget over one page view and showing pictures of the old and
 * new page in it. For each page the caller first prepares, which captures the old picture and
 * covers the view, then targets, which captures the new one, and then runs a fold or unfold phase;
 * EndFlip removes the cover. RunPhase steps the fold line across the page, DrawFrame composes each
 * frame and ShowFrame puts it on screen. A phase blocks the calling thread until its last frame is
 * shown.
 */
#include "pages/page_flipper.h"

#include "album/rd_page.h"
#include "pages/page_container.h"
#include "pages/pager.h"
#include "pages/photo_page.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QThread>
#include <algorithm>

namespace folivo::pages {

namespace {
// Pause after every frame, on top of the time the frame took to draw.
constexpr int kFrameDelayMs = 50;
} // namespace

// A 480-pixel page gives 177.6, so 178. The minimum of 1 keeps RunPhase's loop moving on very
// narrow pages, where rounding would give 0.
int FlipStep(int width) {
    return std::max(1, folivo::album::RoundHalfEven(0.37 * width));
}

TCustomPageFlipper::TCustomPageFlipper(QWidget* parent) : QWidget(parent) {}

TPageFlipper2::TPageFlipper2(QWidget* parent) : TCustomPageFlipper(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
    // Replaceable, so a caller can run the phases without real pauses. Negative values are clamped
    // because the cast to unsigned would turn them into huge delays.
    Sleep = [](int ms) { QThread::msleep(static_cast<unsigned long>(std::max(ms, 0))); };
}

qreal TPageFlipper2::PictureRatio() const {
    // The screen the book is on; text in the pictures stays sharp on HiDPI screens.
    return std::max<qreal>(1.0, devicePixelRatioF());
}

void TPageFlipper2::Prepare(folivo::album::IPageView* view) {
    auto* page = dynamic_cast<TPhotoPage*>(view);
    // Hidden before the view is checked, so a null view or one of another type leaves no old frame
    // on screen.
    hide();
    if (page == nullptr) {
        return;
    }
    page->PaintToBitmap(m_old, PictureRatio());
    // Frames draw from these pictures many times: keep them in the painter's own format.
    m_old = m_old.convertToFormat(QImage::Format_RGB32);
    // The pages and the flipper are children of the same container, so the page's geometry can be
    // used unchanged.
    m_pageRect = page->geometry();
    setGeometry(m_pageRect);
    // The cover first looks just like the page under it, so the view below can change unseen.
    m_frame = m_old;
    show();
    raise();
}

void TPageFlipper2::PrepareRight(folivo::album::IPageView* view) {
    Prepare(view);
}
void TPageFlipper2::PrepareLeft(folivo::album::IPageView* view) {
    Prepare(view);
}

void TPageFlipper2::Target(folivo::album::IPageView* view, bool repaint, bool right) {
    auto* page = dynamic_cast<TPhotoPage*>(view);
    if (page == nullptr) {
        return;
    }
    page->PaintToBitmap(m_new, PictureRatio());
    m_new = m_new.convertToFormat(QImage::Format_RGB32);
    if (!repaint) {
        return;
    }
    auto* container = qobject_cast<TPageContainer*>(parentWidget());
    if (container == nullptr) {
        return;
    }
    QWidget* pagger = right ? static_cast<QWidget*>(container->RightPagger())
                            : static_cast<QWidget*>(container->LeftPagger());
    // Painted at once, because the phases do not return to the event loop. repaint() does nothing
    // on a hidden pagger, so the container is repainted in that case.
    if (pagger->isVisible()) {
        pagger->repaint();
    } else {
        container->repaint();
    }
}

void TPageFlipper2::TargetRight(folivo::album::IPageView* view, bool repaint) {
    Target(view, repaint, true);
}

void TPageFlipper2::TargetLeft(folivo::album::IPageView* view, bool repaint) {
    Target(view, repaint, false);
}

// p is the fold line in logical pixels from the page's left edge. The spine is at x = 0 on a right
// page and at x = w on a left one, so the squeezed picture always lies on the spine side.
void TPageFlipper2::DrawFrame(TPhase phase, int p) {
    const int w = m_pageRect.width();
    const int h = m_pageRect.height();
    const qreal ratio = m_old.isNull() ? 1.0 : m_old.devicePixelRatio();
    QImage frame(m_old.size().isEmpty() ? QSize(std::max(w, 1), std::max(h, 1)) : m_old.size(),
                 QImage::Format_RGB32);
    frame.setDevicePixelRatio(ratio);
    frame.fill(Qt::black);
    QPainter painter(&frame);
    // Strips copied in place: the same rectangle of the picture, in its device pixels.
    auto copy = [&](const QImage& picture, int x1, int x2) {
        if (x2 > x1) {
            const QRect logical(x1, 0, x2 - x1, h);
            // With a ratio of 2, the strip from 302 to 480 reads device columns 604 to 960.
            const QRectF source(x1 * ratio, 0, (x2 - x1) * ratio, h * ratio);
            painter.drawImage(QRectF(logical), picture, source);
        }
    };
    // Squeezes the entire picture into the strip, which gives the impression of a leaf standing
    // up.
    auto stretch = [&](const QImage& picture, int x1, int x2) {
        if (x2 > x1) {
            painter.drawImage(QRectF(x1, 0, x2 - x1, h), picture);
        }
    };
    int lineX = p;
    switch (phase) {
    case TPhase::FoldRightForward:
        stretch(m_old, 0, p);
        copy(m_new, p, w);
        break;
    case TPhase::UnfoldLeftForward:
        copy(m_old, 0, p);
        stretch(m_new, p, w);
        // On a left page the moving leaf starts at p, so its outer edge is drawn on the column
        // just before it.
        lineX = p - 1;
        break;
    case TPhase::FoldLeftBackward:
        copy(m_new, 0, p);
        stretch(m_old, p, w);
        lineX = p - 1;
        break;
    case TPhase::UnfoldRightBackward:
        stretch(m_new, 0, p);
        copy(m_old, p, w);
        break;
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(lineX, 0, lineX, h);
    painter.end();
    m_frame = std::move(frame);
}

void TPageFlipper2::ShowFrame(int position) {
    // Drawn now, not at the next event loop turn: the thread sleeps after each frame.
    repaint();
    if (OnFrame) {
        OnFrame(m_frame, position);
    }
}

// For a width of 480 the step is 178: p takes 302 and 124 when decreasing, 178 and 356 when
// increasing. m_positions holds the values of the latest phase only.
void TPageFlipper2::RunPhase(TPhase phase) {
    m_positions.clear();
    const int w = m_pageRect.width();
    const int step = FlipStep(w);
    const bool decreasing = phase == TPhase::FoldRightForward || phase == TPhase::UnfoldLeftForward;
    int p = decreasing ? w - step : step;
    while (decreasing ? p > 0 : p < w) {
        QElapsedTimer timer;
        timer.start();
        DrawFrame(phase, p);
        ShowFrame(p);
        m_positions.push_back(p);
        if (Sleep) {
            // The drawing time is added to the pause: a frame that took 10 ms is followed by 60 ms
            // of sleep.
            Sleep(kFrameDelayMs + int(timer.elapsed()));
        }
        p += decreasing ? -step : step;
    }
    // The phase ends on the plain new picture without a fold line; position -1 tells OnFrame that
    // this is not a step.
    m_frame = m_new;
    ShowFrame(-1);
}

void TPageFlipper2::FoldRightForward() {
    RunPhase(TPhase::FoldRightForward);
}
void TPageFlipper2::UnfoldLeftForward() {
    RunPhase(TPhase::UnfoldLeftForward);
}
void TPageFlipper2::FoldLeftBackward() {
    RunPhase(TPhase::FoldLeftBackward);
}
void TPageFlipper2::UnfoldRightBackward() {
    RunPhase(TPhase::UnfoldRightBackward);
}

void TPageFlipper2::EndFlip() {
    hide();
}

void TPageFlipper2::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_frame.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // The target is in logical pixels, so a picture with more device pixels still fits the page
    // exactly.
    painter.drawImage(QRectF(0, 0, m_pageRect.width(), m_pageRect.height()), m_frame);
}

} // namespace folivo::pages
