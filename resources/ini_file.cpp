/*
 * Holds INI text as a list of sections, each a list of lines, so that it can be edited and written
 * back in order. Parse fills the list and Text turns it into a string again; the constructor and
 * Save add the file access around them. Lookups and edits go through Find, which takes the first
 * section whose name matches. A null section name marks the lines before the first header, which
 * Find and Sections pass over. The constructor alone sets m_unread, and while it is set Save
 * refuses to write.
 */
#include "resources/ini_file.h"

#include <QFile>
#include <QSaveFile>

namespace folivo::resources {

namespace {
// An INI file is a small settings file; anything larger is not one of ours.
constexpr qint64 kMaxIniBytes = 4 * 1024 * 1024;
} // namespace

TIniFile::TIniFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.exists())
        return;
    // A file that is there but cannot be read whole is somebody's settings all the same:
    // remember that, so that Save never replaces it with only the keys set since.
    m_unread = true;
    if (file.size() > kMaxIniBytes || !file.open(QIODevice::ReadOnly))
        return;
    // One byte past the limit is asked for, so a file that grew after the size check is refused
    // instead of being cut short.
    const QByteArray bytes = file.read(kMaxIniBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxIniBytes)
        return;
    Parse(QString::fromUtf8(bytes));
    m_unread = false;
}

// Replaces all that was held before but leaves m_unread alone; the constructor clears that itself
// once the whole file is in.
void TIniFile::Parse(const QString& text) {
    m_sections.clear();
    m_sections.push_back(Section{});
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        // Every carriage return that ends the line goes: one left behind would be written
        // back as "\r\n" and read as a different line.
        while (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        // Text ends every line with a newline, so keeping this last empty piece would add a blank
        // line at each read and write.
        if (i == lines.size() - 1 && raw.isEmpty())
            break; // the newline that ends the last line
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            m_sections.push_back(Section{t.mid(1, t.size() - 2).trimmed(), {}});
            continue;
        }
        Line line{{}, {}, raw};
        const int eq = t.indexOf(QLatin1Char('='));
        // With "k=v=w" eq is 1, giving key "k" and value "v=w". A line that starts with "=" has no
        // key and stays raw text.
        if (eq > 0 && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#'))) {
            line.key = t.left(eq).trimmed();
            line.value = t.mid(eq + 1).trimmed();
        }
        m_sections.back().lines.push_back(line);
    }
}

QString TIniFile::Text() const {
    QString out;
    for (const Section& s : m_sections) {
        if (!s.name.isNull())
            out += QLatin1Char('[') + s.name + QLatin1String("]\n");
        // Entries are rebuilt from key and value, so "Alpha = a.png" comes back as "Alpha=a.png";
        // other lines keep their raw text, indentation included.
        for (const Line& l : s.lines)
            out +=
                (l.key.isEmpty() ? l.raw : l.key + QLatin1Char('=') + l.value) + QLatin1Char('\n');
    }
    return out;
}

bool TIniFile::Save(const QString& fileName) const {
    if (m_unread)
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result needs no check here: QSaveFile remembers a failed write, and commit then returns
    // false and leaves the old file in place.
    file.write(Text().toUtf8());
    return file.commit();
}

// The pointer goes into m_sections, so adding or erasing a section makes it invalid.
TIniFile::Section* TIniFile::Find(const QString& section) {
    for (Section& s : m_sections)
        if (!s.name.isNull() && s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const TIniFile::Section* TIniFile::Find(const QString& section) const {
    return const_cast<TIniFile*>(this)->Find(section);
}

QStringList TIniFile::Sections() const {
    QStringList names;
    for (const Section& s : m_sections)
        if (!s.name.isNull())
            names << s.name;
    return names;
}

QStringList TIniFile::Keys(const QString& section) const {
    QStringList keys;
    if (const Section* s = Find(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty())
                keys << l.key;
    return keys;
}

bool TIniFile::HasKey(const QString& section, const QString& key) const {
    return Keys(section).contains(key, Qt::CaseInsensitive);
}

// The first of several equal keys wins. A key present with an empty value returns that empty
// value, not def.
QString TIniFile::Value(const QString& section, const QString& key, const QString& def) const {
    if (const Section* s = Find(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0)
                return l.value;
    return def;
}

int TIniFile::IntValue(const QString& section, const QString& key, int def) const {
    bool ok = false;
    // A missing key gives an empty string, which toInt rejects just as it does "v=w", so both
    // cases end in def.
    const int v = Value(section, key).toInt(&ok);
    return ok ? v : def;
}

void TIniFile::SetValue(const QString& section, const QString& key, const QString& value) {
    Section* s = Find(section);
    if (!s) {
        if (m_sections.empty())
            m_sections.push_back(Section{});
        // A null name is reserved for the preamble: stored as such, the new section would get no
        // header and Find could not return it.
        m_sections.push_back(Section{section.isNull() ? QLatin1String("") : section, {}});
        s = &m_sections.back();
    }
    for (Line& l : s->lines)
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0) {
            // The key keeps the spelling it has in the file; only the value changes.
            l.value = value;
            return;
        }
    // New keys go after the section's last entry, before trailing blank lines.
    auto pos = s->lines.end();
    // Only blank lines are stepped over. A comment or other text without a key stops the walk, and
    // the new key goes below it.
    while (pos != s->lines.begin() && std::prev(pos)->key.isEmpty() &&
           std::prev(pos)->raw.trimmed().isEmpty())
        --pos;
    s->lines.insert(pos, Line{key, value, {}});
}

// Removes every duplicate of the key, but only in the first section of that name, whereas
// EraseSection drops all sections that share the name.
void TIniFile::RemoveKey(const QString& section, const QString& key) {
    if (Section* s = Find(section))
        std::erase_if(s->lines, [&](const Line& l) {
            return !l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0;
        });
}

void TIniFile::EraseSection(const QString& section) {
    std::erase_if(m_sections, [&](const Section& s) {
        return !s.name.isNull() && s.name.compare(section, Qt::CaseInsensitive) == 0;
    });
}

} // namespace folivo::resources
