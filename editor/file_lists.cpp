/*
 * Turns what the user drops or lists into plain file names. A drag goes through DroppedFiles and
 * then ExpandFolders, which replaces folders by their pictures using the patterns cut out of the
 * picture dialog's filter text. The functions keep no state, and duplicates are left in.
 */
#include "editor/file_lists.h"

#include "album/folder_files.h"
#include "editor/properties/image_preview_dialog.h"

#include <QFileInfo>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>

namespace folivo::editor {

QStringList PicturePatterns() {
    // The filter's first entry lists every format: "All Images(...)|*.jpg;*.bmp|...".
    const QStringList parts = TImagePreviewDialog::PictureFilter().split(QLatin1Char('|'));
    QStringList patterns;
    if (parts.size() > 1)
        for (const QString& p : parts[1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (p.trimmed() != QLatin1String("*.*"))
                patterns << p.trimmed();
    // "*.*" was left out above because it would let every file of a folder through as a picture.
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
        // A path that does not exist is no folder either, so it is passed on as a file.
        if (!QFileInfo(name).isDir()) {
            files << name;
            continue;
        }
        if (patterns.isEmpty())
            patterns = PicturePatterns();
        files << album::FolderFiles(name, patterns);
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
