/*
 * Builds the editor's main window and ties its parts together: page view, album, file manager,
 * recent files, menus and translation. Commands are QAction objects registered by name; menus,
 * tool bar and popups look them up, so the actions must be created before the menus. A triggered
 * command runs through Guarded, which shows errors and refreshes the enabled states, while the
 * file manager's document callbacks run their work in RunDocumentStep and return its success. Key
 * presses go through an event filter on the application before a widget gets them. The album and
 * its helpers are linked by plain pointers, which the destructor cuts in a fixed order.
 */
#include "editor/editor_window.h"

#include "album/album_manager.h"
#include "album/album_properties.h"
#include "album/rd_item_class_manager.h"
#include "editor/album_dialogs.h"
#include "editor/config_file.h"
#include "editor/exports/exe_export_dialog.h"
#include "editor/exports/html_export_dialog.h"
#include "editor/file_manager.h"
#include "editor/form_setting.h"
#include "editor/image_dropper.h"
#include "editor/missing_files_dialog.h"
#include "editor/pack_commands.h"
#include "editor/printing/print_manager.h"
#include "editor/quick_wizard_dialog.h"
#include "editor/recent_file_manager.h"
#include "editor/scanning/scanner_importer.h"
#include "editor/selection_commands.h"
#include "lang/xlm_controller.h"
#include "lang/xlm_forms.h"
#include "lang/xlm_qt_language.h"
#include "lang/xlm_xml_filter.h"
#include "pages/image_cache.h"
#include "pages/image_viewer.h"
#include "pages/page_container.h"
#include "pages/page_flipper.h"
#include "pages/photo_item.h"
#include "pages/photo_page.h"
#include "resources/picture_loader.h"
#include "resources/sound.h"
#include "resources/theme.h"
#include "shell/album_sound.h"
#include "shell/messages.h"
#include "shell/page_keys.h"
#include "shell/progress_window.h"
#include "shell/window_host.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#ifndef FOLIVO_WEB_SITE_URL
// This fallback applies only when the build defines no address of its own; the same holds for the
// three below.
#define FOLIVO_WEB_SITE_URL "https://folivo.example.org/"
#endif
#ifndef FOLIVO_FORUM_URL
#define FOLIVO_FORUM_URL "https://folivo.example.org/forum"
#endif
#ifndef FOLIVO_MAIN_SITE_URL
#define FOLIVO_MAIN_SITE_URL "https://example.org/"
#endif
#ifndef FOLIVO_MAIL_ADDRESS
// Must stay a string literal without a scheme: the Send Mail command joins "mailto:" in front of
// it at compile time.
#define FOLIVO_MAIL_ADDRESS "folivo@example.org"
#endif

namespace folivo::editor {

using folivo::pages::TPhotoPage;

// Answers the file manager's questions with message boxes and file dialogs above the main window.
// The window creates this object in its initialiser list, before its file manager exists, so the
// constructor may only store the pointer; FileManager() is read later, when a dialog needs a start
// folder.
class TFileManagerUiImpl : public IFileManagerUi {
public:
    explicit TFileManagerUiImpl(TfrmMain* window) : m_window(window) {}
    TAnswer AskYesNoCancel(const QString& text) override {
        // Cancel is the default button, and every result other than Yes or No also counts as
        // Cancel, so a box that is merely dismissed starts nothing.
        switch (shell::AskQuestion(text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                   QMessageBox::Cancel, m_window)) {
        case QMessageBox::Yes:
            return TAnswer::Yes;
        case QMessageBox::No:
            return TAnswer::No;
        default:
            return TAnswer::Cancel;
        }
    }
    bool AskYesNo(const QString& text) override { return shell::AskYesNo(text, m_window); }
    // The second argument, unnamed, is not used. A set OpenFileDialog hook replaces the desktop's
    // dialog and gets only the filter, not the start folder.
    QString AskOpenFileName(const QString& filter, const QString&) override {
        const QString name = m_window->OpenFileDialog
                                 ? m_window->OpenFileDialog(filter)
                                 : shell::AskOpenFileName(filter, StartFolder(), m_window);
        // An empty name is returned to the caller as it is and leaves the remembered folder alone.
        Remember(name);
        return name;
    }
    // A relative proposal such as "album.fvl" is joined to StartFolder(), giving
    // "/home/user/albums/album.fvl" when that folder is "/home/user/albums"; an absolute proposal
    // keeps its own folder.
    QString AskSaveFileName(const QString& filter, const QString& defaultExt,
                            const QString& proposed) override {
        // An untitled document is proposed in the folder the user last worked in.
        const QString start =
            QFileInfo(proposed).isRelative() ? QDir(StartFolder()).filePath(proposed) : proposed;
        const QString name = AskSaveName(filter, defaultExt, start);
        Remember(name);
        return name;
    }
    bool ShowQuickWizard(folivo::album::TQuickWizardInfo& info) override {
        // The namespace is needed: an unqualified ShowQuickWizard would find this member, which
        // hides the free function of the same name.
        return editor::ShowQuickWizard(m_window, info);
    }

private:
    // The dialogs start in the open document's folder, else the folder of the last file
    // chosen in a dialog, else the user's documents folder.
    QString StartFolder() const {
        const TFileManager& files = m_window->FileManager();
        // A new document is passed over even when it has a name; only an opened or saved file
        // decides the folder here.
        if (!files.IsNew() && !files.FileName().isEmpty()) {
            return QFileInfo(files.FileName()).absolutePath();
        }
        if (!m_lastFolder.isEmpty()) {
            return m_lastFolder;
        }
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Qt may name a documents folder that does not exist, so it is tested and the home folder
        // taken instead.
        return QFileInfo(documents).isDir() ? documents : QDir::homePath();
    }
    // Both the open and the save dialog report here, so a folder chosen in one becomes the start
    // of the other while the document is new.
    void Remember(const QString& name) {
        if (!name.isEmpty()) {
            // Keeps the folder alone: "/x/y/a.fvl" leaves "/x/y".
            m_lastFolder = QFileInfo(name).absolutePath();
        }
    }
    QString AskSaveName(const QString& filter, const QString& defaultExt, const QString& proposed) {
        // The hook receives the filter and the full proposal but no default extension.
        if (m_window->SaveFileDialog) {
            return m_window->SaveFileDialog(filter, proposed);
        }
        // The extension arrives as a filter pattern and is cut down to its letters, "*.fvl" to
        // "fvl".
        return shell::AskSaveFileName(filter, proposed, m_window,
                                      QString(defaultExt).remove(QStringLiteral("*.")));
    }

    TfrmMain* m_window;
    QString m_lastFolder;
};

namespace {

// The short tool bar captions of the flip commands, whose menu captions name their keys.
constexpr std::pair<const char*, const char*> kFlipToolTexts[] = {
    {"Act_FlipToPrevious", "Previous Page"},
    {"Act_FlipToNext", "Next Page"},
    {"Act_FlipToFront", "Front Cover"},
    {"Act_FlipToBack", "Back Cover"},
};

// Hands a web or mail address to the desktop; a warning when nothing could open it.
void OpenAddress(QWidget& window, const char* address) {
    const QUrl url(QString::fromUtf8(address));
    if (!shell::OpenUrl(url)) {
        shell::ShowWarning(
            lang::XlmFormat(XLM_MSG("TfrmMain", "CanNotOpenAddress", "Can not open %s !"),
                            {url.toString()}),
            &window);
    }
}

// Reads the message as UTF-8, so code that throws towards this window has to put UTF-8 text into
// what().
QString ErrorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

} // namespace

// The steps build on each other: actions, menus and status panels first, then the file manager and
// recent list, then the album with its views, and only then the first document, which runs through
// all of them. Translation comes last because it works on finished menus. programDir gets a
// closing slash so that relative names can be appended, "/opt/folivo" plus "help/index.html". With
// null classes the album's item classes are left as they are.
TfrmMain::TfrmMain(const QString& programDir, const folivo::album::TRdItemClassManager* classes,
                   const TLanguageStart& language)
    : m_programDir(programDir.endsWith(QLatin1Char('/')) ? programDir
                                                         : programDir + QLatin1Char('/')),
      m_fileUi(std::make_unique<TFileManagerUiImpl>(this)),
      m_dialogs(std::make_unique<TAlbumDialogs>(this)),
      m_progress(std::make_unique<shell::TProgressWindow>(this)),
      m_flipSound(std::make_unique<shell::TFlipSound>()),
      m_windowHost(std::make_unique<shell::TWindowHost>(this)),
      m_pictureLoader(std::make_unique<folivo::resources::TFilePictureLoader>()) {
    // The name is also the section of the config file that holds the window's position,
    // "[frmMain]"; another name would no longer find positions stored before.
    setObjectName(QStringLiteral("frmMain"));
    setMinimumSize(kMinWidth, kMinHeight);
    // Settled before the recent list and the form setting are built, since both keep their data in
    // this file.
    m_configFile = ConfigFilePath(m_programDir);

    m_book = new folivo::pages::TPageContainer(this);
    m_book->setObjectName(QStringLiteral("PageContainer"));
    setCentralWidget(m_book);
    // Pictures dragged from the file manager land on the page they are dropped on.
    new TImageDropper(m_book->LeftPage());
    new TImageDropper(m_book->RightPage());

    CreateActions();
    CreateMenus();
    CreatePopups();
    CreateStatusBar();

    m_fileManager = std::make_unique<TFileManager>(m_fileUi.get());
    WireFileManager();
    m_recent = std::make_unique<TRecentFileManager>(m_configFile);
    // The list has read its file in its constructor, before this handler is set, so the menu is
    // filled once by hand right after.
    m_recent->OnChange = [this](TRecentFileManager*) { UpdateRecentMenu(); };
    UpdateRecentMenu();

    m_album = std::make_unique<folivo::album::TAlbumManager>();
    if (classes != nullptr) {
        m_album->SetItemClasses(classes);
    }
    m_album->SetLeftView(m_book->LeftPage());
    m_album->SetRightView(m_book->RightPage());
    m_album->SetFlipper(m_book->Flipper());
    // The theme, the image cache and the music are handed over and belong to the album from here
    // on. The flip sound, progress window, dialogs, window host and picture loader stay the
    // window's property; the album gets plain pointers to them.
    m_album->SetTheme(std::make_unique<folivo::resources::TTheme>());
    m_album->SetImageCache(std::make_unique<folivo::pages::TImageCache>());
    m_album->SetBgndMusic(std::make_unique<shell::TAlbumMusic>(shell::TAlbumMusic::TStart::stNow));
    m_album->SetFlipSoundPlayer(m_flipSound.get());
    m_album->SetProgressWindow(m_progress.get());
    m_album->SetDialogs(m_dialogs.get());
    // This link runs in both directions, which is why the destructor cuts it on both sides.
    m_dialogs->SetAlbum(m_album.get());
    m_album->SetWindowHost(m_windowHost.get());
    m_album->SetPictureLoader(m_pictureLoader.get());
    m_album->Properties().OnBackgroundImageChange = [this](folivo::album::TCustomAlbumProperties*,
                                                           const QString& fileName) {
        m_book->SetBackground(fileName);
    };
    // Changes in the album mark the document as modified through the file manager, which therefore
    // has to exist before the album does.
    m_album->OnChange = [this](folivo::album::TAlbumObject*) { m_fileManager->SetModified(true); };
    m_album->OnPageChange = [this](folivo::album::TAlbumObject*, int left, int right,
                                   int pageCount) {
        // With pages 2 and 3 of 10 the panel reads "(2,3) / 10". The actions are refreshed too,
        // since many of them depend on the current page.
        m_panels[2]->setText(QStringLiteral("(%1,%2) / %3").arg(left).arg(right).arg(pageCount));
        UpdateActions();
    };
    m_album->Selectable = true;

    // This default has to come before TFormSetting, which then applies the stored position or, on
    // a first start, maximises the window; set afterwards, it would overwrite what was restored.
    resize(1024, 720);
    m_formSetting = std::make_unique<TFormSetting>(this, m_configFile);

    // Ends up in the OnNewDocument handler and so in NewAlbum; the album needs its views and
    // callbacks by now.
    m_fileManager->NewDocument();

    // The clipboard and the selection change without telling the actions.
    auto* timer = new QTimer(this);
    timer->setInterval(250);
    connect(timer, &QTimer::timeout, this, &TfrmMain::UpdateActions);
    timer->start();
    // Installed on the application, not on this window, so that keys are seen before the focused
    // child widget gets them. The destructor has to take it off again.
    qApp->installEventFilter(this);

    // The filter must exist before the controller's handlers can run, since ApplyQtLanguage reads
    // m_filter without testing it.
    CreateLanguageFilter(language);
    m_xlm = new folivo::lang::TxlmController(this);
    // The language menu and the recent files show names, not texts to translate.
    for (int i = 0; i <= 5; ++i)
        m_xlm->IgnoreControls << QStringLiteral("Act_Language%1").arg(i);
    for (int i = 0; i <= TRecentFileManager::kMaxCount; ++i)
        m_xlm->IgnoreControls << QStringLiteral("Act_Recent%1").arg(i);
    // Menus are QMenu objects recorded in m_menuIds under identifiers of their own, so their
    // titles are translated in this handler.
    m_xlm->OnLanguageChanging = [this](folivo::lang::TxlmController*) {
        ApplyQtLanguage();
        TranslateMenus();
    };
    m_xlm->OnLanguageChanged = [this](folivo::lang::TxlmController*) {
        UpdateLanguageMenu();
        UpdateAuthorPanel();
        // Two inversions bring the flag back to its value: false turns to true and then to false
        // again. They belong together; one alone would mark an unchanged document as modified, or
        // a modified one as unchanged.
        m_fileManager->SetModified(!m_fileManager->Modified());
        m_fileManager->SetModified(!m_fileManager->Modified());
    };
    // Called after both handlers are set, so that a language applied during this call reaches
    // them.
    m_xlm->Loaded();
    UpdateActions();
}

// Takes the parts down by hand, users before the things they use. The album is emptied, detached
// from views and helpers and destroyed while the page container still exists. The container is
// then deleted here, because QWidget's destructor would delete it only after the members of this
// class are gone.
TfrmMain::~TfrmMain() {
    qApp->removeEventFilter(this);
    // Destroying this object stores the window's position, so it goes first, while the window is
    // still whole.
    m_formSetting.reset();
    m_fileManager.reset();
    m_recent.reset();
    m_album->Clear();
    m_album->SetLeftView(nullptr);
    m_album->SetRightView(nullptr);
    m_album->SetFlipper(nullptr);
    m_album->SetDialogs(nullptr);
    m_dialogs->SetAlbum(nullptr);
    m_album->SetProgressWindow(nullptr);
    m_album->SetWindowHost(nullptr);
    m_album->SetPictureLoader(nullptr);
    m_album.reset();
    delete m_book;
    m_book = nullptr;
}

// Null when the album's music is missing or is not a TAlbumMusic; callers test for it before use.
folivo::resources::TBgndMusic* TfrmMain::Music() const {
    auto* music = dynamic_cast<shell::TAlbumMusic*>(m_album->BgndMusic());
    return music ? music->Music() : nullptr;
}

TPhotoPage* TfrmMain::LeftPage() const {
    return m_book->LeftPage();
}
TPhotoPage* TfrmMain::RightPage() const {
    return m_book->RightPage();
}
// Index 0 to 2; anything else gives null instead of reading beyond the array.
QLabel* TfrmMain::StatusPanel(int index) const {
    return index >= 0 && index < 3 ? m_panels[index] : nullptr;
}

// Runs a command of the user. The refresh comes after the error has been shown, so a command that
// stopped halfway still leaves the enabled states matching the album.
void TfrmMain::Guarded(const std::function<void()>& run) {
    shell::RunShowingErrors(run, this);
    UpdateActions();
}

// Creates a command and files it under its object name, the key by which Action() finds it for
// menus, popups and UpdateActions. Names must therefore be unique, as a second action with the
// same name would take the first one's place in the table. An empty run leaves the action
// unconnected: triggering it does nothing.
QAction* TfrmMain::AddAction(const char* name, const QString& caption, const QString& hint,
                             std::function<void()> run, const QKeySequence& shortcut) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setStatusTip(hint);
    // Without a hint Qt derives the tool tip from the caption; setting an empty one is avoided.
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
    }
    if (run) {
        // run is copied into the connection because it has to outlive this call. Passing this as
        // context ends the connection with the window.
        connect(action, &QAction::triggered, this, [this, run] { Guarded(run); });
    }
    m_actions.insert(action->objectName(), action);
    return action;
}

// Registers the single commands from a table, then the numbered recent-file and language entries,
// then the commands that exist per page. The table's lambdas capture nothing, so they convert to
// plain function pointers; that is why each receives the window as a parameter.
void TfrmMain::CreateActions() {
    // The main window's commands: name, caption, hint, what it runs (none: disabled until
    // its feature arrives), shortcut, and whether it is a check box. The shortcuts are the
    // desktop's own where it has one (Ctrl+Q quits, Ctrl+Shift+S saves as) and collide with
    // none of its others (Ctrl+A stays "select all") nor with the keys HandleKey takes.
    using TRun = void (*)(TfrmMain&);
    struct TActionRow {
        const char* Name;
        const char* Caption;
        const char* Hint;
        TRun Run;
        QKeyCombination Key = {};
        bool Checkable = false;
    };
    const TActionRow rows[] = {
        {"Act_NewAlbum", "New Album", "Create an new album",
         [](TfrmMain& w) {
             // What is selected on the left page survives the new album in the clipboard.
             CopyToClipboard(*w.LeftPage());
             // Comes after the copy, because the new album replaces the pages on which the
             // selection lies.
             w.m_fileManager->NewDocument();
         },
         Qt::CTRL | Qt::Key_N},
        {"Act_OpenAlbum", "Open Album...", "Open the exists album",
         [](TfrmMain& w) { w.m_fileManager->Open(); }, Qt::CTRL | Qt::Key_O},
        {"Act_QuickWizard", "Quick Wizard...", "Guid you to create an new album",
         [](TfrmMain& w) { w.m_fileManager->QuickWizard(); }, Qt::CTRL | Qt::SHIFT | Qt::Key_W},
        {"Act_SaveAlbum", "Save Album", "Save the album file",
         [](TfrmMain& w) { w.m_fileManager->Save(); }, Qt::CTRL | Qt::Key_S},
        {"Act_SaveAsAlbum", "S&ave As...", "Save the album file with another name",
         [](TfrmMain& w) { w.m_fileManager->SaveAs(); }, Qt::CTRL | Qt::SHIFT | Qt::Key_S},
        {"Act_PackAlbum", "Pack Album...",
         "Store the album's pictures and sounds inside the album file",
         [](TfrmMain& w) { PackAlbum(*w.m_album, *w.m_fileManager, &w); }},
        {"Act_UnpackAlbum", "Unpack...",
         "Write the packed pictures and sounds into a folder and use them from there",
         [](TfrmMain& w) { UnpackAlbum(*w.m_album, *w.m_fileManager, &w); }},
        {"Act_PrintPreview", "Preview...", "Print preview",
         [](TfrmMain& w) { w.RunPrintCommand([](TPrintManager& m) { m.Preview(); }); }},
        {"Act_Print", "Print...", "Print the album",
         [](TfrmMain& w) { w.RunPrintCommand([](TPrintManager& m) { m.Print(); }); },
         Qt::CTRL | Qt::Key_P},
        {"Act_ExportPdf", "Export PDF...", "Export the album as a PDF file",
         [](TfrmMain& w) {
             // An unprotected album passes without a question; a refusal ends the command quietly,
             // before a print manager is made.
             if (!w.ConfirmUnprotectedCopy(XLM_MSG("TfrmMain", "UnprotectedPdf",
                                                   "The PDF file will not be protected. "
                                                   "Export anyway?")))
                 return;
             const QString album = w.m_fileManager->FileName();
             w.RunPrintCommand([album](TPrintManager& m) { m.ExportPdf(album); });
         }},
        {"Act_Recent0", "Empty", "", nullptr},
        {"Act_Exit", "Exit", "Exit the program", [](TfrmMain& w) { w.close(); },
         Qt::CTRL | Qt::Key_Q},
        {"Act_Selectable",
         "Selectable",
         "Toggle the item's selectable",
         [](TfrmMain& w) {
             // The click has already switched the action's own check mark; UpdateActions, run by
             // Guarded afterwards, sets it again from this field, which is the one that counts.
             w.m_album->Selectable = !w.m_album->Selectable;
             // Switching off also drops the selection, since cut, copy and delete no longer act
             // and the items would otherwise stay marked.
             if (!w.m_album->Selectable) {
                 w.LeftPage()->Selection().Clear();
                 w.RightPage()->Selection().Clear();
             }
         },
         {},
         true},
        {"Act_Mute",
         "Mute",
         "",
         [](TfrmMain& w) {
             if (auto* music = w.Music()) {
                 music->SetMuted(!music->IsMuted());
             }
         },
         {},
         true},
        {"Act_AlbumProperties", "Album Properties...", "Edit the album's property",
         [](TfrmMain& w) { w.m_album->EditAlbumProperties(); }},
        {"Act_FlipToPrevious", "&Previous Page    PageDown", "Flip to the previous page",
         [](TfrmMain& w) { w.m_album->FlipToPrevious(); }},
        {"Act_FlipToNext", "&Next Page         PageUp", "Flip to the next page",
         [](TfrmMain& w) { w.m_album->FlipToNext(); }},
        {"Act_FlipToFront", "&Front Cover       Home", "Flip to the front cover",
         [](TfrmMain& w) { w.m_album->FlipToFront(); }},
        {"Act_FlipToBack", "&Back Cover       End", "Flip to the back cover",
         [](TfrmMain& w) { w.m_album->FlipToBack(); }},
        {"Act_FlipToPageNo", "Page No...", "Flip to the indicated page",
         [](TfrmMain& w) { w.m_album->FlipToPageNo(); }},
        {"Act_ImportFromTwain", "Import from Scanner...", "Import images from a scanner",
         [](TfrmMain& w) {
             shell::RunShowingErrors([&w] { TScannerImporter(*w.m_album).Run(&w); }, &w);
         }},
        {"Act_ExportExe", "Export Exe...", "Export executable file",
         [](TfrmMain& w) {
             // The error is shown on the spot, so Guarded sees a normal return and goes on to
             // refresh the actions.
             try {
                 ExportExe(&w, *w.m_album, w.m_fileManager->FileName());
             } catch (const std::exception& e) {
                 shell::ShowError(QString::fromStdString(e.what()));
             }
         }},
        // A protected album's web book is protected too: the exporter hears of it
        // (THtmlAlbumInfo::Protected), and the flip-book asks for its password.
        {"Act_ExportHtml", "Export Html...", "Export web file",
         [](TfrmMain& w) {
             try {
                 ExportHtml(&w, *w.m_album);
             } catch (const std::exception& e) {
                 shell::ShowError(QString::fromStdString(e.what()));
             }
         }},
        {"Act_AlbumStatics", "Album Statistics...", "See album's statistics",
         [](TfrmMain& w) { w.m_dialogs->ShowAlbumStatistics(*w.m_album); }},
        {"Act_HelpContents", "Help Contents", "Help contents", [](TfrmMain& w) { w.OpenHelp(); },
         Qt::CTRL | Qt::Key_H},
        {"Act_HelpWebSite", "Web Site...", "Visit Folivo's web site",
         [](TfrmMain& w) { OpenAddress(w, FOLIVO_WEB_SITE_URL); }},
        {"Act_HelpForum", "Forum...", "Visit Folivo's frorum",
         [](TfrmMain& w) { OpenAddress(w, FOLIVO_FORUM_URL); }},
        {"Act_HelpMainSite", "Main Site...", "Visit our main site",
         [](TfrmMain& w) { OpenAddress(w, FOLIVO_MAIN_SITE_URL); }},
        {"Act_HelpSendMail", "Send Mail...", "Send mail to us",
         [](TfrmMain& w) { OpenAddress(w, "mailto:" FOLIVO_MAIL_ADDRESS); }},
        {"Act_About", "About...", "About this software", [](TfrmMain& w) { w.ShowAbout(); }},
    };
    for (const TActionRow& row : rows) {
        // Copied out of the row: the table is local to this function, while the action's handler
        // lives as long as the window.
        const TRun run = row.Run;
        QAction* action = AddAction(
            row.Name, QString::fromUtf8(row.Caption), QString::fromUtf8(row.Hint),
            run ? std::function<void()>([this, run] { run(*this); }) : std::function<void()>(),
            QKeySequence(row.Key));
        action->setCheckable(row.Checkable);
    }
    // Actions count from 1 and list entries from 0, so Act_Recent2 opens Items(1). Act_Recent0 is
    // the "Empty" entry of the table above.
    for (int i = 1; i <= TRecentFileManager::kMaxCount; ++i) {
        const QByteArray name = "Act_Recent" + QByteArray::number(i);
        AddAction(name.constData(), QString(), {}, [this, i] {
            // There are always kMaxCount actions but often fewer files; an entry beyond the list
            // does nothing.
            if (i - 1 < m_recent->Count()) {
                m_fileManager->OpenFile(m_recent->Items(i - 1));
            }
        });
    }
    // Six slots, 0 to 5, whatever the number of language files. The same bound stands in the
    // constructor, CreateMenus and UpdateLanguageMenu and must be changed in all of them together.
    for (int i = 0; i <= 5; ++i) {
        const QByteArray name = "Act_Language" + QByteArray::number(i);
        QAction* language =
            AddAction(name.constData(), QString(), {}, [this, i] { SelectLanguage(i); });
        // UpdateLanguageMenu shows the slots for which a language was found.
        language->setVisible(false);
    }
    CreateSidedActions();
}

// Makes two actions of each row, so "Act_InsertNote" gives "Act_InsertNote_Left" and
// "Act_InsertNote_Right". CreateMenus, CreatePopups and UpdateActions build the same names from
// base and suffix, so a renamed base has to be changed there as well.
void TfrmMain::CreateSidedActions() {
    // The commands that exist once for each page of the spread: "_Left" and "_Right".
    using TRun = void (*)(TfrmMain&, bool right);
    struct TSidedRow {
        const char* Base;
        const char* LeftHint;
        const char* RightHint;
        TRun Run;
    };
    const TSidedRow rows[] = {
        {"Act_InsertPage", "insert a page before the left page",
         "insert a page before the right page",
         [](TfrmMain& w, bool r) { w.m_album->InsertPage(w.SidePosition(r)); }},
        {"Act_DeletePage", "Delete the left page", "Delete the right page",
         [](TfrmMain& w, bool r) { w.m_album->DeletePage(w.SidePosition(r)); }},
        {"Act_InsertNote", "Insert the note on the left page", "Insert the note on the right page",
         [](TfrmMain& w, bool r) { w.m_album->InsertNote(w.SidePosition(r)); }},
        {"Act_InsertImage", "Insert the image on the left page",
         "Insert the image on the right page",
         [](TfrmMain& w, bool r) { w.m_album->InsertImage(w.SidePosition(r)); }},
        {"Act_InsertShape", "Insert the shape on the left page",
         "Insert the shape on the right page",
         [](TfrmMain& w, bool r) { w.m_album->InsertShape(w.SidePosition(r)); }},
        {"Act_CutItems", "", "",
         [](TfrmMain& w, bool r) {
             // The copy must come first; after the deletion nothing would be left to put on the
             // clipboard.
             CopyToClipboard(w.SidePage(r));
             DeleteSelected(w.SidePage(r));
         }},
        {"Act_CopyItems", "", "", [](TfrmMain& w, bool r) { CopyToClipboard(w.SidePage(r)); }},
        {"Act_PasteItems", "Paste the items on the left page", "Paste the items on the right page",
         [](TfrmMain& w, bool r) { PasteFromClipboard(w.SidePage(r)); }},
        {"Act_PageProperties", "Edit the left page's property", "Edit the right page's property",
         [](TfrmMain& w, bool r) { w.m_album->EditPageProperties(w.SidePosition(r)); }},
    };
    for (const TSidedRow& row : rows) {
        for (const bool right : {false, true}) {
            const QByteArray name = QByteArray(row.Base) + (right ? "_Right" : "_Left");
            const TRun run = row.Run;
            // The caption names only the side because the submenu that holds the action already
            // names the command.
            AddAction(name.constData(),
                      right ? QStringLiteral("Right Page") : QStringLiteral("Left Page"),
                      QString::fromUtf8(right ? row.RightHint : row.LeftHint),
                      [this, run, right] { run(*this, right); });
        }
    }
}

// Index of the album page on one side of the open spread. With CurrentIndex() 4 the sides are 4
// and 5; with -1 the right side is page 0 and the left side has no page.
int TfrmMain::SidePosition(bool right) const {
    return m_album->CurrentIndex() + (right ? 1 : 0);
}

TPhotoPage& TfrmMain::SidePage(bool right) const {
    return right ? *RightPage() : *LeftPage();
}

// Arranges the existing actions in the menu bar and the tool bar. The actions are looked up by
// name, so CreateActions must have run. Menus and tool bar share the same QAction objects, which
// is why one setEnabled in UpdateActions reaches both.
void TfrmMain::CreateMenus() {
    // Creates a menu in the bar when parent is null, otherwise a submenu. The id serves as object
    // name and as the message identifier under which TranslateMenus looks up the title, so a menu
    // made without this helper would stay untranslated.
    const auto menu = [this](QMenu* parent, const char* id, const QString& caption) {
        QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
        m->setObjectName(QString::fromLatin1(id));
        m_menuIds.emplace_back(m, QString::fromLatin1(id));
        return m;
    };
    const auto add = [this](QMenu* m, const char* name) {
        m->addAction(Action(QString::fromLatin1(name)));
    };
    QMenu* file = menu(nullptr, "Menu_File", QStringLiteral("&File"));
    for (const char* name :
         {"Act_NewAlbum", "Act_OpenAlbum", "Act_QuickWizard", "Act_SaveAlbum", "Act_SaveAsAlbum"}) {
        add(file, name);
    }
    file->addSeparator();
    add(file, "Act_PackAlbum");
    add(file, "Act_UnpackAlbum");
    file->addSeparator();
    add(file, "Act_PrintPreview");
    add(file, "Act_Print");
    add(file, "Act_ExportPdf");
    file->addSeparator();
    m_menuRecent = menu(file, "Menu_RecentFile", QStringLiteral("Re&cent File"));
    // Starts at 0 to include the "Empty" entry; UpdateRecentMenu shows either that one or the
    // files.
    for (int i = 0; i <= TRecentFileManager::kMaxCount; ++i) {
        m_menuRecent->addAction(Action(QStringLiteral("Act_Recent%1").arg(i)));
    }
    file->addSeparator();
    add(file, "Act_Exit");

    QMenu* edit = menu(nullptr, "Menu_Edit", QStringLiteral("&Edit"));
    add(edit, "Act_Selectable");
    add(edit, "Act_Mute");
    edit->addSeparator();
    const std::pair<const char*, const char*> subs[] = {
        {"Menu_InsertPage", "I&nsert Page"},        {"Menu_DeletePage", "&Delete Page"},
        {"Menu_InsertNote", "&Insert Note"},        {"Menu_InsertImage", "In&sert Image"},
        {"Menu_InsertShape", "Inse&rt Shape"},      {"Menu_CutItem", "&Cut Items"},
        {"Menu_CopyItem", "C&opy Items"},           {"Menu_PasteItem", "&Paste Items"},
        {"Menu_PageProperties", "Pa&ge Properties"}};
    const char* bases[] = {"Act_InsertPage",  "Act_DeletePage",  "Act_InsertNote",
                           "Act_InsertImage", "Act_InsertShape", "Act_CutItems",
                           "Act_CopyItems",   "Act_PasteItems",  "Act_PageProperties"};
    // subs and bases are parallel arrays of nine: entry i of one belongs to entry i of the other,
    // so a command has to be added at the same place in both and the bound raised.
    for (int i = 0; i < 9; ++i) {
        QMenu* sub = menu(edit, subs[i].first, QString::fromUtf8(subs[i].second));
        sub->addAction(Action(QString::fromLatin1(bases[i]) + QStringLiteral("_Left")));
        sub->addAction(Action(QString::fromLatin1(bases[i]) + QStringLiteral("_Right")));
        // Separators follow index 4, the last insert command, and index 7, the last clipboard
        // command; they shift when rows are added before them.
        if (i == 4 || i == 7) {
            edit->addSeparator();
        }
    }
    edit->addSeparator();
    add(edit, "Act_AlbumProperties");

    QMenu* flip = menu(nullptr, "Menu_FlipTo", QStringLiteral("F&lipTo"));
    for (const char* name : {"Act_FlipToPrevious", "Act_FlipToNext", "Act_FlipToFront",
                             "Act_FlipToBack", "Act_FlipToPageNo"}) {
        add(flip, name);
    }
    QMenu* tools = menu(nullptr, "Menu_Tools", QStringLiteral("&Tools"));
    for (const char* name :
         {"Act_ImportFromTwain", "Act_ExportExe", "Act_ExportHtml", "Act_AlbumStatics"}) {
        add(tools, name);
    }
    m_menuLanguage = menu(tools, "Menu_Language", QStringLiteral("&Language"));
    // An action group is exclusive by default, so checking one language unchecks the one before.
    auto* languages = new QActionGroup(this);
    for (int i = 0; i <= 5; ++i) {
        QAction* action = Action(QStringLiteral("Act_Language%1").arg(i));
        action->setCheckable(true);
        languages->addAction(action);
        m_menuLanguage->addAction(action);
    }
    m_menuLanguage->menuAction()->setVisible(false); // until language files are found
    QMenu* help = menu(nullptr, "Menu_Help", QStringLiteral("&Help"));
    add(help, "Act_HelpContents");
    QMenu* visit = menu(help, "Menu_HelpVisit", QStringLiteral("&Visit"));
    for (const char* name :
         {"Act_HelpWebSite", "Act_HelpForum", "Act_HelpMainSite", "Act_HelpSendMail"}) {
        add(visit, name);
    }
    help->addSeparator();
    add(help, "Act_About");

    // The tool bar shows the short captions; the menus name the keys.
    for (const auto& [name, text] : kFlipToolTexts)
        Action(QString::fromLatin1(name))->setIconText(QString::fromLatin1(text));
    // Qt shows an action's icon text on tool buttons and its full text in menus, so the flip
    // captions set above appear only here.
    QToolBar* bar = addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto tool = [bar, this](const char* name, const QString& text) {
        QAction* action = Action(QString::fromLatin1(name));
        bar->addAction(action);
        if (auto* button = bar->widgetForAction(action)) {
            button->setProperty("toolText", text);
        }
    };
    tool("Act_NewAlbum", {});
    tool("Act_OpenAlbum", {});
    tool("Act_SaveAlbum", {});
    bar->addSeparator();
    tool("Act_FlipToPrevious", {});
    tool("Act_FlipToNext", {});
    bar->addSeparator();
    tool("Act_AlbumProperties", {});
}

// Builds the context menus of the pages, items, page turner and viewer button. The page menu has
// entries of its own that trigger the sided actions, so a choice there takes the same path through
// Guarded as one from the menu bar. Its visible and enabled states are copied over each time it
// opens.
void TfrmMain::CreatePopups() {
    // Page menu: one entry per side; only the side the menu opened on shows.
    m_pagePopup = new QMenu(this);
    m_pagePopup->setObjectName(QStringLiteral("PhotoPagePopupMenu"));
    const std::pair<const char*, const char*> pageItems[] = {
        {"Act_InsertPage", "Insert Page"},           {"Act_DeletePage", "Delete Page"},
        {"Act_InsertNote", "Insert Note"},           {"Act_InsertImage", "Insert Image"},
        {"Act_InsertShape", "Insert Shape"},         {"Act_PasteItems", "Paste Items"},
        {"Act_PageProperties", "Page Properties..."}};
    // Shared with the aboutToShow handler below, which keeps the list alive after this function
    // has returned.
    auto sides = std::make_shared<std::vector<std::pair<QAction*, QAction*>>>();
    for (const bool right : {false, true}) {
        for (const auto& [base, caption] : pageItems) {
            QAction* target = Action(QString::fromLatin1(base) +
                                     (right ? QStringLiteral("_Right") : QStringLiteral("_Left")));
            QAction* item = m_pagePopup->addAction(QString::fromUtf8(caption));
            // base + 4 skips "Act_", so "Act_InsertPage" on the left side becomes
            // "PageInsertPageLeft".
            item->setObjectName(QStringLiteral("Page%1%2")
                                    .arg(QString::fromLatin1(base + 4), right ? "Right" : "Left"));
            if (QByteArray(base) == "Act_PasteItems") {
                item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
            }
            item->setStatusTip(target->statusTip()); // the status bar shows the command's hint
            connect(item, &QAction::triggered, target, &QAction::trigger);
            sides->push_back({item, target});
        }
    }
    connect(m_pagePopup, &QMenu::aboutToShow, this, [this, sides] {
        // Has to run before the loop, which copies the enabled state of the target actions.
        UpdateActions();
        const bool right = PopupPage(m_pagePopup) == RightPage();
        for (std::size_t i = 0; i < sides->size(); ++i) {
            // The list holds the seven left entries first and the seven right ones after them: of
            // 14, indexes 0 to 6 are left and 7 to 13 right. The test breaks if the loops above
            // are nested the other way round.
            const bool itemRight = i >= sides->size() / 2;
            (*sides)[i].first->setVisible(itemRight == right);
            (*sides)[i].first->setEnabled((*sides)[i].second->isEnabled());
        }
    });

    CreateItemPopup();

    m_paggerPopup = new QMenu(this);
    m_paggerPopup->setObjectName(QStringLiteral("PhotoPaggerPopupMenu"));
    for (const char* name : {"Act_FlipToPrevious", "Act_FlipToNext", "Act_FlipToFront",
                             "Act_FlipToBack", "Act_FlipToPageNo"}) {
        m_paggerPopup->addAction(Action(QString::fromLatin1(name)));
    }
    // This menu holds the shared flip actions themselves, so a refresh is enough and nothing has
    // to be copied.
    connect(m_paggerPopup, &QMenu::aboutToShow, this, &TfrmMain::UpdateActions);

    // The image viewer button's menu.
    m_viewerPopup = new QMenu(this);
    m_viewerPopup->setObjectName(QStringLiteral("ImgViewerPopupMenu"));
    QAction* hide = m_viewerPopup->addAction(QStringLiteral("Hide ImageViewer Button..."));
    hide->setObjectName(QStringLiteral("HideImgViewerBtn"));
    connect(hide, &QAction::triggered, this, [this] {
        // Three steps belong together: the setting kept in the album, the mark that the document
        // has changed, and hiding the button in the open view at once.
        m_album->Properties().ShowImgViewerBtn = false;
        m_fileManager->SetModified(true);
        m_book->ImageViewer()->HideButton();
    });

    // The container gets the menus last, when all four have been created.
    m_book->SetPagePopup(m_pagePopup);
    m_book->SetItemPopup(m_itemPopup);
    m_book->SetPaggerPopup(m_paggerPopup);
    m_book->SetViewerPopup(m_viewerPopup);
}

// One menu serves both pages: the page is looked up when the menu opens, to set the entries, and
// again when an entry is triggered, to act on it. The enabled states are worked out from the
// selection at each opening and not by UpdateActions.
void TfrmMain::CreateItemPopup() {
    // Item menu: acts on the selection of the page view it opened on. Each entry: name,
    // caption, what it does, shortcut, and when it is offered; a null name is a separator.
    enum class TOffer { ofOneSelected, ofSelectable, ofSomeSelected, ofCanPaste, ofExtension };
    using TRun = void (*)(TPhotoPage&, int extension);
    // Extension is the number, 1 to 3, handed to RunExtension and ExtensionCaption. Rows of other
    // kinds carry 0, and their lambdas ignore it.
    struct TItemRow {
        const char* Name;
        const char* Caption;
        TRun Run;
        QKeyCombination Key;
        TOffer Offer;
        int Extension;
    };
    const TItemRow rows[] = {
        {"ItemProperties",
         "Properties...",
         [](TPhotoPage& p, int) { EditSelected(p); },
         {},
         TOffer::ofOneSelected,
         0},
        {"ItemExtend1",
         "Extend Function1",
         [](TPhotoPage& p, int n) { RunExtension(p, n); },
         {},
         TOffer::ofExtension,
         1},
        {"ItemExtend2",
         "Extend Function2",
         [](TPhotoPage& p, int n) { RunExtension(p, n); },
         {},
         TOffer::ofExtension,
         2},
        {"ItemExtend3",
         "Extend Function3",
         [](TPhotoPage& p, int n) { RunExtension(p, n); },
         {},
         TOffer::ofExtension,
         3},
        {nullptr, nullptr, nullptr, {}, TOffer::ofSelectable, 0},
        {"ItemBringToFront",
         "Bring To Front",
         [](TPhotoPage& p, int) { BringSelectionToFront(p); },
         {},
         TOffer::ofSelectable,
         0},
        {"ItemSendToBack",
         "Send To Back",
         [](TPhotoPage& p, int) { SendSelectionToBack(p); },
         {},
         TOffer::ofSelectable,
         0},
        {nullptr, nullptr, nullptr, {}, TOffer::ofSelectable, 0},
        {"ItemCut", "Cut",
         [](TPhotoPage& p, int) {
             CopyToClipboard(p);
             DeleteSelected(p);
         },
         Qt::CTRL | Qt::Key_X, TOffer::ofSomeSelected, 0},
        {"ItemCopy", "Copy", [](TPhotoPage& p, int) { CopyToClipboard(p); }, Qt::CTRL | Qt::Key_C,
         TOffer::ofSomeSelected, 0},
        {"ItemPaste", "Paste", [](TPhotoPage& p, int) { PasteFromClipboard(p); },
         Qt::CTRL | Qt::Key_V, TOffer::ofCanPaste, 0},
        {nullptr, nullptr, nullptr, {}, TOffer::ofSelectable, 0},
        {"ItemDelete", "Delete Item", [](TPhotoPage& p, int) { DeleteSelected(p); }, Qt::Key_Delete,
         TOffer::ofSelectable, 0},
    };
    m_itemPopup = new QMenu(this);
    m_itemPopup->setObjectName(QStringLiteral("PhotoItemPopupMenu"));
    // Holds copies of the rows, because the table ends with this function while the menu opens
    // later. The strings in the copies are literals and stay valid.
    auto entries = std::make_shared<std::vector<std::pair<QAction*, TItemRow>>>();
    for (const TItemRow& row : rows) {
        if (row.Name == nullptr) {
            m_itemPopup->addSeparator();
            // Separators get no entry in the list, so the opening handler meets only real
            // commands.
            continue;
        }
        QAction* action = m_itemPopup->addAction(QString::fromUtf8(row.Caption));
        action->setObjectName(QString::fromLatin1(row.Name));
        action->setShortcut(QKeySequence(row.Key));
        const TRun run = row.Run;
        const int extension = row.Extension;
        connect(action, &QAction::triggered, this, [this, run, extension] {
            Guarded([this, run, extension] {
                if (TPhotoPage* page = PopupPage(m_itemPopup)) {
                    run(*page, extension);
                }
            });
        });
        entries->push_back({action, row});
    }
    // Relies on Properties being the first row; Qt marks the default action, usually in bold.
    m_itemPopup->setDefaultAction(entries->front().first);
    connect(m_itemPopup, &QMenu::aboutToShow, this, [this, entries] {
        TPhotoPage* page = PopupPage(m_itemPopup);
        // Without a page, or with selecting switched off, the rows of the first four kinds below
        // end up disabled.
        const bool selectable = m_album->Selectable && page != nullptr;
        const int count = page ? page->Selection().Count() : 0;
        for (auto& [action, row] : *entries) {
            switch (row.Offer) {
            case TOffer::ofOneSelected:
                // Properties needs exactly one item: with three selected, Cut and Copy are offered
                // and Properties is not.
                action->setEnabled(selectable && count == 1);
                break;
            case TOffer::ofSelectable:
                // These rows do not look at the count, so they are offered with an empty selection
                // too.
                action->setEnabled(selectable);
                break;
            case TOffer::ofSomeSelected:
                action->setEnabled(selectable && count > 0);
                break;
            case TOffer::ofCanPaste:
                action->setEnabled(selectable && CanPaste());
                break;
            case TOffer::ofExtension: {
                QString caption;
                // The null test comes first and keeps the page from being dereferenced.
                // ExtensionCaption both decides whether the item has such a function and fills in
                // the caption, so the entry is hidden when it has none.
                action->setVisible(page != nullptr &&
                                   ExtensionCaption(*page, row.Extension, caption));
                action->setText(caption);
                break;
            }
            }
        }
    });
}

// Must run before the album is wired, as its callbacks write into panels 1 and 2.
void TfrmMain::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    m_panels[0] = new QLabel(bar);
    m_panels[1] = new QLabel(bar);
    m_panels[2] = new QLabel(bar);
    m_panels[1]->setMinimumWidth(140);
    m_panels[2]->setMinimumWidth(50);
    // Panel 0 is the status bar's own message area: it shows the hint of the action under
    // the mouse. Panels 1 and 2 stay on the right.
    m_panels[0]->hide();
    bar->addPermanentWidget(m_panels[1]);
    bar->addPermanentWidget(m_panels[2]);
}

// Runs one step of work on the document under the wait cursor. A std::exception becomes an error
// box and the result false, which the file manager's callbacks hand back, so the exception does
// not travel through the file manager.
bool TfrmMain::RunDocumentStep(const std::function<void()>& step) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = true;
    try {
        step();
    } catch (const std::exception& error) {
        ok = false;
        // Override cursors form a stack. The wait cursor is taken off while the error box waits
        // for the user and pushed again afterwards, so that the one restore at the end fits both
        // the normal and the failed path.
        QApplication::restoreOverrideCursor();
        shell::ShowError(ErrorText(error), this);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QApplication::restoreOverrideCursor();
    // Needed here as well as in Guarded, because documents are also opened and created outside a
    // triggered command, as in OpenAlbum and the constructor.
    UpdateActions();
    return ok;
}

// Written after a new, wizard or opened album, and again after a language change. Closing a
// document clears the panel instead.
void TfrmMain::UpdateAuthorPanel() {
    m_panels[1]->setText(m_album->Properties().Author + QLatin1Char('\t') +
                         folivo::album::ShownDateText(m_album->Properties().CreateDate));
}

// Gives the file manager its hands: it calls these handlers when a document has to be made,
// opened, saved or closed, and they do the work on the album and report success as a bool. They
// capture this, so the file manager must not outlive the window.
void TfrmMain::WireFileManager() {
    TFileManager& fm = *m_fileManager;
    fm.OnNewDocument = [this](TFileManager*) {
        return RunDocumentStep([this] {
            m_album->NewAlbum();
            UpdateAuthorPanel();
        });
    };
    fm.OnWizardDocument = [this](TFileManager*, folivo::album::TQuickWizardInfo& info) {
        // info is captured by reference, which holds because RunDocumentStep runs the step before
        // it returns.
        return RunDocumentStep([this, &info] {
            MakeWizardAlbum(*m_album, info, m_pictureLoader.get(), this);
            UpdateAuthorPanel();
        });
    };
    fm.OnOpenDocument = [this](TFileManager*, const QString& fileName) {
        const bool ok = RunDocumentStep([this, &fileName] {
            // The author panel is filled only after a successful load; an exception from
            // LoadFromFile skips the next line.
            m_album->LoadFromFile(fileName);
            UpdateAuthorPanel();
        });
        // A file that loads moves to the front of the recent list, and one that fails leaves it,
        // so a deleted album disappears from the menu at the first try. Either change reaches the
        // menu through the list's OnChange.
        if (ok) {
            m_recent->Add(fileName);
        } else {
            m_recent->Remove(fileName);
        }
        return ok;
    };
    // Pictures an album names that are not on this computer: listed, and found again.
    fm.OnDocumentOpened = [this](TFileManager*) {
        // The callback lets the dialog start packing with itself as the parent window, so that
        // further boxes open above it.
        ShowMissingFiles(*m_album, this,
                         [this](QWidget* dialog) { return PackAlbum(*m_album, *m_fileManager, dialog, 0); });
    };
    fm.OnSaveDocument = [this](TFileManager*, const QString& fileName) {
        const bool ok = RunDocumentStep([this, &fileName] { m_album->SaveToFile(fileName); });
        // Treated like opening: a saved name enters the recent list, and a name that could not be
        // written is taken out.
        if (ok) {
            m_recent->Add(fileName);
        } else {
            m_recent->Remove(fileName);
        }
        return ok;
    };
    fm.OnCloseDocument = [this](TFileManager*) {
        return RunDocumentStep([this] {
            m_album->Clear();
            m_panels[1]->clear();
        });
    };
    fm.OnTitleChange = [this](TFileManager*, const QString& title) {
        setWindowTitle(QStringLiteral("Folivo - [%1]").arg(title));
    };
}

// Fits the fixed set of actions to the list. With two files Act_Recent0 is hidden, Act_Recent1 and
// Act_Recent2 are shown and the rest hidden; with no file only the disabled "Empty" entry is seen.
void TfrmMain::UpdateRecentMenu() {
    const int count = m_recent->Count();
    QAction* empty = Action(QStringLiteral("Act_Recent0"));
    empty->setVisible(count == 0);
    empty->setEnabled(false);
    for (int i = 1; i <= TRecentFileManager::kMaxCount; ++i) {
        QAction* action = Action(QStringLiteral("Act_Recent%1").arg(i));
        action->setVisible(i <= count);
        if (i <= count) {
            // "&1" makes the digit the entry's access key. The caption takes the display name,
            // while the status bar shows the full stored path.
            action->setText(QStringLiteral("&%1 %2").arg(i).arg(m_recent->DisplayName(i - 1)));
            action->setStatusTip(m_recent->Items(i - 1));
        }
    }
}

// True when the page count is odd and the right side shows the last page. With 5 pages and index 3
// the right page is 4, the last: 5 == 3 + 2, so it is blocked. With 6 pages and index 4 the count
// is even, so it is not. UpdateActions then switches off deleting, inserting items, pasting and
// properties on that side, but not inserting a page.
bool TfrmMain::RightSideBlocked() const {
    const int count = m_album->PageCount();
    return count % 2 == 1 && count == m_album->CurrentIndex() + 2;
}

// Derives the enabled and checked states from the album, selection, clipboard and music. It runs
// four times a second and after every guarded command, so it should stay quick and change nothing
// but the actions. Setting a check mark here runs no command, because the commands hang on
// triggered, which setChecked does not emit.
void TfrmMain::UpdateActions() {
    // Can be called while the window is still being built; without an album or file manager there
    // is nothing to read.
    if (!m_album || !m_fileManager) {
        return;
    }
    const bool selectable = m_album->Selectable;
    // Runs from -1, where nothing lies before the spread, to count - 1. With 4 pages, -1 disables
    // flipping back, inserting on the left and deleting on the right; 3 disables flipping forward
    // and deleting on the left.
    const int index = m_album->CurrentIndex();
    const int count = m_album->PageCount();
    // isVisibleTo asks whether the page would show if the container did, so the result is right
    // even while the window itself is hidden, for instance during start-up.
    const bool leftVisible = LeftPage()->isVisibleTo(m_book);
    const bool rightVisible = RightPage()->isVisibleTo(m_book);
    const bool blocked = RightSideBlocked();
    const bool paste = CanPaste();
    const auto set = [this](const char* name, bool enabled) {
        Action(QString::fromLatin1(name))->setEnabled(enabled);
    };
    set("Act_InsertPage_Left", leftVisible && selectable && index >= 0);
    set("Act_InsertPage_Right", rightVisible && selectable && index >= 0);
    set("Act_DeletePage_Left", leftVisible && selectable && index < count - 1);
    set("Act_DeletePage_Right", rightVisible && selectable && index >= 0 && !blocked);
    for (const char* base : {"Act_InsertNote", "Act_InsertImage", "Act_InsertShape"}) {
        set((QByteArray(base) + "_Left").constData(), leftVisible && selectable);
        set((QByteArray(base) + "_Right").constData(), rightVisible && selectable && !blocked);
    }
    // Counted for each page, so cut and copy can be offered on one side and disabled on the other.
    const int leftCount = LeftPage()->Selection().Count();
    const int rightCount = RightPage()->Selection().Count();
    for (const char* base : {"Act_CutItems", "Act_CopyItems"}) {
        set((QByteArray(base) + "_Left").constData(), leftVisible && selectable && leftCount > 0);
        set((QByteArray(base) + "_Right").constData(),
            rightVisible && selectable && rightCount > 0);
    }
    set("Act_PasteItems_Left", leftVisible && selectable && paste);
    set("Act_PasteItems_Right", rightVisible && selectable && paste && !blocked);
    set("Act_PageProperties_Left", leftVisible);
    set("Act_PageProperties_Right", rightVisible && !blocked);
    set("Act_FlipToPrevious", index >= 0);
    set("Act_FlipToNext", index < count - 1);
    set("Act_Recent0", false);
    set("Act_UnpackAlbum", m_album->Pack() != nullptr);
    // An album without pages has nothing to print or export.
    for (const char* output :
         {"Act_ExportExe", "Act_ExportHtml", "Act_Print", "Act_PrintPreview", "Act_ExportPdf"}) {
        set(output, count > 0);
    }
    Action(QStringLiteral("Act_Selectable"))->setChecked(selectable);
    if (auto* music = Music()) {
        Action(QStringLiteral("Act_Mute"))->setChecked(music->IsMuted());
    }
}

// Handles the keys that work anywhere in the window and returns whether the key is used up. Delete
// and Ctrl+C, X and V count as used even while selecting is off: they then do nothing, and the
// focused widget does not get them either.
bool TfrmMain::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool selectable = m_album->Selectable;
    TPhotoPage* left = LeftPage();
    TPhotoPage* right = RightPage();
    // Evaluated only when called, so the selection is the one at that moment. Pages without a
    // selection are left out, which keeps an empty side from being copied to the clipboard.
    const auto visiblePages = [left, right] {
        std::vector<TPhotoPage*> pages;
        for (TPhotoPage* page : {left, right}) {
            if (page->isVisible() && page->Selection().Count() > 0) {
                pages.push_back(page);
            }
        }
        return pages;
    };
    if (!ctrl) {
        // Null for a key that turns no page; otherwise a pointer to the album method to call.
        shell::TFlipCommand flip = shell::PageKeyCommand(key);
        // Left and Right turn pages too while no item is selected; with a selection, and in
        // the menu bar, they do what they did before.
        if ((key == Qt::Key_Left || key == Qt::Key_Right) &&
            !(modifiers & (Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)) &&
            left->Selection().Count() == 0 && right->Selection().Count() == 0 &&
            qobject_cast<QMenuBar*>(QApplication::focusWidget()) == nullptr) {
            flip = key == Qt::Key_Left ? &folivo::album::TAlbumManager::FlipToPrevious
                                       : &folivo::album::TAlbumManager::FlipToNext;
        }
        if (flip) {
            folivo::album::TAlbumManager* album = m_album.get();
            Guarded([album, flip] { (album->*flip)(); });
            return true;
        }
        switch (key) {
        case Qt::Key_Delete:
            if (selectable) {
                Guarded([left, right] {
                    DeleteSelected(*left);
                    DeleteSelected(*right);
                });
            }
            return true;
        default:
            return false;
        }
    }
    switch (key) {
    case Qt::Key_C:
        if (selectable) {
            Guarded([&] {
                for (TPhotoPage* page : visiblePages()) {
                    CopyToClipboard(*page);
                }
            });
        }
        return true;
    case Qt::Key_X:
        if (selectable) {
            Guarded([&] {
                for (TPhotoPage* page : visiblePages()) {
                    // Copies each page before its items are deleted, as the menu's cut does.
                    CopyToClipboard(*page);
                    DeleteSelected(*page);
                }
            });
        }
        return true;
    case Qt::Key_V:
        if (selectable) {
            Guarded([&] {
                // Ctrl+V goes to the left page, Ctrl+Shift+V to the right. When the left page is
                // hidden, plain Ctrl+V goes to the right one as well, and with no page visible
                // nothing is pasted.
                if (left->isVisible() && !(modifiers & Qt::ShiftModifier)) {
                    PasteFromClipboard(*left);
                } else if (right->isVisible()) {
                    PasteFromClipboard(*right);
                }
            });
        }
        return true;
    default:
        return false;
    }
}

// Sees the events of all objects in the application, so the conditions narrow them down: key
// presses only, to widgets of this window, with no modal dialog or popup open. Otherwise Delete
// typed in a dialog would remove album items. isWidgetType has to come before the cast.
bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this &&
        QApplication::activeModalWidget() == nullptr &&
        QApplication::activePopupWidget() == nullptr) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (HandleKey(key->key(), key->modifiers())) {
            // True stops the event here, so the focused widget does not react to the same key a
            // second time.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Finds the page a popup was opened on. The menu carries the clicked object in a property; that
// may be an item inside a page, so the parents are climbed until a page is met. When the property
// is unset or leads to no page, the left page is taken if visible, else the right one.
TPhotoPage* TfrmMain::PopupPage(QMenu* menu) const {
    auto* component = menu->property(TPhotoPage::kPopupComponent).value<QObject*>();
    for (QObject* o = component; o != nullptr; o = o->parent()) {
        if (auto* page = qobject_cast<TPhotoPage*>(o)) {
            return page;
        }
    }
    return LeftPage()->isVisible() ? LeftPage() : RightPage();
}

bool TfrmMain::OpenAlbum(const QString& fileName) {
    return m_fileManager->OpenFile(fileName);
}

// The manager lives for one command only. OnPrintManager, when set, gets it before the command
// runs, so a caller can still change its settings.
void TfrmMain::RunPrintCommand(const std::function<void(TPrintManager&)>& command) {
    TPrintManager manager(*m_album, this);
    manager.SetProgressWindow(m_progress.get());
    if (OnPrintManager) {
        OnPrintManager(manager);
    }
    shell::RunShowingErrors([&command, &manager] { command(manager); }, this);
}

// True means go on. The user is asked only when the album is protected.
bool TfrmMain::ConfirmUnprotectedCopy(const lang::TxlmMessageId& question) {
    if (!m_album->Properties().IsProtected())
        return true;
    return shell::AskYesNo(m_xlm->GetMessage(question), this);
}

void TfrmMain::OpenHelp() {
    const QString file = m_programDir + QStringLiteral("help/index.html");
    // The file is tested first, so a missing one is not handed to the desktop; both failures lead
    // to the same warning.
    if (!QFileInfo::exists(file) || !shell::OpenUrl(QUrl::fromLocalFile(file))) {
        shell::ShowWarning(
            m_xlm->GetMessage(XLM_MSG("TfrmMain", "HelpErr", "Error when open help file!")), this);
    }
}

void TfrmMain::ShowAbout() {
    shell::ShowInformation(
        m_xlm->FormatMessage(
            XLM_MSG("TfrmMain", "About", "Folivo %s\nThe flip-book photo album editor."),
            {QCoreApplication::applicationVersion()}),
        this);
}

// Sets up the reader of the language files. Paths, settings file and a language given for this run
// must all be in place before Loaded(), which works with them; the language menu can be filled
// only after it.
void TfrmMain::CreateLanguageFilter(const TLanguageStart& language) {
    m_filter = new folivo::lang::TxlmXmlFilter(this);
    m_filter->LanguagePath = QDir(m_programDir).filePath(QStringLiteral("lang")) + QLatin1Char('/');
    // The language files carry the editor's name, whatever program hosts this window.
    m_filter->ProgramFile = QDir(m_programDir).filePath(QStringLiteral("Folivo"));
    m_filter->SettingsFile = language.SettingsFile;
    // One window of the process reads the language files; a second one (tests) follows it.
    if (folivo::lang::TxlmSystem::Instance().Filter() != nullptr)
        m_filter->SetActive(false);
    if (!language.Ext.isEmpty()) {
        // Accepts the extension with or without its dot: "de" and ".de" both become ".de".
        m_filter->SetLanguageExt(language.Ext.startsWith(QLatin1Char('.'))
                                     ? language.Ext
                                     : QLatin1Char('.') + language.Ext);
        // Off only until Loaded() has run, so the language given for this run is not written as
        // the user's choice.
        m_filter->SaveSettings = false;
    }
    m_filter->Loaded();
    // A choice made from the menu is remembered, also in a run started with a language.
    m_filter->SaveSettings = true;
    UpdateLanguageMenu();
}

// The position in the names, the file list and the action number are one index: name 2 belongs to
// file 2 and Act_Language2. With two languages, slots 0 and 1 are shown and 2 to 5 hidden; with
// none the whole submenu disappears.
void TfrmMain::UpdateLanguageMenu() {
    if (!m_filter || !m_menuLanguage)
        return;
    QStringList names;
    m_filter->GetLanguageNames(names);
    for (int i = 0; i <= 5; ++i) {
        QAction* action = Action(QStringLiteral("Act_Language%1").arg(i));
        const bool shown = i < names.size();
        action->setVisible(shown);
        if (!shown)
            continue;
        // A file without a display name is shown by its extension.
        action->setText(names[i].isEmpty() ? QFileInfo(m_filter->FileList()[i]).suffix()
                                           : names[i]);
        // The mark follows the filter's own index, not the last click.
        action->setChecked(i == m_filter->GetLanguageIndex());
    }
    m_menuLanguage->menuAction()->setVisible(!names.isEmpty());
}

// Brings Qt's own texts, such as dialog buttons, to the editor's language. The language is passed
// as the suffix of its file, "Folivo.de" giving "de", or as an empty string when none is chosen or
// another filter is in charge.
void TfrmMain::ApplyQtLanguage() {
    if (!m_qtLanguage)
        m_qtLanguage = std::make_unique<folivo::lang::TxlmQtLanguage>();
    // Another filter (a test's) speaks no language of these files.
    const int index = m_filter->GetLanguageIndex();
    const bool ours = folivo::lang::TxlmSystem::Instance().Filter() == m_filter;
    m_qtLanguage->Apply(ours && index >= 0 ? QFileInfo(m_filter->FileList()[index]).suffix()
                                           : QString());
}

void TfrmMain::SelectLanguage(int index) {
    m_filter->SelectLanguage(index);
    // The click has already checked its entry; this sets the marks again from the language the
    // filter really uses.
    UpdateLanguageMenu();
}

// Translates the menu titles and the captions of the four flip commands. It runs on every change
// of language, so each title is looked up by its fixed identifier and not by the text currently
// shown.
void TfrmMain::TranslateMenus() {
    for (const auto& [menu, id] : m_menuIds)
        menu->setTitle(m_xlm->GetMessage(id, menu->title()));
    // The FlipTo entries carry their keys in the caption; they have identifiers of their own.
    const std::pair<const char*, const char*> flips[] = {
        {"Menu_PreviousPage", "Act_FlipToPrevious"},
        {"Menu_NextPage", "Act_FlipToNext"},
        {"Menu_FrontCover", "Act_FlipToFront"},
        {"Menu_BackCover", "Act_FlipToBack"},
    };
    for (const auto& [identifier, name] : flips) {
        QAction* action = Action(QString::fromLatin1(name));
        action->setText(m_xlm->GetMessage(QString::fromLatin1(identifier), action->text()));
    }
    // Their short tool bar captions: "Tool_FlipToPrevious" for "Act_FlipToPrevious".
    for (const auto& [name, text] : kFlipToolTexts)
        Action(QString::fromLatin1(name))
            ->setIconText(m_xlm->GetMessage(QStringLiteral("Tool_") + QString::fromLatin1(name + 4),
                                            QString::fromLatin1(text)));
}

// Reached by the Exit command too, since that calls close(). When the file manager refuses,
// ignoring the event keeps the window open with its document.
void TfrmMain::closeEvent(QCloseEvent* event) {
    if (!m_fileManager->CanClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

// Qt can send this event more than once in a window's life, so Start may be called again on a
// later showing. Another kind of music object, or none, is passed over.
void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (auto* music = dynamic_cast<shell::TAlbumMusic*>(m_album->BgndMusic())) {
        music->Start(this);
    }
}

namespace {

// A program folder of its own for a main window made for the translator's template.
class TSampleFolder : public QObject {
public:
    // QTemporaryDir is no QObject; wrapped in one, it can be given a parent and be deleted along
    // with it.
    QTemporaryDir Dir;
};

} // namespace

// The folder must exist before the window, whose constructor takes its path, and can become its
// child only afterwards. On deletion the window's destructor runs first and may still write its
// config file; the child, and with it the folder, goes after that.
XLM_REGISTER_FORM(lang::kXlmEditor, [](QWidget*) -> QWidget* {
    auto* folder = new TSampleFolder;
    auto* window = new TfrmMain(folder->Dir.path());
    folder->setParent(window);
    return window;
})

} // namespace folivo::editor
