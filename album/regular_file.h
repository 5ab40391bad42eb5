// Opening the files an album names: pictures, masks, backgrounds, sounds, music, link
// targets. Anyone may have written the album, and a name may lead to a FIFO, a device or a
// folder: reading a FIFO without a writer blocks for ever, /dev/zero never ends, and merely
// opening some devices does something (a tape rewinds). Only regular files are opened; a
// symbolic link is followed (people link their photos), but what it leads to must be a
// regular file too. Safe on any thread.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>
#include <optional>

namespace folivo::album {

// Whether path leads to a regular file. The check for the places that must hand the name
// itself to a library (the media player); everything that reads opens with OpenRegularFile.
bool IsRegularFile(const QString& path);

// path opened for reading when it leads to a regular file, without blocking whatever it
// leads to: the name is looked at before it is opened and what was opened is looked at again.
// nullptr otherwise, with why (when given) saying why in English: the system's text
// ("No such file or directory") or "not a regular file".
std::unique_ptr<QFile> OpenRegularFile(const QString& path, QString* why = nullptr);

// The bytes of the regular file path, as many as it held when opened, when that is at most
// maxBytes (a file that grows past maxBytes meanwhile is too large as well); nothing
// otherwise, with why set as OpenRegularFile sets it, or kFileTooLarge.
inline constexpr QLatin1String kFileTooLarge("too large");
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes,
                                          QString* why = nullptr);

} // namespace folivo::album
