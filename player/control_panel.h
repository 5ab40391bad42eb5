// TfrmControl: the player's floating control panel. A borderless child of the main window
// with a rounded outline, six flat buttons (front cover, previous, next, back cover, auto
// flip, exit) and a title strip on its left edge by which it is dragged; it snaps to the
// window's edges and stays docked there when the window is resized.
//
// Auto-flip: off -> (Auto Flip, or the start-up timer) on, the next spread at once and then
// one every interval -> (any other page button) off. At the last spread the timer stops while
// the flag stays on: the next Auto Flip click clears it without flipping.
#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>

class QTimer;
class QToolButton;

namespace folivo::album {
class TAlbumManager;
}

namespace folivo::player {

struct TDocking {
    bool Left = false;
    bool Top = false;
    bool Right = false;
    bool Bottom = false;
};

// Where a panel of size panel dragged to wanted ends inside a client area of size client:
// within 19 pixels of the left or top edge it snaps to 0, within 20 pixels of the right or
// bottom edge it snaps there (right and bottom win); dock records the edges it snapped to.
QPoint SnapPanelPosition(QPoint wanted, QSize panel, QSize client, TDocking& dock);

class TfrmControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 176;
    static constexpr int kHeight = 53;
    static constexpr int kTitleWidth = 18;

    explicit TfrmControl(QWidget* parent);

    void SetAlbumManager(folivo::album::TAlbumManager* manager) { m_manager = manager; }
    // Cuts the outline to a rounded rectangle.
    void SetRoundedOutline();
    // Moves to the docked edges of the parent's client area.
    void Redock();
    void DockRightBottom();

    // The pause between automatic flips; never under kMinAutoFlipMs, so an album's delay of
    // 0 or less still leaves time to look at a spread.
    static constexpr int kMinAutoFlipMs = 1000;
    void SetAutoFlipInterval(int milliseconds);
    bool AutoFlip() const { return m_autoFlip; }
    QTimer* AutoFlipTimer() const { return m_timer; }
    const TDocking& Docking() const { return m_dock; }
    QToolButton* Button(int number) const; // 1..6
    QWidget* TitleStrip() const { return m_title; }

    // The buttons' actions.
    void FlipFront();
    void FlipPrevious();
    void FlipNext();
    void FlipBack();
    void ToggleAutoFlip();
    void AutoFlipTick();

    // Called by the exit button (the main window closes itself).
    std::function<void()> OnExit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // False when there is no album or the flip failed (the error was shown).
    bool Flip(bool (album::TAlbumManager::*flip)());

    folivo::album::TAlbumManager* m_manager = nullptr;
    bool m_autoFlip = false;
    QTimer* m_timer;
    QWidget* m_title;
    QToolButton* m_buttons[6];
    QPoint m_dragStart;
    TDocking m_dock;
};

} // namespace folivo::player
