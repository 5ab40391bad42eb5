// The medium under a database: one small interface with a disk file, a memory stream and a
// fake that fails on purpose (for tests) behind it, so the same engine code serves all.
//
// A TLeafFile is used from one thread at a time. Every operation either does all of its work
// or throws ELeafDBError; short reads and writes are errors, never partial results.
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
    bool IsReadOnly() const override { return m_readOnly; }
    bool TryLock() override;
    void Unlock() override;

private:
    TDiskFile(std::string path, int fd, bool readOnly);
    std::string m_path;
    int m_fd;
    bool m_readOnly;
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

// A machine that loses power, shared by the failing files of one fake disk (and whatever
// else the fake counts as a step, such as renames). Every write and every sync is one step;
// the step numbered crashAt (0-based) crashes the machine instead of happening, and every
// step after it fails too.
struct TCrashPlan {
    int crashAt = -1; // -1: never
    int steps = 0;    // steps taken or attempted so far
    bool crashed = false;
    // Counts one step of the file name; throws ELeafDBError at the crash and after it.
    void Step(const std::string& name);
};

// A test double over another file that fails on purpose: after a number of successful
// writes or reads, or when the lock is held by "someone else". Failures throw ELeafDBError
// like a real medium would. Counts are of calls that reach this object.
//
// With a crash plan (SetCrashPlan) it models a disk cache that a crash empties: writes are
// kept here and reach the inner file only with the next Sync, so after the crash the inner
// file holds exactly what was synced; every access after the crash throws.
class TFailingFile final : public TLeafFile {
public:
    explicit TFailingFile(TLeafFile& inner) : m_inner(inner) {}
    const std::string& Name() const override { return m_inner.Name(); }
    int64_t Size() override;
    void ReadAt(int64_t pos, void* buffer, size_t len) override;
    void WriteAt(int64_t pos, const void* data, size_t len) override;
    // One call, like one system call of a disk file.
    void WriteGather(int64_t pos, const TPiece* pieces, size_t count) override;
    void StartWriteBack(int64_t pos, int64_t len) override {
        ++m_writeBackCalls;
        m_inner.StartWriteBack(pos, len);
    }
    void Sync() override;
    bool IsReadOnly() const override { return m_inner.IsReadOnly(); }
    bool TryLock() override;
    void Unlock() override;

    // From now on, unsynced writes are lost at the plan's crash (see above). The plan is
    // the caller's and outlives this object.
    void SetCrashPlan(TCrashPlan& plan);

    // -1: never fail. n >= 0: the calls after the first n succeed... fail.
    void FailWritesAfter(int n) { m_writesLeft = n; }
    void FailReadsAfter(int n) { m_readsLeft = n; }
    void SetLockBusy(bool busy) { m_lockBusy = busy; }
    // Corrupts every byte read back from [pos, pos + len) by XOR with 0xFF (a medium that
    // returns other bytes than were written), for read-back verification tests.
    void CorruptReads(int64_t pos, int64_t len, int times) {
        m_corruptPos = pos;
        m_corruptLen = len;
        m_corruptTimes = times;
    }
    int WriteCalls() const { return m_writeCalls; }
    int ReadCalls() const { return m_readCalls; }
    int LockCalls() const { return m_lockCalls; }
    int WriteBackCalls() const { return m_writeBackCalls; }
    bool Locked() const { return m_locked; }

private:
    // The injected write failure, then the crash plan's step.
    void BeforeWrite();

    TLeafFile& m_inner;
    TCrashPlan* m_plan = nullptr;
    std::vector<uint8_t> m_cached; // with a crash plan: the bytes as written, synced or not
    int m_writesLeft = -1;
    int m_readsLeft = -1;
    bool m_lockBusy = false;
    bool m_locked = false;
    int64_t m_corruptPos = 0;
    int64_t m_corruptLen = 0;
    int m_corruptTimes = 0;
    int m_writeCalls = 0;
    int m_readCalls = 0;
    int m_lockCalls = 0;
    int m_writeBackCalls = 0;
};

} // namespace folivo::leafdb
