// Where the editor keeps its settings.
#pragma once

#include <QString>

namespace folivo::editor {

// "config.ini" in the program folder when that folder (and the file, if present) can be
// written; otherwise ~/.config/Folivo/config.ini, with the same sections and keys.
QString ConfigFilePath(const QString& programDir);

} // namespace folivo::editor
