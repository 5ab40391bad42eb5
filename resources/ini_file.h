// A small INI reader/writer that keeps sections and keys in file order (QSettings sorts
// them, and the mask list and recent-file lists depend on their order).
//
// Lines are "[Section]", "Key=Value" or anything else (comments, blank lines), which is
// kept as it is when the file is written back. Section and key names compare without
// regard to case; values are taken verbatim after the first "=" (surrounding blanks
// trimmed). Files are read as UTF-8.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace folivo::resources {

class TIniFile {
public:
    TIniFile() = default;
    // Reads fileName; a missing or unreadable file gives an empty INI. An existing file that
    // cannot be read, or is over the size limit, leaves the INI unsaveable (see Save).
    explicit TIniFile(const QString& fileName);

    void Parse(const QString& text);
    QString Text() const;
    // Writes the INI to fileName through a temporary file, replacing it only when complete.
    // Returns false, writing nothing, for an INI read from a file it could not read whole.
    bool Save(const QString& fileName) const;
    // True when this INI came from an existing file that could not be read whole.
    bool Unread() const { return m_unread; }

    QStringList Sections() const;
    // Key names of a section, in file order.
    QStringList Keys(const QString& section) const;
    bool HasKey(const QString& section, const QString& key) const;
    QString Value(const QString& section, const QString& key, const QString& def = {}) const;
    int IntValue(const QString& section, const QString& key, int def) const;
    void SetValue(const QString& section, const QString& key, const QString& value);
    void RemoveKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

private:
    struct Line {
        QString key; // empty for lines that are not entries
        QString value;
        QString raw;
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
    };
    Section* Find(const QString& section);
    const Section* Find(const QString& section) const;

    std::vector<Section> m_sections; // the first may be a nameless preamble
    bool m_unread = false;
};

} // namespace folivo::resources
