/*
 * Prompts on the controlling terminal, collects one line byte by byte with echo off, and puts the
 * saved settings back before deciding whether there is an answer.
 */
#include "tools/terminal_secret.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace folivo::tools {

std::optional<QString> AskSecretOnTerminal(const QString& prompt) {
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0)
        return std::nullopt;
    termios saved{};
    const bool isTerminal = ::tcgetattr(tty, &saved) == 0;
    if (isTerminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // With ECHO off, ECHONL still shows the newline of Enter, so later output starts on a
        // fresh line.
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    const QByteArray text = prompt.toLocal8Bit();
    [[maybe_unused]] const ssize_t shown = ::write(tty, text.constData(), size_t(text.size()));
    std::string line;
    bool ended = false;
    for (char c = 0;;) {
        const ssize_t n = ::read(tty, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ended = true;
            break;
        }
        if (c == '\n')
            break;
        // Bytes are decoded only once the line is complete, since a multi-byte character arrives
        // over several reads.
        line.push_back(c);
    }
    if (isTerminal)
        ::tcsetattr(tty, TCSAFLUSH, &saved);
    ::close(tty);
    // Enter alone gives an empty secret, not nullopt; "ab" cut off by end of input still returns
    // "ab".
    if (ended && line.empty())
        return std::nullopt;
    QString secret = QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
    std::fill(line.begin(), line.end(), '\0');
    return secret;
}

} // namespace folivo::tools
