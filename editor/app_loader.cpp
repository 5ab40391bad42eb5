/*
 * Starts the editor behind a splash screen in a fixed order: item classes, image decoders, themes,
 * masks and finally the main window. The loader owns each manager and passes a raw pointer to the
 * resource managers on to the resources library, so the destructor withdraws each pointer before
 * freeing what it points to. Progress callbacks all lead to SplashProgress, which also keeps a
 * list of the texts. A std::exception thrown while loading makes Run show an error box and return
 * false, with the message kept in m_lastError.
 */
#include "editor/app_loader.h"

#include "album/rd_item_class_manager.h"
#include "editor/form_setting.h"
#include "editor/frm_main.h"
#include "editor/frm_splash.h"
#include "pages/messages.h"
#include "resources/file_image_manager.h"
#include "resources/file_theme_manager.h"
#include "resources/image_loader.h"
#include "resources/mask_manager.h"
#include "resources/theme.h"

#include <QApplication>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace folivo::editor {

namespace {

// The class name of an exception without its namespaces.
QString ExceptionClassName(const std::exception& error) {
    // typeid on the reference gives the type actually thrown, and __cxa_demangle turns it into a
    // readable name. Should that fail, the mangled name is used.
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
    QString name = status == 0 && demangled ? QString::fromLatin1(demangled)
                                            : QString::fromLatin1(typeid(error).name());
    // The demangled buffer comes from malloc and belongs to the caller; the QString already holds
    // its own copy. Freeing null is harmless.
    std::free(demangled);
    // "folivo::resources::EExifException" becomes "EExifException"; a name without "::" gives -1
    // and is kept whole.
    const int colon = name.lastIndexOf(QStringLiteral("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

} // namespace

TAppLoader::TAppLoader(QString programDir) : m_programDir(std::move(programDir)) {
    // Later code appends plain names: "/opt/folivo" must become "/opt/folivo/" for "themes" to
    // give "/opt/folivo/themes".
    if (!m_programDir.endsWith(QLatin1Char('/'))) {
        m_programDir += QLatin1Char('/');
    }
}

// The window goes first because it was built with a pointer to m_classes, which goes last. This
// also works after a start that stopped halfway, as resetting an empty pointer does nothing.
TAppLoader::~TAppLoader() {
    m_window.reset();
    folivo::resources::SetMaskSource(nullptr);
    m_masks.reset();
    folivo::resources::SetThemeSource(nullptr);
    m_themes.reset();
    folivo::resources::SetImageSource(nullptr);
    m_images.reset();
    m_classes.reset();
}

void TAppLoader::SplashProgress(const QString& sender, const QString& text, int pauseMs) {
    const QString shown = sender.isEmpty() ? text : sender + QStringLiteral(": ") + text;
    m_splashTexts.append(shown);
    // The text is recorded above even when there is no splash to show it.
    if (m_splash) {
        m_splash->Label()->setText(shown);
        // Loading keeps the event loop from running, so the label is painted here directly. User
        // input is held back, so a click cannot start anything in the middle of loading.
        m_splash->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Also keeps a negative pause from turning into a huge unsigned one.
    if (pauseMs > 0) {
        QThread::msleep(static_cast<unsigned long>(pauseMs));
    }
}

bool TAppLoader::Run(const QStringList& args) {
    QApplication::setApplicationName(QStringLiteral("Folivo"));
    m_splash = std::make_unique<TfrmSplash>();
    m_splash->show();
    bool ok = true;
    try {
        SplashProgress({}, QStringLiteral("Starting..."), 5);
        QThread::msleep(100);
        m_classes = std::make_unique<folivo::album::TRdItemClassManager>();
        // Set before the call that does the work, otherwise its messages would not reach the
        // splash.
        m_classes->OnProgress = [this](folivo::album::TAlbumObject*, const QString& text,
                                       int pause) {
            SplashProgress(QStringLiteral("TRdItemClassManager"), text, pause);
        };
        m_classes->RegisterItemClasses();

        m_images = std::make_unique<folivo::resources::TFileImageManager>();
        m_images->OnProgress = [this](folivo::resources::TFileImageManager*, const QString& text,
                                      int pause) {
            SplashProgress(QStringLiteral("TFileImageManager"), text, pause);
        };
        m_images->LoadPlugins();
        // Published only after LoadPlugins returns; if that throws, no image source is set by this
        // run.
        folivo::resources::SetImageSource(m_images.get());

        m_themes = std::make_unique<folivo::resources::TFileThemeManager2>(
            m_programDir + QStringLiteral("themes"));
        m_themes->OnProgress = [this](const QString& text, int pause) {
            SplashProgress(QStringLiteral("TFileThemeManager2"), text, pause);
        };
        m_themes->LoadThemes();
        folivo::resources::SetThemeSource(m_themes.get());

        SplashProgress({}, QStringLiteral("Loading Masks"), 5);
        m_masks = std::make_unique<folivo::resources::TFileMaskManager>(m_programDir);
        folivo::resources::SetMaskSource(m_masks.get());

        SplashProgress({}, QStringLiteral("Ending..."), 0);
        // Built last, when the class manager it receives is filled and all three sources are in
        // place.
        m_window = std::make_unique<TfrmMain>(m_programDir, m_classes.get());
        const auto show = [this] {
            if (m_window->FormSetting().Maximized()) {
                // Without a window manager a maximised window keeps its normal size.
                if (QScreen* screen = QGuiApplication::primaryScreen()) {
                    m_window->setGeometry(screen->availableGeometry());
                }
                m_window->showMaximized();
            } else {
                m_window->show();
            }
        };
        // args[0] is the program, so a second entry is the album to open. The splash object lives
        // until the end of Run and is therefore hidden before the window appears and the album
        // loads.
        if (args.size() > 1) {
            m_splash->hide();
            show();
            // A name relative to the folder the editor was started in: the document, its
            // title and the recent list keep the full path, so they still work from elsewhere.
            m_window->OpenAlbum(QFileInfo(args[1]).absoluteFilePath());
        } else {
            show();
        }
    } catch (const std::exception& error) {
        m_lastError =
            ExceptionClassName(error) + QStringLiteral(":\r\n") + QString::fromUtf8(error.what());
        // Window and splash are removed before the error box appears. The managers stay until the
        // destructor.
        m_window.reset();
        m_splash.reset();
        pages::ShowError(m_lastError);
        ok = false;
    }
    m_splash.reset();
    return ok;
}

} // namespace folivo::editor
