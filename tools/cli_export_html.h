// folivo-cli export-html: an album as a flip-book web page, through the shipped exporter's
// writer and the editor's web-export host, without a display.
#pragma once

#include <QStringList>

namespace folivo::tools {

// args: everything after "export-html". Creates the QApplication itself (offscreen unless
// QT_QPA_PLATFORM is set). Returns the process exit code; messages go to stderr.
int RunExportHtmlCommand(int argc, char** argv, const QStringList& args);

} // namespace folivo::tools
