// folivo-cli make: an album from a list (or folders) of pictures, as the quick wizard makes
// it, without a display.
#pragma once

#include <QStringList>

namespace folivo::tools {

// args: what follows "make"; argc and argv make the QApplication the title is measured
// with. Returns the process exit code (0 done, 1 failed, 2 usage).
int RunMakeCommand(int argc, char** argv, const QStringList& args);

} // namespace folivo::tools
