/*
 * Puts the injected failures in front of the inner file's operations. Without a crash plan, reads
 * and writes go on to the inner file; with one, both work on m_cached, and Sync alone copies it to
 * the inner file. Files sharing a plan share its step counter, so the crash point depends on the
 * order of writes and syncs across them.
 */
#include "leafdb/failing_file.h"

#include "leafdb/leafdb_error.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace folivo::leafdb {

void TCrashPlan::Step(const std::string& name) {
    // With crashAt = 2, steps 0 and 1 succeed, and the third call sets crashed and throws, as do
    // the calls after it. The counter still advances on failing calls.
    if (!crashed && steps == crashAt)
        crashed = true;
    ++steps;
    if (crashed)
        throw LeafDBException("Cannot write file " + name + ": the machine crashed");
}

void TFailingFile::SetCrashPlan(TCrashPlan& plan) {
    m_plan = &plan;
    // Loads the present contents, since reads and Size use the cache from now on. Reading the
    // inner file directly leaves the injected read counters untouched.
    m_cached.resize(static_cast<size_t>(m_inner.Size()));
    if (!m_cached.empty())
        m_inner.ReadAt(0, m_cached.data(), m_cached.size());
}

int64_t TFailingFile::Size() {
    if (!m_plan)
        return m_inner.Size();
    if (m_plan->crashed)
        throw LeafDBException("Cannot read file " + Name() + ": the machine crashed");
    return static_cast<int64_t>(m_cached.size());
}

void TFailingFile::ReadAt(int64_t pos, void* buffer, size_t len) {
    ++m_readCalls;
    // The count stays at 0 once used up: after FailReadsAfter(2) two reads pass and later ones
    // throw. A negative count skips both tests.
    if (m_readsLeft == 0)
        throw LeafDBException("Cannot read file " + Name() + ": injected failure");
    if (m_readsLeft > 0)
        --m_readsLeft;
    if (m_plan) {
        if (m_plan->crashed)
            throw LeafDBException("Cannot read file " + Name() + ": the machine crashed");
        if (pos < 0 || static_cast<uint64_t>(pos) > m_cached.size() ||
            len > m_cached.size() - static_cast<size_t>(pos))
            throw LeafDBException("Cannot read file " + Name() + ": unexpected end of file");
        std::memcpy(buffer, m_cached.data() + pos, len);
    } else {
        m_inner.ReadAt(pos, buffer, len);
    }
    // Only a read that overlaps the range uses up one of the times. With the range at 100, length
    // 4, a read of 4 bytes at 98 gets its last two bytes inverted; the stored bytes stay as they
    // are.
    if (m_corruptTimes > 0 && pos < m_corruptPos + m_corruptLen &&
        m_corruptPos < pos + static_cast<int64_t>(len)) {
        --m_corruptTimes;
        auto* bytes = static_cast<uint8_t*>(buffer);
        const int64_t from = std::max(pos, m_corruptPos);
        const int64_t to = std::min(pos + static_cast<int64_t>(len), m_corruptPos + m_corruptLen);
        for (int64_t i = from; i < to; ++i)
            bytes[i - pos] ^= 0xFF;
    }
}

// The injected failure comes first, so a write it refuses takes no step of the plan. Sync does not
// pass here and is unaffected by FailWritesAfter.
void TFailingFile::BeforeWrite() {
    ++m_writeCalls;
    if (m_writesLeft == 0)
        throw LeafDBException("Cannot write file " + Name() + ": injected failure");
    if (m_writesLeft > 0)
        --m_writesLeft;
    if (m_plan)
        m_plan->Step(Name());
}

void TFailingFile::WriteAt(int64_t pos, const void* data, size_t len) {
    BeforeWrite();
    if (!m_plan) {
        m_inner.WriteAt(pos, data, len);
        return;
    }
    if (pos < 0)
        throw LeafDBException("Cannot write file " + Name());
    const size_t end = static_cast<size_t>(pos) + len;
    if (end > m_cached.size())
        m_cached.resize(end);
    std::memcpy(m_cached.data() + pos, data, len);
}

void TFailingFile::WriteGather(int64_t pos, const TPiece* pieces, size_t count) {
    // Called once for the whole list, so a crash at this step loses all the pieces together.
    BeforeWrite();
    if (!m_plan) {
        m_inner.WriteGather(pos, pieces, count);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const size_t end = static_cast<size_t>(pos) + pieces[i].len;
        if (end > m_cached.size())
            m_cached.resize(end);
        std::memcpy(m_cached.data() + pos, pieces[i].data, pieces[i].len);
        pos += static_cast<int64_t>(pieces[i].len);
    }
}

void TFailingFile::Sync() {
    if (m_plan) {
        // The step must come before the copy: a crash at this sync leaves the inner file as the
        // previous sync left it.
        m_plan->Step(Name());
        // What the disk cache held reaches the disk.
        if (!m_cached.empty())
            m_inner.WriteAt(0, m_cached.data(), m_cached.size());
    }
    m_inner.Sync();
}

bool TFailingFile::TryLock() {
    // Refused attempts count too. The lock is only recorded here and is not taken on the inner
    // file.
    ++m_lockCalls;
    if (m_lockBusy)
        return false;
    m_locked = true;
    return true;
}

void TFailingFile::Unlock() {
    m_locked = false;
}

} // namespace folivo::leafdb
