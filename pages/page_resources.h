// The page widgets' built-in pictures (pages.qrc): the book backdrop tile, the media icon,
// and the program's own cursors (Folivo's icons are in shell/app_icons.h). The library is
// static, so its resources are registered on first use.
#pragma once

#include <QCursor>
#include <QImage>

namespace folivo::pages {

// The tileable backdrop ("background"), 24-bit.
QImage BackgroundPicture();
// The media item icon ("MediaIcon").
QImage MediaIconPicture();

// The program's pointing hand ("select"), shown over links and page edges, in place of the
// system's hand-point cursor. Needs a GUI application.
QCursor HandPointCursor();
// The program's open hand ("hand"), shown where a picture can be dragged around (the image
// viewer), in place of the system's help cursor.
QCursor HandCursor();

} // namespace folivo::pages
