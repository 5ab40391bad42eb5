// Replacing a file without ever losing it: the new content goes to a temporary file beside
// the old one, is flushed to the disk, and then renamed over the old file in one step. A
// failure or a crash at any point leaves either the old file or the new one, never a mix.
//
// The temporary file is created exclusively and readable by its owner only, takes the old
// file's permissions before a byte is written, and is written and flushed through the one
// descriptor that created it. The file system calls of a save sit behind TSaveFileSystem,
// so that tests can run the real sequence on a disk that loses what was not synced; the
// only ones of the album model live here (safe_file.cpp).
#pragma once

#include "leafdb/file_object.h"

#include <QString>
#include <functional>
#include <memory>

namespace folivo::leafdb {
class TLeafDatabase;
} // namespace folivo::leafdb

namespace folivo::album {

class TSealKey;

class TSaveFileSystem {
public:
    virtual ~TSaveFileSystem() = default;
    // A new file, created exclusively and readable by the owner only; null when the name
    // exists. Throws AlbumManagerException with the system's reason for any other failure.
    virtual std::unique_ptr<folivo::leafdb::TLeafFile> CreateExclusive(const QString& path) = 0;
    // Gives file (made by CreateExclusive) the permissions of the file at target, or those
    // of a new file of this process when there is none.
    virtual void CopyMode(folivo::leafdb::TLeafFile& file, const QString& target) = 0;
    // Renames from over to in one step; throws AlbumManagerException when that fails.
    virtual void Rename(const QString& from, const QString& to) = 0;
    // Makes the folder's entries (a rename into it) durable; throws when that fails.
    virtual void SyncFolder(const QString& folder) = 0;
    // Removes a file, quietly (cleaning up after a failure).
    virtual void Remove(const QString& path) noexcept = 0;
};

// The real disk.
TSaveFileSystem& DiskFileSystem();

class TSafeFileReplace {
public:
    // Reserves a new, unique, empty file in the folder of target (its name cannot be
    // guessed, it is created exclusively) with the old file's permissions. Throws
    // AlbumManagerException with the system's reason when the folder cannot take one.
    explicit TSafeFileReplace(const QString& target, TSaveFileSystem& fs = DiskFileSystem());
    // Removes the temporary file unless Commit succeeded.
    ~TSafeFileReplace();
    TSafeFileReplace(const TSafeFileReplace&) = delete;
    TSafeFileReplace& operator=(const TSafeFileReplace&) = delete;

    // Where the new content is written, and the open file to write it through.
    const QString& TempPath() const { return m_temp; }
    folivo::leafdb::TLeafFile& TempFile() { return *m_file; }
    // The file replaced: target, or the file a symbolic link target points to.
    const QString& Target() const { return m_target; }
    // Flushes the temporary file to the disk, closes it, renames it over the target and
    // flushes the folder. Throws AlbumManagerException when a step before the rename fails;
    // the target is then unchanged.
    void Commit();

private:
    TSaveFileSystem& m_fs;
    QString m_target;
    QString m_temp;
    std::unique_ptr<folivo::leafdb::TLeafFile> m_file;
    bool m_committed = false;
};

// Saves an album file safely: a new database in a temporary file beside fileName, filled by
// write (the album's rows), then swapped in whole. Errors are passed on; the old file stays.
// With seal, the file is encrypted under that key (sealed_file.h): no byte of the album
// reaches the disk in the clear, not even in the temporary file.
void SaveAlbumFile(const QString& fileName,
                   const std::function<void(folivo::leafdb::TLeafDatabase&)>& write,
                   TSaveFileSystem& fs = DiskFileSystem(), const TSealKey* seal = nullptr);

} // namespace folivo::album
