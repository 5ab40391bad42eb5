// Asking the person at the terminal for a secret (an album's password) without showing what
// they type: read from the controlling terminal (/dev/tty) with echo off, so that a password
// never goes through the command line, the process list or a redirected standard input.
#pragma once

#include "album/answering_dialogs.h"

#include <QString>
#include <optional>

namespace folivo::tools {

// The line typed after prompt, without its newline; nullopt when the process has no terminal
// or the input ends. Echo is restored even when the read is interrupted.
std::optional<QString> AskSecretOnTerminal(const QString& prompt);

// FOLIVO_ALBUM_PASSWORD when it is set (even empty), else nothing.
inline std::optional<QString> PasswordFromEnvironment() {
    if (!qEnvironmentVariableIsSet("FOLIVO_ALBUM_PASSWORD"))
        return std::nullopt;
    return qEnvironmentVariable("FOLIVO_ALBUM_PASSWORD");
}

// The only dialog a command line can answer: the album's open password. The one given
// (--password or FOLIVO_ALBUM_PASSWORD), or else what the person at the terminal types,
// unseen.
class TCliDialogs final : public folivo::album::TAnsweringDialogs {
public:
    TCliDialogs(std::optional<QString> password, QString album)
        : TAnsweringDialogs(std::move(password)), m_album(std::move(album)) {}
    std::optional<QString> AskAlbumPassword() override {
        if (std::optional<QString> given = TAnsweringDialogs::AskAlbumPassword())
            return given;
        return AskSecretOnTerminal(QStringLiteral("Password of %1: ").arg(m_album));
    }

private:
    QString m_album;
};

} // namespace folivo::tools
