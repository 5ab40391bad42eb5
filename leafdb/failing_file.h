// A fake medium for tests: a file over another that fails on purpose, and a crash plan
// that models a machine losing power in the middle of a save. Built only into the tests'
// support library, never into the engine the programs use.
#pragma once

#include "leafdb/file_object.h"

#include <string>
#include <vector>

namespace folivo::leafdb {

// A machine that loses power, shared by the failing files of one fake disk (and whatever
// else the fake counts as a step, such as renames). Every write and every sync is one step;
// the step numbered crashAt (0-based) crashes the machine instead of happening, and every
// step after it fails too.
struct TCrashPlan {
    int crashAt = -1; // -1: never
    int steps = 0;    // steps taken or attempted so far
    bool crashed = false;
    // Counts one step of the file name; throws LeafDBException at the crash and after it.
    void Step(const std::string& name);
};

// A test double over another file that fails on purpose: after a number of successful
// writes or reads, or when the lock is held by "someone else". Failures throw LeafDBException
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
