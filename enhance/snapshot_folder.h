// Where the undo snapshots of one enhance window live: a private folder made for this window
// alone, "pixmend-XXXXXX" with random letters, in temps/ of the program folder where that
// exists (a build folder), or else in the user's temporary folder (an installed copy has no
// temps/, and a temps/ that cannot be written is passed over too). The folder
// holds a lock file for as long as the window lives, so a later run can tell the folder of a
// run that crashed (its lock names a process that is gone) from one still in use, and
// remove it. Folders are made with owner-only permissions; names are never guessable.
//
// Threading: NewFile may be called from any thread; the rest from the creating thread.
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace folivo::enhance {

class TSnapshotFolder {
public:
    // programFolder: the host program's folder (the application's folder when empty).
    // Removes the leftovers of crashed runs in both places first. Raises StreamException when
    // no folder can be made anywhere.
    explicit TSnapshotFolder(const QString& programFolder = {});
    // Deletes the snapshot files, the lock and the folder.
    ~TSnapshotFolder();
    TSnapshotFolder(const TSnapshotFolder&) = delete;
    TSnapshotFolder& operator=(const TSnapshotFolder&) = delete;

    const QString& Path() const { return m_path; }
    // A new, empty file "~UndoXXXXXX.tmp" in the folder, made exclusively so that no two
    // snapshots ever share a name. Raises StreamException when it cannot be made.
    QString NewFile() const;

    // Removes, under root, every snapshot folder whose lock was left by a process that no
    // longer runs: only our folders (by name and owner), only their snapshot files and lock.
    static void RemoveLeftovers(const QString& root);

private:
    bool TryMake(const QString& root);

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace folivo::enhance
