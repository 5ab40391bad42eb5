// The LeafDB file format: every on-disk constant and layout lives here.
//
// All integers are little-endian; i32 is signed 32-bit, u8 an unsigned byte. Every offset
// stored in the file is an absolute byte position from the first byte of the signature.
// Text in a fixed-width field is UTF-8, NUL-terminated and zero-padded; a name field of 33
// bytes holds at most 32 bytes of text, cut on a character boundary.
//
// The file is a fixed prefix of 3821 bytes followed by a heap. Nothing in the heap is ever
// moved or freed: deleted records and relocated blobs stay behind as dead bytes. The only
// in-place rewrites are of header fields, tab items, record areas and blobs that still fit
// their capacity.
//
// Fixed prefix
//   offset  size  content
//        0     7  signature "LeafDB" + NUL
//        7     5  version "2.0" + two NULs
//       12  2305  reserved block: zero, or (encrypted databases) the first 257 bytes hold
//                 257 zero bytes encrypted with the database key; never read back
//     2317   472  database header
//     2789  1032  table directory
//     3821        heap
//
// Database header (472 bytes)
//   offset  size  field
//        0     1  compression flag (1: blob fields compressed)
//        1     1  compression level given at creation (stored only, never applied)
//        2    33  compression algorithm name ("ZLIB")
//       35     1  encryption flag (1: field data encrypted)
//       36     1  encryption mode (chaining mode, always 0)
//       37    33  encryption algorithm name ("Blowfish", "Twofish", "Gost"; always written)
//       70     1  CRC-32 flag (1: blob writes verified by read-back)
//       71   256  filler: random bytes 20..122, never interpreted
//      327   129  password check text (at most 128 characters)
//      456    16  reserved, zero
//
// Table directory (1032 bytes)
//        0     4  TableCount, 0..256
//        4     4  reserved, zero
//        8  1024  TableOffsets: 256 x i32 table header offsets, creation order
//
// Table header (4821 bytes, appended to the heap when the table is created)
//        0    33  table name
//       33     4  RecordTabOffset: first record tab block, 0 before the first record
//       37     4  RecordCount: record tab items in use, deleted records included
//       41     4  AutoIncValue
//       45     4  FieldCount, 1..95
//       49  4128  96 field entries of 43 bytes; the first FieldCount are used
//     4177     4  IndexCount, 0..8
//     4181   624  8 index entries of 78 bytes; the first IndexCount are used
//     4805    16  reserved, zero
//
// Field entry (43 bytes)
//        0    33  field name
//       33     1  field type (TFieldType ordinal)
//       34     4  size: characters for ftString/ftFixedChar, else 0
//       38     1  processing mode: 0 = takes part in compression/encryption
//       39     4  reserved
//
// Index entry (78 bytes)
//        0    33  index name
//       33     1  options (TLDIndexOption bits)
//       34    32  8 x i32 key field numbers, unused slots -1
//       66     4  IndexTabOffset: first index tab block (file length at creation until the
//                 table's first record appends the first block)
//       70     4  FirstRecord: first record number in index order
//       74     4  reserved
//
// Record tab block (5124 bytes): i32 next block offset (0 in the last block), then 1024
// items of 5 bytes: i32 data area offset, u8 deleted flag. Record n is item n % 1024 of
// block n / 1024 of the chain.
//
// Index tab block (8196 bytes): i32 next block offset, then 1024 items of 8 bytes: i32
// record number (n itself), i32 next record number in index order (-1 for the last).
//
// Record data area: the fixed area (each field at its running offset, its stored width
// long), then each blob's stored bytes padded to its capacity, in field order.
//
// Blob descriptor (20 bytes, in the fixed area)
//        0     4  offset of the stored bytes
//        4     4  stored length (after compression and encryption)
//        8     4  capacity: bytes reserved at the offset
//       12     8  reserved, zero
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace folivo::leafdb {

// Prefix.
inline constexpr int64_t kSignatureOffset = 0;
inline constexpr int64_t kSignatureSize = 7;
inline constexpr int64_t kVersionOffset = 7;
inline constexpr int64_t kVersionSize = 5;
inline constexpr int64_t kReservedBlockOffset = 12;
inline constexpr int64_t kReservedBlockSize = 2305;
inline constexpr int64_t kEncryptedReservedSize = 257;
inline constexpr int64_t kDatabaseHeaderOffset = 2317;
inline constexpr int64_t kDatabaseHeaderSize = 472;
inline constexpr int64_t kDirectoryOffset = 2789;
inline constexpr int64_t kDirectorySize = 1032;
inline constexpr int64_t kPrefixSize = 3821;
inline constexpr char kSignature[] = "LeafDB";
// Not a LeafDB file but one that carries a LeafDB file encrypted: a protected Folivo album
// starts with these 16 bytes (album/sealed_file.h has its layout). Known here so that every
// reader of database files can say what such a file is instead of calling it damaged.
inline constexpr char kProtectedAlbumMagic[] = "Folivo protected";
inline constexpr char kVersion[] = "2.0";

// Database header fields (relative to kDatabaseHeaderOffset).
inline constexpr int kHdrCompressFlag = 0;
inline constexpr int kHdrCompressLevel = 1;
inline constexpr int kHdrCompressName = 2;
inline constexpr int kHdrEncryptFlag = 35;
inline constexpr int kHdrEncryptMode = 36;
inline constexpr int kHdrEncryptName = 37;
inline constexpr int kHdrCrcFlag = 70;
inline constexpr int kHdrFiller = 71;
inline constexpr int kHdrFillerSize = 256;
inline constexpr int kHdrCheckText = 327;
inline constexpr int kHdrCheckTextSize = 129;
inline constexpr int kFillerMin = 20;
inline constexpr int kFillerMax = 122;

// Names.
inline constexpr int kNameFieldSize = 33; // 32 bytes of text + NUL
inline constexpr int kMaxNameLength = 32;

// Table directory (relative to kDirectoryOffset).
inline constexpr int kDirTableCount = 0;
inline constexpr int kDirTableOffsets = 8;
inline constexpr int kMaxTables = 256;

// Table header.
inline constexpr int64_t kTableHeaderSize = 4821;
inline constexpr int kThName = 0;
inline constexpr int kThRecordTabOffset = 33;
inline constexpr int kThRecordCount = 37;
inline constexpr int kThAutoIncValue = 41;
inline constexpr int kThFieldCount = 45;
inline constexpr int kThFieldEntries = 49;
inline constexpr int kThIndexCount = 4177;
inline constexpr int kThIndexEntries = 4181;
inline constexpr int kFieldSlots = 96;
inline constexpr int kMaxFields = 95;
inline constexpr int kIndexSlots = 8;

// Field entry.
inline constexpr int kFieldEntrySize = 43;
inline constexpr int kFeName = 0;
inline constexpr int kFeType = 33;
inline constexpr int kFeSize = 34;
inline constexpr int kFeProcessingMode = 38;
inline constexpr int kMaxStringSize = 8192;

// Index entry.
inline constexpr int kIndexEntrySize = 78;
inline constexpr int kIeName = 0;
inline constexpr int kIeOptions = 33;
inline constexpr int kIeKeyFields = 34;
inline constexpr int kIeIndexTabOffset = 66;
inline constexpr int kIeFirstRecord = 70;
inline constexpr int kMaxKeyFields = 8;

// Tab blocks.
inline constexpr int kTabItemsPerBlock = 1024;
inline constexpr int kRecordTabItemSize = 5;
inline constexpr int64_t kRecordTabBlockSize = 4 + kTabItemsPerBlock * kRecordTabItemSize; // 5124
inline constexpr int kIndexTabItemSize = 8;
inline constexpr int64_t kIndexTabBlockSize = 4 + kTabItemsPerBlock * kIndexTabItemSize; // 8196

// Blobs.
inline constexpr int kBlobDescriptorSize = 20;
inline constexpr int kBlobCapacityStep = 64;

// Offsets are i32: a file never grows past this.
inline constexpr int64_t kMaxFileSize = INT32_MAX;

// Field types: ordinals of the field-type enumeration as stored in the field entry.
enum class TFieldType : uint8_t {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftGraphic = 17,
    ftFmtMemo = 18,
    ftFixedChar = 23,
    ftWideString = 24,
    ftLargeint = 25,
};

// Index options: bits of the options byte of an index entry.
enum TLDIndexOption : uint8_t {
    tiPrimary = 1,
    tiUnique = 2,
    tiDescending = 4,
    tiCaseInsensitive = 8,
};

// True for the types a table may hold.
bool IsSupportedFieldType(TFieldType type);
inline bool IsBlobType(TFieldType type) {
    return type == TFieldType::ftBlob || type == TFieldType::ftMemo ||
           type == TFieldType::ftGraphic || type == TFieldType::ftFmtMemo;
}
inline bool IsStringType(TFieldType type) { // ftString, ftFixedChar
    return type == TFieldType::ftString || type == TFieldType::ftFixedChar;
}
// Stored width in the fixed area; size counts only for the string types.
int32_t StoredWidth(TFieldType type, int32_t size);

// Capacity of a blob placed anew: stored length rounded down to 64, plus 64.
inline int64_t BlobCapacity(int64_t storedLength) {
    return storedLength / kBlobCapacityStep * kBlobCapacityStep + kBlobCapacityStep;
}

// Little-endian access.
inline int32_t GetI32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}
inline void PutI32(uint8_t* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}
inline int16_t GetI16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}
inline void PutI16(uint8_t* p, int16_t v) {
    const auto u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
}
inline int64_t GetI64(const uint8_t* p) {
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i)
        u = u << 8 | p[i];
    return static_cast<int64_t>(u);
}
inline void PutI64(uint8_t* p, int64_t v) {
    auto u = static_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i, u >>= 8)
        p[i] = static_cast<uint8_t>(u);
}
inline double GetF64(const uint8_t* p) {
    const int64_t bits = GetI64(p);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}
inline void PutF64(uint8_t* p, double d) {
    int64_t bits;
    std::memcpy(&bits, &d, 8);
    PutI64(p, bits);
}

// The longest prefix of text that fits maxBytes without splitting a UTF-8 character.
std::string_view CutUtf8(std::string_view text, size_t maxBytes);
// Writes text (cut to width - 1 bytes) NUL-terminated and zero-padded into a fixed field.
void PutFixedText(uint8_t* field, size_t width, std::string_view text);
// Reads a fixed field up to its first NUL (or its whole width).
std::string GetFixedText(const uint8_t* field, size_t width);
// Brings a fixed field to the form PutFixedText gives its own text, in place: the text up to
// the first NUL, cut to width - 1 bytes, and zeros after it.
void PadFixedText(uint8_t* field, size_t width);

} // namespace folivo::leafdb
