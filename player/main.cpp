// FVPlayer: shows a self-running album.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("FVPlayer"));
    QMainWindow window;
    window.setObjectName(QStringLiteral("frmPlayer"));
    window.setWindowTitle(QStringLiteral("Folivo Player"));
    window.resize(800, 600);
    window.show();
    // Smoke-test hook: quit after the first event-loop turn.
    if (qEnvironmentVariableIsSet("FOLIVO_QUIT_AFTER_START"))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
