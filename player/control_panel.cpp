/*
 * Lays out, paints and runs the small floating panel that turns an album's pages. Page turns asked
 * for by buttons and by the timer go through Flip, so a failing turn ends as a shown message and a
 * false result. Auto flip lives in two places, the m_autoFlip flag and the timer: the page buttons
 * clear only the flag, and the tick that follows stops the timer. Dragging the title strip arrives
 * through eventFilter, which snaps the panel and keeps the edges in m_dock; Redock returns the
 * panel to those edges when its owner calls it.
 */
#include "player/control_panel.h"

#include "album/album_manager.h"
#include "lang/xlm_controller.h"
#include "lang/xlm_forms.h"
#include "shell/messages.h"

#include <QApplication>
#include <QIcon>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>

namespace folivo::player {

namespace {

// Snap distances: a panel whose edge comes nearer than this to the window's edge sits on it.
constexpr int kSnapNear = 20;

// Works on one axis, so the same code serves x and y. The flags are only set here or cleared by
// the far edge, so the caller must pass them in as false. With a client of 800 and a panel of 176,
// a wanted position of 605 to 643 becomes 624; 19 becomes 0 and 20 stays.
void SnapAxis(int wanted, int panel, int client, int& pos, bool& low, bool& high) {
    pos = wanted;
    if (-kSnapNear < wanted && wanted < kSnapNear) {
        pos = 0;
        low = true;
    }
    // Tested second so that a panel nearly as wide as the window docks to the far edge.
    if (client - kSnapNear < wanted + panel && wanted + panel < client + kSnapNear) {
        // In a client of 180 a panel of 176 wanted at 5 first snaps to 0, then lands here at 4
        // with only the far flag left set.
        pos = client - panel;
        high = true;
        low = false;
    }
}

// The button pictures, drawn: front cover, previous, next, back cover, auto flip, exit.
QIcon ButtonIcon(int number) {
    QPixmap pixmap(15, 15);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 60, 100));
    const QPolygonF left({QPointF(11, 2), QPointF(11, 13), QPointF(3, 7.5)});
    const QPolygonF right({QPointF(4, 2), QPointF(4, 13), QPointF(12, 7.5)});
    switch (number) {
    case 0:
        p.drawRect(QRectF(2, 2, 2, 11));
        p.drawPolygon(left.translated(2, 0));
        break;
    case 1:
        p.drawPolygon(left);
        break;
    case 2:
        p.drawPolygon(right);
        break;
    case 3:
        p.drawPolygon(right.translated(-2, 0));
        p.drawRect(QRectF(11, 2, 2, 11));
        break;
    case 4:
        p.drawPolygon(right.translated(-3, 0));
        p.drawPolygon(right.translated(3, 0));
        break;
    default:
        p.setPen(QPen(QColor(140, 30, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(12, 12));
        p.drawLine(QPointF(12, 3), QPointF(3, 12));
        break;
    }
    // The painter must let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pixmap);
}

} // namespace

QPoint SnapPanelPosition(QPoint wanted, QSize panel, QSize client, TDocking& dock) {
    // Starts from no docked edge, so a panel pulled away from an edge also loses that edge's flag.
    dock = TDocking{};
    int x = 0;
    int y = 0;
    SnapAxis(wanted.x(), panel.width(), client.width(), x, dock.Left, dock.Right);
    SnapAxis(wanted.y(), panel.height(), client.height(), y, dock.Top, dock.Bottom);
    return {x, y};
}

TfrmControl::TfrmControl(QWidget* parent)
    : QWidget(parent), m_timer(new QTimer(this)), m_title(new QWidget(this)) {
    setObjectName(QStringLiteral("frmControl"));
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_StyledBackground, false);
    m_timer->setInterval(2000);
    connect(m_timer, &QTimer::timeout, this, [this] { AutoFlipTick(); });

    m_title->setObjectName(QStringLiteral("imgTitle"));
    m_title->setGeometry(0, 0, kTitleWidth, kHeight);
    m_title->setCursor(Qt::SizeAllCursor);
    // The strip is a plain widget without handlers of its own, so its presses and moves are caught
    // in eventFilter.
    m_title->installEventFilter(this);

    static const char* const kHints[6] = {"Flip to Font Cover", "Flip Previous", "Flip Next",
                                          "Flip to Back Cover", "Auto Flip",     "Exit"};
    // The index ties hint, picture and the connections below together; the object name and
    // Button() count from 1 instead. The buttons start at x = 26, 50, 74, 98, 122 and 146, and the
    // last ends inside the 176 pixels.
    for (int i = 0; i < 6; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("btn%1").arg(i + 1));
        button->setAutoRaise(true);
        button->setGeometry(26 + 24 * i, 6, 25, 25);
        button->setIcon(ButtonIcon(i));
        button->setIconSize(QSize(15, 15));
        button->setToolTip(QString::fromLatin1(kHints[i]));
        button->setFocusPolicy(Qt::NoFocus);
        m_buttons[i] = button;
    }
    m_buttons[4]->setCheckable(false);
    connect(m_buttons[0], &QToolButton::clicked, this, [this] { FlipFront(); });
    connect(m_buttons[1], &QToolButton::clicked, this, [this] { FlipPrevious(); });
    connect(m_buttons[2], &QToolButton::clicked, this, [this] { FlipNext(); });
    connect(m_buttons[3], &QToolButton::clicked, this, [this] { FlipBack(); });
    connect(m_buttons[4], &QToolButton::clicked, this, [this] { ToggleAutoFlip(); });
    connect(m_buttons[5], &QToolButton::clicked, this, [this] {
        // Auto flip ends before the callback runs, so no later tick turns a page while the owner
        // is closing.
        m_autoFlip = false;
        m_timer->stop();
        if (OnExit) {
            OnExit();
        }
    });
    auto* xlm = new folivo::lang::TxlmController(this);
    xlm->IgnoreControls << QStringLiteral("imgTitle"); // the album's name
    xlm->Loaded();
}

QToolButton* TfrmControl::Button(int number) const {
    return number >= 1 && number <= 6 ? m_buttons[number - 1] : nullptr;
}

void TfrmControl::SetRoundedOutline() {
    // The mask follows the size at the time of the call, which is enough because the constructor
    // fixes width and height.
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, width() + 1, height() + 1), 5, 5);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void TfrmControl::SetAutoFlipInterval(int milliseconds) {
    m_timer->setInterval(std::max(kMinAutoFlipMs, milliseconds));
}

// An axis without a docked edge keeps its present position. In a parent of 1000 by 700, docking
// right and bottom gives (824, 647).
void TfrmControl::Redock() {
    if (parentWidget() == nullptr) {
        return;
    }
    const QSize client = parentWidget()->size();
    QPoint p = pos();
    if (m_dock.Left) {
        p.setX(0);
    }
    if (m_dock.Right) {
        p.setX(client.width() - width());
    }
    if (m_dock.Top) {
        p.setY(0);
    }
    if (m_dock.Bottom) {
        p.setY(client.height() - height());
    }
    move(p);
}

void TfrmControl::DockRightBottom() {
    m_dock = TDocking{};
    m_dock.Right = true;
    m_dock.Bottom = true;
    Redock();
}

// The flip's own bool is dropped; what counts is whether RunShowingErrors reports success. Without
// a manager nothing runs and the result is false.
bool TfrmControl::Flip(bool (album::TAlbumManager::*flip)()) {
    album::TAlbumManager* manager = m_manager;
    return manager != nullptr &&
           shell::RunShowingErrors([manager, flip] { (manager->*flip)(); }, window());
}

void TfrmControl::FlipFront() {
    m_autoFlip = false;
    Flip(&album::TAlbumManager::FlipToFront);
}

void TfrmControl::FlipPrevious() {
    m_autoFlip = false;
    Flip(&album::TAlbumManager::FlipToPrevious);
}

void TfrmControl::FlipNext() {
    m_autoFlip = false;
    Flip(&album::TAlbumManager::FlipToNext);
}

void TfrmControl::FlipBack() {
    m_autoFlip = false;
    Flip(&album::TAlbumManager::FlipToBack);
}

void TfrmControl::ToggleAutoFlip() {
    const bool wasOff = !m_autoFlip;
    m_autoFlip = !m_autoFlip;
    if (wasOff) {
        // Turns a page at once, so that the reader need not wait a whole interval to see that auto
        // flip is on.
        Flip(&album::TAlbumManager::FlipToNext);
    }
    if (m_autoFlip) {
        m_timer->start();
    } else {
        m_timer->stop();
    }
}

void TfrmControl::AutoFlipTick() {
    if (m_autoFlip && m_manager != nullptr &&
        m_manager->CurrentIndex() < m_manager->PageCount() - 1) {
        // Stopped during the flip and started again after it, so the pause counts from the end of
        // the turn and a slow turn cannot be met by the next tick.
        m_timer->stop();
        if (Flip(&album::TAlbumManager::FlipToNext)) {
            m_timer->start();
        } else {
            m_autoFlip = false; // one error box, not one every few seconds
        }
    } else {
        // Reached when a page button cleared the flag, when there is no album, or at the last
        // position; in the last case the flag is left as it is.
        m_timer->stop();
    }
}

bool TfrmControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_title) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragStart = mouse->position().toPoint();
            return true;
        }
    } else if (event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if ((mouse->buttons() & Qt::LeftButton) && parentWidget() != nullptr) {
            // The mouse position is relative to the strip, which moves along with the panel, so
            // adding pos() gives the parent's coordinates. A panel at (100, 50) pressed at (5, 10)
            // with the mouse now at (12, 8) is wanted at (107, 48). A panel docked at x = 0 comes
            // loose once the mouse is 20 pixels right of the press.
            const QPoint wanted = pos() + mouse->position().toPoint() - m_dragStart;
            move(SnapPanelPosition(wanted, size(), parentWidget()->size(), m_dock));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmControl::paintEvent(QPaintEvent*) {
    // The panel background ("ctrlbgnd"): a brushed-steel face, the title strip darker.
    QPainter p(this);
    QLinearGradient face(0, 0, 0, height());
    face.setColorAt(0, QColor(236, 238, 242));
    face.setColorAt(1, QColor(196, 200, 210));
    p.fillRect(rect(), face);
    QLinearGradient strip(0, 0, kTitleWidth, 0);
    strip.setColorAt(0, QColor(60, 80, 120));
    strip.setColorAt(1, QColor(90, 110, 150));
    p.fillRect(QRect(0, 0, kTitleWidth, height()), strip);
    p.setPen(QColor(200, 210, 230));
    for (int y = 10; y < height() - 8; y += 4) {
        p.drawLine(5, y, kTitleWidth - 6, y);
    }
    // Shape1: the decorative groove under the buttons.
    p.setPen(QColor(150, 155, 170));
    p.setBrush(QColor(220, 224, 232));
    // A drawn outline covers one pixel more than the given size, hence the 1 taken off: the groove
    // fills 145 by 9 pixels.
    p.drawRect(24, 36, 145 - 1, 9 - 1);
    p.setPen(QColor(110, 115, 130));
    p.setBrush(Qt::NoBrush);
    // The half-pixel shift centres the one-pixel line on whole pixels, and the radius matches the
    // one in SetRoundedOutline.
    p.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 5, 5);
}

// A panel made by this factory has no album manager yet, so its page buttons do nothing until
// SetAlbumManager is called.
XLM_REGISTER_FORM(lang::kXlmPlayer, [](QWidget* parent) { return new TfrmControl(parent); })

} // namespace folivo::player
