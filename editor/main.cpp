// Folivo: the album editor.
#include "editor/editor_loader.h"
#include "editor/editor_window.h"
#include "folivo_version.h"
#include "pages/page_container.h"
#include "resources/media_qt.h"
#include "resources/qt_start.h"
#include "shell/messages.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

namespace {

constexpr const char* kUsage =
    "Usage: folivo [--lang EXT] [ALBUM.fvl]\n"
    "Folivo, the flip-book photo album editor. Opens ALBUM.fvl, or an empty window.\n"
    "  --lang EXT the language for this run (DEU, FRA, ESP, CHS, JPN, ...), not saved\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

// Scripted runs (the installed-copy test): FOLIVO_SCRIPT_ACTIONS="Act_A,Act_B,..." triggers
// those actions in order once the window is up, every file dialog answered with
// FOLIVO_SCRIPT_FILE and every question with Yes, writes the messages it would have shown to
// the error output, and ends; the status is 1 when an action is missing or an error was shown.
// Actions that open a dialog of their own (the properties dialogs) would wait for it: they are
// not for scripts.
int RunScript(folivo::editor::TfrmMain& window, const QString& actions) {
    folivo::shell::THeadlessAnswers answers;
    const QString file = qEnvironmentVariable("FOLIVO_SCRIPT_FILE");
    answers.OpenFile = [file](const QString&, const QString&) { return file; };
    answers.SaveFile = [file](const QString&, const QString&) { return file; };
    answers.Question = [](const QString&) { return QMessageBox::Yes; };
    int code = 0;
    for (const QString& name : actions.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QAction* action = window.Action(name.trimmed());
        if (action == nullptr || !action->isEnabled()) {
            std::fprintf(stderr, "folivo: no enabled action %s\n", qPrintable(name));
            return 1;
        }
        action->trigger();
        QApplication::processEvents();
    }
    for (const folivo::shell::TMessageRecord& record : answers.Records) {
        std::fprintf(stderr, "folivo: %s\n", qPrintable(record.Text));
        if (record.Kind == folivo::shell::TMessageKind::mkError)
            code = 1;
    }
    return code;
}

} // namespace

int main(int argc, char** argv) {
    folivo::resources::PrepareQtStart(); // Qt's plug-ins from Qt's folder only
    if (folivo::AnswerStandardOption(argc, argv, "folivo", kUsage))
        return 0;
    QApplication app(argc, argv);
    // Music our engine cannot decode (M4A, WMA, MIDI) plays through Qt Multimedia here.
    folivo::resources::RegisterMediaMusicFallback();
    int code = 1;
    {
        folivo::editor::TAppLoader loader(QCoreApplication::applicationDirPath());
        const QString script = qEnvironmentVariable("FOLIVO_SCRIPT_ACTIONS");
        if (!script.isEmpty()) {
            return loader.Run(QCoreApplication::arguments())
                       ? RunScript(*loader.MainWindow(), script)
                       : 1;
        }
        if (loader.Run(QCoreApplication::arguments())) {
            // Smoke-test hooks: quit after the first event-loop turn; with
            // FOLIVO_EDITOR_SNAPSHOT=FILE, first write what the book view shows into FILE.
            if (qEnvironmentVariableIsSet("FOLIVO_QUIT_AFTER_START")) {
                const QString snapshot = qEnvironmentVariable("FOLIVO_EDITOR_SNAPSHOT");
                folivo::editor::TfrmMain* window = loader.MainWindow();
                QTimer::singleShot(0, &app, [&app, window, snapshot] {
                    if (!snapshot.isEmpty() &&
                        !window->Book()->RenderToImage().save(snapshot, "PNG")) {
                        std::fprintf(stderr, "folivo: cannot write %s\n", qPrintable(snapshot));
                        app.exit(1);
                        return;
                    }
                    app.quit();
                });
            }
            code = QApplication::exec();
        }
    }
    return code;
}
