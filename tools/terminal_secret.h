// Asking the person at the terminal for a secret (an album's password) without showing what
// they type: read from the controlling terminal (/dev/tty) with echo off, so that a password
// never goes through the command line, the process list or a redirected standard input.
#pragma once

#include <QString>
#include <optional>

namespace folivo::tools {

// The line typed after prompt, without its newline; nullopt when the process has no terminal
// or the input ends. Echo is restored even when the read is interrupted.
std::optional<QString> AskSecretOnTerminal(const QString& prompt);

} // namespace folivo::tools
