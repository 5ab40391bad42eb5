/*
 * Starts the editor behind a splash screen. Run creates the splash and passes Start to RunGuarded,
 * whose result it returns, along with a second callback that frees the window and the splash.
 * Start registers the item classes, loads decoders, themes and masks, and builds the main window
 * last. Each resource manager is prepared in a local pointer or temporary and then moved into its
 * Use...Source call. The destructor frees the window before the sources and the class manager.
 */
#include "editor/editor_loader.h"

#include "album/rd_item_class_manager.h"
#include "editor/editor_window.h"
#include "editor/form_setting.h"
#include "editor/splash_window.h"
#include "resources/file_image_manager.h"
#include "resources/file_theme_manager.h"
#include "resources/mask_manager.h"
#include "resources/user_folders.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QThread>

namespace folivo::editor {

TAppLoader::TAppLoader(QString programDir) : m_programDir(std::move(programDir)) {
    if (!m_programDir.endsWith(QLatin1Char('/'))) {
        m_programDir += QLatin1Char('/');
    }
}

TAppLoader::~TAppLoader() {
    // The window was built with m_classes.get(), so it must be gone before the class manager is.
    m_window.reset();
    ReleaseSources();
    m_classes.reset();
}

void TAppLoader::SplashProgress(const QString& sender, const QString& text, int pauseMs) {
    const QString shown = sender.isEmpty() ? text : sender + QStringLiteral(": ") + text;
    // Kept whether or not a splash is open. A text with a sender reads "TFileImageManager: text",
    // one without stands alone.
    m_splashTexts.append(shown);
    if (m_splash) {
        m_splash->Label()->setText(shown);
        m_splash->repaint();
        // Lets pending paint and system events through while loading blocks the event loop; mouse
        // and key events wait until later.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (pauseMs > 0) {
        QThread::msleep(static_cast<unsigned long>(pauseMs));
    }
}

bool TAppLoader::Run(const QStringList& args) {
    QApplication::setApplicationName(QStringLiteral("Folivo"));
    m_splash = std::make_unique<TfrmSplash>();
    m_splash->show();
    const bool ok = RunGuarded([this, &args] { Start(args); },
                               [this] {
                                   m_window.reset();
                                   m_splash.reset();
                               });
    // Closes the splash after a successful start; if the callback above has already freed it, this
    // does nothing.
    m_splash.reset();
    return ok;
}

void TAppLoader::Start(const QStringList& args) {
    SplashProgress({}, QStringLiteral("Starting..."), 5);
    QThread::msleep(100);
    m_classes = std::make_unique<folivo::album::TRdItemClassManager>();
    m_classes->OnProgress = [this](folivo::album::TAlbumObject*, const QString& text, int pause) {
        SplashProgress(QStringLiteral("TRdItemClassManager"), text, pause);
    };
    m_classes->RegisterItemClasses();

    // Held locally until loaded: if LoadPlugins throws, the manager is freed here and
    // UseImageSource is not reached. The callback captures this and not the local pointer, so
    // moving the manager does not affect it.
    auto images = std::make_unique<folivo::resources::TFileImageManager>();
    images->OnProgress = [this](folivo::resources::TFileImageManager*, const QString& text,
                                int pause) {
        SplashProgress(QStringLiteral("TFileImageManager"), text, pause);
    };
    images->LoadPlugins();
    UseImageSource(std::move(images));

    auto themes = std::make_unique<folivo::resources::TFileThemeManager2>(
        m_programDir + QStringLiteral("themes"),
        folivo::resources::UserDataFolder(QStringLiteral("themes")));
    themes->OnProgress = [this](const QString& text, int pause) {
        SplashProgress(QStringLiteral("TFileThemeManager2"), text, pause);
    };
    themes->LoadThemes();
    UseThemeSource(std::move(themes));

    SplashProgress({}, QStringLiteral("Loading Masks"), 5);
    UseMaskSource(std::make_unique<folivo::resources::TFileMaskManager>(
        m_programDir, folivo::resources::UserDataFolder(QStringLiteral("masks"))));

    SplashProgress({}, QStringLiteral("Ending..."), 0);
    // "--lang EXT" chooses the language for this run only.
    QStringList rest = args;
    TLanguageStart language;
    // The search must find the option after the program name at index 0 and with a value behind
    // it. {"folivo", "--lang", "de", "trip"} gives Ext "de" and leaves {"folivo", "trip"}.
    const int option = rest.indexOf(QStringLiteral("--lang"));
    if (option > 0 && option + 1 < rest.size()) {
        language.Ext = rest[option + 1];
        // Removes option and value together, after the value has been read, because the later
        // entries move down.
        rest.remove(option, 2);
    }
    m_window = std::make_unique<TfrmMain>(m_programDir, m_classes.get(), language);
    // Tests rest and not args: with only "--lang de" given, one entry is left and no album is
    // opened.
    if (rest.size() > 1) {
        m_splash->hide();
        ShowMainWindow();
        // A name relative to the folder the editor was started in: the document, its title
        // and the recent list keep the full path, so they still work from elsewhere.
        m_window->OpenAlbum(QFileInfo(rest[1]).absoluteFilePath());
    } else {
        ShowMainWindow();
    }
}

// Needs m_window to exist. Without a primary screen the stretching is skipped and the window is
// just shown maximised.
void TAppLoader::ShowMainWindow() {
    if (m_window->FormSetting().Maximized()) {
        // Without a window manager a maximised window keeps its normal size.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            m_window->FormSetting().StretchOver(screen->availableGeometry());
        }
        m_window->showMaximized();
    } else {
        m_window->show();
    }
}

} // namespace folivo::editor
