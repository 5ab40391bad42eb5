#include "leafdb/buffered_file.h"

#include "leafdb/format.h"
#include "leafdb/leafdb_error.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace folivo::leafdb {

namespace {

// Page buffers that closed files leave for the next one. Touching fresh memory costs a page
// fault per 4 KB, which on some machines costs more than reading the page from the file;
// an album is opened, saved and reopened many times in a session, so the buffers of one
// cache's worth, and as many again for the pages the writer thread still holds while the
// cache goes on (8 MB in all), are kept for the whole process.
struct TPagePool {
    std::mutex mutex;
    std::vector<std::unique_ptr<uint8_t[]>> free;
};

TPagePool& Pool() {
    static TPagePool* const pool = new TPagePool; // never destroyed: used during exit
    return *pool;
}

} // namespace

// The writer thread: runs the writes it is handed, one at a time, in order. After a failure
// it writes nothing more (the file is lost anyway) and keeps the failure for Wait.
class TBufferedFile::TWriter {
public:
    explicit TWriter(TLeafFile& file) : m_file(file), m_thread([this] { Run(); }) {}
    // Runs what is queued, then ends the thread.
    ~TWriter() {
        {
            std::lock_guard guard(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    // Queues a write of pieces at pos (and, writeBack > 0, the write-back hint for that many
    // bytes); returns the job's number, counting from 1.
    uint64_t Submit(int64_t pos, std::vector<TLeafFile::TPiece> pieces, int64_t writeBack) {
        uint64_t number = 0;
        {
            std::lock_guard guard(m_mutex);
            number = ++m_submitted;
            m_queue.push_back({number, pos, std::move(pieces), writeBack});
        }
        m_wake.notify_all();
        return number;
    }
    // The number of the last job done: every job up to it is done.
    uint64_t Completed() const { return m_completed.load(std::memory_order_acquire); }
    // Waits until every queued job is done; the first failure, if any.
    std::exception_ptr Wait() {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_completed.load() == m_submitted; });
        return m_error;
    }

private:
    struct TJob {
        uint64_t number;
        int64_t pos;
        std::vector<TLeafFile::TPiece> pieces;
        int64_t writeBack;
    };

    void Run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            TJob job = std::move(m_queue.front());
            m_queue.pop_front();
            const bool failed = m_error != nullptr;
            lock.unlock();
            std::exception_ptr error;
            if (!failed) {
                try {
                    if (job.pieces.size() == 1)
                        m_file.WriteAt(job.pos, job.pieces[0].data, job.pieces[0].len);
                    else
                        m_file.WriteGather(job.pos, job.pieces.data(), job.pieces.size());
                    if (job.writeBack > 0)
                        m_file.StartWriteBack(job.pos, job.writeBack);
                } catch (...) {
                    error = std::current_exception();
                }
            }
            lock.lock();
            if (error && !m_error)
                m_error = error;
            m_completed.store(job.number, std::memory_order_release);
            m_done.notify_all();
        }
    }

    TLeafFile& m_file;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<TJob> m_queue;
    uint64_t m_submitted = 0;
    std::atomic<uint64_t> m_completed{0};
    std::exception_ptr m_error;
    bool m_stop = false;
    std::thread m_thread; // last: it starts once the rest is ready
};

TBufferedFile::TBufferedFile(TLeafFile& file)
    : m_file(file), m_async(file.WritesFromAnyThread()), m_size(file.Size()), m_fileSize(m_size) {}

TBufferedFile::~TBufferedFile() {
    m_writer.reset(); // its jobs read the buffers
    for (auto& [job, data] : m_retired)
        m_spare.push_back(std::move(data));
    for (auto& [index, page] : m_pages)
        m_spare.push_back(std::move(page.data));
    TPagePool& pool = Pool();
    std::lock_guard guard(pool.mutex);
    for (auto& data : m_spare)
        if (pool.free.size() < 2 * kMaxPages) // the cache and the writer's pages
            pool.free.push_back(std::move(data));
}

bool TBufferedFile::Writing(uint64_t job) const {
    return job != 0 && m_writer && job > m_writer->Completed();
}

void TBufferedFile::Retire(std::unique_ptr<uint8_t[]> data, uint64_t job) {
    if (Writing(job))
        m_retired.emplace_back(job, std::move(data));
    else
        m_spare.push_back(std::move(data));
}

void TBufferedFile::CopyOnWrite(TPage& page) {
    if (Writing(page.job)) {
        std::unique_ptr<uint8_t[]> copy = NewPageBuffer();
        std::memcpy(copy.get(), page.data.get(), static_cast<size_t>(kPageSize));
        m_retired.emplace_back(page.job, std::move(page.data));
        page.data = std::move(copy);
    }
    page.job = 0;
}

void TBufferedFile::Drain() {
    if (!m_writer)
        return;
    if (const std::exception_ptr error = m_writer->Wait())
        std::rethrow_exception(error);
    for (auto& [job, data] : m_retired)
        m_spare.push_back(std::move(data));
    m_retired.clear();
}

std::unique_ptr<uint8_t[]> TBufferedFile::NewPageBuffer() {
    if (!m_retired.empty()) {
        const uint64_t done = m_writer->Completed();
        for (auto it = m_retired.begin(); it != m_retired.end();) {
            if (it->first <= done) {
                m_spare.push_back(std::move(it->second));
                it = m_retired.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (!m_spare.empty()) {
        auto data = std::move(m_spare.back());
        m_spare.pop_back();
        return data;
    }
    TPagePool& pool = Pool();
    {
        std::lock_guard guard(pool.mutex);
        if (!pool.free.empty()) {
            auto data = std::move(pool.free.back());
            pool.free.pop_back();
            return data;
        }
    }
    return std::make_unique_for_overwrite<uint8_t[]>(kPageSize);
}

void TBufferedFile::CheckRange(int64_t pos, size_t len) const {
    if (pos < 0 || pos > m_size || static_cast<int64_t>(len) > m_size - pos)
        ThrowDamaged(m_file.Name(), "read of " + std::to_string(len) + " bytes past the end", pos);
}

TBufferedFile::TPage& TBufferedFile::GetPage(int64_t index, bool forWrite) {
    if (index == m_lastIndex) {
        m_lastPage->lastUse = ++m_clock;
        if (forWrite && m_lastPage->job != 0)
            CopyOnWrite(*m_lastPage);
        return *m_lastPage;
    }
    auto it = m_pages.find(index);
    if (it == m_pages.end()) {
        EvictIfFull();
        TPage page;
        page.data = NewPageBuffer();
        const int64_t start = index * kPageSize;
        if (start < m_fileSize) {
            Drain(); // the writer may still be writing these bytes
            const int64_t avail = std::min(kPageSize, m_fileSize - start);
            m_file.ReadAt(start, page.data.get(), static_cast<size_t>(avail));
            std::memset(page.data.get() + avail, 0, static_cast<size_t>(kPageSize - avail));
        }
        // A page wholly past the medium's end is not cleared: it comes into being for a write
        // at its first byte (writes start at most at the logical end, and every byte past the
        // medium's end lives in a cached page), writes fill it from there on, and no byte past
        // the logical end is read or flushed. Clearing it cost as much as the appends.
        it = m_pages.emplace(index, std::move(page)).first;
    } else if (forWrite && it->second.job != 0) {
        CopyOnWrite(it->second);
    }
    it->second.lastUse = ++m_clock;
    m_lastIndex = index;
    m_lastPage = &it->second;
    return it->second;
}

void TBufferedFile::EvictIfFull() {
    if (m_pages.size() < kMaxPages)
        return;
    auto victim =
        std::min_element(m_pages.begin(), m_pages.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
    if (victim->second.dirty)
        WriteDirtyPages(m_async); // all dirty pages go out together, in order
    if (m_lastIndex == victim->first) {
        m_lastIndex = -1;
        m_lastPage = nullptr;
    }
    Retire(std::move(victim->second.data), victim->second.job);
    m_pages.erase(victim);
}

void TBufferedFile::DropPages(int64_t pos, size_t len) {
    if (len == 0)
        return;
    const int64_t first = pos / kPageSize;
    const int64_t last = (pos + static_cast<int64_t>(len) - 1) / kPageSize;
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (it->first >= first && it->first <= last) {
            if (it->first == m_lastIndex) {
                m_lastIndex = -1;
                m_lastPage = nullptr;
            }
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
}

void TBufferedFile::Read(int64_t pos, void* buffer, size_t len) {
    CheckRange(pos, len);
    if (len == 0)
        return;
    if (len >= kDirectThreshold) {
        Flush();
        m_file.ReadAt(pos, buffer, len);
        return;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    while (len > 0) {
        const int64_t index = pos / kPageSize;
        const int64_t inPage = pos - index * kPageSize;
        const size_t n = static_cast<size_t>(std::min<int64_t>(len, kPageSize - inPage));
        TPage& page = GetPage(index, false);
        std::memcpy(out, page.data.get() + inPage, n);
        out += n;
        pos += static_cast<int64_t>(n);
        len -= n;
    }
}

const uint8_t* TBufferedFile::Contiguous(int64_t pos, size_t len) {
    CheckRange(pos, len);
    const int64_t index = pos / kPageSize;
    const int64_t inPage = pos - index * kPageSize;
    if (len == 0 || inPage + static_cast<int64_t>(len) > kPageSize)
        return nullptr;
    return GetPage(index, false).data.get() + inPage;
}

void TBufferedFile::ReadPassing(int64_t pos, void* buffer, size_t len) {
    CheckRange(pos, len);
    if (len == 0)
        return;
    bool cached = pos + static_cast<int64_t>(len) > m_fileSize;
    for (int64_t index = pos / kPageSize;
         !cached && index <= (pos + static_cast<int64_t>(len) - 1) / kPageSize; ++index)
        cached = m_pages.count(index) != 0;
    // A cached page may hold changes the medium has not seen yet: it answers then.
    if (cached) {
        Read(pos, buffer, len);
    } else {
        Drain();
        m_file.ReadAt(pos, buffer, len);
    }
}

std::vector<uint8_t> TBufferedFile::Read(int64_t pos, size_t len) {
    CheckRange(pos, len);
    std::vector<uint8_t> bytes(len);
    Read(pos, bytes.data(), len);
    return bytes;
}

void TBufferedFile::Write(int64_t pos, const void* data, size_t len) {
    if (pos < 0 || pos > m_size)
        throw LeafDBException("Write past the end of " + m_file.Name());
    if (len == 0)
        return;
    if (static_cast<int64_t>(len) > kMaxFileSize - pos)
        throw LeafDBException(FormatMessage("Database file '%s' is too large", m_file.Name()));
    if (len >= kDirectThreshold) {
        Flush();
        DropPages(pos, len);
        m_file.WriteAt(pos, data, len);
        m_size = std::max(m_size, pos + static_cast<int64_t>(len));
        m_fileSize = std::max(m_fileSize, m_size);
        return;
    }
    const auto* in = static_cast<const uint8_t*>(data);
    while (len > 0) {
        const int64_t index = pos / kPageSize;
        const int64_t inPage = pos - index * kPageSize;
        const size_t n = static_cast<size_t>(std::min<int64_t>(len, kPageSize - inPage));
        TPage& page = GetPage(index, true);
        std::memcpy(page.data.get() + inPage, in, n);
        if (!page.dirty) {
            page.dirty = true;
            ++m_dirtyCount;
        }
        in += n;
        pos += static_cast<int64_t>(n);
        len -= n;
        m_size = std::max(m_size, pos);
    }
}

uint8_t* TBufferedFile::WriteInPlace(int64_t pos, size_t len) {
    if (pos < 0 || pos > m_size)
        throw LeafDBException("Write past the end of " + m_file.Name());
    const int64_t index = pos / kPageSize;
    const int64_t inPage = pos - index * kPageSize;
    if (len == 0 || inPage + static_cast<int64_t>(len) > kPageSize)
        return nullptr;
    if (static_cast<int64_t>(len) > kMaxFileSize - pos)
        throw LeafDBException(FormatMessage("Database file '%s' is too large", m_file.Name()));
    TPage& page = GetPage(index, true);
    if (!page.dirty) {
        page.dirty = true;
        ++m_dirtyCount;
    }
    m_size = std::max(m_size, pos + static_cast<int64_t>(len));
    return page.data.get() + inPage;
}

int64_t TBufferedFile::Append(const void* data, size_t len) {
    const int64_t pos = m_size;
    Write(pos, data, len);
    return pos;
}

int64_t TBufferedFile::AppendZeros(size_t len) {
    const int64_t pos = m_size;
    if (len == 0)
        return pos;
    if (len >= kDirectThreshold) {
        const std::vector<uint8_t> zeros(len);
        Write(pos, zeros.data(), len);
        return pos;
    }
    static const uint8_t kZeros[4096] = {};
    size_t left = len;
    while (left > 0) {
        const size_t n = std::min(left, sizeof kZeros);
        Write(m_size, kZeros, n);
        left -= n;
    }
    return pos;
}

void TBufferedFile::ReadFromMedium(int64_t pos, void* buffer, size_t len) {
    CheckRange(pos, len);
    Flush();
    m_file.ReadAt(pos, buffer, len);
}

void TBufferedFile::Flush() {
    Drain();
    WriteDirtyPages(false);
}

void TBufferedFile::WriteDirtyPages(bool async) {
    if (m_dirtyCount == 0)
        return;
    if (async && !m_writer) {
        try {
            m_writer = std::make_unique<TWriter>(m_file);
        } catch (const std::system_error&) {
            async = false; // no thread to be had: written here
        }
    }
    std::vector<int64_t> dirty;
    dirty.reserve(m_dirtyCount);
    for (const auto& [index, page] : m_pages)
        if (page.dirty)
            dirty.push_back(index);
    std::sort(dirty.begin(), dirty.end());
    std::vector<TLeafFile::TPiece> pieces;
    size_t i = 0;
    while (i < dirty.size()) {
        size_t j = i + 1;
        while (j < dirty.size() && dirty[j] == dirty[j - 1] + 1)
            ++j;
        const int64_t start = dirty[i] * kPageSize;
        const int64_t end = std::min(m_size, (dirty[j - 1] + 1) * kPageSize);
        if (end > start) {
            // A run of neighbouring pages goes out in one gathering write, not copied
            // together first.
            pieces.clear();
            for (size_t k = i; k < j; ++k) {
                const int64_t pageStart = dirty[k] * kPageSize;
                const int64_t n = std::min(kPageSize, end - pageStart);
                if (n > 0)
                    pieces.push_back({m_pages[dirty[k]].data.get(), static_cast<size_t>(n)});
            }
            const int64_t writeBack = end - start >= kWriteBehindRun ? end - start : 0;
            if (async) {
                const uint64_t job = m_writer->Submit(start, pieces, writeBack);
                for (size_t k = i; k < j; ++k)
                    m_pages[dirty[k]].job = job;
            } else {
                if (pieces.size() == 1)
                    m_file.WriteAt(start, pieces[0].data, pieces[0].len);
                else
                    m_file.WriteGather(start, pieces.data(), pieces.size());
                if (writeBack > 0)
                    m_file.StartWriteBack(start, writeBack);
            }
            m_fileSize = std::max(m_fileSize, end);
        }
        for (size_t k = i; k < j; ++k)
            m_pages[dirty[k]].dirty = false;
        m_dirtyCount -= j - i;
        i = j;
    }
}

void TBufferedFile::Sync() {
    Flush();
    m_file.Sync();
}

void TBufferedFile::Reset() {
    Flush();
    m_pages.clear();
    m_lastIndex = -1;
    m_lastPage = nullptr;
    m_size = m_fileSize = m_file.Size();
}

} // namespace folivo::leafdb
