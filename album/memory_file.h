// A file that lives in memory only and is read by name like any other while its object
// lives: an anonymous memory file (memfd), or where the system has none an unnamed file in
// the temporary folder (O_TMPFILE); its name is "/proc/self/fd/N". No folder ever lists it,
// so nothing of it is left when the process ends, however it ends (a crash, SIGKILL): the
// system frees it with the process's last descriptor. Not passed on to programs the process
// starts. Linux only.
//
// The player plays the album's page-turn sound and music from such files (album_properties.h).
//
// Threading: any thread; the name is valid in this process only.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace folivo::album {

class TMemoryFile {
public:
    // A memory file holding bytes, sealed against any change; label names it for the
    // system's tools (/proc/PID/fd shows "/memfd:LABEL"). Raises AlbumManagerException with
    // the system's reason when it cannot be made.
    static std::unique_ptr<TMemoryFile> Create(const std::vector<uint8_t>& bytes,
                                               const char* label);
    ~TMemoryFile(); // the name stops working
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;

    // "/proc/self/fd/N": opened by any reader (QFile, a media player) as a regular file.
    const QString& FileName() const { return m_fileName; }

private:
    explicit TMemoryFile(int descriptor);
    int m_descriptor;
    QString m_fileName;
};

} // namespace folivo::album
