/*
 * Drives the life of one database connection: m_file is both the open file and the connected flag,
 * and the table stores, the cursor list and the batch lock hang off it. Connect opens the file,
 * settles access and builds the stores, and Disconnect takes them down in reverse so that nothing
 * outlives the file it refers to. Operations that change the file connect first if needed, then
 * pass CheckAccess and the read-only check, and end in AfterChange, which feeds the timed flush.
 * Batches nest by a counter, with only the outermost one taking and releasing the write lock.
 */
#include "leafdb/leaf_database.h"

#include "leafdb/leaf_table.h"
#include "leafdb/text_compare.h"

#include <algorithm>

namespace folivo::leafdb {

void MakeFieldItem(const std::string& name, TFieldType type, int32_t size, TLeafFieldDef& entry,
                   uint8_t processingMode) {
    // The limit counts bytes, not letters, and never splits a character: 17 two-byte letters make
    // 34 bytes, so 16 letters (32 bytes) are kept.
    entry.name = std::string(CutUtf8(name, kNameFieldSize));
    entry.type = type;
    entry.size = size;
    entry.processingMode = processingMode;
}

TLeafDatabase::TLeafDatabase() : m_session(&TLeafSession::Default()) {
    m_session->Register(*this);
}

TLeafDatabase::~TLeafDatabase() {
    // An exception must not leave a destructor, and the session has to drop its pointer to this
    // object even when the last flush fails.
    try {
        Disconnect();
    } catch (const std::exception&) {
        // Callers that care about the last write call Close() first.
    }
    m_session->Unregister(*this);
}

// ---- Properties ----

void TLeafDatabase::CheckClosed() const {
    if (Connected())
        throw LeafDBException("Cannot perform this operation on an open database");
}

void TLeafDatabase::SetDatabaseName(const std::string& name) {
    CheckClosed();
    if (name == m_databaseName)
        return;
    if (TLeafDatabase* other = m_session->FindDatabase(name); other && other != this) {
        if (other->IsTemporary() && other->ClientCount() == 0)
            m_session->FreeTemporary(*other);
        else
            throw LeafDBException(FormatMessage("Duplicate database name '%s'", name));
    }
    // Assigned only once a name clash is settled, so a refused name leaves the old one in place.
    m_databaseName = name;
}

void TLeafDatabase::SetFileName(const std::string& name) {
    CheckClosed();
    m_fileName = name;
}

void TLeafDatabase::SetMediumType(TLeafDBMediumType type) {
    // Compared before CheckClosed, so setting the type it already has is accepted on an open
    // database, unlike in the other setters.
    if (type == m_mediumType)
        return;
    CheckClosed();
    m_mediumType = type;
}

void TLeafDatabase::SetFileObject(TLeafFile* file) {
    CheckClosed();
    m_fileObject = file;
}

void TLeafDatabase::SetExclusive(bool exclusive) {
    CheckClosed();
    m_exclusive = exclusive;
}

void TLeafDatabase::SetReadOnly(bool readOnly) {
    CheckClosed();
    m_readOnly = readOnly;
}

void TLeafDatabase::SetSessionName(const std::string& name) {
    CheckClosed();
    // Looked up before anything changes: an unknown session raises here and leaves the database
    // registered where it was.
    TLeafSession& session = TLeafSession::Find(name);
    if (&session != m_session) {
        m_session->Unregister(*this);
        m_session = &session;
        m_session->Register(*this);
    }
    m_sessionName = name;
}

void TLeafDatabase::SetAutoFlush(bool on) {
    m_autoFlush = on;
    // Restarts the interval, so the first timed flush comes a full interval after this call.
    m_lastFlush = std::chrono::steady_clock::now();
}

void TLeafDatabase::SetAutoFlushInterval(int milliseconds) {
    // Negative values become 0, and with 0 each change made while AutoFlush is on syncs at once.
    m_autoFlushInterval = std::max(0, milliseconds);
}

// ---- Connecting ----

void TLeafDatabase::SetConnected(bool connected) {
    if (connected == Connected())
        return;
    if (connected)
        Connect();
    else
        Disconnect();
}

void TLeafDatabase::Connect() {
    if (BeforeConnect)
        BeforeConnect(*this);
    if (m_databaseName.empty() && !m_temporary)
        throw LeafDBException("Database name missing");
    const std::string& name = m_fileName.empty() ? m_databaseName : m_fileName;
    // Kept in a local until it is fully set up: an open that throws leaves m_file null and the
    // database disconnected.
    std::unique_ptr<TLeafDBFileIO> file;
    bool fileReadOnly = false;
    if (m_fileObject) {
        fileReadOnly = m_fileObject->IsReadOnly();
        file = TLeafDBFileIO::OpenStream(*m_fileObject);
        file->SetWriteThrough(m_mediumType == TLeafDBMediumType::mtDisk);
    } else if (m_mediumType == TLeafDBMediumType::mtDisk) {
        if (!TDiskFile::Exists(name))
            throw LeafDBException(FormatMessage("Cannot open file %s", name));
        fileReadOnly = TDiskFile::IsMarkedReadOnly(name);
        file = TLeafDBFileIO::OpenFile(name, fileReadOnly || m_readOnly);
        // Another process may write the file between our changes: what we wrote reaches the
        // file before the lock is released (a batch releases it once, at its end).
        file->SetWriteThrough(true);
    } else {
        TMemoryStream& stream = ResolveMemoryDatabase(name);
        file = TLeafDBFileIO::OpenStream(stream);
    }
    file->SetLockRetry(m_session->LockRetryCount(), m_session->LockWaitTime());

    m_file = std::move(file);
    m_fileReadOnly = fileReadOnly;
    // An encrypted file without a fitting password still connects, only with m_access false;
    // CheckAccess settles it when access is first needed.
    m_access =
        !m_file->Header().encrypted || (m_passwordGiven && m_file->CheckPassword(m_password));
    WireProgress();
    BuildTableDefs();
    m_lastFlush = std::chrono::steady_clock::now();
    if (AfterConnect)
        AfterConnect(*this);
}

// The managers belong to the file object, so this runs again on each connect. The lambdas look at
// the event members when called, so a handler may be set or replaced while connected.
void TLeafDatabase::WireProgress() {
    m_file->CompressMgr().OnCompressProgress = [this](int p) {
        if (OnCompressProgress)
            OnCompressProgress(*this, p);
    };
    m_file->CompressMgr().OnUncompressProgress = [this](int p) {
        if (OnUncompressProgress)
            OnUncompressProgress(*this, p);
    };
    m_file->EncryptMgr().OnEncryptProgress = [this](int p) {
        if (OnEncryptProgress)
            OnEncryptProgress(*this, p);
    };
    m_file->EncryptMgr().OnDecryptProgress = [this](int p) {
        if (OnDecryptProgress)
            OnDecryptProgress(*this, p);
    };
}

void TLeafDatabase::BuildTableDefs() {
    const std::vector<std::string>& names = m_file->TableNames();
    // Tables are only ever added: existing stores (which cursors use) stay.
    m_tableDefs.clear();
    // Store i belongs to directory entry i. With two stores and three names only names[2] gets a
    // new store, and pointers handed out earlier stay valid.
    for (size_t i = 0; i < names.size(); ++i) {
        m_tableDefs.push_back({names[i], static_cast<int>(i)});
        if (i >= m_stores.size())
            m_stores.push_back(std::make_unique<TLeafTableIO>(*m_file, names[i]));
    }
}

void TLeafDatabase::Disconnect() {
    if (!Connected())
        return;
    if (BeforeDisconnect)
        BeforeDisconnect(*this);
    // Walks a copy, because RemoveClient erases from m_cursors and a cursor that leaves while
    // closing would invalidate the iteration.
    for (TLeafTable* cursor : std::vector<TLeafTable*>(m_cursors))
        cursor->DatabaseClosing();
    m_cursors.clear();
    // A failed flush is held back until the teardown and AfterDisconnect are done, then rethrown.
    std::exception_ptr error;
    try {
        // The lock was made on *m_file and must go before it. Depth 0 turns the EndBatch of a
        // batch still in scope into a no-op.
        m_batchLock.reset();
        m_batchDepth = 0;
        m_file->Flush();
    } catch (...) {
        error = std::current_exception();
    }
    m_stores.clear();
    m_tableDefs.clear();
    m_file.reset();
    m_fileReadOnly = false;
    m_clientCount = 0;
    m_access = false;
    // The password lasts for one connection; after reconnecting to an encrypted file it must be
    // set or asked for again.
    m_password.clear();
    m_passwordGiven = false;
    if (AfterDisconnect)
        AfterDisconnect(*this);
    if (error)
        std::rethrow_exception(error);
}

// ---- Operations ----

bool TLeafDatabase::CreateDatabase(const std::string& fileName, bool compressBlobs,
                                   uint8_t compressionLevel, const std::string& compressionName,
                                   bool encrypt, const std::string& encryptionName,
                                   const std::string& password, bool crcCheck) {
    TCreateOptions options;
    options.compress = compressBlobs;
    options.compressionLevel = compressionLevel;
    options.compressionName = compressionName;
    options.encrypt = encrypt;
    options.encryptionName = encryptionName;
    options.password = password;
    options.crcCheck = crcCheck;
    return CreateDatabase(fileName, options);
}

bool TLeafDatabase::CreateDatabase(const std::string& fileName, const TCreateOptions& options) {
    // The algorithm is created only to prove that the name is known, before any target is touched;
    // without compression the name is not checked.
    if (options.compress && !CreateCompressAlgo(options.compressionName))
        throw LeafDBException(
            FormatMessage("Compression algorithm module '%s' not found", options.compressionName));
    // Replacing the file this object has open would pull it from under the open file.
    if (Connected() && m_file->FileName() == fileName)
        throw LeafDBException("Cannot perform this operation on an open database");
    // A file object takes precedence over the medium type, and fileName then does not choose the
    // target.
    if (m_fileObject)
        return TLeafDBFileIO::CreateDatabase(*m_fileObject, options);
    if (m_mediumType == TLeafDBMediumType::mtMemory)
        return TLeafDBFileIO::CreateDatabase(ResolveMemoryDatabase(fileName), options);
    return TLeafDBFileIO::CreateDatabaseFile(fileName, options);
}

void TLeafDatabase::CheckAccess() {
    if (m_access)
        return;
    if (!Connected())
        throw LeafDBException("Cannot perform this operation on a closed database");
    // A password already given is final: if it fails, the login handler is not asked.
    if (m_passwordGiven) {
        m_access = m_file->CheckPassword(m_password);
        if (!m_access)
            throw LeafDBException("Access denied");
        return;
    }
    const TLeafDBLoginHandler& login = m_session->LoginHandler();
    if (!login)
        throw LeafDBException("Access denied");
    std::string entered;
    // False from the handler means the login was given up, which raises its own exception type
    // instead of "Access denied".
    if (!login(m_file->FileName(), entered))
        throw LeafDBAbortException();
    m_access = m_file->CheckPassword(entered);
    if (!m_access)
        throw LeafDBException("Access denied");
    // Remembered only after it passed, so a mistyped entry leaves the next call free to ask again.
    m_password = entered;
    m_passwordGiven = true;
}

bool TLeafDatabase::CreateTable(const std::string& tableName, const TLeafFieldDefs& fields) {
    if (!Connected())
        Open();
    CheckAccess();
    if (RefusesChanges())
        throw LeafDBException("Cannot modify a read-only database");
    m_file->AddTable(tableName, fields);
    // Gives the new table its store now, so TableStore finds it without reconnecting.
    BuildTableDefs();
    AfterChange();
    return true;
}

void TLeafDatabase::AddIndex(const std::string& tableName, const std::string& indexName,
                             const std::vector<std::string>& keyFields, uint8_t options) {
    if (!Connected())
        Open();
    CheckAccess();
    if (RefusesChanges())
        throw LeafDBException("Cannot modify a read-only database");
    if (TLeafTableIO* store = TableStore(tableName); store && store->OpenCount() > 0)
        throw LeafDBException("Cannot perform this operation on an open dataset");
    m_file->AddIndex(tableName, indexName, keyFields, options);
    AfterChange();
}

void TLeafDatabase::GetTableNames(std::vector<std::string>& names) const {
    names.clear();
    for (const TLeafTableDef& def : m_tableDefs)
        names.push_back(def.name);
}

void TLeafDatabase::SetPassword(const std::string& password) {
    m_password = password;
    m_passwordGiven = true;
    // A wrong password does not throw here; it withdraws access, and the next CheckAccess raises.
    if (Connected())
        m_access = m_file->CheckPassword(password);
}

void TLeafDatabase::FlushCache() {
    if (!Connected() || m_mediumType != TLeafDBMediumType::mtDisk)
        return;
    if (!m_fileReadOnly && !m_readOnly)
        m_file->Sync();
    m_lastFlush = std::chrono::steady_clock::now();
}

void TLeafDatabase::AutoFlushTick() {
    if (!m_autoFlush || !Connected() || m_mediumType != TLeafDBMediumType::mtDisk)
        return;
    const auto now = std::chrono::steady_clock::now();
    // With an interval of 60000, a call 45 seconds after the last flush returns here and one at 60
    // seconds goes on.
    if (now - m_lastFlush < std::chrono::milliseconds(m_autoFlushInterval))
        return;
    // Clean pages are not enough to skip the sync: written pages may have left the buffer without
    // being synced, which m_unflushed records.
    if (m_file->Buffer().HasDirtyPages() || m_unflushed) {
        m_file->Sync();
        m_unflushed = false;
    }
    // Moves on even when there was nothing to sync, so the next look is a full interval away.
    m_lastFlush = now;
}

void TLeafDatabase::AfterChange() {
    m_unflushed = true;
    if (m_autoFlush)
        AutoFlushTick();
}

const TDatabaseHeader& TLeafDatabase::Header() const {
    if (!Connected())
        throw LeafDBException("Cannot perform this operation on a closed database");
    return m_file->Header();
}

TLeafTableIO* TLeafDatabase::TableStore(std::string_view tableName) const {
    // An exact match wins over one that differs only in case, hence two passes. The pointer is
    // good until Disconnect clears the stores.
    for (const auto& store : m_stores)
        if (store->TableName() == tableName)
            return store.get();
    for (const auto& store : m_stores)
        if (SameNameLocale(store->TableName(), tableName))
            return store.get();
    return nullptr;
}

// ---- Clients ----

void TLeafDatabase::AddClient(TLeafTable& cursor) {
    // Picks up retry settings changed in the session since the file was opened.
    if (m_file)
        m_file->SetLockRetry(m_session->LockRetryCount(), m_session->LockWaitTime());
    ++m_clientCount;
    m_cursors.push_back(&cursor);
}

int TLeafDatabase::RemoveClient(TLeafTable& cursor) {
    std::erase(m_cursors, &cursor);
    // Disconnect sets the count to 0 itself, so a cursor removed afterwards must not push it
    // below.
    m_clientCount = std::max(0, m_clientCount - 1);
    return m_clientCount;
}

// ---- Batches ----

void TLeafDatabase::BeginBatch() {
    if (m_batchDepth > 0) {
        ++m_batchDepth;
        return;
    }
    if (!Connected())
        Open();
    m_file->SetLockRetry(m_session->LockRetryCount(), m_session->LockWaitTime());
    m_batchLock = std::make_unique<TLeafDBFileIO::TWriteLock>(*m_file);
    // Set only once the lock is held: if taking it throws, no batch is open.
    m_batchDepth = 1;
}

void TLeafDatabase::EndBatch() {
    if (m_batchDepth == 0)
        return;
    // After two BeginBatch calls the first EndBatch only lowers the depth to 1; the second writes
    // and unlocks.
    if (--m_batchDepth > 0)
        return;
    try {
        // Flushed while the lock is still held, so other writers cannot get in before the batch
        // has reached the file.
        if (m_file)
            m_file->Flush();
    } catch (...) {
        m_batchLock.reset();
        throw;
    }
    m_batchLock.reset();
    // A batch that leaves no cursors behind disconnects the database, unless it is kept open or
    // temporary; this is skipped when the flush threw.
    if (m_clientCount == 0 && !m_keepConnection && !m_temporary)
        Close();
}

TLeafBatch::TLeafBatch(TLeafDatabase& database) : m_database(&database) {
    m_database->BeginBatch();
}

TLeafBatch::~TLeafBatch() {
    try {
        if (m_database)
            m_database->EndBatch();
    } catch (const std::exception&) {
        // Ended by an error already on its way; Commit() reports write failures.
    }
}

void TLeafBatch::Commit() {
    TLeafDatabase* database = m_database;
    // Cleared before EndBatch, so that if it throws the destructor does not end the batch twice,
    // which would close an enclosing one. A second Commit does nothing.
    m_database = nullptr;
    if (database)
        database->EndBatch();
}

} // namespace folivo::leafdb
