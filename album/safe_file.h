// Replacing a file without ever losing it: the new content goes to a temporary file beside
// the old one, is flushed to the disk, and then renamed over the old file in one step. A
// failure or a crash at any point leaves either the old file or the new one, never a mix.
//
// The only file system calls of the album model live here (safe_file.cpp).
#pragma once

#include <QString>

namespace folivo::album {

class TSafeFileReplace {
public:
    // Reserves a new, unique, empty file in the folder of target (its name cannot be
    // guessed, it is created exclusively). Throws AlbumManagerException with the system's
    // reason when the folder cannot take one.
    explicit TSafeFileReplace(const QString& target);
    // Removes the temporary file unless Commit succeeded.
    ~TSafeFileReplace();
    TSafeFileReplace(const TSafeFileReplace&) = delete;
    TSafeFileReplace& operator=(const TSafeFileReplace&) = delete;

    // Where the new content is written.
    const QString& TempPath() const { return m_temp; }
    // The file replaced: target, or the file a symbolic link target points to.
    const QString& Target() const { return m_target; }
    // Flushes the temporary file to the disk, gives it the old file's permissions, renames it
    // over the target and flushes the folder. Throws AlbumManagerException when a step
    // fails; the target is then unchanged.
    void Commit();

private:
    QString m_target;
    QString m_temp;
    bool m_committed = false;
};

} // namespace folivo::album
