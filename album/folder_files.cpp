/*
 * Lists a folder's files and sorts them by a two-stage name comparison. FolderFiles reads the
 * entries unsorted and passes full paths to SortNaturally, which compares only the file name
 * parts. A loose pass walks both names in step, and a plain character comparison settles what it
 * leaves tied.
 */
#include "album/folder_files.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace folivo::album {

namespace {

QStringView DigitRun(QStringView text, qsizetype& at) {
    const qsizetype start = at;
    while (at < text.size() && text[at].isDigit())
        ++at;
    QStringView run = text.mid(start, at - start);
    // One digit stays, so 000 becomes 0 and not an empty run.
    while (run.size() > 1 && run.front() == u'0')
        run = run.mid(1);
    return run;
}

int CompareLoosely(QStringView a, QStringView b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const QStringView x = DigitRun(a, i), y = DigitRun(b, j);
            // Without leading zeros the longer run is the larger number, so 100 follows 99 with no
            // conversion that could overflow.
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (const int c = x.compare(y); c != 0)
                return c;
            continue;
        }
        const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // At most one name has characters left here, and that name comes second.
    return (a.size() - i > 0 ? 1 : 0) - (b.size() - j > 0 ? 1 : 0);
}

} // namespace

int CompareNaturally(QStringView a, QStringView b) {
    if (const int c = CompareLoosely(a, b); c != 0)
        return c;
    return a.compare(b);
}

void SortNaturally(QStringList& names) {
    const auto fileName = [](const QString& name) {
        return QStringView(name).mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    };
    // Stable, so files of the same name in different folders keep their given order.
    std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        return CompareNaturally(fileName(a), fileName(b)) < 0;
    });
}

QStringList FolderFiles(const QString& folder, const QStringList& patterns) {
    QStringList names;
    const QDir dir(folder.trimmed());
    for (const QFileInfo& file : dir.entryInfoList(patterns, QDir::Files, QDir::NoSort))
        names << file.absoluteFilePath();
    SortNaturally(names);
    return names;
}

} // namespace folivo::album
