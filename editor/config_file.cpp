/*
 * Chooses the path of the settings file by checking write access anew on each call; the file
 * itself is not created here.
 */
#include "editor/config_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace folivo::editor {

QString ConfigFilePath(const QString& programDir) {
    const QFileInfo dir(programDir);
    const QFileInfo file(QDir(programDir).filePath(QStringLiteral("config.ini")));
    if (dir.isDir() && dir.isWritable() && (!file.exists() || file.isWritable()))
        return file.absoluteFilePath();
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Makes the folder so that settings can be saved there; one that already exists is no error.
    QDir(home).mkpath(QStringLiteral("Folivo"));
    return QDir(home).filePath(QStringLiteral("Folivo/config.ini"));
}

} // namespace folivo::editor
