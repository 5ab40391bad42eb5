// TAppLoader: the editor's start-up. Creates, in this order, the language system's
// process-wide state, the item-class registry, the image source with its decoder plug-ins,
// the theme source (a theme file that cannot be registered aborts the start), the mask
// source and the main window, while the splash window shows what is loading. The
// destructor frees them in the reverse order. User-interface thread only.
#pragma once

#include "shell/app_shell.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace folivo::album {
class TRdItemClassManager;
}

namespace folivo::editor {

class TfrmMain;
class TfrmSplash;

class TAppLoader : public shell::TAppShell {
public:
    // programDir: the folder of themes/, masks/, decoders/, help/ (the program's folder).
    explicit TAppLoader(QString programDir);
    ~TAppLoader();

    // Starts the editor; args[0] is the program, args[1] (when given) an album to open;
    // "--lang EXT" anywhere after args[0] chooses the language for this run without saving it.
    // False when start-up failed (already reported in an error box).
    bool Run(const QStringList& args);
    // Shows text on the splash window, after the sender's class name and ": " when given,
    // then sleeps pauseMs.
    void SplashProgress(const QString& sender, const QString& text, int pauseMs);

    TfrmMain* MainWindow() const { return m_window.get(); }
    TfrmSplash* Splash() const { return m_splash.get(); }
    // Every text the splash window showed, in order.
    const QStringList& SplashTexts() const { return m_splashTexts; }

private:
    void Start(const QStringList& args);
    void ShowMainWindow();

    QString m_programDir;
    std::unique_ptr<TfrmSplash> m_splash;
    std::unique_ptr<folivo::album::TRdItemClassManager> m_classes;
    std::unique_ptr<TfrmMain> m_window;
    QStringList m_splashTexts;
};

} // namespace folivo::editor
