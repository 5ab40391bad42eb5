// The last album files the user worked on, most recent first, kept in the "RecentFile"
// section of the editor's config.ini.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace folivo::editor {

class TRecentFileManager {
public:
    static constexpr int kMaxCount = 5;

    // Reads the list from the INI file (every entry, in file order).
    explicit TRecentFileManager(QString configFile);
    // Writes the list back; write errors are ignored.
    ~TRecentFileManager();
    TRecentFileManager(const TRecentFileManager&) = delete;
    TRecentFileManager& operator=(const TRecentFileManager&) = delete;

    int Count() const { return static_cast<int>(m_files.size()); }
    QString Items(int index) const { return m_files.value(index); }
    // Moves (or inserts) the file to the front; names compare without regard to case.
    void Add(const QString& fileName);
    void Remove(const QString& fileName);
    // The path shortened for the menu: leading folders up to about 30 characters, then
    // ".../" and the file name.
    QString DisplayName(int index) const;
    void Save() const;

    std::function<void(TRecentFileManager*)> OnChange;

private:
    QString m_configFile;
    QStringList m_files;
};

// The shortening rule on its own, for any path ("/" or "\" separators).
QString ShortenPath(const QString& path);

} // namespace folivo::editor
