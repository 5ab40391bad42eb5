/*
 * Changes a label's colour and underline together as the mouse moves, presses and releases. A move
 * inside the label sets the hover look and starts the timer; CheckCursor, run by that timer,
 * restores the resting look and stops the timer once the cursor is outside. A click counts on
 * release, and only inside the label.
 */
#include "pages/link_label.h"

#include "pages/page_resources.h"

#include <QCursor>
#include <QMouseEvent>
#include <QTimer>

namespace folivo::pages {

TLinkLabel::TLinkLabel(QWidget* parent) : QLabel(parent), m_timer(new QTimer(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, moves arrive only while a button is held, and the hover look would not
    // appear.
    setMouseTracking(true);
    setCursor(HandPointCursor());
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this,
            [this] { CheckCursor(mapFromGlobal(QCursor::pos())); });
    SetLook(kNavy, false);
}

QColor TLinkLabel::TextColor() const {
    return palette().color(QPalette::WindowText);
}

bool TLinkLabel::Underlined() const {
    return font().underline();
}

void TLinkLabel::SetLook(QRgb color, bool underline) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgb(color));
    setPalette(pal);
    QFont f = font();
    f.setUnderline(underline);
    setFont(f);
}

void TLinkLabel::CheckCursor(QPoint local) {
    if (local.x() < 0 || local.y() < 0 || local.x() > width() || local.y() > height()) {
        SetLook(kNavy, false);
        m_timer->stop();
    }
}

void TLinkLabel::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (0 < p.x() && p.x() < width() && 0 < p.y() && p.y() < height()) {
        SetLook((event->buttons() & Qt::LeftButton) ? kMaroon : kBlue, true);
        m_timer->start();
    }
    QLabel::mouseMoveEvent(event);
}

void TLinkLabel::mousePressEvent(QMouseEvent* event) {
    SetLook(kMaroon, Underlined());
    QLabel::mousePressEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        SetLook(kBlue, true);
        // Runs last, after the look is set, so nothing here touches the label once the owner's
        // code has run.
        if (OnClick) {
            OnClick();
        }
    }
}

} // namespace folivo::pages
