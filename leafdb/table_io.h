// TLeafTableIO: the record store of one table of one open database.
//
// It loads the table header, the record tab and the index chains on the first OpenTable,
// keeps one order list per index in memory (list 0: live records in record-number order;
// list k: live records in the order of index k-1), and carries out every change: append,
// update, delete, keeping the index chains in the file in order, unique checks and AutoInc.
// Key comparison and binary search are shared with the cursor's locate.
//
// Lifetime: created per table while its database is connected; the TLeafDBFileIO must
// outlive it. Blob contents handed out by ReadRecord load lazily through this object, so
// it must stay loaded until they are read.
//
// Errors: every refusal throws LeafDBException with the engine's message before anything is
// written; a damaged file throws LeafDBDamagedException. Every changing operation holds the
// database's write lock and releases it on every path.
//
// Threading: used from one thread.
#pragma once

#include "leafdb/leafdb_file_io.h"
#include "leafdb/record_buffer.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace folivo::leafdb {

struct TOrderEntry {
    int32_t dataOffset = 0;
    int32_t recordNumber = 0;
    bool operator==(const TOrderEntry&) const = default;
};
using TOrderList = std::vector<TOrderEntry>;

struct TRecordTabItem {
    int32_t dataOffset = 0;
    uint8_t deleted = 0;
};

// Lists from kLargeList entries on (record tabs, order lists of large tables) keep their
// storage when they are let go, for the next large list of their type: touching fresh memory
// costs a page fault per 4 KB (15 to 20 us on some virtual machines, more than the appends
// or reads that fill it), and an album is saved and opened many times in a session, each
// time with lists of the same size. At most kSpareLists lists of each type are kept, of
// kSpareBytes together at most (the smallest go first); process-wide, behind a mutex.
inline constexpr size_t kLargeList = 4096;
inline constexpr size_t kSpareLists = 4;
inline constexpr size_t kSpareBytes = size_t{64} << 20;

template <typename T> class TSpareLists {
public:
    // The largest spare when it holds at least atLeast entries, else an empty list.
    static std::vector<T> Take(size_t atLeast) {
        TSpareLists& spares = Instance();
        std::lock_guard guard(spares.m_mutex);
        if (spares.m_lists.empty() || spares.m_lists.back().capacity() < atLeast)
            return {};
        std::vector<T> list = std::move(spares.m_lists.back());
        spares.m_lists.pop_back();
        return list;
    }
    // Keeps list's storage when it is large (list is left empty either way).
    static void Keep(std::vector<T>& list) {
        std::vector<T> kept;
        kept.swap(list);
        if (kept.capacity() < kLargeList)
            return;
        kept.clear();
        TSpareLists& spares = Instance();
        std::lock_guard guard(spares.m_mutex);
        auto& lists = spares.m_lists; // by capacity, smallest first
        lists.insert(
            std::upper_bound(lists.begin(), lists.end(), kept.capacity(),
                             [](size_t c, const std::vector<T>& l) { return c < l.capacity(); }),
            std::move(kept));
        size_t bytes = 0;
        for (const auto& l : lists)
            bytes += l.capacity() * sizeof(T);
        while (!lists.empty() && (lists.size() > kSpareLists || bytes > kSpareBytes)) {
            bytes -= lists.front().capacity() * sizeof(T);
            lists.erase(lists.begin());
        }
    }

private:
    static TSpareLists& Instance() {
        static TSpareLists* const spares = new TSpareLists; // never destroyed: used during exit
        return *spares;
    }
    std::mutex m_mutex;
    std::vector<std::vector<T>> m_lists;
};

// Gives list room for at least capacity entries, in a spare list's storage when one is large
// enough (the entries are copied over; the old storage becomes a spare).
template <typename T> void GrowList(std::vector<T>& list, size_t capacity) {
    if (capacity <= list.capacity())
        return;
    if (capacity >= kLargeList) {
        std::vector<T> spare = TSpareLists<T>::Take(capacity);
        if (spare.capacity() >= capacity) {
            spare.assign(list.begin(), list.end());
            list.swap(spare);
            TSpareLists<T>::Keep(spare);
            return;
        }
    }
    list.reserve(capacity);
}

// list becomes a copy of from, in a spare list's storage when its own is too small.
template <typename T> void CopyList(std::vector<T>& list, const std::vector<T>& from) {
    if (from.size() > list.capacity()) {
        list.clear();
        GrowList(list, from.size());
    }
    list.assign(from.begin(), from.end());
}

// Makes room for one more entry in a list that grows by appends. Past a few pages a full
// list grows fourfold instead of twofold: a bulk append then copies each entry and touches
// fresh memory about 1.3 times instead of twice (the page faults cost more than the copies);
// room not yet used is address space only. A spare list's storage is taken when there is one.
template <typename T> void RoomForOneMore(std::vector<T>& list) {
    if (list.size() == list.capacity() && list.size() >= kLargeList)
        GrowList(list, list.size() * 4);
}

// Outcome of SearchKey: position of the last probe and -2 (nothing compared), -1 (key
// before it), 0 (equal), 1 (key after it).
struct TSearchResult {
    int position = -1;
    int outcome = -2;
};

// Called by the store before it changes an order list: index -1 for list 0, else the index
// number; oldPosition -1 for an appended record.
using TOrderNotify = std::function<void(int index, int oldPosition, int newPosition)>;

class TLeafTableIO {
public:
    TLeafTableIO(TLeafDBFileIO& db, std::string tableName);

    const std::string& TableName() const { return m_tableName; }
    // Reference counted: the first open loads the table ("Table '%s' not found"), the last
    // close frees it. Closing below zero stays at zero.
    void OpenTable();
    void CloseTable();
    int OpenCount() const { return m_openCount; }
    bool IsLoaded() const { return m_loaded; }

    int TableNumber() const { return m_tableNumber; }
    const TTableHeader& Header() const { return m_header; }
    const TLeafFieldDefs& FieldDefs() const { return m_fieldDefs; }
    const TLeafIndexDefs& IndexDefs() const { return m_indexDefs; }
    int32_t RecordSize() const { return m_recordSize; }
    int32_t FieldOffset(int field) const { return m_fieldOffsets.at(field); }
    int AutoIncField() const { return m_autoIncField; }
    // Field and index by name, without regard to case (locale rules); -1 when none.
    int FieldNumber(std::string_view name) const;
    int IndexNumber(std::string_view name) const;

    const TOrderList& GetOrderList(int list) const { return m_lists.at(list); }
    const TRecordTabItem& RecordTabItem(int32_t recordNumber) const {
        return m_recordTab.at(recordNumber);
    }

    // Fills buffers with the record at position of list; blobs load on first use.
    void ReadRecord(TFieldBuffers& buffers, int list, int position);
    // How many times a stored record was read, whole (ReadRecord) or compared with a key
    // (searches and locates), since the store was made: the work a reader's pass costs, so
    // that tests can bound it by the number of rows.
    int64_t RecordsRead() const { return m_recordsRead; }
    // A field's value bytes after decryption; for blobs the decoded content.
    TBytes ReadFieldValue(int32_t recordNumber, int field);

    void AppendRecord(TFieldBuffers& buffers, bool flush, const TOrderNotify& notify = {});
    void UpdateRecord(int naturalPosition, TFieldBuffers& buffers, bool flush,
                      const TOrderNotify& notify = {});
    void DeleteRecord(int naturalPosition, bool flush);

    TSearchResult SearchKey(const TFieldBuffers& buffers, int list, bool partial, int index);
    int InsertPosition(const TFieldBuffers& buffers, int index);
    // Position in list 0 of the record at position of list; -1 when out of range.
    int NaturalPosition(int list, int position) const;

    // The locate machinery: keyFields are field numbers, key values in buffers. Returns a
    // position in current, or nothing.
    std::optional<int> Locate(const std::vector<int>& keyFields, const TFieldBuffers& buffers,
                              bool caseInsensitive, bool partial, const TOrderList& current);

    // Sign of key - stored value for one field of the given type.
    static int CompareValues(TFieldType type, std::span<const uint8_t> key,
                             std::span<const uint8_t> stored, bool caseInsensitive, bool partial);
    // The key rendered for the unique-key message: values joined by ",".
    std::string KeyText(const TFieldBuffers& buffers, const TLeafIndexDef& index) const;

private:
    class TBlockClaims;
    // Load reads the table header, then the record tab chain (the natural order), then each
    // index's chain (its order), refusing blocks that overlap and chains that loop.
    void Load();
    // Walks a tab block chain of count items from first; items(data, offset of data in the
    // file, number of the block's first item, item count) reads each block's items.
    template <typename Items>
    void ReadTabChain(int64_t first, int64_t pointer, int blockSize, int32_t count,
                      const char* what, TBlockClaims& claims, std::vector<int64_t>& blocksRead,
                      Items items);
    void ReadRecordChain(const TTableHeader& header, int32_t recordSize, TBlockClaims& claims,
                         std::vector<TRecordTabItem>& tab, std::vector<int64_t>& blocksRead,
                         TOrderList& natural);
    TOrderList ReadIndexChain(const TTableHeader& header, size_t k,
                              const std::vector<TRecordTabItem>& tab, size_t live,
                              TBlockClaims& claims, std::vector<int64_t>& blocksRead,
                              std::vector<int32_t>& next);
    void Unload();
    void CheckBuffers(const TFieldBuffers& buffers) const;
    bool IsEncrypted(int field) const {
        return m_db.Header().encrypted && m_fieldDefs[field].processingMode == 0;
    }
    bool IsCompressed(int field) const {
        return m_db.Header().compressed && IsBlobType(m_fieldDefs[field].type) &&
               m_fieldDefs[field].processingMode == 0;
    }
    TBytes ReadBlob(int64_t descriptorPos, bool compressed, bool encrypted,
                    size_t limit = kMaxBlobBytes);
    // Records the stored bytes a blob descriptor points at, refusing bytes that another
    // descriptor's blob shares.
    void ClaimBlob(int64_t descriptorPos, int64_t offset, int64_t length);
    int CompareKey(const TFieldBuffers& buffers, int32_t recordNumber, const TLeafIndexDef& index,
                   bool partial, bool caseInsensitive, bool descending);
    void CheckUnique(const TFieldBuffers& buffers, int32_t self);
    void PadStrings(TFieldBuffers& buffers) const;
    std::span<const uint8_t> KeyBytes(const TFieldBufferItem& item) const;
    void WriteHeaderCounters();
    void WriteFirstRecord(int index);
    void WriteIndexItem(int index, int32_t recordNumber);
    void WriteBlobBytes(int64_t pos, const TBytes& stored, int64_t capacity,
                        const TBlobContent& content, bool compressed, bool encrypted);
    int FindInList(int list, int32_t recordNumber) const;
    void Growth(int64_t bytes) const;

    // The write path of AppendRecord and UpdateRecord, step by step.
    // The stored form of every active blob field (stored is empty for a table without
    // blobs); returns the capacity they take together.
    int64_t EncodeBlobs(const TFieldBuffers& buffers, std::vector<TBytes>& stored);
    // Gives an AutoInc of 0 the next value, pads the strings and checks the unique keys;
    // returns the table's AutoInc value after the append. The buffers are left as given
    // when the check fails.
    int32_t TakeAutoInc(TFieldBuffers& buffers);
    // The record tab item of a new record (and its block when it starts one); returns where
    // the record's data goes, the end of the file.
    int64_t AppendRecordTabItem(bool newBlock);
    void WriteNewRecordData(int64_t dataOffset, const TFieldBuffers& buffers,
                            const std::vector<TBytes>& stored);
    void RewriteRecordData(const TOrderEntry& entry, const TFieldBuffers& buffers,
                           const std::vector<TBytes>& stored);
    // A new record into the natural order and every index order and chain.
    void AddToOrders(const TFieldBuffers& buffers, const TOrderEntry& entry, bool newBlock,
                     const TOrderNotify& notify);
    // An updated record to its new place in every index order and chain.
    void MoveInOrders(const TFieldBuffers& buffers, const TOrderEntry& entry,
                      const TOrderNotify& notify);
    // Index chain of one index: self linked in at position of order (behind the record
    // before it, or first), or taken out from position.
    void LinkIntoIndex(int index, const TOrderList& order, int position, int32_t self);
    void UnlinkFromIndex(int index, const TOrderList& order, int position, int32_t self);

    TLeafDBFileIO& m_db;
    std::string m_tableName;
    int m_openCount = 0;
    bool m_loaded = false;
    int m_tableNumber = -1;
    TTableHeader m_header;
    TLeafFieldDefs m_fieldDefs;
    TLeafIndexDefs m_indexDefs;
    std::vector<int32_t> m_fieldOffsets;
    std::vector<int32_t> m_fieldWidths; // stored width of each field
    int32_t m_recordSize = 0;
    int m_autoIncField = -1;
    bool m_hasBlobs = false;
    std::vector<TRecordTabItem> m_recordTab;
    std::vector<int64_t> m_recordBlocks;             // record tab blocks, chain order
    std::vector<std::vector<int64_t>> m_indexBlocks; // per index, chain order
    std::vector<std::vector<int32_t>> m_indexNext;   // per index: next of each record
    std::vector<TOrderList> m_lists;                 // 0: natural; k: index k-1
    TBytes m_fixed; // a record's fixed area on its way to or from the file
    int64_t m_recordsRead = 0;
    // Stored ranges of the blobs read since the table was loaded: start -> (end, descriptor
    // position), and each descriptor's start. Every blob of a sound file has bytes of its
    // own; rows that share one blob would make a reader inflate it once per row.
    struct TBlobRange {
        int64_t end;
        int64_t descriptorPos;
    };
    std::map<int64_t, TBlobRange> m_blobRanges;
    std::unordered_map<int64_t, int64_t> m_blobStarts;
};

} // namespace folivo::leafdb
