// folivo-cli exif: the EXIF note of photos, as the editor's "Create exif information note"
// writes it.
#pragma once

#include <QStringList>

namespace folivo::tools {

// args: what follows "exif". Prints each photo's note text (under its file name when there
// are several) or its error on stderr. Returns 0, 1 when any photo failed, 2 for usage.
int RunExifCommand(const QStringList& args);

} // namespace folivo::tools
