// Opening the files an album names: pictures, masks, backgrounds, sounds, music, link
// targets. Anyone may have written the album, and a name may lead to a FIFO, a device or a
// folder: reading a FIFO without a writer blocks for ever, /dev/zero never ends, and merely
// opening some devices does something (a tape rewinds). Only regular files are opened; a
// symbolic link is followed (people link their photos), but what it leads to must be a
// regular file too. Safe on any thread.
//
// The open album's pack (album_pack.h) comes first: a packed file is read from the album
// file, whether or not a file of that name exists on this computer. ReadFileOnDisk alone
// looks at the disk only.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>
#include <optional>

namespace folivo::album {

class TMemoryFile;

// Whether path is packed or leads to a regular file. The check for the places that must hand
// the name itself to a library (through ReadableName); everything that reads opens with
// OpenRegularFile.
bool IsRegularFile(const QString& path);

// A name a library (a decoder plug-in, the media player) can open for path: path itself, or
// for a packed file the name of a file in memory holding its bytes, valid while the object
// lives. Name is empty when a packed file cannot be read.
struct TReadableName {
    QString Name;
    std::shared_ptr<TMemoryFile> Keep;
};
TReadableName ReadableName(const QString& path);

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
// The same for the file on the disk, whatever the pack holds.
std::optional<QByteArray> ReadFileOnDisk(const QString& path, qint64 maxBytes,
                                         QString* why = nullptr);

} // namespace folivo::album
