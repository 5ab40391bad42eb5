// Folivo: the album editor.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Folivo"));
    QMainWindow window;
    window.setObjectName(QStringLiteral("frmMain"));
    window.setWindowTitle(QStringLiteral("Folivo"));
    window.resize(1024, 720);
    window.show();
    // Smoke-test hook: quit after the first event-loop turn.
    if (qEnvironmentVariableIsSet("FOLIVO_QUIT_AFTER_START"))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
