// The medium under a database: one small interface with a disk file and a memory stream
// behind it (and, for tests, a fake that fails on purpose: failing_file.h), so the same
// engine code serves all.
//
// A TLeafFile is used from one thread at a time. Every operation either does all of its work
// or throws LeafDBException; short reads and writes are errors, never partial results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace folivo::leafdb {

class TLeafFile {
public:
    virtual ~TLeafFile() = default;
    // The name used in messages (a path, or a memory database name).
    virtual const std::string& Name() const = 0;
    virtual int64_t Size() = 0;
    // Reads exactly len bytes at pos; reading past the end throws.
    virtual void ReadAt(int64_t pos, void* buffer, size_t len) = 0;
    // Writes len bytes at pos, growing the file when needed (a gap reads as zeros).
    virtual void WriteAt(int64_t pos, const void* data, size_t len) = 0;
    // Writes the pieces one after the other from pos, as one write where the medium can
    // (the I/O buffer hands over neighbouring pages without copying them together).
    struct TPiece {
        const void* data;
        size_t len;
    };
    virtual void WriteGather(int64_t pos, const TPiece* pieces, size_t count);
    // A hint that [pos, pos + len) is written for good: the medium may start moving it to
    // the disk now, so that a later Sync finds less to wait for. Never fails and promises
    // nothing; Sync alone makes bytes durable.
    virtual void StartWriteBack(int64_t pos, int64_t len);
    // Asks the medium to keep what was written (fsync for a disk file).
    virtual void Sync() = 0;
    // Whether another thread may call WriteAt, WriteGather and StartWriteBack while the
    // owner's thread calls Name, IsReadOnly, TryLock and Unlock: the I/O buffer then hands
    // its writes to a writer thread (buffered_file.h). False unless the medium says so.
    virtual bool WritesFromAnyThread() const { return false; }
    virtual bool IsReadOnly() const = 0;
    // The writers' lock: one byte at offset 1. TryLock never waits.
    virtual bool TryLock() = 0;
    virtual void Unlock() = 0;
};

// A disk file. Every system call lives in this class (file_object.cpp).
class TDiskFile final : public TLeafFile {
public:
    enum class TMode { ReadOnly, ReadWrite };
    // Opens an existing file; throws "Cannot open file %s" when that fails.
    static std::unique_ptr<TDiskFile> Open(const std::string& path, TMode mode);
    // Creates (or replaces) a file for writing; returns null when that fails.
    static std::unique_ptr<TDiskFile> Create(const std::string& path);
    // Creates a new file for writing that nobody else can have opened: exclusively (null
    // when the name exists already) and readable by the owner only. Throws "Cannot create
    // file %s: <reason>" for any other failure.
    static std::unique_ptr<TDiskFile> CreateExclusive(const std::string& path);
    // Gives this file the permission bits of the file at path, or those a new file of this
    // process gets (0666 less the umask) when there is none. Throws when that fails.
    void CopyModeFrom(const std::string& path);
    // True when path names an existing regular file.
    static bool Exists(const std::string& path);
    // True when the file carries no write permission for anyone, or this process may not
    // write it (the counterpart of a read-only file attribute).
    static bool IsMarkedReadOnly(const std::string& path);
    ~TDiskFile() override;

    const std::string& Name() const override { return m_path; }
    int64_t Size() override;
    void ReadAt(int64_t pos, void* buffer, size_t len) override;
    void WriteAt(int64_t pos, const void* data, size_t len) override;
    void WriteGather(int64_t pos, const TPiece* pieces, size_t count) override;
    void StartWriteBack(int64_t pos, int64_t len) override;
    void Sync() override;
    // Plain system calls on one descriptor, with nothing else to share.
    bool WritesFromAnyThread() const override { return true; }
    bool IsReadOnly() const override { return m_readOnly; }
    bool TryLock() override;
    void Unlock() override;

private:
    TDiskFile(std::string path, int fd, bool readOnly);
    std::string m_path;
    int m_fd;
    bool m_readOnly;
};

// Another file object lent for a while: every call goes to it, and it stays its owner's. For
// a layer over a file someone else keeps (the safe save's temporary file, a test's stream).
class TBorrowedFile final : public TLeafFile {
public:
    explicit TBorrowedFile(TLeafFile& file) : m_file(file) {}
    const std::string& Name() const override { return m_file.Name(); }
    int64_t Size() override { return m_file.Size(); }
    void ReadAt(int64_t pos, void* buffer, size_t len) override { m_file.ReadAt(pos, buffer, len); }
    void WriteAt(int64_t pos, const void* data, size_t len) override {
        m_file.WriteAt(pos, data, len);
    }
    void WriteGather(int64_t pos, const TPiece* pieces, size_t count) override {
        m_file.WriteGather(pos, pieces, count);
    }
    void StartWriteBack(int64_t pos, int64_t len) override { m_file.StartWriteBack(pos, len); }
    void Sync() override { m_file.Sync(); }
    bool IsReadOnly() const override { return m_file.IsReadOnly(); }
    bool TryLock() override { return m_file.TryLock(); }
    void Unlock() override { m_file.Unlock(); }

private:
    TLeafFile& m_file;
};

// A memory stream: the bytes of a memory database. The caller owns it and keeps it alive as
// long as a database uses it; the engine never frees it.
class TMemoryStream final : public TLeafFile {
public:
    explicit TMemoryStream(std::string name = ":memory") : m_name(std::move(name)) {}
    // Leaves the registry of memory database names (memory_registry.h): a name never
    // resolves to a stream that is gone.
    ~TMemoryStream() override;
    TMemoryStream(const TMemoryStream&) = delete;
    TMemoryStream& operator=(const TMemoryStream&) = delete;
    const std::string& Name() const override { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    int64_t Size() override { return static_cast<int64_t>(m_bytes.size()); }
    void ReadAt(int64_t pos, void* buffer, size_t len) override;
    void WriteAt(int64_t pos, const void* data, size_t len) override;
    void Sync() override {}
    bool IsReadOnly() const override { return false; }
    bool TryLock() override { return true; }
    void Unlock() override {}

    std::vector<uint8_t>& Bytes() { return m_bytes; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::string m_name;
    std::vector<uint8_t> m_bytes;
};

} // namespace folivo::leafdb
