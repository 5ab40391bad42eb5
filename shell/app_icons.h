// Folivo's own icons (drawn in data/desktop/icons/), built into the shell (shell.qrc). The
// library is static, so its resources are registered on first use.
#pragma once

#include <QIcon>
#include <QImage>

namespace folivo::shell {

// Folivo's application icon at every size drawn for it, for the windows of the editor and the
// player. Needs a GUI application.
QIcon ApplicationIcon();
// The album document icon, 256 x 256 (what a thumbnail shows for an album it may not open).
QImage AlbumDocumentPicture();

} // namespace folivo::shell
