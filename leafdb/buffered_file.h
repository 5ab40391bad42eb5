// TBufferedFile: the engine's own I/O buffer over a TLeafFile.
//
// Design. The file is seen as pages of kPageSize bytes. Up to kMaxPages pages are cached;
// reads and writes of small structures (headers, tab items, record areas, key fields) go to
// the cached pages only. Writes mark pages dirty and may grow the file's logical size past
// what the medium holds; every byte between the medium's size and the logical size lives in
// a dirty page. Dirty pages reach the medium when Flush() is called, when the cache is full
// (then all dirty pages go at once), or before a large direct transfer: Flush writes them in
// file order and joins runs of neighbouring dirty pages into one write, so an append of a
// record with its tab items costs no system call at all, and a batch of appends reaches the
// medium in a few large writes. Transfers of kDirectThreshold bytes or more (blobs) skip the
// cache: the dirty pages are flushed first, cached copies of the range are dropped, and the
// bytes go to or come from the medium in one call.
//
// A run of at least kWriteBehindRun bytes is handed to the medium's write-back at once
// (TLeafFile::StartWriteBack): a bulk write such as an album save then reaches the disk while
// the next rows are built, and the closing Sync has little left to wait for. Short runs (a
// record edited now and then) are left to the system, which may combine them.
//
// Writer thread. When the medium allows it (TLeafFile::WritesFromAnyThread: a disk file), the
// writes of a full cache go to a thread of their own, so the next rows are built while the
// system copies the last ones: the pages handed over stay cached for reading, and a page
// written again before the writer is done with it is copied first (the writer keeps the old
// buffer). Jobs run one at a time, in order. Everything else that touches the medium (Flush,
// Sync, a read of bytes not cached, a large direct transfer, Reset) first waits for the
// writer, so it never runs beside it, and the first failed write is thrown from there, and
// from every later Flush: a failure is never lost, and a database closes with it raised.
//
// Reads past the logical end are refused as a damaged file: callers check offsets from the
// file, and this is the last line of defence. Writes may start at most at the logical end
// (the heap only grows by appending).
//
// Not thread-safe; the database serialises its users.
#pragma once

#include "leafdb/file_object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace folivo::leafdb {

class TBufferedFile {
public:
    static constexpr int64_t kPageSize = 64 * 1024;
    static constexpr size_t kMaxPages = 64;
    static constexpr size_t kDirectThreshold = 256 * 1024;
    static constexpr int64_t kWriteBehindRun = 1024 * 1024;

    // file must outlive this object.
    explicit TBufferedFile(TLeafFile& file);
    // Does not flush (the owner flushes first); leaves its page buffers to the next file.
    ~TBufferedFile();
    TBufferedFile(const TBufferedFile&) = delete;
    TBufferedFile& operator=(const TBufferedFile&) = delete;

    TLeafFile& File() { return m_file; }
    const std::string& Name() const { return m_file.Name(); }
    // The logical size: what the file holds once flushed.
    int64_t Size() const { return m_size; }

    void Read(int64_t pos, void* buffer, size_t len);
    // Like Read, but bytes that are not cached come straight from the medium without being
    // cached: for structures read once and spread over a large file (record tab blocks).
    void ReadPassing(int64_t pos, void* buffer, size_t len);
    // The bytes of [pos, pos + len) in place when they lie in one cached page (loading it),
    // else null. Valid until the next call on this object. Range checked like Read.
    const uint8_t* Contiguous(int64_t pos, size_t len);
    std::vector<uint8_t> Read(int64_t pos, size_t len);
    void Write(int64_t pos, const void* data, size_t len);
    // The bytes [pos, pos + len) to be written in place, when they lie in one page: the
    // range counts as written (the logical size grows to its end) and its page as changed.
    // Null, with nothing changed, when the range crosses a page. pos at most the logical
    // end; valid until the next call on this object. For a record built where it goes.
    uint8_t* WriteInPlace(int64_t pos, size_t len);
    // Appends at the logical end; returns the position written.
    int64_t Append(const void* data, size_t len);
    // Appends len zero bytes; returns their position.
    int64_t AppendZeros(size_t len);

    // Reads from the medium itself, past the cache (after flushing it): to verify a write.
    void ReadFromMedium(int64_t pos, void* buffer, size_t len);

    // Writes every dirty page to the medium (after the writer thread's writes).
    void Flush();
    // Flush, then ask the medium to keep the bytes (fsync).
    void Sync();
    // Forgets every cached page (after Flush) and re-reads the medium's size.
    void Reset();

    bool HasDirtyPages() const { return m_dirtyCount > 0; }

private:
    class TWriter;
    struct TPage {
        std::unique_ptr<uint8_t[]> data;
        bool dirty = false;
        uint64_t lastUse = 0;
        uint64_t job = 0; // the writer's job that writes data (0: none)
    };

    TPage& GetPage(int64_t index, bool forWrite);
    std::unique_ptr<uint8_t[]> NewPageBuffer();
    // Writes the dirty pages, in runs of neighbours; through the writer thread when async.
    void WriteDirtyPages(bool async);
    // Waits until the writer thread is done; throws its first failure.
    void Drain();
    bool Writing(uint64_t job) const;
    // A page about to be written: a copy of its buffer when the writer still reads it.
    void CopyOnWrite(TPage& page);
    // A buffer no longer cached: spare, or kept until the writer is done with it.
    void Retire(std::unique_ptr<uint8_t[]> data, uint64_t job);
    void EvictIfFull();
    void DropPages(int64_t pos, size_t len);
    void CheckRange(int64_t pos, size_t len) const;

    TLeafFile& m_file;
    const bool m_async; // the medium may be written from the writer thread
    int64_t m_size;     // logical size
    int64_t m_fileSize; // bytes the medium holds (once the writer is done)
    std::unordered_map<int64_t, TPage> m_pages;
    std::vector<std::unique_ptr<uint8_t[]>> m_spare; // buffers of evicted pages, for reuse
    size_t m_dirtyCount = 0;
    uint64_t m_clock = 0;
    int64_t m_lastIndex = -1;
    TPage* m_lastPage = nullptr;
    // Buffers that left the cache while the writer reads them, with the job that does.
    std::vector<std::pair<uint64_t, std::unique_ptr<uint8_t[]>>> m_retired;
    std::unique_ptr<TWriter> m_writer; // started by the first write handed over
};

} // namespace folivo::leafdb
