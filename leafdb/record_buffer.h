// How a record crosses the table store's interface.
//
// TFieldBuffers holds one TFieldBufferItem per table field, in field order. A non-blob item
// points at its value bytes in the stored encoding (the width of the field, plain, never
// encrypted); a blob item points at a TBlobContent that may load itself from the file on
// first use. Inactive items are neither written nor read.
//
// TRecordBuffer owns the bytes and blob contents for one record of a table and hands out the
// matching TFieldBuffers, with typed accessors for callers and tests. It is not copyable
// (the items point into it).
#pragma once

#include "leafdb/leafdb_file_io.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace folivo::leafdb {

// A blob's content. When given a source, it is "not loaded" and calls the source the first
// time the content is asked for. The source must stay valid until then (the table store
// that handed it out stays loaded).
class TBlobContent {
public:
    // Loads the content, refusing (LeafDBDamagedException) content longer than limit.
    using TSource = std::function<TBytes(size_t limit)>;
    const TBytes& Data() { return Data(kMaxBlobBytes); }
    // The content, loaded with the reader's limit when it is not loaded yet. A refused load
    // leaves the content unloaded, so a reader with a larger limit may still load it.
    const TBytes& Data(size_t limit);
    void Assign(TBytes data);
    void SetSource(TSource source);
    bool IsLoaded() const { return m_loaded; }

private:
    TBytes m_data;
    TSource m_source;
    bool m_loaded = true;
};

struct TFieldBufferItem {
    TFieldType type = TFieldType::ftUnknown;
    int32_t dataSize = 0;         // stored width (non-blob types)
    uint8_t* value = nullptr;     // dataSize bytes (non-blob types)
    TBlobContent* blob = nullptr; // blob types
    bool active = true;
};
using TFieldBuffers = std::vector<TFieldBufferItem>;

class TRecordBuffer {
public:
    explicit TRecordBuffer(const TLeafFieldDefs& fields);
    TRecordBuffer(const TRecordBuffer&) = delete;
    TRecordBuffer& operator=(const TRecordBuffer&) = delete;

    TFieldBuffers& Items() { return m_items; }
    const TFieldBuffers& Items() const { return m_items; }
    int FieldCount() const { return static_cast<int>(m_items.size()); }
    // Every value to zero bytes, every blob to empty.
    void Clear();

    // Integer types (ftSmallint, ftInteger, ftWord, ftBoolean, ftDate, ftTime, ftAutoInc,
    // ftLargeint); floating types (ftFloat, ftCurrency, ftDateTime); text for ftString and
    // ftFixedChar (cut to the field size) and for blob types (the content).
    void SetInteger(int field, int64_t value);
    int64_t GetInteger(int field) const;
    void SetFloat(int field, double value);
    double GetFloat(int field) const;
    void SetText(int field, std::string_view text);
    std::string GetText(int field) const;
    // The text of an ftString or ftFixedChar field in place, up to its first NUL: valid until
    // the buffer changes. Other types throw like GetText on a non-text field.
    std::string_view TextView(int field) const;
    TBlobContent& Blob(int field);
    uint8_t* Value(int field) { return m_items.at(field).value; }

private:
    TLeafFieldDefs m_fields;
    std::vector<uint8_t> m_bytes;
    std::vector<std::unique_ptr<TBlobContent>> m_blobs;
    TFieldBuffers m_items;
};

} // namespace folivo::leafdb
