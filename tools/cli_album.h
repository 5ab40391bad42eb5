// folivo-cli album commands: new, info, dump, and the headless demo.
#pragma once

#include <QStringList>

namespace folivo::tools {

// True for the commands RunAlbumCommand handles.
bool IsAlbumCommand(const QString& command);
// command: "new", "info" or "dump"; args: everything after it. Needs a QCoreApplication.
// Returns the process exit code: 0 done, 1 the album could not be read or written, 2 usage.
int RunAlbumCommand(const QString& command, const QStringList& args);
// The headless demo: builds a small album from generated pictures, saves it, opens it again,
// prints its summary and renders a spread through "folivo-cli render". args: [--out DIR].
int RunDemoCommand(const QStringList& args);

} // namespace folivo::tools
