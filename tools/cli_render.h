// folivo-cli render: the book view or one page of an album drawn headless into a PNG.
#pragma once

#include <QStringList>

namespace folivo::tools {

// args: everything after "render". Creates the QApplication itself (offscreen unless
// QT_QPA_PLATFORM is set). Returns the process exit code; messages go to stderr.
int RunRenderCommand(int argc, char** argv, const QStringList& args);

} // namespace folivo::tools
