// FVPlayer: shows the album appended to its own program file.
//
// Scripted runs: FOLIVO_PLAYER_SNAPSHOT=PREFIX renders the first spreads (turning pages with
// the Page Down key) into PREFIX_0.png, PREFIX_1.png, ... and ends; FOLIVO_PLAYER_SPREADS sets
// how many (default 3). Error boxes are then written to the error output instead.
// FOLIVO_QUIT_AFTER_START=1 ends after the first turn of the message loop.
#include "album/album_manager.h"
#include "folivo_version.h"
#include "pages/page_container.h"
#include "pages/page_flipper.h"
#include "player/player_loader.h"
#include "player/player_window.h"
#include "resources/qt_start.h"
#include "shell/messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <cstdio>
#include <optional>

namespace {

int Snapshot(folivo::player::TfrmMain& window, const QString& prefix, qint64 startMs) {
    bool ok = false;
    int spreads = qEnvironmentVariableIntValue("FOLIVO_PLAYER_SPREADS", &ok);
    if (!ok || spreads < 1) {
        spreads = 3;
    }
    window.Book()->Flipper()->Sleep = nullptr;
    for (int i = 0; i < spreads; ++i) {
        if (i > 0) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QApplication::sendEvent(window.Book(), &key);
        }
        const QString name = QStringLiteral("%1_%2.png").arg(prefix).arg(i);
        if (!window.Book()->RenderToImage().save(name, "PNG")) {
            std::fprintf(stderr, "FVPlayer: cannot write %s\n", qPrintable(name));
            return 1;
        }
        if (i == 0) {
            std::printf("front cover shown after %lld ms\n", static_cast<long long>(startMs));
        }
    }
    std::printf("position %d of %d pages\n", window.Album().CurrentIndex(),
                window.Album().PageCount());
    return 0;
}

constexpr const char* kUsage =
    "Usage: FVPlayer [/p WINDOW]\n"
    "Shows the photo album appended to this program file (an album exported by Folivo).\n"
    "  /p WINDOW  show the about box only (the preview of the desktop's screen-saver settings)\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

} // namespace

int main(int argc, char** argv) {
    // Qt's plug-ins from Qt's folder only, never from the folder the album was saved in.
    folivo::resources::PrepareQtStart();
    if (folivo::AnswerStandardOption(argc, argv, "fvplayer", kUsage))
        return 0;
    QElapsedTimer started;
    started.start();
    QApplication app(argc, argv);
    const QString snapshot = qEnvironmentVariable("FOLIVO_PLAYER_SNAPSHOT");
    const bool quitAfterStart = qEnvironmentVariableIsSet("FOLIVO_QUIT_AFTER_START");
    std::optional<folivo::shell::THeadlessAnswers>
        noBoxes; // unattended runs never wait for a click
    if (!snapshot.isEmpty() || quitAfterStart) {
        noBoxes.emplace();
    }
    int code = 0;
    {
        folivo::player::TAppLoader loader;
        if (!loader.Run(app.arguments())) {
            code = loader.LastError().isEmpty() ? 0 : 1;
        } else {
            folivo::player::TfrmMain* window = loader.MainWindow();
            window->ShowAsAlbumAsks();
            if (!snapshot.isEmpty()) {
                QApplication::processEvents();
                code = Snapshot(*window, snapshot, started.elapsed());
            } else {
                if (quitAfterStart) {
                    QTimer::singleShot(0, &app, &QCoreApplication::quit);
                }
                code = app.exec();
            }
        }
    }
    return code;
}
