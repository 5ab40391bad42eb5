/*
 * Keeps a small button on the picture item under the mouse and opens that item's file in a modal
 * window on a click. ShowFor remembers one item, hooks its destruction callback and starts the
 * timer; Tick then polls the cursor until the button may go. The click hands the file name to
 * OnViewImage, by default ViewImage. In the window each change of size goes through SetZoom, and
 * m_userZoomed tells showEvent and resizeEvent whether they may still refit the picture.
 */
#include "pages/image_viewer.h"

#include "lang/xlm_controller.h"
#include "lang/xlm_forms.h"
#include "lang/xlm_object.h"
#include "pages/image_photo_item.h"
#include "pages/page_resources.h"
#include "pages/photo_page_exception.h"
#include "resources/image_loader.h"
#include "shell/messages.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace folivo::pages {

namespace {

const QString kViewerSection = QStringLiteral("TImageViewer");

constexpr double kMinZoom = 1.0 / 64;
constexpr double kMaxZoom = 32.0;
// One wheel notch (120 units) zooms by this factor.
constexpr double kWheelStep = 1.25;

// The button's picture ("imgviewer"): a magnifying glass.
QIcon ViewerIcon() {
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(200, 225, 255));
    p.drawEllipse(QRectF(3, 3, 11, 11));
    p.setPen(QPen(QColor(40, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(13, 13), QPointF(19, 19));
    return QIcon(pixmap);
}

// The picture at the viewer's zoom. Paints only the exposed part, so a large photo costs
// what is on screen.
class TPictureWidget : public QWidget {
public:
    // Only binds the reference: the window creates this widget before its own m_image member is
    // constructed, so image must not be read here.
    TPictureWidget(const QImage& image, QWidget* parent) : QWidget(parent), m_image(image) {}

    // Logical pixels per picture pixel.
    void SetScale(double scale) {
        m_scale = scale;
        // At a zoom of 1/64 a picture 30 pixels wide rounds to 0; the lower bound of 1 keeps the
        // widget from becoming empty.
        resize(std::max(1, int(std::lround(m_image.width() * scale))),
               std::max(1, int(std::lround(m_image.height() * scale))));
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        // Smooths only when the picture is shrunk on the device. A scale of 0.5 at a pixel ratio
        // of 2 is one to one and stays sharp.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, m_scale * devicePixelRatioF() < 1);
        const QRectF target = event->rect();
        // The exposed area taken back to picture pixels: at scale 0.5 an area starting at x 100
        // and 200 wide reads picture columns 200 to 600.
        const QRectF source(target.x() / m_scale, target.y() / m_scale, target.width() / m_scale,
                            target.height() / m_scale);
        painter.drawImage(target, m_image, source);
    }

private:
    // Refers to the window's m_image, so a picture assigned there shows here, but SetScale has to
    // follow to bring the size up to date.
    const QImage& m_image;
    double m_scale = 1.0;
};

} // namespace

// ---- TImageViewer -------------------------------------------------------------------------

TImageViewer::TImageViewer(QWidget* bookView)
    : QFrame(bookView), m_button(new QToolButton(this)), m_timer(new QTimer(this)),
      m_lang(std::make_unique<lang::TxlmObject>(this, kViewerSection)) {
    setObjectName(QStringLiteral("ImageViewer"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setFixedSize(kSide, kSide);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_button);
    m_button->setObjectName(QStringLiteral("btnViewImage"));
    m_button->setAutoRaise(true);
    m_button->setIcon(ViewerIcon());
    m_button->setIconSize(QSize(22, 22));
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &TImageViewer::Tick);
    // ViewRememberedImage can throw, and an exception must not escape into Qt's event loop, so the
    // click runs inside RunShowingErrors.
    connect(m_button, &QToolButton::clicked, this,
            [this] { shell::RunShowingErrors([this] { ViewRememberedImage(); }, window()); });
    CursorPos = [] { return QCursor::pos(); };
    OnViewImage = [this](const QString& fileName) { ViewImage(window(), fileName); };
    m_lang->OnLanguageChanged = [this](lang::TxlmObject*) { ApplyHint(); };
    ApplyHint();
    hide();
}

TImageViewer::~TImageViewer() {
    // The item may outlive the button, and its callback captures this button. m_item is null here
    // if the item went first.
    if (m_item != nullptr) {
        m_item->OnDestroying = nullptr;
    }
}

TImagePhotoItem* TImageViewer::Item() const {
    return m_item;
}

TImageViewer* TImageViewer::ForView(const QWidget* view) {
    for (const QWidget* w = view; w != nullptr; w = w->parentWidget()) {
        if (auto* viewer = w->findChild<TImageViewer*>(QString(), Qt::FindDirectChildrenOnly)) {
            return viewer;
        }
    }
    return nullptr;
}

void TImageViewer::ApplyHint() {
    m_button->setToolTip(m_lang->GetMessage(XLM_MSG("TImageViewer", "ViewImage", "View Image...")));
}

QMenu* TImageViewer::Popup() const {
    return m_popup;
}

void TImageViewer::SetPopup(QMenu* menu) {
    m_popup = menu;
}

void TImageViewer::contextMenuEvent(QContextMenuEvent* event) {
    if (m_popup != nullptr) {
        m_popup->popup(event->globalPos());
        event->accept();
    }
}

void TImageViewer::ShowFor(TImagePhotoItem* item) {
    if (item == nullptr) {
        RaisePhotoPage(
            XLM_MSG("TImageViewer", "ImagePhotoItemNil", "ImagePhotoItem can not be nil"));
    }
    // The destructor clears only the current item's callback. One left on an earlier item could
    // later call into a deleted button.
    if (m_item != nullptr && m_item != item) {
        m_item->OnDestroying = nullptr;
    }
    m_item = item;
    item->OnDestroying = [this](TImagePhotoItem* view) {
        if (view == m_item) {
            m_item = nullptr; // the handler running now is not cleared under itself
            HideButton();
        }
    };
    // 40 is the button's 30 plus a gap of 10: on an item 200 wide the button covers x 160 to 190.
    const QPoint corner(item->width() - 40, 10);
    QWidget* book = parentWidget();
    // mapTo accepts only an ancestor, so an item outside the book view goes through global
    // coordinates instead.
    const QPoint at =
        book != nullptr && book->isAncestorOf(item)
            ? item->mapTo(book, corner)
            : (book != nullptr ? book->mapFromGlobal(item->mapToGlobal(corner)) : corner);
    setGeometry(QRect(at, QSize(kSide, kSide)));
    show();
    raise();
    // Starting a running timer restarts its interval, so each call gives the full countdown again.
    m_countdown = kTicks;
    m_timer->start();
}

void TImageViewer::HideButton() {
    m_timer->stop();
    hide();
    if (m_item != nullptr) {
        m_item->OnDestroying = nullptr;
    }
    m_item = nullptr;
}

// Judges by position rather than by the widget under the mouse, so resting on the button where it
// covers the item counts as being on the item.
void TImageViewer::Tick() {
    if (m_item == nullptr) {
        HideButton();
        return;
    }
    const QPoint p = m_item->mapFromGlobal(CursorPos());
    if (p.x() >= 0 && p.x() <= m_item->width() && p.y() >= 0 && p.y() <= m_item->height()) {
        m_countdown = kTicks;
    } else if (m_countdown <= 1) {
        // Off the item the countdown goes from 3 to 2 to 1 and the third tick ends here, some 600
        // to 900 ms after the mouse left.
        HideButton();
    } else {
        --m_countdown;
    }
}

void TImageViewer::ViewRememberedImage() {
    if (m_item == nullptr) {
        RaisePhotoPage(XLM_MSG("TImageViewer", "ImagePhotoItemNotAssigned",
                               "ImagePhotoItem not assigned yet!"));
    }
    if (OnViewImage) {
        OnViewImage(m_item->FileName());
    }
}

// ---- TfrmImageViewer ----------------------------------------------------------------------

TfrmImageViewer::TfrmImageViewer(QWidget* parent)
    : QDialog(parent), m_scrollBox(new QScrollArea(this)),
      m_picture(new TPictureWidget(m_image, nullptr)) {
    setObjectName(QStringLiteral("frmImageViewer"));
    setWindowTitle(QStringLiteral("Image Viewer..."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollBox);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    m_scrollBox->setAlignment(Qt::AlignCenter);
    // If the scroll area could resize the picture, it would override the size that SetScale gives
    // it.
    m_scrollBox->setWidgetResizable(false);
    m_scrollBox->setBackgroundRole(QPalette::Dark);
    m_scrollBox->setWidget(m_picture);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setCursor(HandCursor());
    // The filter installed last runs first, so these two calls come after setWidget, and wheel
    // events get here before the scroll area can scroll with them.
    m_picture->installEventFilter(this);
    m_scrollBox->viewport()->installEventFilter(this);
    resize(640, 480);
    m_xlm = new lang::TxlmController(this);
    m_xlm->Loaded();
}

TfrmImageViewer::~TfrmImageViewer() = default;

void TfrmImageViewer::SetPicture(const QImage& picture) {
    m_image = picture.copy();
    m_userZoomed = false;
    // Before the window is shown its viewport has no final size, so 1.0 serves until showEvent
    // fits the picture.
    SetZoom(isVisible() ? FitZoom() : 1.0, QPoint());
}

void TfrmImageViewer::TakeWindowOf(const QWidget* mainWindow) {
    Qt::WindowFlags flags = windowFlags();
    flags |= mainWindow->windowFlags() & (Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    // Replacing the flags hides a visible window, so this has to run before the window is shown.
    setWindowFlags(flags);
    setGeometry(mainWindow->geometry());
    if (mainWindow->isFullScreen()) {
        setWindowState(windowState() | Qt::WindowFullScreen);
    }
}

double TfrmImageViewer::FitZoom() const {
    if (m_image.isNull()) {
        return 1.0;
    }
    // The room without scroll bars, so the result does not depend on whether they show now. A room
    // of 400 x 300 and a picture of 2000 x 1000 give the smaller of 0.2 and 0.3, so 0.2.
    const QSize room = m_scrollBox->maximumViewportSize() * devicePixelRatioF();
    const double fit =
        std::min(double(room.width()) / m_image.width(), double(room.height()) / m_image.height());
    return std::clamp(fit, kMinZoom, 1.0);
}

// The point under the anchor has to be taken while m_zoom still holds the old value, and the
// scroll bars moved after SetScale, because setValue clamps to the range the new size gives.
void TfrmImageViewer::SetZoom(double zoom, QPoint anchor) {
    const double dpr = devicePixelRatioF();
    QScrollBar* h = m_scrollBox->horizontalScrollBar();
    QScrollBar* v = m_scrollBox->verticalScrollBar();
    // The picture point under the anchor stays under it.
    const QPointF under =
        QPointF(m_picture->mapFrom(m_scrollBox->viewport(), anchor)) / (m_zoom / dpr);
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    static_cast<TPictureWidget*>(m_picture)->SetScale(m_zoom / dpr);
    // From zoom 1 to 1.25 at a pixel ratio of 1, unscrolled, anchor (100, 80) moves to (125, 100),
    // so the bars go to 25 and 20.
    const QPointF now = under * (m_zoom / dpr);
    h->setValue(int(std::lround(now.x() - anchor.x())));
    v->setValue(int(std::lround(now.y() - anchor.y())));
}

void TfrmImageViewer::ZoomToFit() {
    m_userZoomed = false;
    SetZoom(FitZoom(), QPoint());
}

bool TfrmImageViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_picture && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragStart = mouse->position().toPoint();
        }
    } else if (watched == m_picture && event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() & Qt::LeftButton) {
            // The press point follows the mouse; the scroll box clamps to its range.
            const QPoint p = mouse->position().toPoint();
            // p is relative to the picture, which moves with the scroll. Pressed at 600 and
            // dragged to 570, it scrolls by 30 and the cursor is at 600 again, so m_dragStart
            // needs no update.
            QScrollBar* h = m_scrollBox->horizontalScrollBar();
            QScrollBar* v = m_scrollBox->verticalScrollBar();
            h->setValue(h->value() + m_dragStart.x() - p.x());
            v->setValue(v->value() + m_dragStart.y() - p.y());
        }
    } else if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        if (delta != 0) {
            const QPoint anchor = m_scrollBox->viewport()->mapFrom(static_cast<QWidget*>(watched),
                                                                   wheel->position().toPoint());
            m_userZoomed = true;
            // One notch forward multiplies by 1.25, one back by 0.8, and a partial step of 30 by
            // about 1.06.
            SetZoom(m_zoom * std::pow(kWheelStep, delta / 120.0), anchor);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmImageViewer::keyPressEvent(QKeyEvent* event) {
    const QPoint middle = m_scrollBox->viewport()->rect().center();
    if (event->key() == Qt::Key_1) {
        m_userZoomed = true;
        SetZoom(1.0, middle);
    } else if (event->key() == Qt::Key_0) {
        ZoomToFit();
    } else {
        QDialog::keyPressEvent(event); // Escape closes
    }
}

void TfrmImageViewer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Also runs when the window is shown again, where a zoom chosen by the user is kept.
    if (!m_userZoomed) {
        ZoomToFit();
    }
}

void TfrmImageViewer::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Resizes before the window is visible are left to showEvent.
    if (!m_userZoomed && isVisible()) {
        ZoomToFit();
    }
}

// ---- ViewImage ----------------------------------------------------------------------------

bool ViewImage(QWidget* owner, const QString& fileName) {
    QImage picture;
    resources::TImageLoader().LoadFromFile(fileName, picture);
    QWidget* mainWindow = owner != nullptr ? owner->window() : nullptr;
    TfrmImageViewer form(mainWindow);
    if (mainWindow != nullptr) {
        form.TakeWindowOf(mainWindow);
    }
    form.SetPicture(picture);
    return form.exec() == QDialog::Accepted;
}

// A window made this way has no picture until SetPicture is called; FitZoom gives 1.0 for it.
XLM_REGISTER_FORM(lang::kXlmBoth, [](QWidget* parent) { return new TfrmImageViewer(parent); })

} // namespace folivo::pages
