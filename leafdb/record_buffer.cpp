/*
 * Holds one record in memory as a single block of fixed-width bytes plus separate blob objects,
 * and converts between those bytes and integers, doubles and text. The constructor lays the
 * non-blob fields side by side in field order and points each item at its slot; the accessors then
 * look up the item and choose the conversion by its type. Blob fields take no room in the block:
 * their content is assigned, or fetched on first request through a source function. Accessors
 * reach items through at(), so a field number out of range throws std::out_of_range.
 */
#include "leafdb/record_buffer.h"

#include <algorithm>
#include <cstring>

namespace folivo::leafdb {

const TBytes& TBlobContent::Data(size_t limit) {
    // The limit counts for a load alone: content already here is returned even when it is longer
    // than this caller's limit.
    if (!m_loaded) {
        m_data = m_source(limit);
        // Reached only when the source returned. If it throws, the source and the unloaded state
        // both stay, and a later call can try again.
        m_source = nullptr;
        m_loaded = true;
    }
    return m_data;
}

void TBlobContent::Assign(TBytes data) {
    m_data = std::move(data);
    m_source = nullptr;
    m_loaded = true;
}

void TBlobContent::SetSource(TSource source) {
    m_data.clear();
    m_source = std::move(source);
    m_loaded = false;
}

TRecordBuffer::TRecordBuffer(const TLeafFieldDefs& fields) : m_fields(fields) {
    size_t total = 0;
    for (const TLeafFieldDef& f : fields)
        if (!IsBlobType(f.type))
            total += static_cast<size_t>(StoredWidth(f.type, f.size));
    // Sized in full before the first item pointer is taken, since a later reallocation would leave
    // the value pointers dangling. Widths of 4, 21 and 8 give 33 bytes with slots at 0, 4 and 25.
    m_bytes.assign(total, 0);
    size_t at = 0;
    for (const TLeafFieldDef& f : fields) {
        TFieldBufferItem item;
        item.type = f.type;
        if (IsBlobType(f.type)) {
            item.dataSize = kBlobDescriptorSize;
            m_blobs.push_back(std::make_unique<TBlobContent>());
            // The content lives behind a unique_ptr, so this address holds while m_blobs grows.
            item.blob = m_blobs.back().get();
        } else {
            item.dataSize = StoredWidth(f.type, f.size);
            item.value = m_bytes.data() + at;
            at += static_cast<size_t>(item.dataSize);
        }
        m_items.push_back(item);
    }
}

void TRecordBuffer::Clear() {
    std::fill(m_bytes.begin(), m_bytes.end(), 0);
    // Assign also drops a pending source: a blob still waiting to be loaded becomes empty without
    // its source being called.
    for (auto& blob : m_blobs)
        blob->Assign({});
}

void TRecordBuffer::SetInteger(int field, int64_t value) {
    TFieldBufferItem& item = m_items.at(field);
    switch (item.type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftWord:
        PutI16(item.value, static_cast<int16_t>(value));
        break;
    case TFieldType::ftBoolean:
        PutI16(item.value, value != 0 ? 1 : 0);
        break;
    case TFieldType::ftInteger:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftAutoInc:
        PutI32(item.value, static_cast<int32_t>(value));
        break;
    case TFieldType::ftLargeint:
        PutI64(item.value, value);
        break;
    default:
        throw LeafDBException("Field '" + m_fields.at(field).name + "' is not an integer field");
    }
}

int64_t TRecordBuffer::GetInteger(int field) const {
    const TFieldBufferItem& item = m_items.at(field);
    switch (item.type) {
    case TFieldType::ftSmallint:
        return GetI16(item.value);
    case TFieldType::ftWord:
        // GetI16 gives a signed value; the cast brings 65535 back as 65535 and not as -1.
        return static_cast<uint16_t>(GetI16(item.value));
    case TFieldType::ftBoolean:
        return GetI16(item.value) != 0 ? 1 : 0;
    case TFieldType::ftInteger:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftAutoInc:
        return GetI32(item.value);
    case TFieldType::ftLargeint:
        return GetI64(item.value);
    default:
        throw LeafDBException("Field '" + m_fields.at(field).name + "' is not an integer field");
    }
}

void TRecordBuffer::SetFloat(int field, double value) {
    TFieldBufferItem& item = m_items.at(field);
    if (item.type != TFieldType::ftFloat && item.type != TFieldType::ftCurrency &&
        item.type != TFieldType::ftDateTime)
        throw LeafDBException("Field '" + m_fields.at(field).name + "' is not a float field");
    PutF64(item.value, value);
}

double TRecordBuffer::GetFloat(int field) const {
    const TFieldBufferItem& item = m_items.at(field);
    if (item.type != TFieldType::ftFloat && item.type != TFieldType::ftCurrency &&
        item.type != TFieldType::ftDateTime)
        throw LeafDBException("Field '" + m_fields.at(field).name + "' is not a float field");
    return GetF64(item.value);
}

void TRecordBuffer::SetText(int field, std::string_view text) {
    TFieldBufferItem& item = m_items.at(field);
    if (IsBlobType(item.type)) {
        // Blob text is taken byte for byte, so the NUL check and the cut to a field width below do
        // not apply to it.
        item.blob->Assign(TBytes(text.begin(), text.end()));
        return;
    }
    if (!IsStringType(item.type))
        throw LeafDBException("Field '" + m_fields.at(field).name + "' is not a text field");
    // The stored text ends at its first NUL: a value holding one would come back cut.
    if (text.find('\0') != std::string_view::npos)
        throw LeafDBException(
            FormatMessage("Field '%s' cannot hold a NUL character", m_fields.at(field).name));
    PutFixedText(item.value, static_cast<size_t>(item.dataSize), text);
}

std::string TRecordBuffer::GetText(int field) const {
    const TFieldBufferItem& item = m_items.at(field);
    if (IsBlobType(item.type)) {
        const TBytes& data = item.blob->Data();
        return std::string(data.begin(), data.end());
    }
    if (!IsStringType(item.type))
        throw LeafDBException("Field '" + m_fields.at(field).name + "' is not a text field");
    return GetFixedText(item.value, static_cast<size_t>(item.dataSize));
}

std::string_view TRecordBuffer::TextView(int field) const {
    const TFieldBufferItem& item = m_items.at(field);
    if (!IsStringType(item.type))
        throw LeafDBException("Field '" + m_fields.at(field).name + "' is not a text field");
    const auto* begin = reinterpret_cast<const char*>(item.value);
    const size_t width = static_cast<size_t>(item.dataSize);
    // The search is bounded by the field width. Text that fills the field has no NUL, and the view
    // then spans the whole width.
    const void* nul = std::memchr(begin, 0, width);
    return {begin, nul ? static_cast<size_t>(static_cast<const char*>(nul) - begin) : width};
}

TBlobContent& TRecordBuffer::Blob(int field) {
    TFieldBufferItem& item = m_items.at(field);
    if (!item.blob)
        throw LeafDBException("Field '" + m_fields.at(field).name + "' is not a blob field");
    return *item.blob;
}

} // namespace folivo::leafdb
