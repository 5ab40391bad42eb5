// folivo-cli theme: build theme files from pictures, list installed themes.
#pragma once

#include <QStringList>

namespace folivo::tools {

// args: what follows "theme" on the command line. Returns the process exit code.
int RunThemeCommand(const QStringList& args);

} // namespace folivo::tools
