/*
 * Reads and changes the records of one table inside the database file. Load turns the chains of
 * tab blocks on disk into memory: the record tab, a successor array per index, and the order
 * lists, where list 0 runs by record number and list k + 1 follows index k. Searches halve those
 * lists and fetch the stored key values from the file for each comparison. Appends, updates and
 * deletes change the file and these structures together under the database's write lock, so a
 * change to one has to be matched in the others.
 */
#include "leafdb/table_io.h"

#include "leafdb/leaf_value.h"
#include "leafdb/text_compare.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <ctime>
#include <locale.h>
#include <map>
#include <zlib.h>

namespace folivo::leafdb {

namespace {

constexpr int kVerifyAttempts = 3;

// Room for extra more entries, growing twofold at least.
template <typename T> void RoomFor(std::vector<T>& list, size_t extra) {
    // Asking for at least double keeps the number of moves low while blocks arrive one by one:
    // with 90 entries in a capacity of 100, 20 more ask for 200 and not for 110.
    if (list.size() + extra > list.capacity())
        GrowList(list, std::max(list.size() + extra, list.capacity() * 2));
}

template <typename T> int Sign(T a, T b) {
    // Two values of which neither is less count as equal, so a NaN compares as 0 with any double.
    return a < b ? -1 : (b < a ? 1 : 0);
}

std::string_view AsText(std::span<const uint8_t> bytes) {
    const auto* p = reinterpret_cast<const char*>(bytes.data());
    const std::string_view all(p, bytes.size());
    // Without a NUL, find gives npos and substr keeps everything, so a field filled to its last
    // byte is read whole.
    return all.substr(0, all.find('\0'));
}

bool IsTextKey(TFieldType type) {
    return IsStringType(type) || IsBlobType(type);
}

locale_t TimeLocale() {
    static const locale_t locale = [] {
        // The user's own date and time format is tried first; "C" steps in when the environment
        // names a locale the system does not have. The static is set once and the locale is kept
        // for the life of the process.
        locale_t l = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
        return l ? l : newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    }();
    return locale;
}

std::string FormatTm(const std::tm& tm, const char* format) {
    char text[128];
    // strftime_l returns 0 when the text does not fit, which makes the result an empty string.
    const size_t n = strftime_l(text, sizeof text, format, &tm, TimeLocale());
    return std::string(text, n);
}

// Years 1 to 9999 only, the range a date can be typed in; outside it a key shows no date.
bool DateText(int64_t day, std::string& out) {
    if (day < 1 || day > kLastDayNumber)
        return false;
    const TCivilDate date = CivilDate(day);
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so 5 March 2024 becomes 124, 2 and 5.
    tm.tm_year = static_cast<int>(date.year) - 1900;
    tm.tm_mon = static_cast<int>(date.month) - 1;
    tm.tm_mday = static_cast<int>(date.day);
    out = FormatTm(tm, "%x");
    return true;
}

bool TimeText(int64_t ms, std::string& out) {
    if (ms < 0 || ms >= kMsPerDay)
        return false;
    std::tm tm{};
    // For 45296789 ms the three divisions give 12, 34 and 56; the remaining 789 ms are dropped.
    tm.tm_hour = static_cast<int>(ms / 3600000);
    tm.tm_min = static_cast<int>(ms / 60000 % 60);
    tm.tm_sec = static_cast<int>(ms / 1000 % 60);
    out = FormatTm(tm, "%X");
    return true;
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    size_t done = 0;
    while (done < bytes.size()) {
        // zlib takes the length as a uInt, which a size_t may exceed, so long input goes through
        // in pieces of at most 1 GiB with the running value handed on. Empty input leaves the
        // start value.
        const auto n = static_cast<uInt>(std::min<size_t>(bytes.size() - done, 1u << 30));
        crc = crc32(crc, bytes.data() + done, n);
        done += n;
    }
    return static_cast<uint32_t>(crc);
}

} // namespace

TLeafTableIO::TLeafTableIO(TLeafDBFileIO& db, std::string tableName)
    : m_db(db), m_tableName(std::move(tableName)) {}

int TLeafTableIO::FieldNumber(std::string_view name) const {
    for (size_t i = 0; i < m_fieldDefs.size(); ++i)
        if (SameNameLocale(m_fieldDefs[i].name, name))
            return static_cast<int>(i);
    return -1;
}

int TLeafTableIO::IndexNumber(std::string_view name) const {
    for (size_t i = 0; i < m_indexDefs.size(); ++i)
        if (SameNameLocale(m_indexDefs[i].name, name))
            return static_cast<int>(i);
    return -1;
}

// ---- Loading ----

void TLeafTableIO::OpenTable() {
    // The count rises after Load has returned. A load that throws leaves it unchanged, so a failed
    // open needs no CloseTable.
    if (m_openCount == 0 || !m_loaded) {
        TLeafDBFileIO::TWriteLock lock(m_db);
        Load();
    }
    ++m_openCount;
}

void TLeafTableIO::CloseTable() {
    // The count stops at zero, so a surplus close merely unloads again.
    if (m_openCount > 0)
        --m_openCount;
    if (m_openCount == 0)
        Unload();
}

void TLeafTableIO::Unload() {
    // Load calls this first as well, which is why m_openCount is left alone here: a reload must
    // not forget who has the table open.
    m_loaded = false;
    m_tableNumber = -1;
    m_header = {};
    m_fieldDefs.clear();
    m_indexDefs.clear();
    m_fieldOffsets.clear();
    m_fieldWidths.clear();
    m_recordSize = 0;
    m_autoIncField = -1;
    m_hasBlobs = false;
    TSpareLists<TRecordTabItem>::Keep(m_recordTab);
    m_recordBlocks.clear();
    m_indexBlocks.clear();
    m_indexNext.clear();
    for (TOrderList& list : m_lists)
        TSpareLists<TOrderEntry>::Keep(list);
    m_lists.clear();
    m_blobRanges.clear();
    m_blobStarts.clear();
}

// Every structure of a table read so far (header, tab blocks): start -> end. A block that
// overlaps one of them is refused, which also catches chains that loop.
class TLeafTableIO::TBlockClaims {
public:
    explicit TBlockClaims(TLeafDBFileIO& db) : m_db(db) {}
    // Claimed ranges do not overlap one another, so a look at the neighbours on both sides of pos
    // is enough. With 1000 to 1500 claimed, a block at 1500 passes, one at 1400 fails against the
    // entry before it, and 200 bytes at 900 fail against the entry after it.
    void Claim(int64_t pos, int64_t size, const char* what) {
        auto after = m_claimed.lower_bound(pos);
        if ((after != m_claimed.end() && after->first < pos + size) ||
            (after != m_claimed.begin() && std::prev(after)->second > pos))
            m_db.Damaged(std::string(what) + " overlaps another block of the table", pos);
        m_claimed.emplace(pos, pos + size);
    }

private:
    TLeafDBFileIO& m_db;
    std::map<int64_t, int64_t> m_claimed;
};

// Follows a chain of blocks that each begin with the 4-byte offset of the next one. For each
// block, items receives the item bytes, their position in the file, the number of the first item
// and how many are in use. The count ends the walk and not the link, so the link of the last block
// is not followed. blocksRead collects the block offsets, from which later writes compute where an
// item lies without walking the chain again.
template <typename Items>
void TLeafTableIO::ReadTabChain(int64_t first, int64_t pointer, int blockSize, int32_t count,
                                const char* what, TBlockClaims& claims,
                                std::vector<int64_t>& blocksRead, Items items) {
    TBufferedFile& buf = m_db.Buffer();
    const int64_t fileSize = buf.Size();
    int64_t pos = first;
    // Rounds up: with B items to a block, B records need one block and B + 1 need two. A count of
    // 0 reads nothing, and first is then not looked at.
    const int blocks = (count + kTabItemsPerBlock - 1) / kTabItemsPerBlock;
    std::vector<uint8_t> block(static_cast<size_t>(blockSize));
    // pointer: where the offset of the block in hand is stored, the header's entry for the
    // first block, then the block before.
    for (int b = 0; b < blocks; ++b) {
        // The block must lie wholly behind the file prefix and inside the file. A bad offset is
        // reported at the place it was read from, which is why pointer trails one step behind pos.
        if (pos < kPrefixSize || pos > fileSize - blockSize)
            m_db.Damaged(std::string(what) + " offset " + std::to_string(pos), pointer);
        pointer = pos;
        claims.Claim(pos, blockSize, what);
        blocksRead.push_back(pos);
        buf.ReadPassing(pos, block.data(), block.size());
        // The count in the header is believed no further than the chain bears it out: room
        // is taken for the items of blocks really read only.
        items(block.data() + 4, pos + 4, b * kTabItemsPerBlock,
              std::min(kTabItemsPerBlock, count - b * kTabItemsPerBlock));
        pos = GetI32(block.data());
    }
}

// Fills tab with the items of all records, deleted ones included, so that tab[n] belongs to record
// n. natural receives the live records alone, in rising record number, which NaturalPosition
// relies on for its binary search.
void TLeafTableIO::ReadRecordChain(const TTableHeader& header, int32_t recordSize,
                                   TBlockClaims& claims, std::vector<TRecordTabItem>& tab,
                                   std::vector<int64_t>& blocksRead, TOrderList& natural) {
    const int64_t fileSize = m_db.Buffer().Size();
    ReadTabChain(header.recordTabOffset, header.offset + kThRecordTabOffset, kRecordTabBlockSize,
                 header.recordCount, "record tab block", claims, blocksRead,
                 [&](const uint8_t* data, int64_t at, int32_t firstNumber, int items) {
                     RoomFor(tab, static_cast<size_t>(items));
                     RoomFor(natural, static_cast<size_t>(items));
                     for (int i = 0; i < items; ++i) {
                         const uint8_t* p = data + i * kRecordTabItemSize;
                         TRecordTabItem item{GetI32(p), p[4]};
                         const int32_t n = firstNumber + i;
                         // The offset of a deleted record goes unchecked: natural leaves the
                         // record out, and the walk in ReadIndexChain steps over it.
                         if (!item.deleted) {
                             if (item.dataOffset < kPrefixSize ||
                                 item.dataOffset > fileSize - recordSize)
                                 m_db.Damaged("record " + std::to_string(n) + " data offset " +
                                                  std::to_string(item.dataOffset),
                                              at + i * kRecordTabItemSize);
                             natural.push_back({item.dataOffset, n});
                         }
                         tab.push_back(item);
                     }
                 });
}

// Reads the successor of each record in index k and then walks from the index's first record to
// build the sorted list. Deleted records remain links of the chain, as DeleteRecord does not take
// them out. With first record 2, links 2 to 1 to 0 and record 1 deleted, the list becomes 2, 0.
TOrderList TLeafTableIO::ReadIndexChain(const TTableHeader& header, size_t k,
                                        const std::vector<TRecordTabItem>& tab, size_t live,
                                        TBlockClaims& claims, std::vector<int64_t>& blocksRead,
                                        std::vector<int32_t>& next) {
    const TIndexEntry& entry = header.indexes[k];
    const int32_t count = header.recordCount;
    TOrderList order;
    // In an empty table neither the tab offset nor the first record of an index has a meaning yet,
    // so neither is looked at.
    if (count == 0)
        return order;
    ReadTabChain(entry.indexTabOffset,
                 header.offset + kThIndexEntries + static_cast<int64_t>(k) * kIndexEntrySize +
                     kIeIndexTabOffset,
                 kIndexTabBlockSize, count, "index tab block", claims, blocksRead,
                 [&](const uint8_t* data, int64_t at, int32_t, int items) {
                     RoomFor(next, static_cast<size_t>(items));
                     for (int i = 0; i < items; ++i) {
                         const int32_t nx = GetI32(data + i * kIndexTabItemSize + 4);
                         // Links are held to -1 or an existing record number here, because the
                         // walk below uses them as subscripts.
                         if (nx < -1 || nx >= count)
                             m_db.Damaged("index next " + std::to_string(nx),
                                          at + i * kIndexTabItemSize + 4);
                         next.push_back(nx);
                     }
                 });
    // Walk the chain; a record met twice means the chain loops.
    std::vector<bool> seen(static_cast<size_t>(count), false);
    int32_t r = entry.firstRecord;
    for (int32_t steps = 0; r != -1 && steps < count; ++steps) {
        if (seen[r])
            m_db.Damaged("index chain loops", entry.indexTabOffset);
        seen[r] = true;
        if (!tab[r].deleted)
            order.push_back({tab[r].dataOffset, r});
        r = next[r];
    }
    // The walk lists no record twice, so a different size means the chain ended early and some
    // live record could not be found through this index.
    if (order.size() != live)
        m_db.Damaged("index chain misses live records", entry.indexTabOffset);
    return order;
}

void TLeafTableIO::Load() {
    // The old state goes first and the new one is built in locals, moved into the members after
    // the whole table has been read. Damage found on the way therefore leaves the table unloaded,
    // not half filled, and m_loaded is set last.
    Unload();
    const auto& names = m_db.TableNames();
    int number = -1;
    for (size_t i = 0; i < names.size() && number < 0; ++i)
        if (SameNameLocale(names[i], m_tableName))
            number = static_cast<int>(i);
    if (number < 0)
        throw LeafDBException(FormatMessage("Table '%s' not found", m_tableName));

    TTableHeader header = m_db.ReadTableHeader(number);
    std::vector<int32_t> offsets;
    int32_t recordSize = 0;
    int autoInc = -1;
    for (size_t i = 0; i < header.fields.size(); ++i) {
        // Each offset is the sum of the widths before it: widths 2, 8 and 12 give offsets 0, 2 and
        // 10 and a record size of 22. Blob fields count too, since their descriptor stands in the
        // fixed area, whereas TRecordBuffer keeps no bytes for them.
        offsets.push_back(recordSize);
        recordSize += StoredWidth(header.fields[i].type, header.fields[i].size);
        // If a table has several AutoInc fields, the first one alone is tied to the header's
        // counter.
        if (header.fields[i].type == TFieldType::ftAutoInc && autoInc < 0)
            autoInc = static_cast<int>(i);
    }

    // The record tab chain gives the natural order, each index chain its own order.
    TBlockClaims claims(m_db);
    // Claimed before any chain is read, so that no tab block can lie over the header.
    claims.Claim(header.offset, kTableHeaderSize, "table header");
    std::vector<TRecordTabItem> tab;
    std::vector<int64_t> recordBlocks;
    TOrderList natural;
    ReadRecordChain(header, recordSize, claims, tab, recordBlocks, natural);
    std::vector<std::vector<int64_t>> indexBlocks(header.indexes.size());
    std::vector<std::vector<int32_t>> indexNext(header.indexes.size());
    std::vector<TOrderList> lists;
    // Taken before the move below empties natural; the index chains are measured against it.
    const size_t live = natural.size();
    lists.push_back(std::move(natural));
    for (size_t k = 0; k < header.indexes.size(); ++k)
        lists.push_back(ReadIndexChain(header, k, tab, live, claims, indexBlocks[k], indexNext[k]));

    m_tableNumber = number;
    m_header = std::move(header);
    m_fieldDefs = m_header.fields;
    for (const TIndexEntry& e : m_header.indexes)
        m_indexDefs.push_back(e.def);
    m_fieldOffsets = std::move(offsets);
    for (const TLeafFieldDef& f : m_fieldDefs)
        m_fieldWidths.push_back(StoredWidth(f.type, f.size));
    m_recordSize = recordSize;
    m_autoIncField = autoInc;
    m_hasBlobs = std::any_of(m_fieldDefs.begin(), m_fieldDefs.end(),
                             [](const TLeafFieldDef& f) { return IsBlobType(f.type); });
    m_recordTab = std::move(tab);
    m_recordBlocks = std::move(recordBlocks);
    m_indexBlocks = std::move(indexBlocks);
    m_indexNext = std::move(indexNext);
    m_lists = std::move(lists);
    m_loaded = true;
}

// ---- Reading ----

void TLeafTableIO::CheckBuffers(const TFieldBuffers& buffers) const {
    if (!m_loaded)
        throw LeafDBException(FormatMessage("Table '%s' is not open", m_tableName));
    // Inactive items are checked as well. Later code copies dataSize bytes, follows blob pointers
    // and reads key fields without testing them again, so a mismatch has to stop here.
    bool ok = buffers.size() == m_fieldDefs.size();
    for (size_t i = 0; ok && i < buffers.size(); ++i) {
        const TFieldBufferItem& item = buffers[i];
        if (item.type != m_fieldDefs[i].type)
            ok = false;
        else if (IsBlobType(item.type))
            ok = item.blob != nullptr;
        else
            ok = item.value != nullptr && item.dataSize == m_fieldWidths[i];
    }
    if (!ok)
        throw LeafDBException(
            FormatMessage("Record buffer does not match table '%s'", m_tableName));
}

void TLeafTableIO::ClaimBlob(int64_t descriptorPos, int64_t offset, int64_t length) {
    // m_blobRanges is keyed by where a blob starts and m_blobStarts by its descriptor, and the two
    // change together. If one descriptor holds 1000 to 1200, another blob at 1100 is refused
    // because the range before it ends at 1200, while one at 1200 passes. The ranges cover stored
    // bytes and not the padding behind them.
    const int64_t end = offset + length;
    // A blob rewritten since it was last read has left its old bytes.
    if (const auto known = m_blobStarts.find(descriptorPos); known != m_blobStarts.end()) {
        if (known->second == offset && m_blobRanges.at(offset).end == end)
            return;
        // The range is erased first, while known still tells where it starts.
        m_blobRanges.erase(known->second);
        m_blobStarts.erase(known);
    }
    auto after = m_blobRanges.lower_bound(offset);
    const bool overlapsNext = after != m_blobRanges.end() && after->first < end;
    const bool overlapsPrevious =
        after != m_blobRanges.begin() && std::prev(after)->second.end > offset;
    if (overlapsNext || overlapsPrevious)
        m_db.Damaged("blob at " + std::to_string(offset) + " of " + std::to_string(length) +
                         " bytes shares its bytes with another record's blob",
                     descriptorPos);
    m_blobRanges.emplace(offset, TBlobRange{end, descriptorPos});
    m_blobStarts.emplace(descriptorPos, offset);
}

TBytes TLeafTableIO::ReadBlob(int64_t descriptorPos, bool compressed, bool encrypted,
                              size_t limit) {
    // The descriptor is read afresh on each call, so a blob that has moved since its source was
    // handed out is found at its present place. Bounds, limit and overlap are settled before any
    // content is read, which keeps a damaged length from causing a huge allocation.
    TBufferedFile& buf = m_db.Buffer();
    uint8_t desc[kBlobDescriptorSize];
    buf.Read(descriptorPos, desc, sizeof desc);
    const int32_t offset = GetI32(desc);
    const int32_t length = GetI32(desc + 4);
    // An empty blob may carry any offset, since nothing is read through it.
    if (length < 0 || (length > 0 && (offset < kPrefixSize || offset > buf.Size() - length)))
        m_db.Damaged("blob at " + std::to_string(offset) + " of " + std::to_string(length) +
                         " bytes",
                     descriptorPos);
    if (length == 0)
        return {};
    // Checked before reading: the largest stored form of content of limit bytes is the
    // content behind its 4-byte length.
    if (!encrypted && static_cast<uint64_t>(length) > limit + (compressed ? 4 : 0))
        m_db.Damaged("blob of " + std::to_string(length) +
                         " stored bytes, more than the reader takes (" + std::to_string(limit) +
                         ")",
                     descriptorPos);
    ClaimBlob(descriptorPos, offset, length);
    TBytes stored = buf.Read(offset, static_cast<size_t>(length));
    return m_db.DecodeBlob(std::move(stored), compressed, encrypted, offset, limit);
}

// Copies the fixed fields at once but leaves blobs as a source, so their bytes are read when
// someone asks for them. position counts within the given list, so the same number can mean
// different records in list 0 and in an index list.
void TLeafTableIO::ReadRecord(TFieldBuffers& buffers, int list, int position) {
    CheckBuffers(buffers);
    ++m_recordsRead;
    const TOrderList& order = m_lists.at(list);
    if (position < 0 || position >= static_cast<int>(order.size()))
        throw LeafDBException("No records");
    const int64_t dataOffset = order[position].dataOffset;
    // Fields are copied out of the cached page itself when the record lies in one.
    const uint8_t* fixed = m_db.Buffer().Contiguous(dataOffset, static_cast<size_t>(m_recordSize));
    if (!fixed) {
        // m_fixed is a member, so its allocation serves the next record too.
        m_fixed.resize(static_cast<size_t>(m_recordSize));
        m_db.Buffer().Read(dataOffset, m_fixed.data(), m_fixed.size());
        fixed = m_fixed.data();
    }
    for (size_t f = 0; f < buffers.size(); ++f) {
        TFieldBufferItem& item = buffers[f];
        if (!item.active)
            continue;
        const int field = static_cast<int>(f);
        if (IsBlobType(item.type)) {
            const int64_t descriptorPos = dataOffset + m_fieldOffsets[f];
            const bool compressed = IsCompressed(field);
            const bool encrypted = IsEncrypted(field);
            // The source keeps the descriptor's file position. An update rewrites a record's fixed
            // area where it stands, so the position stays right and a late load yields the content
            // as it is then.
            item.blob->SetSource([this, descriptorPos, compressed, encrypted](size_t limit) {
                return ReadBlob(descriptorPos, compressed, encrypted, limit);
            });
        } else {
            std::copy_n(fixed + m_fieldOffsets[f], item.dataSize, item.value);
            // Decryption works on the caller's copy, which leaves the bytes in the cached page
            // encrypted.
            if (IsEncrypted(field))
                m_db.DecryptField(item.value, static_cast<size_t>(item.dataSize));
        }
    }
}

// Fetches one decrypted value by record number, not by list position. Blobs come back as their
// decoded content, which is what key comparison works on.
TBytes TLeafTableIO::ReadFieldValue(int32_t recordNumber, int field) {
    if (recordNumber < 0 || recordNumber >= static_cast<int32_t>(m_recordTab.size()))
        throw LeafDBException("Record not found");
    // at() checks the field number here, which lets the next line use a plain subscript.
    const int64_t pos = m_recordTab[recordNumber].dataOffset + m_fieldOffsets.at(field);
    const TLeafFieldDef& def = m_fieldDefs[field];
    if (IsBlobType(def.type))
        return ReadBlob(pos, IsCompressed(field), IsEncrypted(field));
    TBytes bytes = m_db.Buffer().Read(pos, static_cast<size_t>(StoredWidth(def.type, def.size)));
    if (IsEncrypted(field))
        m_db.DecryptField(bytes.data(), bytes.size());
    return bytes;
}

// ---- Key comparison ----

int TLeafTableIO::CompareValues(TFieldType type, std::span<const uint8_t> key,
                                std::span<const uint8_t> stored, bool caseInsensitive,
                                bool partial) {
    if (IsTextKey(type)) {
        std::string_view k = AsText(key);
        std::string_view s = AsText(stored);
        if (partial) {
            // A partial key matches stored text that starts with it: "Sm" against "Smith" compares
            // "Sm" with "Sm". The cut counts UTF-8 characters and not bytes, so a letter of
            // several bytes is not split. An empty partial key matches any text.
            const size_t n = Utf8Length(k);
            s = Utf8Prefix(s, n);
        }
        return CompareText(k, s, caseInsensitive);
    }
    const size_t width = static_cast<size_t>(StoredWidth(type, 0));
    // A value shorter than its type cannot be decoded. Comparing the lengths instead keeps the
    // reads below inside both spans.
    if (key.size() < width || stored.size() < width)
        return Sign(key.size(), stored.size());
    switch (type) {
    case TFieldType::ftSmallint:
        return Sign(GetI16(key.data()), GetI16(stored.data()));
    case TFieldType::ftWord:
        // Both sides are turned back to unsigned; as signed numbers, 40000 would sort before 1.
        return Sign(static_cast<uint16_t>(GetI16(key.data())),
                    static_cast<uint16_t>(GetI16(stored.data())));
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
        return Sign(GetI32(key.data()), GetI32(stored.data()));
    case TFieldType::ftLargeint:
        return Sign(GetI64(key.data()), GetI64(stored.data()));
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftDateTime:
        return Sign(GetF64(key.data()), GetF64(stored.data()));
    case TFieldType::ftBoolean:
        return Sign(key[0], stored[0]);
    default:
        return 0;
    }
}

std::span<const uint8_t> TLeafTableIO::KeyBytes(const TFieldBufferItem& item) const {
    // Returns a view and not a copy, valid while the item's bytes stay unchanged. For a blob,
    // Data() may load the content first.
    if (IsBlobType(item.type))
        return item.blob->Data();
    return {item.value, static_cast<size_t>(item.dataSize)};
}

// Negative when the key belongs before the record in index order, positive when behind it. Fields
// are compared in the order the index names them, and the first difference decides: key (5, "b")
// against record (5, "a") gives 1. descending turns the sign around for the index as a whole.
int TLeafTableIO::CompareKey(const TFieldBuffers& buffers, int32_t recordNumber,
                             const TLeafIndexDef& index, bool partial, bool caseInsensitive,
                             bool descending) {
    ++m_recordsRead;
    for (const int32_t field : index.fields) {
        const TBytes stored = ReadFieldValue(recordNumber, field);
        const int d = CompareValues(m_fieldDefs[field].type, KeyBytes(buffers[field]), stored,
                                    caseInsensitive, partial);
        if (d != 0)
            return descending ? -d : d;
    }
    return 0;
}

// Halves a list that must be sorted by the same index. On a miss, the result holds the last
// position looked at and the side on which the key belongs. For 25 in 10, 20, 30, 40, position 1
// gives 1, then position 2 gives -1, and the search ends with position 2 and outcome -1. An empty
// list leaves the result at its defaults.
TSearchResult TLeafTableIO::SearchKey(const TFieldBuffers& buffers, int list, bool partial,
                                      int index) {
    CheckBuffers(buffers);
    const TLeafIndexDef& def = m_indexDefs.at(index);
    const TOrderList& order = m_lists.at(list);
    TSearchResult result;
    int lo = 0;
    int hi = static_cast<int>(order.size()) - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        result.position = mid;
        const int d = CompareKey(buffers, order[mid].recordNumber, def, partial,
                                 def.options & tiCaseInsensitive, def.options & tiDescending);
        if (d == 0) {
            result.outcome = 0;
            break;
        }
        if (d < 0) {
            result.outcome = -1;
            hi = mid - 1;
        } else {
            result.outcome = 1;
            lo = mid + 1;
        }
    }
    return result;
}

// Turns a search result into the place where an insert keeps the list sorted. A key equal to the
// entry found goes right behind that entry, which need not be the last of several equal ones. The
// 0 at the end serves the empty list, where the search looked at nothing.
int TLeafTableIO::InsertPosition(const TFieldBuffers& buffers, int index) {
    const TSearchResult r = SearchKey(buffers, index + 1, false, index);
    switch (r.outcome) {
    case 0:
    case 1:
        return r.position + 1;
    case -1:
        return r.position;
    default:
        return 0;
    }
}

// Maps a position in any list to that of the same record in list 0, the form UpdateRecord and
// DeleteRecord take. Halving works because loading and appending add records to list 0 in rising
// number, and deleting just removes them.
int TLeafTableIO::NaturalPosition(int list, int position) const {
    const TOrderList& order = m_lists.at(list);
    if (position < 0 || position >= static_cast<int>(order.size()))
        return -1;
    const int32_t record = order[position].recordNumber;
    const TOrderList& natural = m_lists[0];
    const auto it =
        std::lower_bound(natural.begin(), natural.end(), record,
                         [](const TOrderEntry& e, int32_t r) { return e.recordNumber < r; });
    if (it == natural.end() || it->recordNumber != record)
        return -1;
    return static_cast<int>(it - natural.begin());
}

int TLeafTableIO::FindInList(int list, int32_t recordNumber) const {
    // A linear search, as index lists are sorted by key and not by record number.
    const TOrderList& order = m_lists[list];
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i].recordNumber == recordNumber)
            return static_cast<int>(i);
    return -1;
}

// Finds the first record that matches the key and returns its position in current, not in the
// index list. An index with exactly these fields in this order is used if there is one; otherwise
// current is scanned from the start.
std::optional<int> TLeafTableIO::Locate(const std::vector<int>& keyFields,
                                        const TFieldBuffers& buffers, bool caseInsensitive,
                                        bool partial, const TOrderList& current) {
    CheckBuffers(buffers);
    // Checked before anything else, because the code below subscripts m_fieldDefs with these
    // numbers.
    for (const int f : keyFields)
        if (f < 0 || f >= static_cast<int>(m_fieldDefs.size()))
            throw LeafDBException("Field not found");
    const bool hasText = std::any_of(keyFields.begin(), keyFields.end(), [&](int f) {
        const TFieldType t = m_fieldDefs[f].type;
        return IsStringType(t) || t == TFieldType::ftWideString;
    });
    int index = -1;
    for (size_t k = 0; k < m_indexDefs.size() && index < 0; ++k) {
        const TLeafIndexDef& def = m_indexDefs[k];
        // Both ranges are given with their ends, so the lengths must agree as well: an index on
        // two fields does not serve a search on the first one alone.
        if (!std::equal(def.fields.begin(), def.fields.end(), keyFields.begin(), keyFields.end()))
            continue;
        // The index must treat case as the caller asks, or it would give other answers than the
        // scan: a case-insensitive one would accept "SMITH" for "smith". Without text keys the
        // option makes no difference.
        if (hasText && ((def.options & tiCaseInsensitive) != 0) != caseInsensitive)
            continue;
        index = static_cast<int>(k);
    }
    if (index >= 0) {
        const TSearchResult r = SearchKey(buffers, index + 1, partial, index);
        if (r.outcome != 0)
            return std::nullopt;
        // The halving meets any of several equal keys; a locate answers the first of them
        // in index order.
        const TLeafIndexDef& def = m_indexDefs[index];
        const TOrderList& order = m_lists[index + 1];
        int pos = r.position;
        // Entries equal to the key stand next to each other in index order, so stepping back until
        // one differs reaches the first.
        while (pos > 0 &&
               CompareKey(buffers, order[pos - 1].recordNumber, def, partial,
                          def.options & tiCaseInsensitive, def.options & tiDescending) == 0)
            --pos;
        const int32_t record = order[pos].recordNumber;
        for (size_t i = 0; i < current.size(); ++i)
            if (current[i].recordNumber == record)
                return static_cast<int>(i);
        return std::nullopt;
    }
    // A makeshift index definition that carries nothing but the fields lets CompareKey serve the
    // scan. The scan looks for equality alone, so descending is passed as false.
    TLeafIndexDef scan;
    scan.fields.assign(keyFields.begin(), keyFields.end());
    for (size_t i = 0; i < current.size(); ++i)
        if (CompareKey(buffers, current[i].recordNumber, scan, partial, caseInsensitive, false) ==
            0)
            return static_cast<int>(i);
    return std::nullopt;
}

// Builds the key as text for the message of CheckUnique, with the parts joined by commas, as in
// "7,Smith". A date or time out of range leaves its part empty, but the comma stays, so the other
// parts keep their places.
std::string TLeafTableIO::KeyText(const TFieldBuffers& buffers, const TLeafIndexDef& index) const {
    std::string text;
    for (size_t i = 0; i < index.fields.size(); ++i) {
        if (i > 0)
            text += ',';
        const TFieldBufferItem& item = buffers[index.fields[i]];
        const uint8_t* v = item.value;
        std::string part;
        switch (item.type) {
        case TFieldType::ftString:
        case TFieldType::ftFixedChar:
            part = GetFixedText(v, static_cast<size_t>(item.dataSize));
            break;
        case TFieldType::ftBlob:
        case TFieldType::ftMemo:
        case TFieldType::ftGraphic:
        case TFieldType::ftFmtMemo:
            part = std::string(AsText(item.blob->Data()));
            break;
        case TFieldType::ftSmallint:
            part = std::to_string(GetI16(v));
            break;
        case TFieldType::ftWord:
            part = std::to_string(static_cast<uint16_t>(GetI16(v)));
            break;
        case TFieldType::ftInteger:
        case TFieldType::ftAutoInc:
            part = std::to_string(GetI32(v));
            break;
        case TFieldType::ftLargeint:
            part = std::to_string(GetI64(v));
            break;
        case TFieldType::ftBoolean:
            part = BooleanText(GetI16(v) != 0);
            break;
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
            part = FormatFloat(GetF64(v));
            break;
        case TFieldType::ftDate:
            DateText(GetI32(v), part);
            break;
        case TFieldType::ftTime:
            TimeText(GetI32(v), part);
            break;
        case TFieldType::ftDateTime: {
            const double t = GetF64(v);
            // llround has no usable result for NaN, infinity or values beyond int64_t. The bound
            // of 1e18 lies well below that type's limit of about 9.2e18.
            if (std::isfinite(t) && std::fabs(t) < 1e18) {
                const auto ms = static_cast<int64_t>(std::llround(t));
                std::string date, time;
                // The value counts milliseconds: dividing by kMsPerDay gives the day number and
                // the remainder the time of day. If either is out of range, the part stays empty.
                if (DateText(ms / kMsPerDay, date) && TimeText(ms % kMsPerDay, time))
                    part = date + " " + time;
            }
            break;
        }
        default:
            break;
        }
        text += part;
    }
    return text;
}

// ---- Writing ----

void TLeafTableIO::CheckUnique(const TFieldBuffers& buffers, int32_t self) {
    // self is the record being rewritten, which may keep its own key; an append passes -1, which
    // no record has. In an index that holds each key once, the single entry the search meets
    // settles the question.
    for (size_t k = 0; k < m_indexDefs.size(); ++k) {
        const TLeafIndexDef& def = m_indexDefs[k];
        if (!(def.options & (tiPrimary | tiUnique)))
            continue;
        const TSearchResult r =
            SearchKey(buffers, static_cast<int>(k) + 1, false, static_cast<int>(k));
        if (r.outcome == 0 && m_lists[k + 1][r.position].recordNumber != self)
            throw LeafDBException(
                FormatMessage("Invalid unique field value '%s'", KeyText(buffers, def)));
    }
}

void TLeafTableIO::PadStrings(TFieldBuffers& buffers) const {
    // Works on the caller's buffer itself. It runs before the unique check, so the bytes compared
    // are the bytes stored.
    for (TFieldBufferItem& item : buffers) {
        if (!item.active || !IsStringType(item.type))
            continue;
        PadFixedText(item.value, static_cast<size_t>(item.dataSize));
    }
}

void TLeafTableIO::Growth(int64_t bytes) const {
    // Offsets are stored in 32 bits, so this test has to come before any append whose position is
    // cast down to int32_t.
    if (bytes > kMaxFileSize - m_db.Buffer().Size())
        throw LeafDBException(FormatMessage("Database file '%s' is too large", m_db.FileName()));
}

void TLeafTableIO::WriteHeaderCounters() {
    // The three values lie side by side in the header and go out in one write. Without an AutoInc
    // field, the last 4 bytes in the file are left untouched.
    uint8_t counters[12];
    PutI32(counters, m_header.recordTabOffset);
    PutI32(counters + 4, m_header.recordCount);
    PutI32(counters + 8, m_header.autoIncValue);
    m_db.Buffer().Write(m_header.offset + kThRecordTabOffset, counters,
                        m_autoIncField >= 0 ? 12 : 8);
}

void TLeafTableIO::WriteFirstRecord(int index) {
    uint8_t v[4];
    PutI32(v, m_header.indexes[index].firstRecord);
    m_db.Buffer().Write(
        m_header.offset + kThIndexEntries + index * kIndexEntrySize + kIeFirstRecord, v, 4);
}

void TLeafTableIO::WriteIndexItem(int index, int32_t recordNumber) {
    uint8_t item[kIndexTabItemSize];
    PutI32(item, recordNumber);
    PutI32(item + 4, m_indexNext[index][recordNumber]);
    // The quotient picks the block, 4 skips the block's link to the next one, and the remainder
    // picks the item. The block must already stand in m_indexBlocks.
    const int64_t pos = m_indexBlocks[index][recordNumber / kTabItemsPerBlock] + 4 +
                        (recordNumber % kTabItemsPerBlock) * kIndexTabItemSize;
    m_db.Buffer().Write(pos, item, sizeof item);
}

// Writes a blob's stored bytes and padding; with read-back verification on, reads them back
// from the medium and compares the decoded content's CRC-32, rewriting a bounded number of
// times before giving up.
void TLeafTableIO::WriteBlobBytes(int64_t pos, const TBytes& stored, int64_t capacity,
                                  const TBlobContent& content, bool compressed, bool encrypted) {
    TBufferedFile& buf = m_db.Buffer();
    // A small blob that stays in a roomy old place is padded to its own rounded size and not to
    // the end of that place, and the padding does not run past capacity.
    const int64_t padded = std::min(BlobCapacity(static_cast<int64_t>(stored.size())), capacity);
    // The bytes go out as they are (a large blob straight to the medium), the padding apart:
    // no copy of the blob just to add up to 64 zeros.
    const auto writeOnce = [&](const TBytes& bytes) {
        buf.Write(pos, bytes.data(), bytes.size());
        const int64_t pad = padded - static_cast<int64_t>(bytes.size());
        if (pad > 0) {
            static const uint8_t kZeros[kBlobCapacityStep] = {};
            buf.Write(pos + static_cast<int64_t>(bytes.size()), kZeros,
                      static_cast<size_t>(std::min<int64_t>(pad, kBlobCapacityStep)));
        }
    };
    writeOnce(stored);
    if (!m_db.Header().crcCheck || stored.empty())
        return;
    // Data() is not const because it may load the content. EncodeBlobs has already asked for it,
    // so nothing is read here and this is the very content that was encoded.
    const TBytes& plain = const_cast<TBlobContent&>(content).Data();
    const uint32_t expected = Crc32(plain);
    TBytes bytes = stored;
    for (int attempt = 1;; ++attempt) {
        TBytes back(bytes.size());
        buf.ReadFromMedium(pos, back.data(), back.size());
        bool same = false;
        // Bytes that cannot even be decoded count as a mismatch and not as a final error, so the
        // rewrite gets its chance.
        try {
            same = Crc32(m_db.DecodeBlob(back, compressed, encrypted, pos)) == expected;
        } catch (const LeafDBException&) {
            same = false;
        }
        if (same)
            return;
        // With kVerifyAttempts at 3, the bytes are read back up to three times and rewritten at
        // most twice.
        if (attempt >= kVerifyAttempts)
            throw LeafDBException(
                FormatMessage("Blob data written to '%s' could not be verified", m_db.FileName()));
        bytes = m_db.EncodeBlob(plain, compressed, encrypted);
        buf.Write(pos, bytes.data(), bytes.size());
    }
}

// Fills stored with the encoded blobs by field number and returns the room they take when padded.
// Data() also loads blobs that still wait for their source. That matters in an update: a buffer
// filled by ReadRecord may refer to the very bytes about to be overwritten, so they must be in
// memory before the first write.
int64_t TLeafTableIO::EncodeBlobs(const TFieldBuffers& buffers, std::vector<TBytes>& stored) {
    // A table without blob fields (most rows) needs no list.
    stored.assign(m_hasBlobs ? buffers.size() : 0, TBytes());
    int64_t capacity = 0;
    for (size_t f = 0; m_hasBlobs && f < buffers.size(); ++f) {
        if (!buffers[f].active || !IsBlobType(buffers[f].type))
            continue;
        const int field = static_cast<int>(f);
        stored[f] =
            m_db.EncodeBlob(buffers[f].blob->Data(), IsCompressed(field), IsEncrypted(field));
        capacity += BlobCapacity(static_cast<int64_t>(stored[f].size()));
    }
    return capacity;
}

// Splices self into the chain behind the entry at position - 1, in memory and in the file. With 4
// linked to 7 and self 9 at position 1, the chain becomes 4, 9, 7. Just that one entry of order is
// looked at, so the caller may have put self into the list already or not.
void TLeafTableIO::LinkIntoIndex(int index, const TOrderList& order, int position, int32_t self) {
    std::vector<int32_t>& next = m_indexNext[static_cast<size_t>(index)];
    int32_t& first = m_header.indexes[static_cast<size_t>(index)].firstRecord;
    if (position > 0) {
        const int32_t prev = order[position - 1].recordNumber;
        // The old successor must be taken over before the next line overwrites it.
        next[self] = next[prev];
        next[prev] = self;
        WriteIndexItem(index, prev);
    } else {
        next[self] = first;
        first = self;
        WriteFirstRecord(index);
    }
    WriteIndexItem(index, self);
}

// Takes self out of the chain by linking the live record before it to its successor. Deleted
// records that still stood between the two drop out with it: 4, 5 (deleted), 9, 7 becomes 4, 7
// when 9 leaves. The item of self is not written here; LinkIntoIndex does that when the record
// goes to its new place.
void TLeafTableIO::UnlinkFromIndex(int index, const TOrderList& order, int position, int32_t self) {
    std::vector<int32_t>& next = m_indexNext[static_cast<size_t>(index)];
    if (position > 0) {
        const int32_t prev = order[position - 1].recordNumber;
        next[prev] = next[self];
        WriteIndexItem(index, prev);
    } else {
        m_header.indexes[static_cast<size_t>(index)].firstRecord = next[self];
        WriteFirstRecord(index);
    }
}

int32_t TLeafTableIO::TakeAutoInc(TFieldBuffers& buffers) {
    // AutoInc: the value the record gets, checked for uniqueness like any other key.
    int32_t autoIncValue = m_header.autoIncValue;
    // Keeps what the caller passed, so that a record refused by the unique check leaves the
    // buffer's AutoInc value as it came.
    int32_t givenAutoInc = 0;
    if (m_autoIncField >= 0) {
        uint8_t* v = buffers[m_autoIncField].value;
        givenAutoInc = GetI32(v);
        // 0 asks for the next number: a counter of 41 gives the record 42. A given 50 is kept and
        // lifts the counter to 50, while a given 10 is kept and leaves the counter alone.
        if (givenAutoInc == 0) {
            // Tested before the increment, which would overflow a signed integer.
            if (autoIncValue == INT32_MAX)
                throw LeafDBException("AutoInc value out of range");
            ++autoIncValue;
            PutI32(v, autoIncValue);
        } else if (givenAutoInc > autoIncValue) {
            autoIncValue = givenAutoInc;
        }
    }
    PadStrings(buffers);
    try {
        CheckUnique(buffers, -1);
    } catch (...) {
        if (m_autoIncField >= 0)
            PutI32(buffers[m_autoIncField].value, givenAutoInc);
        throw;
    }
    // The new counter is returned and not yet stored, so an append that fails before its first
    // write does not use up the number.
    return autoIncValue;
}

// Adds a tab item that points at the end of the file, where WriteNewRecordData must then put the
// record. Nothing else may be appended in between, or the item would point at something else.
int64_t TLeafTableIO::AppendRecordTabItem(bool newBlock) {
    TBufferedFile& buf = m_db.Buffer();
    const int32_t c = m_header.recordCount;
    if (newBlock) {
        const int64_t block = buf.AppendZeros(kRecordTabBlockSize);
        if (c == 0) {
            // Changed in memory here; WriteHeaderCounters, which AppendRecord calls next, brings
            // it to the file.
            m_header.recordTabOffset = static_cast<int32_t>(block);
        } else {
            uint8_t next[4];
            PutI32(next, static_cast<int32_t>(block));
            // The link to the next block is the first 4 bytes of a block, so the block's own
            // offset is the place to write it.
            buf.Write(m_recordBlocks.back(), next, 4);
        }
        m_recordBlocks.push_back(block);
    }
    // Asked for after a new tab block has been appended, as that moves the end of the file.
    const int64_t dataOffset = buf.Size();
    uint8_t item[kRecordTabItemSize] = {};
    PutI32(item, static_cast<int32_t>(dataOffset));
    buf.Write(m_recordBlocks[c / kTabItemsPerBlock] + 4 +
                  (c % kTabItemsPerBlock) * kRecordTabItemSize,
              item, sizeof item);
    RoomForOneMore(m_recordTab);
    m_recordTab.push_back({static_cast<int32_t>(dataOffset), 0});
    return dataOffset;
}

void TLeafTableIO::WriteNewRecordData(int64_t dataOffset, const TFieldBuffers& buffers,
                                      const std::vector<TBytes>& stored) {
    // The data area: fixed area, then each blob padded to its capacity.
    // The fields lie side by side and fill the fixed area: each slot is written once, with
    // zeros where a field is inactive and in a blob descriptor's reserved bytes.
    // Built in the cached page itself when the area lies in one (most records), else apart
    // and written whole; apart always in an encrypted database, where no plain field may
    // stand in a page even for a moment.
    TBufferedFile& buf = m_db.Buffer();
    uint8_t* const inPlace = m_db.Header().encrypted
                                 ? nullptr
                                 : buf.WriteInPlace(dataOffset, static_cast<size_t>(m_recordSize));
    if (!inPlace)
        m_fixed.resize(static_cast<size_t>(m_recordSize));
    uint8_t* const fixed = inPlace ? inPlace : m_fixed.data();
    // Blobs follow the fixed area in field order. For a record of 50 bytes at 1000 with capacities
    // of 64 and 128, they start at 1050 and 1114.
    int64_t blobPos = dataOffset + m_recordSize;
    std::vector<std::pair<int64_t, int64_t>> blobPlaces(stored.size()); // (pos, capacity)
    for (size_t f = 0; f < buffers.size(); ++f) {
        const TFieldBufferItem& it = buffers[f];
        uint8_t* slot = fixed + m_fieldOffsets[f];
        if (!it.active || IsBlobType(it.type))
            std::fill_n(slot, m_fieldWidths[f], 0);
        if (!it.active)
            continue;
        if (IsBlobType(it.type)) {
            const int64_t capacity = BlobCapacity(static_cast<int64_t>(stored[f].size()));
            PutI32(slot, static_cast<int32_t>(blobPos));
            // The length is that of the stored form, after compression or encryption, not that of
            // the content.
            PutI32(slot + 4, static_cast<int32_t>(stored[f].size()));
            PutI32(slot + 8, static_cast<int32_t>(capacity));
            blobPlaces[f] = {blobPos, capacity};
            blobPos += capacity;
        } else {
            std::copy_n(it.value, it.dataSize, slot);
            if (IsEncrypted(static_cast<int>(f)))
                m_db.EncryptField(slot, static_cast<size_t>(it.dataSize));
        }
    }
    if (!inPlace)
        buf.Write(dataOffset, m_fixed.data(), m_fixed.size());
    // A second pass, because the descriptors had to be complete before the fixed area went out,
    // and the blobs lie behind it.
    for (size_t f = 0; m_hasBlobs && f < buffers.size(); ++f)
        if (buffers[f].active && IsBlobType(buffers[f].type))
            WriteBlobBytes(blobPlaces[f].first, stored[f], blobPlaces[f].second, *buffers[f].blob,
                           IsCompressed(static_cast<int>(f)), IsEncrypted(static_cast<int>(f)));
}

// Puts the new record at the end of list 0 and at its sorted place in each index. notify is called
// before a list changes, with the index (-1 for the natural order), the old position (-1 as there
// is none) and the new one.
void TLeafTableIO::AddToOrders(const TFieldBuffers& buffers, const TOrderEntry& entry,
                               bool newBlock, const TOrderNotify& notify) {
    TBufferedFile& buf = m_db.Buffer();
    const int32_t c = entry.recordNumber;
    if (notify)
        notify(-1, -1, static_cast<int>(m_lists[0].size()));
    RoomForOneMore(m_lists[0]);
    m_lists[0].push_back(entry);
    for (size_t k = 0; k < m_indexDefs.size(); ++k) {
        const int index = static_cast<int>(k);
        // Searched before the record enters the list, so the key is compared with the other
        // records alone.
        const int p = InsertPosition(buffers, index);
        if (notify)
            notify(index, -1, p);
        TOrderList& order = m_lists[k + 1];
        order.insert(order.begin() + p, entry);
        // Record tab and index tabs hold the same number of items per block, so they all need a
        // new block at the same record. It must be in m_indexBlocks before WriteIndexItem below
        // looks for the record's place.
        if (newBlock) {
            const int64_t block = buf.AppendZeros(kIndexTabBlockSize);
            if (c == 0) {
                m_header.indexes[k].indexTabOffset = static_cast<int32_t>(block);
                uint8_t v[4];
                PutI32(v, static_cast<int32_t>(block));
                buf.Write(m_header.offset + kThIndexEntries + index * kIndexEntrySize +
                              kIeIndexTabOffset,
                          v, 4);
            } else {
                uint8_t next[4];
                PutI32(next, static_cast<int32_t>(block));
                buf.Write(m_indexBlocks[k].back(), next, 4);
            }
            m_indexBlocks[k].push_back(block);
        }
        // Record numbers run without gaps, so this makes c a valid subscript for LinkIntoIndex.
        m_indexNext[k].push_back(-1);
        if (c == 0) {
            // The first record: an empty table's FirstRecord may hold anything.
            m_indexNext[k][0] = -1;
            WriteIndexItem(index, 0);
            if (m_header.indexes[k].firstRecord != 0) {
                m_header.indexes[k].firstRecord = 0;
                WriteFirstRecord(index);
            }
        } else {
            LinkIntoIndex(index, order, p, c);
        }
    }
}

void TLeafTableIO::AppendRecord(TFieldBuffers& buffers, bool flush, const TOrderNotify& notify) {
    CheckBuffers(buffers);
    if (m_db.IsReadOnly())
        throw LeafDBException("Cannot modify a read-only database");
    TLeafDBFileIO::TWriteLock lock(m_db);
    const int32_t autoIncValue = TakeAutoInc(buffers);

    // Everything that can fail without touching the file comes first: the blob transforms
    // and the size check. A record tab item is never left pointing at nothing.
    const int32_t c = m_header.recordCount;
    if (c == INT32_MAX)
        throw LeafDBException(FormatMessage("Database file '%s' is too large", m_db.FileName()));
    // Record numbers start at 0, so with B items to a block, records 0, B, 2B and so on open a new
    // one.
    const bool newBlock = c % kTabItemsPerBlock == 0;
    std::vector<TBytes> stored;
    const int64_t dataSize = m_recordSize + EncodeBlobs(buffers, stored);
    // Adds up everything the append puts at the end of the file: the record with its padded blobs
    // and, for a new block, one record tab block plus one index tab block per index.
    Growth((newBlock ? kRecordTabBlockSize : 0) + dataSize +
           (newBlock ? kIndexTabBlockSize * static_cast<int64_t>(m_indexDefs.size()) : 0));

    const int64_t dataOffset = AppendRecordTabItem(newBlock);
    // Raised after the tab item has been added, since AppendRecordTabItem takes the old count as
    // the number of the new record.
    m_header.recordCount = c + 1;
    m_header.autoIncValue = autoIncValue;
    WriteHeaderCounters();
    WriteNewRecordData(dataOffset, buffers, stored);
    AddToOrders(buffers, TOrderEntry{static_cast<int32_t>(dataOffset), c}, newBlock, notify);
    if (flush)
        m_db.Sync();
}

void TLeafTableIO::RewriteRecordData(const TOrderEntry& entry, const TFieldBuffers& buffers,
                                     const std::vector<TBytes>& stored) {
    TBufferedFile& buf = m_db.Buffer();
    // Starting from the stored bytes lets inactive fields keep their values, as they are simply
    // not overwritten. The area goes back to the same offset, so the record tab needs no change.
    TBytes fixed = buf.Read(entry.dataOffset, static_cast<size_t>(m_recordSize));
    for (size_t f = 0; f < buffers.size(); ++f) {
        const TFieldBufferItem& it = buffers[f];
        if (!it.active)
            continue;
        const int field = static_cast<int>(f);
        uint8_t* slot = fixed.data() + m_fieldOffsets[f];
        if (IsBlobType(it.type)) {
            // A blob stays where it is when it still fits, or grows in place at the end of
            // the file; otherwise it moves to the end.
            const int64_t s = static_cast<int64_t>(stored[f].size());
            const int64_t o = GetI32(slot);
            const int64_t k = GetI32(slot + 8);
            // The old place counts when it lies inside the file. A blob field that was inactive
            // when the record was appended has a descriptor of zeros, which fails here, so its
            // first content goes to the end.
            const bool placed = o >= kPrefixSize && k > 0 && o + k <= buf.Size();
            int64_t pos, capacity;
            // A stored size equal to the capacity does not count as fitting: with a capacity of
            // 128, a blob of 127 bytes stays and one of 128 must grow or move.
            if (placed && s < k) {
                pos = o;
                capacity = k;
            } else if (placed && o + k == buf.Size()) {
                pos = o;
                capacity = BlobCapacity(s);
            } else {
                // The size is asked for anew for each field, since a blob written just before may
                // have moved the end.
                pos = buf.Size();
                capacity = BlobCapacity(s);
            }
            WriteBlobBytes(pos, stored[f], capacity, *it.blob, IsCompressed(field),
                           IsEncrypted(field));
            PutI32(slot, static_cast<int32_t>(pos));
            PutI32(slot + 4, static_cast<int32_t>(s));
            PutI32(slot + 8, static_cast<int32_t>(capacity));
        } else {
            if (field == m_autoIncField) {
                const int32_t v = GetI32(it.value);
                // The counter moves upwards only, so a smaller value written into an old record
                // does not make it hand out used numbers.
                if (v > m_header.autoIncValue) {
                    m_header.autoIncValue = v;
                    WriteHeaderCounters();
                }
            }
            std::copy_n(it.value, it.dataSize, slot);
            if (IsEncrypted(field))
                m_db.EncryptField(slot, static_cast<size_t>(it.dataSize));
        }
    }
    buf.Write(entry.dataOffset, fixed.data(), fixed.size());
}

// Moves the record to its new place in each index after an update. It is taken out of the list
// before the search, so that its key is compared with the other records alone.
void TLeafTableIO::MoveInOrders(const TFieldBuffers& buffers, const TOrderEntry& entry,
                                const TOrderNotify& notify) {
    const int32_t self = entry.recordNumber;
    for (size_t k = 0; k < m_indexDefs.size(); ++k) {
        const int index = static_cast<int>(k);
        TOrderList& order = m_lists[k + 1];
        const int u = FindInList(index + 1, self);
        if (u < 0)
            continue;
        order.erase(order.begin() + u);
        const int v = InsertPosition(buffers, index);
        // v is a place in the list without the record, vp the same place while the record still
        // stands at u, as notify reports it. Moving C behind E in A B C D E gives u = 2, v = 4 and
        // vp = 5.
        const int vp = u < v ? v + 1 : v;
        // The place is unchanged, so the record goes back and neither chain nor file is touched.
        if (u == vp) {
            order.insert(order.begin() + u, entry);
            continue;
        }
        if (notify)
            notify(index, u, vp);
        // Out of the chain where it stood, into it behind the record before its new place.
        UnlinkFromIndex(index, order, u, self);
        LinkIntoIndex(index, order, v, self);
        order.insert(order.begin() + v, entry);
    }
}

// naturalPosition counts in list 0. The unique check and the new order take key fields from the
// buffer without looking at active, so an inactive key field must hold the record's stored value.
void TLeafTableIO::UpdateRecord(int naturalPosition, TFieldBuffers& buffers, bool flush,
                                const TOrderNotify& notify) {
    CheckBuffers(buffers);
    if (m_db.IsReadOnly())
        throw LeafDBException("Cannot modify a read-only database");
    TLeafDBFileIO::TWriteLock lock(m_db);
    if (naturalPosition < 0 || naturalPosition >= static_cast<int>(m_lists[0].size()))
        throw LeafDBException("No records");
    const TOrderEntry entry = m_lists[0][naturalPosition];
    const int32_t self = entry.recordNumber;

    // An AutoInc of 0 keeps the stored value; the key used for the unique check and the
    // new order is the value the record really keeps.
    if (m_autoIncField >= 0 && buffers[m_autoIncField].active &&
        GetI32(buffers[m_autoIncField].value) == 0) {
        const TBytes kept = ReadFieldValue(self, m_autoIncField);
        // Written into the caller's buffer, from which the checks and the rewrite below both read.
        std::copy(kept.begin(), kept.end(), buffers[m_autoIncField].value);
    }
    PadStrings(buffers);
    CheckUnique(buffers, self);

    std::vector<TBytes> stored;
    // Counts as if each active blob moved to the end of the file. Those that stay in place take
    // less, so the test errs on the large side.
    Growth(EncodeBlobs(buffers, stored));
    RewriteRecordData(entry, buffers, stored);
    MoveInOrders(buffers, entry, notify);
    if (flush)
        m_db.Sync();
}

// Marks the record as deleted in the record tab and removes it from the lists in memory. Its data,
// its index items and the record count stay as they are, so the numbers of other records do not
// shift, and the next load steps over it.
void TLeafTableIO::DeleteRecord(int naturalPosition, bool flush) {
    if (!m_loaded)
        throw LeafDBException(FormatMessage("Table '%s' is not open", m_tableName));
    if (m_db.IsReadOnly())
        throw LeafDBException("Cannot modify a read-only database");
    TLeafDBFileIO::TWriteLock lock(m_db);
    if (naturalPosition < 0 || naturalPosition >= static_cast<int>(m_lists[0].size()))
        throw LeafDBException("No records");
    const int32_t record = m_lists[0][naturalPosition].recordNumber;
    const uint8_t deleted = 1;
    // The first 4 skips the block's link and the last 4 the item's data offset, which leads to the
    // deleted flag.
    m_db.Buffer().Write(m_recordBlocks[record / kTabItemsPerBlock] + 4 +
                            (record % kTabItemsPerBlock) * kRecordTabItemSize + 4,
                        &deleted, 1);
    m_recordTab[record].deleted = 1;
    // Starts at 1 because the place in list 0 is already known and needs no search.
    for (size_t k = 1; k < m_lists.size(); ++k) {
        const int pos = FindInList(static_cast<int>(k), record);
        if (pos >= 0)
            m_lists[k].erase(m_lists[k].begin() + pos);
    }
    m_lists[0].erase(m_lists[0].begin() + naturalPosition);
    if (flush)
        m_db.Sync();
}

} // namespace folivo::leafdb
