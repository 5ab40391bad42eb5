/*
 * Keeps a list of file names in memory, loads it from one INI section on construction and writes
 * it back in Save, which the destructor also calls. Add and Remove change only the list in memory
 * and then call OnChange if it is set. DisplayName passes an entry to ShortenPath, which uses no
 * state of the class.
 */
#include "editor/recent_file_manager.h"

#include "resources/ini_file.h"

#include <QRegularExpression>

namespace folivo::editor {

namespace {
const QString kSection = QStringLiteral("RecentFile");
constexpr int kDisplayWidth = 30;
} // namespace

TRecentFileManager::TRecentFileManager(QString configFile) : m_configFile(std::move(configFile)) {
    const resources::TIniFile ini(m_configFile);
    for (const QString& key : ini.Keys(kSection))
        m_files << ini.Value(kSection, key);
}

TRecentFileManager::~TRecentFileManager() {
    Save();
}

void TRecentFileManager::Save() const {
    if (m_configFile.isEmpty())
        return;
    resources::TIniFile ini(m_configFile);
    // Erased first, so that entries of a longer earlier list do not survive behind the new ones.
    ini.EraseSection(kSection);
    for (int i = 0; i < m_files.size(); ++i)
        ini.SetValue(kSection, QStringLiteral("Recent%1").arg(i), m_files[i]);
    ini.Save(m_configFile); // a read-only settings file is not worth an error
}

void TRecentFileManager::Add(const QString& fileName) {
    m_files.removeIf(
        [&](const QString& f) { return f.compare(fileName, Qt::CaseInsensitive) == 0; });
    m_files.prepend(fileName);
    // A longer list read from the file is cut here, not in the constructor.
    while (m_files.size() > kMaxCount)
        m_files.removeLast();
    if (OnChange)
        OnChange(this);
}

void TRecentFileManager::Remove(const QString& fileName) {
    m_files.removeIf(
        [&](const QString& f) { return f.compare(fileName, Qt::CaseInsensitive) == 0; });
    if (OnChange)
        OnChange(this);
}

QString TRecentFileManager::DisplayName(int index) const {
    return ShortenPath(Items(index));
}

QString ShortenPath(const QString& path) {
    const QStringList parts =
        path.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
    // An empty path has no parts, and value(-1) then gives an empty string.
    if (parts.size() < 2)
        return parts.value(parts.size() - 1);
    const QString& last = parts.last();
    // An absolute path keeps its root, so "/home/..." does not read as a relative one.
    QString text = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    int i = 0;
    for (; i < parts.size() - 1; ++i) {
        text += parts[i] + QLatin1Char('/');
        // The folder that crosses the limit is kept: for
        // "/home/user/Pictures/Albums/2019/trip.alb", "Albums/" makes 27 + 8 = 35 > 30, and only
        // "2019" gives way to "...".
        if (text.size() + last.size() > kDisplayWidth)
            break;
    }
    if (i < parts.size() - 1) // stopped early: something was left out (or nearly)
        text += QStringLiteral(".../");
    return text + last;
}

} // namespace folivo::editor
