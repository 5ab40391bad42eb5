// The undo list of the enhance window: every state of the picture as a compressed snapshot
// file, one file per entry, so that memory holds only the pictures on screen.
//
// Snapshot file (little-endian):
//   offset 0, 8 bytes   uncompressed length N (signed 64-bit)
//   offset 8, rest      zlib stream (RFC 1950) of the N snapshot bytes
// The snapshot bytes of a picture are its bitmap file (EncodeBitmapFile).
//
// Writing a snapshot (encoding and compressing) runs on a thread of its own, so an operation
// shows its result without waiting for the disk; Load, deleting, Clear and the next Add wait
// for a write still under way (one write at a time bounds the memory a burst of steps takes).
// A write that failed raises its error from Load.
//
// Entry 0 is the picture as opened ("Original"); the current index is the entry on screen.
// Threading: user-interface thread only (the writers are internal).
#pragma once

#include "enhance/snapshot_folder.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <future>
#include <stdexcept>

namespace folivo::enhance {

// A snapshot that cannot be written or read back.
class StreamException : public std::runtime_error {
public:
    explicit StreamException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// zlib level of the snapshots: photos gain little from the slow levels (a few per cent) and
// level 1 keeps a 24-megapixel snapshot to about a second of one core.
inline constexpr int kSnapshotLevel = 1;

struct TUndoInfo {
    QString Description;
    QString FileName; // the snapshot file
};

class TUndoManager {
public:
    // programFolder: where temps/ is looked for (the application's folder when empty).
    explicit TUndoManager(const QString& programFolder = {});
    virtual ~TUndoManager();
    TUndoManager(const TUndoManager&) = delete;
    TUndoManager& operator=(const TUndoManager&) = delete;

    // Drops the entries after the current one, then appends the bytes as the new current
    // entry. Raises StreamException when no snapshot file can be made.
    void Add(const QString& description, QByteArray stream);
    // The bytes of entry index; raises StreamException when the file is missing or damaged.
    QByteArray Load(int index);
    // Deletes every snapshot file and empties the list.
    void Clear();

    bool CanUndo() const { return m_current > 0; }
    bool CanRedo() const { return m_current < Count() - 1; }
    QString UndoName() const; // description of the current entry, "Unknown" outside
    QString RedoName() const; // description of the next entry, "Unknown" outside
    void SetCurrent(int index) { m_current = index; }
    int Current() const { return m_current; }
    int Count() const { return int(m_entries.size()); }
    const TUndoInfo& Info(int index) const { return m_entries.at(index).Info; }
    const QString& FolderPath() const { return m_folder.Path(); }
    // Waits until every snapshot is on disk (tests, benchmarks).
    void WaitForWrites();

protected:
    // Add, with the bytes produced by make on the writer thread.
    void AddProduced(const QString& description, std::function<QByteArray()> make);

private:
    struct TEntry {
        TUndoInfo Info;
        std::shared_future<void> Written;
    };
    void DropEntry(TEntry& entry);

    TSnapshotFolder m_folder;
    QList<TEntry> m_entries;
    int m_current = -1;
};

class TBitmapUndoManager : public TUndoManager {
public:
    using TUndoManager::Add;
    using TUndoManager::Load;
    using TUndoManager::TUndoManager;
    // Adds the picture's bitmap file; the picture is shared, not copied, until written.
    void Add(const QString& description, const QImage& bitmap);
    // Entry index as a 24-bit picture.
    QImage LoadBitmap(int index);
};

// Writes the snapshot file layout above; raises StreamException.
void WriteSnapshot(const QString& fileName, const QByteArray& bytes, int level = kSnapshotLevel);
// Reads it back; raises StreamException for a missing, cut or damaged file.
QByteArray ReadSnapshot(const QString& fileName);

} // namespace folivo::enhance
