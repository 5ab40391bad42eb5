// Bytes read as an INI file, as TIniFile reads one from disk (UTF-8). Whatever it makes of
// them must survive being written out and read back: the same sections, keys and values in
// the same order, and the same text again. Then an entry is set from the input and must read
// back as it was set. A crash, a hang or a huge allocation is a finding too.
#include "resources/ini_file.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using folivo::resources::TIniFile;

namespace {

// Everything a reader sees: sections, their keys in order, and the values.
QString Contents(const TIniFile& ini) {
    QString out;
    for (const QString& section : ini.Sections()) {
        out += QLatin1Char('[') + section + QLatin1String("]\n");
        for (const QString& key : ini.Keys(section))
            out += key + QLatin1Char('=') + ini.Value(section, key) + QLatin1Char('\n');
    }
    return out;
}

// A section name, key or value the file form can carry: one line, no blanks around it.
bool Writable(const QString& text) {
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
           text == text.trimmed();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384)
        return 0; // settings files are small; longer input adds time, not paths
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    TIniFile first;
    first.Parse(text);
    const QString written = first.Text();
    TIniFile second;
    second.Parse(written);
    if (Contents(first) != Contents(second) || second.Text() != written)
        std::abort(); // what was written does not read back the same

    // An entry set from the input: the first line names the section, the second the key,
    // the third is the value.
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() < 3)
        return 0;
    const QString section = lines[0], key = lines[1], value = lines[2];
    if (!Writable(section) || !Writable(key) || !Writable(value) || key.isEmpty() ||
        key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char(';')) ||
        key.startsWith(QLatin1Char('#')) || key.startsWith(QLatin1Char('[')))
        return 0;
    second.SetValue(section, key, value);
    TIniFile third;
    third.Parse(second.Text());
    if (third.Value(section, key, QStringLiteral("<missing>")) != value)
        std::abort(); // the entry set is not the entry read
    return 0;
}
