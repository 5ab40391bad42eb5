// Lists of files the user hands over at once: the files dragged from the file manager, and
// folders of pictures (album/folder_files.h: by name in natural order, IMG_2 before IMG_10).
#pragma once

#include <QStringList>

class QMimeData;
class QTreeWidget;

namespace folivo::editor {

// The name patterns of the process's image source ("*.jpg", "*.bmp", ...).
QStringList PicturePatterns();
// The local files a drag carries (text/uri-list of file:// addresses), in the order sent.
QStringList DroppedFiles(const QMimeData& data);
// Files as they are; each folder becomes the pictures inside it (PicturePatterns).
QStringList ExpandFolders(const QStringList& names);
// The file names a list of files shows, one a row in its first column, in row order.
QStringList ListedFiles(const QTreeWidget& list);

} // namespace folivo::editor
