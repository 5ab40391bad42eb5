// Lists of files the user hands over at once: the files of a folder, and the files dragged
// from the file manager. Folders list their files by name in natural order (IMG_2 before
// IMG_10), the order the file manager shows them in.
#pragma once

#include <QStringList>

class QMimeData;
class QTreeWidget;

namespace folivo::editor {

// Sorts full file names by name, case-insensitively, digits compared as numbers.
void SortNaturally(QStringList& names);
// The files (no folders, no hidden files) of folder matching patterns ("*.jpg"; all files
// when empty), as full names in natural order.
QStringList FolderFiles(const QString& folder, const QStringList& patterns = {});
// The name patterns of the process's image source ("*.jpg", "*.bmp", ...).
QStringList PicturePatterns();
// The local files a drag carries (text/uri-list of file:// addresses), in the order sent.
QStringList DroppedFiles(const QMimeData& data);
// Files as they are; each folder becomes the pictures inside it (PicturePatterns).
QStringList ExpandFolders(const QStringList& names);
// The file names a list of files shows, one a row in its first column, in row order.
QStringList ListedFiles(const QTreeWidget& list);

} // namespace folivo::editor
