// The full-size image viewer: the small "View Image..." button shown over an image item
// while the mouse is on it (TImageViewer, owned by the book view), and the window that shows
// a picture at its full size (TfrmImageViewer, opened by ViewImage).
//
// Button lifecycle:
//
//   hidden --ShowFor(item)--> shown for item --ShowFor(other)--> shown for other
//     ^                          |
//     +---- HideButton() --------+  (three timer ticks with the mouse off the item,
//                                    or the item's view destroyed)
//
// Threading: user-interface thread only.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>

class QMenu;
class QScrollArea;
class QTimer;
class QToolButton;

namespace folivo::lang {
class TxlmController;
class TxlmObject;
} // namespace folivo::lang

namespace folivo::pages {

class TImagePhotoItem;

class TImageViewer : public QFrame {
    Q_OBJECT
public:
    static constexpr int kSide = 30;
    static constexpr int kTickMs = 300;
    static constexpr int kTicks = 3;

    // bookView: the widget the button is placed on; the item views must lie inside it.
    explicit TImageViewer(QWidget* bookView);
    ~TImageViewer() override;

    // The viewer button of the book view that holds view, or nullptr: the first ancestor of
    // view with a TImageViewer child.
    static TImageViewer* ForView(const QWidget* view);

    // Shows the button in the item's top-right corner (item width - 40, 10) and starts the
    // countdown. Throws PhotoPageException "ImagePhotoItem can not be nil".
    void ShowFor(TImagePhotoItem* item);
    // Stops the timer, hides the button and lets go of the item.
    void HideButton();

    TImagePhotoItem* Item() const;
    int Countdown() const { return m_countdown; }
    QTimer* Timer() const { return m_timer; }
    QToolButton* Button() const { return m_button; }
    void SetPopup(QMenu* menu);
    QMenu* Popup() const;

    // The timer's tick: the countdown starts again while the cursor is over the item, the
    // third tick without it hides the button.
    void Tick();
    // Where the cursor is, in global coordinates (QCursor::pos unless a test replaces it).
    std::function<QPoint()> CursorPos;
    // The click's action with the item's picture file; ViewImage over this window unless
    // replaced. Errors are shown in an error box.
    std::function<void(const QString& fileName)> OnViewImage;

    // The click: throws PhotoPageException "ImagePhotoItem not assigned yet!" without an
    // item.
    void ViewRememberedImage();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ApplyHint();

    QToolButton* m_button;
    QTimer* m_timer;
    QPointer<TImagePhotoItem> m_item;
    int m_countdown = 0;
    QPointer<QMenu> m_popup;
    std::unique_ptr<lang::TxlmObject> m_lang;
};

// The window of ViewImage: the picture in a scroll box that fills it. The picture fits the
// window at first when it is larger; dragging it with the left button scrolls it, the wheel
// zooms at the cursor, "1" shows one picture pixel per device pixel, "0" fits again and
// Escape closes.
class TfrmImageViewer : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImageViewer(QWidget* parent);
    ~TfrmImageViewer() override;

    // The image shows a copy of picture.
    void SetPicture(const QImage& picture);
    // Bounds and window flags of the main window (stay on top, frameless, full screen).
    void TakeWindowOf(const QWidget* mainWindow);

    QScrollArea* ScrollBox() const { return m_scrollBox; }
    QWidget* Picture() const { return m_picture; }
    // Picture pixels per device pixel.
    double Zoom() const { return m_zoom; }
    // The zoom that fits the whole picture into the window, never above 1.
    double FitZoom() const;
    void SetZoom(double zoom, QPoint anchor);
    void ZoomToFit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QScrollArea* m_scrollBox;
    QWidget* m_picture;
    QImage m_image;
    double m_zoom = 1.0;
    bool m_userZoomed = false;
    QPoint m_dragStart;
    lang::TxlmController* m_xlm;
};

// Loads the file at full size through the image loader (its error is raised and no window
// opens), shows it modally in a TfrmImageViewer with the bounds and flags of owner's window
// and returns whether it closed with OK.
bool ViewImage(QWidget* owner, const QString& fileName);

} // namespace folivo::pages
