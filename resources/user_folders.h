// Where a user's own themes and masks live, beside the installed ones (which an installed
// copy cannot add to): <data home>/Folivo/<kind>, normally ~/.local/share/Folivo/themes and
// ~/.local/share/Folivo/masks. The folder may not exist; readers treat that as empty.
#pragma once

#include <QString>

namespace folivo::resources {

// kind: "themes" or "masks".
QString UserDataFolder(const QString& kind);

} // namespace folivo::resources
