// Where the editor keeps its settings, and small helpers for file dialogs.
#pragma once

#include <QString>

namespace folivo::editor {

// "config.ini" in the program folder when that folder (and the file, if present) can be
// written; otherwise ~/.config/Folivo/config.ini, with the same sections and keys.
QString ConfigFilePath(const QString& programDir);

// A dialog filter written "Name|*.a;*.b|Other|*.*||" in the Qt form
// "Name (*.a *.b);;Other (*.*)". A name that already ends in "(...)" keeps only its text.
QString ToQtFilter(const QString& filter);

} // namespace folivo::editor
