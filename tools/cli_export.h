// folivo-cli export-exe: an album file turned into a self-running program.
#pragma once

#include <QStringList>

namespace folivo::tools {

// args: everything after "export-exe". Needs a QCoreApplication. Returns 0 when exported,
// 1 when the album could not be read or the program not written, 2 for usage errors.
int RunExportExeCommand(const QStringList& args);

} // namespace folivo::tools
