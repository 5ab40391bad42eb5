#include "editor/file_lists.h"

#include "editor/properties/image_preview_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>

namespace folivo::editor {

namespace {

// Runs of digits compare by their value (leading zeros ignored, then the shorter run first),
// everything else case-insensitively, character by character.
int CompareNaturally(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype si = i, sj = j;
            while (i < a.size() && a[i].isDigit())
                ++i;
            while (j < b.size() && b[j].isDigit())
                ++j;
            QStringView x = QStringView(a).mid(si, i - si), y = QStringView(b).mid(sj, j - sj);
            while (x.size() > 1 && x.front() == u'0')
                x = x.mid(1);
            while (y.size() > 1 && y.front() == u'0')
                y = y.mid(1);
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
    return (a.size() - i > 0 ? 1 : 0) - (b.size() - j > 0 ? 1 : 0);
}

} // namespace

void SortNaturally(QStringList& names) {
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return CompareNaturally(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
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

QStringList PicturePatterns() {
    // The filter's first entry lists every format: "All Images(...)|*.jpg;*.bmp|...".
    const QStringList parts = TImagePreviewDialog::PictureFilter().split(QLatin1Char('|'));
    QStringList patterns;
    if (parts.size() > 1)
        for (const QString& p : parts[1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (p.trimmed() != QLatin1String("*.*"))
                patterns << p.trimmed();
    return patterns;
}

QStringList DroppedFiles(const QMimeData& data) {
    QStringList names;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            names << url.toLocalFile();
    return names;
}

QStringList ExpandFolders(const QStringList& names) {
    QStringList files;
    QStringList patterns;
    for (const QString& name : names) {
        if (!QFileInfo(name).isDir()) {
            files << name;
            continue;
        }
        if (patterns.isEmpty())
            patterns = PicturePatterns();
        files << FolderFiles(name, patterns);
    }
    return files;
}

QStringList ListedFiles(const QTreeWidget& list) {
    QStringList names;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        names << list.topLevelItem(i)->text(0);
    return names;
}

} // namespace folivo::editor
