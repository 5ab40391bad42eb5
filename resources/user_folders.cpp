/*
 * Builds the path below the platform's generic data location by joining strings, without creating
 * or checking the folder.
 */
#include "resources/user_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace folivo::resources {

QString UserDataFolder(const QString& kind) {
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(home).filePath(QStringLiteral("Folivo/") + kind);
}

} // namespace folivo::resources
