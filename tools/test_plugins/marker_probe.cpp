// Loads each plug-in file named on the command line as Qt loads a plug-in (QPluginLoader:
// metadata, library, root object) and prints its interface id; status 1 when one does not
// load. The check that the marker plug-ins of qt_plugin_folders_test.sh are plug-ins Qt takes.
// With --qt-plugin-folder, prints Qt's own plug-in folder instead.
#include <QCoreApplication>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc == 2 && qstrcmp(argv[1], "--qt-plugin-folder") == 0) {
        std::printf("%s\n", qPrintable(QLibraryInfo::path(QLibraryInfo::PluginsPath)));
        return 0;
    }
    QCoreApplication app(argc, argv);
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        QPluginLoader loader(QString::fromLocal8Bit(argv[i]));
        const QString iid = loader.metaData().value(QStringLiteral("IID")).toString();
        if (iid.isEmpty() || loader.instance() == nullptr) {
            std::fprintf(stderr, "%s: %s\n", argv[i], qPrintable(loader.errorString()));
            status = 1;
            continue;
        }
        std::printf("%s %s\n", argv[i], qPrintable(iid));
    }
    return status;
}
