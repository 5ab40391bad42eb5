// TfrmMain: the editor's main window. Holds the open document's album manager wired to the
// two-page book view, the document-file handling (TFileManager), the recent-file list, the
// window-position setting, the actions (QActions named "Act_..." shared by the menus, the
// tool bar, the context menus and the language system), the page keys and the status bar.
//
// Action errors (page rules, flip range, a failed paste) are shown in an error box and
// never leave the event loop. User-interface thread only.
#pragma once

#include "album/album_collaborators.h"
#include "lang/xlm_messages.h"

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QMenu;

namespace folivo::album {
class TAlbumManager;
class TRdItemClassManager;
} // namespace folivo::album
namespace folivo::resources {
class TBgndMusic;
class TFilePictureLoader;
} // namespace folivo::resources
namespace folivo::lang {
class TxlmController;
class TxlmQtLanguage;
class TxlmXmlFilter;
} // namespace folivo::lang
namespace folivo::pages {
class TPageContainer;
class TPhotoPage;
} // namespace folivo::pages
namespace folivo::shell {
class TFlipSound;
class TProgressWindow;
class TWindowHost;
} // namespace folivo::shell

namespace folivo::editor {

class TAlbumDialogs;
class TFileManager;
class TFormSetting;
class TRecentFileManager;
class TFileManagerUiImpl;
class TPrintManager;

// How the editor chooses its language at start: Ext (".DEU") for this run only, without
// saving it; SettingsFile: where the choice is kept (empty: the user's settings).
struct TLanguageStart {
    QString Ext;
    QString SettingsFile;
};

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 600;
    static constexpr int kMinHeight = 400;

    // programDir: the folder of config.ini (when writable), "help/" and "lang/". classes:
    // the process's item-class registry (the built-in one when nullptr). Starts a new album.
    // The language files are programDir's "lang/Folivo.*".
    explicit TfrmMain(const QString& programDir,
                      const folivo::album::TRdItemClassManager* classes = nullptr,
                      const TLanguageStart& language = {});
    ~TfrmMain() override;

    folivo::album::TAlbumManager& Album() const { return *m_album; }
    TFileManager& FileManager() const { return *m_fileManager; }
    // The answers to the album's questions (tests replace its retouch command).
    TAlbumDialogs& Dialogs() const { return *m_dialogs; }
    TRecentFileManager& RecentFiles() const { return *m_recent; }
    TFormSetting& FormSetting() const { return *m_formSetting; }
    folivo::pages::TPageContainer* Book() const { return m_book; }
    folivo::pages::TPhotoPage* LeftPage() const;
    folivo::pages::TPhotoPage* RightPage() const;
    // The action of that object name; nullptr when none.
    QAction* Action(const QString& name) const { return m_actions.value(name); }
    QMenu* PagePopup() const { return m_pagePopup; }
    QMenu* ItemPopup() const { return m_itemPopup; }
    QMenu* PaggerPopup() const { return m_paggerPopup; }
    QLabel* StatusPanel(int index) const;

    // Opens an album through the file manager, as the command-line argument does.
    bool OpenAlbum(const QString& fileName);
    // Applies the enabling rules and check marks to every action now.
    void UpdateActions();
    // The page keys (and Left and Right while no item is selected) and the Selectable edit
    // keys; false for keys the window leaves alone.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
    void ShowAbout();
    folivo::lang::TxlmXmlFilter& LanguageFilter() const { return *m_filter; }
    // Switches every open window to the language of that number in the language menu.
    void SelectLanguage(int index);
    void OpenHelp();
    // Runs a print command (print, preview, PDF) with a print manager of its own for the
    // album; an error goes to an error box.
    void RunPrintCommand(const std::function<void(TPrintManager&)>& command);
    // Before a protected album is written out in the clear (web pages, PDF): asks question;
    // true when the album is not protected or the user answers Yes.
    bool ConfirmUnprotectedCopy(const lang::TxlmMessageId& question);
    // Told of each print manager before its command runs (tests answer its dialogs).
    std::function<void(TPrintManager&)> OnPrintManager;

    // Replace the file dialogs (tests): each returns the chosen file or "" for cancel.
    std::function<QString(const QString& filter)> OpenFileDialog;
    std::function<QString(const QString& filter, const QString& proposed)> SaveFileDialog;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class TFileManagerUiImpl;
    QAction* AddAction(const char* name, const QString& caption, const QString& hint,
                       std::function<void()> run, const QKeySequence& shortcut = {});
    // Runs an action's work; errors go to an error box.
    void Guarded(const std::function<void()>& run);
    void CreateActions();
    void CreateSidedActions();
    // The album position and the page view of one side of the spread.
    int SidePosition(bool right) const;
    folivo::pages::TPhotoPage& SidePage(bool right) const;
    void CreateMenus();
    void CreatePopups();
    void CreateItemPopup();
    void CreateStatusBar();
    void WireFileManager();
    void UpdateRecentMenu();
    void UpdateAuthorPanel();
    // Qt's own texts and the date formats follow the loaded language file.
    void ApplyQtLanguage();
    void TranslateMenus();
    void CreateLanguageFilter(const TLanguageStart& language);
    // Shows the language menu's entries and checks the current one.
    void UpdateLanguageMenu();
    // The page view a popup menu was opened on (its item's page for an item popup).
    folivo::pages::TPhotoPage* PopupPage(QMenu* menu) const;
    bool RightSideBlocked() const;
    folivo::resources::TBgndMusic* Music() const;
    // Each catches errors into an error box and reports success.
    bool RunDocumentStep(const std::function<void()>& step);

    QString m_programDir;
    QString m_configFile;
    QHash<QString, QAction*> m_actions;
    std::unique_ptr<TFileManagerUiImpl> m_fileUi;
    std::unique_ptr<TAlbumDialogs> m_dialogs;
    std::unique_ptr<shell::TProgressWindow> m_progress;
    std::unique_ptr<shell::TFlipSound> m_flipSound;
    std::unique_ptr<shell::TWindowHost> m_windowHost;
    std::unique_ptr<folivo::resources::TFilePictureLoader> m_pictureLoader;
    folivo::pages::TPageContainer* m_book = nullptr;
    std::unique_ptr<folivo::album::TAlbumManager> m_album;
    std::unique_ptr<TFileManager> m_fileManager;
    std::unique_ptr<TRecentFileManager> m_recent;
    std::unique_ptr<TFormSetting> m_formSetting;
    QMenu* m_menuRecent = nullptr;
    QMenu* m_pagePopup = nullptr;
    QMenu* m_itemPopup = nullptr;
    QMenu* m_paggerPopup = nullptr;
    QMenu* m_viewerPopup = nullptr;
    // Each menu with the language identifier of its caption, in the order they were made (so
    // that translating them, and the language template, always go in the same order).
    std::vector<std::pair<QMenu*, QString>> m_menuIds;
    QLabel* m_panels[3] = {};
    folivo::lang::TxlmController* m_xlm = nullptr;
    folivo::lang::TxlmXmlFilter* m_filter = nullptr;
    // Qt's own texts and the date formats in the language of the language files.
    std::unique_ptr<folivo::lang::TxlmQtLanguage> m_qtLanguage;
    QMenu* m_menuLanguage = nullptr;
};

} // namespace folivo::editor
