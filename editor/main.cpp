// Folivo: the album editor.
#include "editor/app_loader.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int code = 1;
    {
        folivo::editor::TAppLoader loader(QCoreApplication::applicationDirPath());
        if (loader.Run(QCoreApplication::arguments())) {
            // Smoke-test hook: quit after the first event-loop turn.
            if (qEnvironmentVariableIsSet("FOLIVO_QUIT_AFTER_START")) {
                QTimer::singleShot(0, &app, &QCoreApplication::quit);
            }
            code = QApplication::exec();
        }
    }
    return code;
}
