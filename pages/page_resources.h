// The page widgets' built-in pictures (pages.qrc): the book backdrop tile, the media icon,
// the program's own cursors and Folivo's icons (drawn in data/desktop/icons/). The library is
// static, so its resources are registered on first use.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>

namespace folivo::pages {

// The tileable backdrop ("background"), 24-bit.
QImage BackgroundPicture();
// The media item icon ("MediaIcon").
QImage MediaIconPicture();

// Folivo's application icon at every size drawn for it, for the windows of the editor and the
// player. Needs a GUI application.
QIcon ApplicationIcon();
// The album document icon, 256 x 256 (what a thumbnail shows for an album it may not open).
QImage AlbumDocumentPicture();

// The program's pointing hand ("select"), shown over links and page edges, in place of the
// system's hand-point cursor. Needs a GUI application.
QCursor HandPointCursor();
// The program's open hand ("hand"), shown where a picture can be dragged around (the image
// viewer), in place of the system's help cursor.
QCursor HandCursor();

} // namespace folivo::pages
