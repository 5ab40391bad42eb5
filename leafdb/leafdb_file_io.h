// TLeafDBFileIO: one open database file. It checks the signature and version, holds the
// database header and the table directory, owns the compression and encryption managers,
// adds tables and indexes, reads table headers (checking every count and offset against the
// file), and serialises writers with the byte lock.
//
// Ownership: a disk file is owned; a memory stream belongs to the caller and must outlive
// this object. Changes sit in the I/O buffer until Flush() (or the buffer needs the room);
// the destructor flushes, so a closed memory database holds all its bytes.
//
// Threading: one thread uses a database at a time; the managers' state is additionally
// guarded by CriticalSection() for callers that share the object.
#pragma once

#include "leafdb/buffered_file.h"
#include "leafdb/data_process.h"
#include "leafdb/file_object.h"
#include "leafdb/format.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace folivo::leafdb {

struct TLeafFieldDef {
    std::string name;
    TFieldType type = TFieldType::ftUnknown;
    int32_t size = 0;
    uint8_t processingMode = 0;
};
using TLeafFieldDefs = std::vector<TLeafFieldDef>;

struct TLeafIndexDef {
    std::string name;
    uint8_t options = 0;         // TLDIndexOption bits
    std::vector<int32_t> fields; // key field numbers, key order
};
using TLeafIndexDefs = std::vector<TLeafIndexDef>;

struct TIndexEntry {
    TLeafIndexDef def;
    int32_t indexTabOffset = 0;
    int32_t firstRecord = 0;
};

// The table header of the file, decoded and checked.
struct TTableHeader {
    int64_t offset = 0; // where it lives in the file
    std::string name;
    int32_t recordTabOffset = 0;
    int32_t recordCount = 0;
    int32_t autoIncValue = 0;
    TLeafFieldDefs fields;
    std::vector<TIndexEntry> indexes;
};

struct TDatabaseHeader {
    bool compressed = false;
    uint8_t compressionLevel = 0;
    std::string compressionName;
    bool encrypted = false;
    uint8_t encryptionMode = 0;
    std::string encryptionName;
    bool crcCheck = false;
    std::string checkText;
};

// Inputs of database creation; the defaults are what the system always passes.
struct TCreateOptions {
    bool compress = true;
    uint8_t compressionLevel = 0;
    std::string compressionName = "ZLIB";
    bool encrypt = false;
    std::string encryptionName = "Gost";
    std::string password;
    bool crcCheck = false;
};

class TLeafDBFileIO {
public:
    // Writes a new, empty database to target (which must be empty) from its start. False
    // when the target cannot be written; throws "Encryption algorithm module '%s' not found"
    // for an unknown algorithm with encryption on, before anything is written.
    static bool CreateDatabase(TLeafFile& target, const TCreateOptions& options);
    // Creates or replaces a disk file. False when it cannot be created or written.
    static bool CreateDatabaseFile(const std::string& path, const TCreateOptions& options);

    // Opens a disk file ("Cannot open file %s" when missing).
    static std::unique_ptr<TLeafDBFileIO> OpenFile(const std::string& path, bool readOnly);
    // Opens a memory stream or any other file object that the caller owns.
    static std::unique_ptr<TLeafDBFileIO> OpenStream(TLeafFile& file);

    ~TLeafDBFileIO();
    TLeafDBFileIO(const TLeafDBFileIO&) = delete;
    TLeafDBFileIO& operator=(const TLeafDBFileIO&) = delete;

    const std::string& FileName() const { return m_file.Name(); }
    bool IsReadOnly() const { return m_file.IsReadOnly(); }
    const TDatabaseHeader& Header() const { return m_header; }

    // True when the database is not encrypted, or the password's check text matches the
    // header's (then the key is set from it).
    bool CheckPassword(std::string_view password);

    // The table directory as last read: names and header offsets, directory order.
    int TableCount() const { return static_cast<int>(m_tableOffsets.size()); }
    const std::vector<std::string>& TableNames() const { return m_tableNames; }
    // Re-reads the directory (and every table's name) from the file.
    void ReloadDirectory();

    // Refusals carry the engine's messages and come before anything is written.
    void AddTable(const std::string& tableName, const TLeafFieldDefs& fields);
    void AddIndex(const std::string& tableName, const std::string& indexName,
                  const std::vector<std::string>& keyFields, uint8_t options);

    // Reads and checks the header of the table at position number of the directory.
    TTableHeader ReadTableHeader(int number);

    // The writers' lock (byte 1 of a disk file; nothing for memory). Re-entrant. Tries
    // retryCount + 1 times with waitMs between; retryCount 0 retries without end.
    void SetLockRetry(int retryCount, int waitMs);
    class TWriteLock {
    public:
        explicit TWriteLock(TLeafDBFileIO& db);
        ~TWriteLock();
        TWriteLock(const TWriteLock&) = delete;
        TWriteLock& operator=(const TWriteLock&) = delete;

    private:
        TLeafDBFileIO& m_db;
    };
    // When set, every changing operation flushes the buffer as it releases the lock (for a
    // disk file that other processes write too). Off by default.
    void SetWriteThrough(bool on) { m_writeThrough = on; }

    TBufferedFile& Buffer() { return m_buffer; }
    TCompressMgr& CompressMgr() { return m_compress; }
    TEncryptMgr& EncryptMgr() { return m_encrypt; }
    std::recursive_mutex& CriticalSection() { return m_critical; }

    // The stored form of a blob: compress, then encrypt, as asked.
    TBytes EncodeBlob(std::span<const uint8_t> content, bool compress, bool encrypt);
    // The reverse; a decode failure, or content longer than limit, is reported as damage at
    // fileOffset.
    TBytes DecodeBlob(std::span<const uint8_t> stored, bool compress, bool encrypt,
                      int64_t fileOffset, size_t limit = kMaxBlobBytes);
    // The same, reusing the stored bytes' buffer where it can (no copy of a blob stored as
    // it is).
    TBytes DecodeBlob(TBytes&& stored, bool compress, bool encrypt, int64_t fileOffset,
                      size_t limit = kMaxBlobBytes);
    void EncryptField(uint8_t* data, size_t len);
    void DecryptField(uint8_t* data, size_t len);

    // Buffer to file object; Sync also asks the medium to keep the bytes.
    void Flush() { m_buffer.Flush(); }
    void Sync() { m_buffer.Sync(); }

    [[noreturn]] void Damaged(const std::string& what, int64_t offset,
                              const char* srcFile = __builtin_FILE(),
                              int srcLine = __builtin_LINE());

private:
    TLeafDBFileIO(TLeafFile& file, std::unique_ptr<TLeafFile> owned);
    void Open();
    void Lock();
    void Unlock();
    void WriteDirectory();
    int FindTable(const std::string& name) const; // ASCII case-insensitive, -1 if none

    std::unique_ptr<TLeafFile> m_owned;
    TLeafFile& m_file;
    TBufferedFile m_buffer;
    TDatabaseHeader m_header;
    std::vector<int32_t> m_tableOffsets;
    std::vector<std::string> m_tableNames;
    TCompressMgr m_compress;
    TEncryptMgr m_encrypt;
    std::recursive_mutex m_critical;
    int m_lockRetryCount = 20;
    int m_lockWaitMs = 100;
    int m_lockDepth = 0;
    bool m_writeThrough = false;
};

// Names: empty or holding a byte below 32 is invalid.
bool IsValidName(std::string_view name);
// Comparison of names without regard to ASCII case (table, field, index names at creation).
bool SameNameAscii(std::string_view a, std::string_view b);
// A name as it is stored: cut to 32 bytes on a character boundary.
std::string StoredName(std::string_view name);

} // namespace folivo::leafdb
