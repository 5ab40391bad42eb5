// TLeafDatabase: one database, on disk or in a memory stream, as the rest of the system sees
// it. It connects and disconnects, creates databases and tables, checks passwords, and hands
// its table stores to the cursors (TLeafTable) bound to it by name.
//
// Calling sequences the system relies on:
//   Open an album file:  TLeafDatabase db; db.SetMediumType(mtDisk); db.SetDatabaseName(path);
//                        db.SetFileName(path); db.Open(); ...cursors bound to path...;
//                        db.Close() (the destructor closes too, also after an error).
//   Save an album file:  TLeafDatabase db; db.SetDatabaseName(path);
//                        db.CreateDatabase(path) (replaces the file); db.CreateTable(...) for
//                        INFO, PAGE, ITEM (the first call connects); TLeafBatch batch(db);
//                        ...append rows through cursors...; batch.Commit(); db.Close().
//   Memory database:     TMemoryStream s; TLeafDatabase db; db.SetMediumType(mtMemory);
//                        db.SetDatabaseName(MemoryDatabaseName(s)); db.CreateDatabase(name);
//                        ...as above; after Close the stream holds every byte.
//   Theme file:          a cursor with the file's path as DatabaseName and no database of
//                        its own (the session makes a temporary one).
//
// Lifetime: registers with its session when created and leaves it when destroyed; the
// destructor disconnects (closing every cursor still open on it). A memory stream must
// outlive the connection.
//
// Errors: LeafDBException with the engine's messages. A failed connection leaves the database
// disconnected with no file open. Every change to the file holds the write lock and
// releases it on every path.
#pragma once

#include "leafdb/leaf_session.h"
#include "leafdb/leafdb_file_io.h"
#include "leafdb/memory_registry.h"
#include "leafdb/table_io.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace folivo::leafdb {

// One entry of a field list: name (at most 33 characters in the entry; stored as at most
// 32), type, size and processing mode (0: takes part in compression and encryption).
void MakeFieldItem(const std::string& name, TFieldType type, int32_t size, TLeafFieldDef& entry,
                   uint8_t processingMode = 0);

struct TLeafTableDef {
    std::string name;
    int number = 0; // position in the table directory
};

class TLeafDatabase {
public:
    static constexpr int kDefaultAutoFlushInterval = 60000; // milliseconds

    using TNotifyEvent = std::function<void(TLeafDatabase& sender)>;
    using TProgressEvent = std::function<void(TLeafDatabase& sender, int percent)>;

    TLeafDatabase();
    ~TLeafDatabase();
    TLeafDatabase(const TLeafDatabase&) = delete;
    TLeafDatabase& operator=(const TLeafDatabase&) = delete;

    // ---- Properties. The setters of the first five raise "Cannot perform this operation on
    // an open database" while connected. ----
    const std::string& DatabaseName() const { return m_databaseName; }
    // "Duplicate database name '%s'" when another database of the session has the name
    // (a temporary one without clients is freed instead).
    void SetDatabaseName(const std::string& name);
    const std::string& FileName() const { return m_fileName; }
    void SetFileName(const std::string& name);
    TLeafDBMediumType MediumType() const { return m_mediumType; }
    void SetMediumType(TLeafDBMediumType type);
    bool Exclusive() const { return m_exclusive; }
    void SetExclusive(bool exclusive);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    const std::string& SessionName() const { return m_sessionName; }
    // "Invalid session name %s" when no session has the name.
    void SetSessionName(const std::string& name);
    TLeafSession& Session() const { return *m_session; }

    // A file object to open in place of the named disk file or memory stream (the album
    // save's temporary file, a test's failing file): Connect opens it and CreateDatabase
    // writes into it (it must be empty then). The caller keeps it alive while connected;
    // null returns to the medium. The medium type still decides how the database behaves
    // (mtDisk: flushed through at every lock release, FlushCache syncs it).
    TLeafFile* FileObject() const { return m_fileObject; }
    void SetFileObject(TLeafFile* file);

    bool KeepConnection() const { return m_keepConnection; }
    void SetKeepConnection(bool keep) { m_keepConnection = keep; }
    bool AutoFlush() const { return m_autoFlush; }
    void SetAutoFlush(bool on);
    int AutoFlushInterval() const { return m_autoFlushInterval; }
    void SetAutoFlushInterval(int milliseconds);

    bool Connected() const { return m_file != nullptr; }
    void SetConnected(bool connected);
    void Open() { SetConnected(true); }
    // Flushes what the buffer holds; a failed write is raised after the database has been
    // disconnected all the same.
    void Close() { SetConnected(false); }

    // ---- Operations ----
    // Creates a new database in fileName (mtDisk: replaces the file; mtMemory: fills the
    // named stream, which must be empty). False when the target cannot be created or
    // written. Changes nothing in this object.
    bool CreateDatabase(const std::string& fileName, bool compressBlobs, uint8_t compressionLevel,
                        const std::string& compressionName, bool encrypt,
                        const std::string& encryptionName, const std::string& password,
                        bool crcCheck);
    // The same with the system's arguments (compressed blobs, "ZLIB", no encryption).
    bool CreateDatabase(const std::string& fileName, const TCreateOptions& options = {});
    // Connects when needed, checks access; "Cannot modify a read-only database".
    bool CreateTable(const std::string& tableName, const TLeafFieldDefs& fields);
    // Adds an index to a table without records (for tools; the system's tables have none).
    void AddIndex(const std::string& tableName, const std::string& indexName,
                  const std::vector<std::string>& keyFields, uint8_t options);
    // Table names in directory order; nothing when not connected.
    void GetTableNames(std::vector<std::string>& names) const;
    // Remembers the password; when connected, checks it at once.
    void SetPassword(const std::string& password);
    // Asks the operating system to write the file's buffers to the disk (memory: nothing).
    void FlushCache();
    // For an application timer: flushes a connected disk database when AutoFlush is on, the
    // interval has passed and something was written since the last flush. Changes check it
    // too, so without a timer the flush comes with the next write after the interval.
    void AutoFlushTick();

    // The header of the open file; "Cannot perform this operation on a closed database".
    const TDatabaseHeader& Header() const;
    // The file object while connected, else null.
    TLeafDBFileIO* FileIO() const { return m_file.get(); }
    const std::vector<TLeafTableDef>& TableDefs() const { return m_tableDefs; }
    // The store of a table (name without regard to case, locale rules); null when none.
    TLeafTableIO* TableStore(std::string_view tableName) const;
    bool HasAccess() const { return m_access; }
    bool IsReadOnlyFile() const { return m_fileReadOnly; }
    // ReadOnly set or the file marked read-only.
    bool RefusesChanges() const { return m_readOnly || m_fileReadOnly; }
    bool IsTemporary() const { return m_temporary; }
    int ClientCount() const { return m_clientCount; }

    // ---- Write batches (see TLeafBatch) ----
    void BeginBatch();
    bool InBatch() const { return m_batchDepth > 0; }
    // Releases the lock of the outermost batch after writing the buffer out; throws when
    // that write fails (the lock is released all the same).
    void EndBatch();

    // Events.
    TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
    TProgressEvent OnCompressProgress, OnUncompressProgress, OnEncryptProgress, OnDecryptProgress;

    // ---- Used by the session and the cursors ----
    void SetTemporary(bool temporary) { m_temporary = temporary; }
    void AddClient(TLeafTable& cursor);
    // Returns the client count left.
    int RemoveClient(TLeafTable& cursor);
    // Access flag false: check the given password, else ask the session's login handler.
    void CheckAccess();
    // After a change: AutoFlush check.
    void AfterChange();

private:
    void Connect();
    void Disconnect();
    void CheckClosed() const;
    void BuildTableDefs();
    void WireProgress();

    TLeafSession* m_session;
    std::string m_sessionName;
    std::string m_databaseName;
    std::string m_fileName;
    TLeafDBMediumType m_mediumType = TLeafDBMediumType::mtDisk;
    TLeafFile* m_fileObject = nullptr;
    bool m_exclusive = false;
    bool m_readOnly = false;
    bool m_keepConnection = false;
    bool m_autoFlush = false;
    int m_autoFlushInterval = kDefaultAutoFlushInterval;
    std::chrono::steady_clock::time_point m_lastFlush;
    bool m_unflushed = false; // written since the last flush to the disk

    std::unique_ptr<TLeafDBFileIO> m_file;
    bool m_fileReadOnly = false;
    bool m_access = false;
    std::string m_password;
    bool m_passwordGiven = false;
    bool m_temporary = false;
    int m_clientCount = 0;
    std::vector<TLeafTable*> m_cursors;
    std::vector<TLeafTableDef> m_tableDefs;
    std::vector<std::unique_ptr<TLeafTableIO>> m_stores;
    int m_batchDepth = 0;
    std::unique_ptr<TLeafDBFileIO::TWriteLock> m_batchLock;
};

// Holds the write lock of a database across many changes (an album save writing thousands of
// rows): the changes reach the file in large writes and the lock is taken once. Commit()
// ends the batch and reports a failed write; the destructor ends it silently (after an
// error). Other processes that write the same file wait for the batch to end.
class TLeafBatch {
public:
    explicit TLeafBatch(TLeafDatabase& database);
    ~TLeafBatch();
    TLeafBatch(const TLeafBatch&) = delete;
    TLeafBatch& operator=(const TLeafBatch&) = delete;
    void Commit();

private:
    TLeafDatabase* m_database;
};

} // namespace folivo::leafdb
