#include "resources/qt_start.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>

// Outside any namespace: the macro declares the resource's registration function.
static void RegisterBuiltInQtConf() {
    Q_INIT_RESOURCE(qt_start);
}

namespace folivo::resources {

namespace {

TQtPluginUse g_use = TQtPluginUse::quQtFolder;
QString g_runtime;

// The runtime folder the launcher named, when this program is that runtime's loader.
QString FindPortableRuntime() {
    const QString named = qEnvironmentVariable("FOLIVO_RUNTIME");
    if (named.isEmpty())
        return {};
    const QString runtime = QDir(named).canonicalPath();
    const QString loader =
        QFileInfo(runtime + QStringLiteral("/lib/ld-linux-x86-64.so.2")).canonicalFilePath();
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return !runtime.isEmpty() && !loader.isEmpty() && loader == program ? runtime : QString();
}

// Qt's own plug-in folder (canonical), empty when it does not exist.
QString QtPluginFolder() {
    const QString folder = g_runtime.isEmpty() ? QLibraryInfo::path(QLibraryInfo::PluginsPath)
                                               : g_runtime + QStringLiteral("/plugins");
    return folder.isEmpty() ? QString() : QDir(folder).canonicalPath();
}

// The library paths to keep: Qt's plug-in folder, or none once the application object exists
// for quPlatformOnly.
QStringList WantedLibraryPaths() {
    if (g_use == TQtPluginUse::quPlatformOnly && QCoreApplication::instance() != nullptr)
        return {};
    const QString folder = QtPluginFolder();
    return folder.isEmpty() ? QStringList() : QStringList{folder};
}

// Each application object, at the end of its constructor: the paths it must keep. (The
// constructor puts the program's folder back unless PrepareQtStart's first computation had
// it; this catches any other way it could come back.)
void HoldLibraryPaths() {
    const QStringList wanted = WantedLibraryPaths();
    if (QCoreApplication::libraryPaths() != wanted)
        QCoreApplication::setLibraryPaths(wanted);
}

// The folder of the running program file as Qt finds it on Linux (the link to it, resolved):
// the folder the application object adds to the library paths.
QString RunningProgramFolder() {
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return program.isEmpty() ? QString() : QFileInfo(program).dir().canonicalPath();
}

} // namespace

void PrepareQtStart(TQtPluginUse use) {
    g_use = use;
    g_runtime = FindPortableRuntime();
    qunsetenv("FOLIVO_RUNTIME");
    // Before anything asks Qt for a path: the built-in qt.conf hides one beside the program.
    RegisterBuiltInQtConf();
    qunsetenv("QT_PLUGIN_PATH");
    qunsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");
    // The application object recomputes the default paths (now with the program's folder)
    // and keeps of what was set here only the changes against the defaults computed before
    // it existed: a default that was dropped stays dropped. So the first computation gets
    // the program's folder too, through the variable Qt reads for it, and the folder is
    // dropped from it.
    const QString program = RunningProgramFolder();
    if (!program.isEmpty()) {
        qputenv("QT_PLUGIN_PATH", QFile::encodeName(program));
        (void)QCoreApplication::libraryPaths();
        qunsetenv("QT_PLUGIN_PATH");
    }
    QCoreApplication::setLibraryPaths(WantedLibraryPaths());
    qAddPreRoutine(HoldLibraryPaths);
}

QString PortableRuntimeFolder() {
    return g_runtime;
}

} // namespace folivo::resources
