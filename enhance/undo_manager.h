// The undo list of the enhance window: every state of the picture as a compressed snapshot.
// By default one snapshot file per entry, so that memory holds only the pictures on screen;
// for a picture of a protected album (TUndoStorage::usMemory) the same compressed bytes stay
// in memory and nothing is written anywhere, not even the snapshot folder.
//
// Snapshot (little-endian), in a file or in memory:
//   offset 0, 8 bytes   uncompressed length N (signed 64-bit)
//   offset 8, rest      zlib stream (RFC 1950) of the N snapshot bytes
// The snapshot bytes of a picture are its bitmap file (EncodeBitmapFile).
//
// Making a snapshot (encoding, compressing and writing) runs on a thread of its own, so an
// operation shows its result without waiting; Load, deleting, Clear and the next Add wait
// for one still under way (one at a time bounds the memory a burst of steps takes).
// A snapshot that failed raises its error from Load.
//
// Entry 0 is the picture as opened ("Original"); the current index is the entry on screen.
// Threading: user-interface thread only (the writers are internal).
#pragma once

#include "enhance/pixmend_api.h"
#include "enhance/snapshot_folder.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <future>
#include <memory>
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
    QString FileName; // the snapshot file; empty for a snapshot kept in memory
};

class TUndoManager {
public:
    // programFolder: where temps/ is looked for (the application's folder when empty).
    // storage usMemory: no folder is looked for or made; the snapshots stay in memory.
    explicit TUndoManager(const QString& programFolder = {},
                          TUndoStorage storage = TUndoStorage::usFiles);
    virtual ~TUndoManager();
    TUndoManager(const TUndoManager&) = delete;
    TUndoManager& operator=(const TUndoManager&) = delete;

    // Drops the entries after the current one, then appends the bytes as the new current
    // entry. Raises StreamException when no snapshot file can be made.
    void Add(const QString& description, QByteArray stream);
    // The bytes of entry index; raises StreamException when the snapshot is missing or
    // damaged.
    QByteArray Load(int index);
    // Deletes every snapshot and empties the list.
    void Clear();

    bool CanUndo() const { return m_current > 0; }
    bool CanRedo() const { return m_current < Count() - 1; }
    QString UndoName() const; // description of the current entry, "Unknown" outside
    QString RedoName() const; // description of the next entry, "Unknown" outside
    void SetCurrent(int index) { m_current = index; }
    int Current() const { return m_current; }
    int Count() const { return int(m_entries.size()); }
    const TUndoInfo& Info(int index) const { return m_entries.at(index).Info; }
    // What an error about entry index names: its file, or its description when in memory.
    QString SnapshotName(int index) const;
    TUndoStorage Storage() const {
        return m_folder ? TUndoStorage::usFiles : TUndoStorage::usMemory;
    }
    // The snapshot folder; empty when the snapshots are kept in memory.
    QString FolderPath() const { return m_folder ? m_folder->Path() : QString(); }
    // Waits until every snapshot is made (tests, benchmarks).
    void WaitForWrites();

protected:
    // Add, with the bytes produced by make on the writer thread.
    void AddProduced(const QString& description, std::function<QByteArray()> make);

private:
    struct TEntry {
        TUndoInfo Info;
        // Ready once the snapshot is made: the compressed bytes when kept in memory, nothing
        // when written to Info.FileName.
        std::shared_future<QByteArray> Written;
    };
    void DropEntry(TEntry& entry);

    std::unique_ptr<TSnapshotFolder> m_folder; // nullptr: the snapshots are kept in memory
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

// Writes the snapshot layout above; raises StreamException.
void WriteSnapshot(const QString& fileName, const QByteArray& bytes, int level = kSnapshotLevel);
// Reads it back; raises StreamException for a missing, cut or damaged file.
QByteArray ReadSnapshot(const QString& fileName);
// The same layout in memory. Expanding raises StreamException naming name when damaged.
QByteArray CompressSnapshot(const QByteArray& bytes, int level = kSnapshotLevel);
QByteArray ExpandSnapshot(const QByteArray& snapshot, const QString& name);

} // namespace folivo::enhance
