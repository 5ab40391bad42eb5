// TfrmMain (player): shows one album. The book view fills the window, which starts maximized
// (full screen, borderless and on top when the album was exported so); the control panel
// floats inside it; a popup menu and the keys PageUp, PageDown/Space, Home and End turn pages.
// The album is never edited.
//
// Owns the book view, the album manager and the control panel. User-interface thread only.
#pragma once

#include "shell/page_keys.h"

#include <QWidget>
#include <memory>

class QMenu;
class QAction;
class QTimer;

namespace folivo::album {
class TAlbumManager;
class TDBAlbumProperties;
} // namespace folivo::album
namespace folivo::leafdb {
class TLeafDatabase;
}
namespace folivo::pages {
class TPageContainer;
} // namespace folivo::pages
namespace folivo::shell {
class TFlipSound;
class TProgressWindow;
class TWindowHost;
} // namespace folivo::shell

namespace folivo::player {

class TfrmControl;
class TPlayerDialogs;

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 600;
    static constexpr int kMinHeight = 400;

    TfrmMain();
    ~TfrmMain() override;

    // Loads the album from the database (password, version check, pages) and applies the
    // player settings. Errors pass to the caller.
    void OpenAlbum(folivo::leafdb::TLeafDatabase& database);

    folivo::album::TAlbumManager& Album() const { return *m_album; }
    folivo::pages::TPageContainer* Book() const { return m_book; }
    TfrmControl* ControlPanel() const { return m_control; }
    QMenu* PopupMenu() const { return m_popup; }
    QTimer* AutoFlipStartTimer() const { return m_timerAutoFlip; }
    folivo::shell::TProgressWindow* Progress() const { return m_progress.get(); }
    // Whether the album asked for full screen.
    bool FullScreenAlbum() const { return m_fullScreen; }
    // Shows the window as the album asked: full screen or maximized.
    void ShowAsAlbumAsks();
    // The page keys; false for keys the player ignores.
    bool HandleKey(int key);
    void ShowAbout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildPopupMenu();
    // Turns pages; an error is shown, never left to end the player.
    void Flip(folivo::shell::TFlipCommand flip);

    std::unique_ptr<TPlayerDialogs> m_dialogs;
    std::unique_ptr<folivo::shell::TProgressWindow> m_progress;
    std::unique_ptr<folivo::shell::TFlipSound> m_sound;
    std::unique_ptr<folivo::shell::TWindowHost> m_windowHost;
    folivo::pages::TPageContainer* m_book;
    std::unique_ptr<folivo::album::TAlbumManager> m_album;
    folivo::album::TDBAlbumProperties* m_properties; // owned by m_album
    TfrmControl* m_control;
    QMenu* m_popup;
    QAction* m_showControlPanel;
    QTimer* m_timerAutoFlip;
    bool m_fullScreen = false;
};

} // namespace folivo::player
