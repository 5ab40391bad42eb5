// folivo-cli export-pdf: an album as a PDF file, one album page per PDF page.
#pragma once

#include <QStringList>

namespace folivo::tools {

// args: everything after "export-pdf". Creates the QApplication itself (offscreen unless
// QT_QPA_PLATFORM is set). Returns the process exit code; messages go to stderr.
int RunExportPdfCommand(int argc, char** argv, const QStringList& args);

} // namespace folivo::tools
