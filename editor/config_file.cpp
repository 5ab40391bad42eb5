#include "editor/config_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace folivo::editor {

QString ConfigFilePath(const QString& programDir) {
    const QFileInfo dir(programDir);
    const QFileInfo file(QDir(programDir).filePath(QStringLiteral("config.ini")));
    if (dir.isDir() && dir.isWritable() && (!file.exists() || file.isWritable()))
        return file.absoluteFilePath();
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir(home).mkpath(QStringLiteral("Folivo"));
    return QDir(home).filePath(QStringLiteral("Folivo/config.ini"));
}

QString ToQtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        if (name.isEmpty())
            break;
        name.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)\\s*$")));
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        out << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace folivo::editor
