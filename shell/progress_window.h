// The process-wide progress window of long operations (new album, load, save, wizard,
// export, print): "Processing...", a small tool window without window buttons holding one
// text line over one progress bar.
//
// ShowProgress creates it on first use and disables every other window of the program
// while it shows; SetProgress updates and repaints it at once; SetProgressCancel offers a
// "Cancel" button for operations that can stop (the scanner import); HideProgress enables
// the windows it disabled again and frees it. SetProgress, SetProgressCancel and
// HideProgress do nothing while no window exists. User-interface thread only.
#pragma once

#include "album/album_collaborators.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace folivo::shell {

// A top-level window of its own (so disabling the other windows leaves it alone), shown
// centred over its owner.
class TfrmProgress : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget* owner);
    QWidget* Owner() const { return m_owner; }
    void SetProgress(const QString& text, int percent);
    QLabel* TextLabel() const { return m_lblText; }
    QProgressBar* Bar() const { return m_bar; }
    QPushButton* CancelButton() const { return m_btnCancel; }
    // Shows the "Cancel" button, which calls onCancel when clicked; empty: hidden.
    void SetCancel(std::function<void()> onCancel);

    static constexpr QRgb kBarColor = 0xFFA6AE02; // red 166, green 174, blue 2

private:
    QPointer<QWidget> m_owner;
    QLabel* m_lblText;
    QProgressBar* m_bar;
    QPushButton* m_btnCancel;
    std::function<void()> m_onCancel;
};

// The process's window, or nullptr while none shows.
TfrmProgress* ProgressForm();
void ShowProgress(QWidget* owner);
void SetProgress(const QString& text, int percent);
void SetProgressCancel(std::function<void()> onCancel);
void HideProgress();

// Runs work on a worker thread while this thread shows the window over owner, keeps every
// window painted and serves the worker's hand-overs to this thread (blocking queued calls):
// the window shows status() every tenth of a second, and a "Cancel" that calls cancel when
// one is given. Should the event loop end early (the program quits), cancel is called and
// the hand-overs are still served until the work ends. Whatever work raises is raised here.
void RunWithProgress(QWidget* owner, const std::function<void()>& work,
                     const std::function<QString(int& percent)>& status,
                     const std::function<void()>& cancel = {});

// The album model's view of the process's progress window, centred over owner.
class TProgressWindow : public album::IProgressWindow {
public:
    explicit TProgressWindow(QWidget* owner) : m_owner(owner) {}
    void ShowProgress() override;
    void SetProgress(const QString& text, int percent) override;
    void HideProgress() override;

private:
    QWidget* m_owner;
};

} // namespace folivo::shell
