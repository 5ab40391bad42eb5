// folivo-cli pack / unpack: an album's pictures, masks, backgrounds and sounds stored inside
// the album file, and written out again.
#pragma once

#include <QStringList>

namespace folivo::tools {

// args: everything after "pack" ("ALBUM.fvl [-o OUT.fvl] [--fit PIXELS]") or "unpack"
// ("ALBUM.fvl FOLDER"). Create the QApplication themselves. Return the process exit code;
// messages go to stderr, what was done to stdout.
int RunPackCommand(int argc, char** argv, const QStringList& args);
int RunUnpackCommand(int argc, char** argv, const QStringList& args);

} // namespace folivo::tools
