/*
 * Checks the table layer both through its calls and byte by byte in the database file it produces.
 * Most cases build a small in-memory database, append, update or delete records through a record
 * buffer, then compare raw integers at fixed file offsets with the order lists held in memory. In
 * those lists number 0 is the natural order and the indexes follow from 1, and positions in a list
 * are distinct from record numbers. Where persistence matters the database is reopened and the
 * table fetched anew, so that the second look comes from the file. The last cases put a failing or
 * corrupting stream, or a patched header, underneath.
 */
#include "leafdb/table_io.h"
#include "leafdb/test_support.h"
#include "leafdb/text_compare.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <zlib.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Compilers announce the address sanitizer in two ways, by a feature query or by a predefined
// macro, and both lead to this name. A compiler that offers both defines it twice with the same
// value, which the language allows.
#define FOLIVO_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FOLIVO_TEST_ASAN 1
#endif
#ifdef FOLIVO_TEST_ASAN
#include <atomic>
// From the sanitizer's allocator interface (its header does not come with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif

namespace folivo::leafdb {
namespace {

using namespace folivo::leafdb::testing;

#ifdef FOLIVO_TEST_ASAN
// The largest single allocation while a TLargestAllocation lives (the sanitizer's allocator
// reports every one).
std::atomic<size_t> g_largest{0};
// Gates the hook, which stays installed once it has been set. Allocations outside the lifetime of
// a TLargestAllocation are then ignored.
std::atomic<bool> g_watching{false};
// The measured size and the gate are globals, because the hook is a plain function pointer and
// cannot carry an object. Two instances alive together would therefore reset each other's result.
struct TLargestAllocation {
    TLargestAllocation() {
        // The function-local static makes the installation happen once per process, however many
        // instances are built.
        static const bool installed = [] {
            __sanitizer_install_malloc_and_free_hooks(
                [](const volatile void*, size_t size) {
                    // This runs inside the allocator, so it must not allocate itself; it touches
                    // nothing but the two atomics.
                    if (g_watching && size > g_largest)
                        g_largest = size;
                },
                [](const volatile void*) {});
            return true;
        }();
        (void)installed;
        // The old maximum is cleared before watching starts, otherwise a size recorded by an
        // earlier instance would count for this one.
        g_largest = 0;
        g_watching = true;
    }
    ~TLargestAllocation() { g_watching = false; }
    size_t Bytes() const { return g_largest; }
};
#endif

// Reads one integer field in the order of the given list. Each entry supplies a record number, and
// the value is fetched by that number, so the result shows the list's order and not the order of
// storage. The field must hold at least four bytes.
std::vector<int32_t> IntsInOrder(TLeafTableIO& t, int list, int field) {
    std::vector<int32_t> out;
    for (const TOrderEntry& e : t.GetOrderList(list))
        out.push_back(GetI32(t.ReadFieldValue(e.recordNumber, field).data()));
    return out;
}

// Text counterpart of IntsInOrder. The field's full width is passed along, since the stored bytes
// are padded with zeros behind the text.
std::vector<std::string> TextsInOrder(TLeafTableIO& t, int list, int field) {
    std::vector<std::string> out;
    for (const TOrderEntry& e : t.GetOrderList(list)) {
        const TBytes v = t.ReadFieldValue(e.recordNumber, field);
        out.push_back(GetFixedText(v.data(), v.size()));
    }
    return out;
}

// Starts from a fresh record buffer, so the other fields of the table keep the buffer's initial
// values. For an AutoInc field a value of 0 asks for the next number.
void AppendInt(TLeafTableIO& t, int field, int64_t value) {
    TRecordBuffer r(t.FieldDefs());
    r.SetInteger(field, value);
    t.AppendRecord(r.Items(), false);
}

TEST(TableIO, RecordSizes) {
    TMemDb m;
    m.db->AddTable("INFO", InfoFields());
    m.db->AddTable("PAGE", PageFields());
    m.db->AddTable("ITEM", ItemFields());
    m.db->AddTable("IMAGE",
                   {Field("PAGEID", TFieldType::ftInteger), Field("VALUE", TFieldType::ftBlob)});
    // A string field takes one byte more than its size and a blob field takes a 20-byte
    // descriptor. IMAGE is thus 4 + 20 = 24, and INFO is 51 + 501 = 552, the widths read back in
    // FirstRecordLayout.
    const std::pair<const char*, int> cases[] = {
        {"INFO", 552}, {"PAGE", 210}, {"ITEM", 560}, {"IMAGE", 24}};
    for (auto [name, size] : cases)
        EXPECT_EQ(m.Table(name).RecordSize(), size) << name;
    EXPECT_LEAFDB_ERROR(m.Table("NONE"), "Table 'NONE' not found");
    EXPECT_EQ(m.Table("info").TableNumber(), 0); // found without regard to case
}

// The first row of INFO: a record tab block at the former end, the data area right behind.
TEST(TableIO, FirstRecordLayout) {
    TMemDb m;
    m.db->AddTable("INFO", InfoFields());
    m.db->AddTable("PAGE", PageFields());
    m.db->AddTable("ITEM", ItemFields());
    TLeafTableIO& info = m.Table("INFO");
    // The first table header starts at 3821 and each table takes 4821 bytes, so three tables end
    // at 18284. The two further tables show that INFO's records go to the end of the file and not
    // directly behind INFO's own header.
    const int64_t end = 3821 + 3 * 4821;
    TRecordBuffer r(info.FieldDefs());
    r.SetText(0, "TITLE");
    r.SetText(1, "My album");
    info.AppendRecord(r.Items(), false);
    const auto& b = m.Bytes();
    // A record tab block is a 4-byte link to the next block plus 1024 items of 5 bytes, a data
    // offset and a deleted flag: 4 + 5120 = 5124. With the 552 bytes of data the file grows from
    // 18284 to 23960.
    ASSERT_EQ(static_cast<int64_t>(b.size()), end + 5124 + 552);
    EXPECT_EQ(RawI32(b, 3821 + 33), end);      // RecordTabOffset
    EXPECT_EQ(RawI32(b, 3821 + 37), 1);        // RecordCount
    EXPECT_EQ(RawI32(b, end), 0);              // next block
    EXPECT_EQ(RawI32(b, end + 4), end + 5124); // item 0: data offset
    EXPECT_EQ(b[end + 8], 0);                  // live
    EXPECT_EQ(RawText(b, end + 5124, 51), "TITLE");
    EXPECT_EQ(RawText(b, end + 5124 + 51, 501), "My album");
}

// Records 0 to 1023 fill the first tab block, so the append of record 1024 has to create a second
// one and link it from the first. The reopen at the end shows that loading follows this link.
TEST(TableIO, SecondRecordTabBlockAtRecord1024) {
    TMemDb m;
    m.db->AddTable("T", {Field("N", TFieldType::ftInteger)});
    TLeafTableIO& t = m.Table("T");
    AppendInt(t, 0, 0);
    // The table gets its first tab block with its first record, so the offset is taken after one
    // append.
    const int64_t firstBlock = t.Header().recordTabOffset;
    for (int i = 1; i < 1024; ++i) {
        const int64_t before = m.db->Buffer().Size();
        AppendInt(t, 0, i);
        ASSERT_EQ(m.db->Buffer().Size(), before + 4); // only the data area
    }
    const int64_t before = m.db->Buffer().Size();
    AppendInt(t, 0, 1024);
    const auto& b = m.Bytes();
    // This one append adds a whole tab block and the 4 data bytes, 5128 in total.
    EXPECT_EQ(static_cast<int64_t>(b.size()), before + 5124 + 4);
    // The first block's link, 0 until now, gives the place of the new block, which starts at the
    // former end of the file. The new block's own link is 0 and ends the chain.
    EXPECT_EQ(RawI32(b, firstBlock), before);
    EXPECT_EQ(RawI32(b, before), 0);
    EXPECT_EQ(RawI32(b, before + 4), before + 5124);
    // The count in the table header covers both blocks.
    EXPECT_EQ(RawI32(b, 3821 + 37), 1025);
    m.Reopen();
    TLeafTableIO& again = m.Table("T");
    const auto values = IntsInOrder(again, 0, 0);
    ASSERT_EQ(values.size(), 1025u);
    for (int i = 0; i < 1025; ++i)
        ASSERT_EQ(values[i], i);
}

// Every field type, with each database setting, survives a close and reopen.
TEST(TableIO, RoundTripOfAllFieldTypes) {
    const TLeafFieldDefs fields = {
        Field("S", TFieldType::ftString, 20), Field("SI", TFieldType::ftSmallint),
        Field("I", TFieldType::ftInteger),    Field("W", TFieldType::ftWord),
        Field("BO", TFieldType::ftBoolean),   Field("F", TFieldType::ftFloat),
        Field("C", TFieldType::ftCurrency),   Field("D", TFieldType::ftDate),
        Field("TI", TFieldType::ftTime),      Field("DT", TFieldType::ftDateTime),
        Field("AI", TFieldType::ftAutoInc),   Field("B", TFieldType::ftBlob),
        Field("M", TFieldType::ftMemo),       Field("G", TFieldType::ftGraphic),
        Field("FM", TFieldType::ftFmtMemo),   Field("FC", TFieldType::ftFixedChar, 3),
        Field("L", TFieldType::ftLargeint),
    };
    struct Setting {
        bool compress, encrypt;
        const char* algo;
        bool crc;
    };
    // The first setting stores everything plain; the others switch compression and encryption on
    // singly and together, with a different cipher name in three of them. The third also turns the
    // CRC check on.
    const Setting settings[] = {{false, false, "Gost", false},
                                {true, false, "Gost", false},
                                {true, true, "Blowfish", true},
                                {false, true, "Twofish", false},
                                {true, true, "Gost", false}};
    // Pseudo-random bytes hardly compress, in contrast to the 2000 equal letters of the memo
    // field, so both extremes pass through the blob path. The fixed seed gives the same bytes in
    // every run.
    TBytes picture(3000);
    std::mt19937 rng(7);
    for (auto& x : picture)
        x = static_cast<uint8_t>(rng());
    for (const Setting& s : settings) {
        TCreateOptions options;
        options.compress = s.compress;
        options.encrypt = s.encrypt;
        options.encryptionName = s.algo;
        options.password = "pw";
        options.crcCheck = s.crc;
        TMemDb m(options);
        m.db->AddTable("ALL", fields);
        {
            // The table reference lives in its own block because the database is reopened
            // afterwards, and the table must be fetched again from the reopened one.
            TLeafTableIO& t = m.Table("ALL");
            TRecordBuffer r(t.FieldDefs());
            // The field takes 20 bytes. The text up to "thi" has 19, and the two-byte character
            // behind it would occupy bytes 20 and 21, so it is dropped whole.
            r.SetText(0, "h\xC3\xA9llo, w\xC3\xB6rld, thi\xC3\xA9 is cut");
            r.SetInteger(1, -1234);
            r.SetInteger(2, -123456789);
            r.SetInteger(3, 65535);
            r.SetInteger(4, 1);
            // The floating-point values here can be held exactly in binary, which is why they are
            // compared for equality later.
            r.SetFloat(5, 3.25);
            r.SetFloat(6, -0.5);
            r.SetInteger(7, 693594);
            r.SetInteger(8, 45296789);
            // The result is near 6e13, too large for 32 bits but far below 2 to the 53rd, so a
            // double holds it without rounding.
            r.SetFloat(9, 693594.0 * 86400000 + 1000);
            r.SetInteger(10, 0);
            r.Blob(11).Assign(picture);
            r.SetText(12, std::string(2000, 'm'));
            r.Blob(13).Assign({});
            r.SetText(14, "{\\rtf1}");
            r.SetText(15, "abcdef");
            // Minus 2 to the 40th does not fit in 32 bits; a path that narrowed the value would
            // lose it.
            r.SetInteger(16, -(int64_t{1} << 40));
            t.AppendRecord(r.Items(), false);
            EXPECT_EQ(r.GetInteger(10), 1); // the assigned AutoInc comes back
            EXPECT_EQ(r.GetText(0), "h\xC3\xA9llo, w\xC3\xB6rld, thi"); // 19 bytes: no split
        }
        m.Reopen();
        TLeafTableIO& t = m.Table("ALL");
        TRecordBuffer r(t.FieldDefs());
        t.ReadRecord(r.Items(), 0, 0);
        const std::string label =
            std::string(s.algo) + (s.compress ? " z" : "") + (s.encrypt ? " e" : "");
        EXPECT_EQ(r.GetText(0), "h\xC3\xA9llo, w\xC3\xB6rld, thi") << label;
        EXPECT_EQ(r.GetInteger(1), -1234) << label;
        EXPECT_EQ(r.GetInteger(2), -123456789) << label;
        EXPECT_EQ(r.GetInteger(3), 65535) << label;
        EXPECT_EQ(r.GetInteger(4), 1) << label;
        EXPECT_EQ(r.GetFloat(5), 3.25) << label;
        EXPECT_EQ(r.GetFloat(6), -0.5) << label;
        EXPECT_EQ(r.GetInteger(7), 693594) << label;
        EXPECT_EQ(r.GetInteger(8), 45296789) << label;
        EXPECT_EQ(r.GetFloat(9), 693594.0 * 86400000 + 1000) << label;
        EXPECT_EQ(r.GetInteger(10), 1) << label;
        // Reading a record leaves blob contents in the file; the call to Data on the next line has
        // to fetch them.
        EXPECT_FALSE(r.Blob(11).IsLoaded());
        EXPECT_EQ(r.Blob(11).Data(), picture) << label;
        EXPECT_EQ(r.GetText(12), std::string(2000, 'm')) << label;
        EXPECT_TRUE(r.Blob(13).Data().empty()) << label;
        EXPECT_EQ(r.GetText(14), "{\\rtf1}") << label;
        EXPECT_EQ(r.GetText(15), "abc") << label;
        EXPECT_EQ(r.GetInteger(16), -(int64_t{1} << 40)) << label;
    }
}

// A caller may fill a string field's bytes itself: the stored field is always the text up to
// the first NUL, cut on a character boundary to the field's size, with zeros behind it.
TEST(TableIO, StringFieldsAreStoredCutAndZeroPadded) {
    struct Case {
        const char* label;
        // A string field of size 5 occupies 6 bytes, the last one reserved for the terminator. The
        // case with a NUL inside gives its length explicitly, since a plain literal would stop at
        // that NUL.
        std::string raw; // the field's 6 bytes as the caller leaves them
        std::string stored;
    };
    const Case cases[] = {
        {"garbage after the NUL", std::string("ab\0xyz", 6), "ab"},
        {"no NUL, ASCII", "abcdef", "abcde"},
        {"no NUL, character across the cut", "abcd\xC3\xA9", "abcd"},
        {"empty", std::string(6, '\0'), ""},
    };
    for (const Case& c : cases) {
        TMemDb m;
        m.db->AddTable("T",
                       {Field("S", TFieldType::ftString, 5), Field("I", TFieldType::ftInteger)});
        TLeafTableIO& t = m.Table("T");
        TRecordBuffer r(t.FieldDefs());
        // Copying straight into the field's memory goes past SetText, so the cutting and padding
        // have to happen during the append. For "abcd" plus a two-byte character, five bytes would
        // split that character, and four are kept.
        std::copy(c.raw.begin(), c.raw.end(), r.Value(0));
        // The integer directly behind the string would show any padding that ran past the field's
        // 6 bytes.
        r.SetInteger(1, 7);
        t.AppendRecord(r.Items(), false);
        const TBytes stored = t.ReadFieldValue(0, 0);
        std::string expected = c.stored;
        expected.resize(6, '\0');
        EXPECT_EQ(std::string(stored.begin(), stored.end()), expected) << c.label;
        // The caller's own buffer reads as the same cut text after the append, not only the stored
        // copy.
        EXPECT_EQ(r.TextView(0), c.stored) << c.label;
        EXPECT_EQ(GetI32(t.ReadFieldValue(0, 1).data()), 7) << c.label;
    }
}

// A blob's descriptor holds its position, length and capacity, and the capacity must stay strictly
// greater than the length. The steps follow one blob as it stays in place, moves to the end of the
// file, grows there and shrinks again.
TEST(TableIO, BlobCapacitiesAndMoves) {
    TMemDb m(Options(false));
    m.db->AddTable("T", {Field("B", TFieldType::ftBlob), Field("C", TFieldType::ftBlob)});
    TLeafTableIO& t = m.Table("T");
    TRecordBuffer r(t.FieldDefs());
    r.Blob(0).Assign(TBytes(100, 1));
    r.Blob(1).Assign({});
    t.AppendRecord(r.Items(), false);
    const int64_t data = t.GetOrderList(0)[0].dataOffset;
    // Returns position, length and capacity from the raw file. Descriptors are 20 bytes apart, so
    // two blob fields make a 40-byte record and the first blob's data starts at data + 40. The
    // bytes are requested again on each call because the updates change the file.
    auto descriptor = [&](int field) {
        const auto& b = m.Bytes();
        const int64_t d = data + 20 * field;
        return std::tuple(RawI32(b, d), RawI32(b, d + 4), RawI32(b, d + 8));
    };
    EXPECT_EQ(descriptor(0), std::tuple(data + 40, 100, 128));
    EXPECT_EQ(descriptor(1), std::tuple(data + 40 + 128, 0, 64)); // empty: 0 bytes, capacity 64
    EXPECT_EQ(static_cast<int64_t>(m.Bytes().size()), data + 40 + 128 + 64);

    struct Step {
        size_t length;
        bool moves;
    };
    // 120 fits; 128 does not; then B is the last thing in the file and grows in place.
    const Step steps[] = {{120, false}, {128, true}, {300, false}, {10, false}};
    for (const Step& s : steps) {
        const auto [oldPos, oldLen, oldCap] = descriptor(0);
        // Taken before the update, since a blob that no longer fits is expected to start exactly
        // where the file ended until then.
        const int64_t oldSize = static_cast<int64_t>(m.Bytes().size());
        r.Blob(0).Assign(TBytes(s.length, static_cast<uint8_t>(s.length)));
        t.UpdateRecord(0, r.Items(), false);
        const auto [pos, len, cap] = descriptor(0);
        EXPECT_EQ(len, static_cast<int32_t>(s.length));
        if (s.moves) {
            EXPECT_EQ(pos, oldSize);
            EXPECT_EQ(cap, BlobCapacity(static_cast<int64_t>(s.length)));
        } else {
            // A blob that stays keeps its position even when it outgrows its capacity: at 300
            // bytes it is the last thing in the file and can extend there.
            EXPECT_EQ(pos, oldPos) << s.length;
        }
        // Strictly greater, in place or moved. With capacity 128 a length of 120 fits, while 128
        // already forces a move.
        EXPECT_GT(cap, len);
        EXPECT_EQ(t.ReadFieldValue(0, 0), TBytes(s.length, static_cast<uint8_t>(s.length)));
        (void)oldLen;
        (void)oldCap;
    }
    // A blob never read is written back unchanged.
    t.ReadRecord(r.Items(), 0, 0);
    // The last step left 10 bytes of value 10. The update below assigns only the other blob, so
    // this unloaded one must keep its stored content and not be written as empty.
    EXPECT_FALSE(r.Blob(0).IsLoaded());
    r.Blob(1).Assign(TBytes(5, 9));
    t.UpdateRecord(0, r.Items(), false);
    EXPECT_EQ(t.ReadFieldValue(0, 0), TBytes(10, 10));
    EXPECT_EQ(t.ReadFieldValue(0, 1), TBytes(5, 9));
}

// A compressed blob is stored as a 4-byte uncompressed length followed by the zlib data. The test
// compresses the same text itself to learn the expected size.
TEST(TableIO, CompressedBlobFraming) {
    TMemDb m;
    m.db->AddTable("T", {Field("B", TFieldType::ftBlob)});
    TLeafTableIO& t = m.Table("T");
    TBytes text(1000);
    // Squares modulo 7 repeat every seven positions, so the text compresses well.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<uint8_t>('a' + (i * i) % 7);
    // compressBound gives the largest size the output could need; compress2 then replaces it with
    // the real size, which the length check below uses.
    uLongf packedLen = compressBound(1000);
    TBytes packed(packedLen);
    compress2(packed.data(), &packedLen, text.data(), 1000, Z_DEFAULT_COMPRESSION);
    TRecordBuffer r(t.FieldDefs());
    r.Blob(0).Assign(text);
    t.AppendRecord(r.Items(), false);
    const auto& b = m.Bytes();
    const int64_t d = t.GetOrderList(0)[0].dataOffset;
    EXPECT_EQ(RawI32(b, d + 4), static_cast<int32_t>(packedLen + 4));
    // The inner read takes the blob's position from its descriptor, and the outer one reads the
    // prefix there: 1000, the length before compression.
    EXPECT_EQ(RawI32(b, RawI32(b, d)), 1000);
    EXPECT_EQ(t.ReadFieldValue(0, 0), text);
}

TEST(TableIO, EncryptedFieldsStartFromTheVector) {
    const TCreateOptions options = Options(true, true, "Gost", "k");
    TMemDb m(options);
    m.db->AddTable("T", {Field("S", TFieldType::ftString, 12), Field("I", TFieldType::ftInteger)});
    TLeafTableIO& t = m.Table("T");
    for (int i = 0; i < 2; ++i) {
        TRecordBuffer r(t.FieldDefs());
        r.SetText(0, "hello world!");
        r.SetInteger(1, 42);
        t.AppendRecord(r.Items(), false);
    }
    const auto& b = m.Bytes();
    const int64_t d0 = t.GetOrderList(0)[0].dataOffset;
    const int64_t d1 = t.GetOrderList(0)[1].dataOffset;
    // Both records hold the same values, and a record is 13 + 4 = 17 bytes. Equal stored bytes
    // show that the cipher starts afresh for each record and carries nothing over from the one
    // before.
    EXPECT_TRUE(std::equal(b.begin() + d0, b.begin() + d0 + 17, b.begin() + d1));
    // The 13-byte field: one 8-byte block under mode 0, then 5 bytes XORed with E(F).
    TEncryptMgr mgr;
    mgr.Select("Gost");
    mgr.InitKey("k");
    // Twelve characters and the terminator make 13 bytes, and the terminator is encrypted along
    // with the text.
    uint8_t expected[13] = "hello world!";
    mgr.EncryptBuffer(expected, 13);
    EXPECT_TRUE(std::equal(expected, expected + 13, b.begin() + d0));
    EXPECT_NE(RawText(b, d0, 13), "hello world!");
    uint8_t number[4] = {42, 0, 0, 0};
    // The same manager encrypts a second buffer and must give the stored number, so each call
    // starts from the vector again. The integer is shorter than one cipher block and still keeps
    // its length of 4.
    mgr.EncryptBuffer(number, 4);
    EXPECT_TRUE(std::equal(number, number + 4, b.begin() + d0 + 13));
}

TEST(TableIO, AutoIncValues) {
    TMemDb m;
    m.db->AddTable("T", {Field("ID", TFieldType::ftAutoInc)});
    TLeafTableIO& t = m.Table("T");
    // Zero asks for the last value plus one, and a given number is kept and raises the last value.
    // So 0, 0, 7, 0 become 1, 2, 7, 8.
    for (int v : {0, 0, 7, 0})
        AppendInt(t, 0, v);
    EXPECT_EQ(IntsInOrder(t, 0, 0), (std::vector<int32_t>{1, 2, 7, 8}));
    EXPECT_EQ(RawI32(m.Bytes(), 3821 + 41), 8);
    // Updating with 0 keeps the stored value (and the record's place in the primary index).
    TRecordBuffer r(t.FieldDefs());
    // The new buffer holds 0 in the AutoInc field. On an append this would draw a number; on an
    // update it leaves the stored 1 alone.
    t.UpdateRecord(0, r.Items(), false);
    EXPECT_EQ(IntsInOrder(t, 1, 0), (std::vector<int32_t>{1, 2, 7, 8}));
    r.SetInteger(0, 20);
    // An explicit value on update also raises the last value. It goes from 8 to 20, and the next
    // append therefore gets 21.
    t.UpdateRecord(0, r.Items(), false);
    EXPECT_EQ(IntsInOrder(t, 1, 0), (std::vector<int32_t>{2, 7, 8, 20}));
    EXPECT_EQ(RawI32(m.Bytes(), 3821 + 41), 20);
    AppendInt(t, 0, 0);
    EXPECT_EQ(IntsInOrder(t, 0, 0).back(), 21);
}

// The key spans two fields, so records may share N as long as S differs. The error message lists
// the key's values joined by a comma.
TEST(TableIO, UniqueKeys) {
    TMemDb m;
    m.db->AddTable("T", {Field("N", TFieldType::ftInteger), Field("S", TFieldType::ftString, 5)});
    m.db->AddIndex("T", "U", {"N", "S"}, tiUnique);
    TLeafTableIO& t = m.Table("T");
    auto append = [&](int n, const char* s) {
        TRecordBuffer r(t.FieldDefs());
        r.SetInteger(0, n);
        r.SetText(1, s);
        t.AppendRecord(r.Items(), false);
    };
    append(3, "abc");
    append(3, "abd");
    // A copy and not a reference, because it must still hold the old state after the failed
    // append. The equality below requires the uniqueness check to come before anything is written.
    const std::vector<uint8_t> before = m.Bytes();
    EXPECT_LEAFDB_ERROR(append(3, "abc"), "Invalid unique field value '3,abc'");
    EXPECT_EQ(m.Bytes(), before);
    // Updating without changing the key is fine; onto another's key is not.
    TRecordBuffer r(t.FieldDefs());
    t.ReadRecord(r.Items(), 0, 0);
    // The record finds its own key in the index here, and that must not count as a duplicate.
    EXPECT_NO_THROW(t.UpdateRecord(0, r.Items(), false));
    r.SetText(1, "abd");
    EXPECT_LEAFDB_ERROR(t.UpdateRecord(0, r.Items(), false), "Invalid unique field value '3,abd'");
    // A key whose only equal is deleted is accepted.
    t.DeleteRecord(0, false);
    EXPECT_NO_THROW(append(3, "abc"));
}

TEST(TableIO, DescendingAndCaseInsensitiveOrders) {
    TMemDb m;
    m.db->AddTable("T", {Field("N", TFieldType::ftInteger), Field("S", TFieldType::ftString, 5)});
    m.db->AddIndex("T", "DESC", {"N"}, tiDescending);
    m.db->AddIndex("T", "CI", {"S"}, tiCaseInsensitive);
    {
        TLeafTableIO& t = m.Table("T");
        const std::pair<int, const char*> rows[] = {{5, "b"}, {1, "A"}, {9, "c"}};
        for (auto [n, s] : rows) {
            TRecordBuffer r(t.FieldDefs());
            r.SetInteger(0, n);
            r.SetText(1, s);
            t.AppendRecord(r.Items(), false);
        }
        EXPECT_EQ(IntsInOrder(t, 1, 0), (std::vector<int32_t>{9, 5, 1}));
        EXPECT_EQ(TextsInOrder(t, 2, 1), (std::vector<std::string>{"A", "b", "c"}));
    }
    const auto& b = m.Bytes();
    // The offset addresses the first index's start-of-chain field in the table header. The file
    // keeps an index as a chain of records from there, and the lists checked after the reopen are
    // rebuilt from it.
    EXPECT_EQ(RawI32(b, 3821 + 4181 + 70), 2); // the chain starts at the record holding 9
    m.Reopen();
    TLeafTableIO& t = m.Table("T");
    EXPECT_EQ(IntsInOrder(t, 1, 0), (std::vector<int32_t>{9, 5, 1}));
    EXPECT_EQ(TextsInOrder(t, 2, 1), (std::vector<std::string>{"A", "b", "c"}));
}

// Locate may search through a fitting index, but it answers with a position in the list passed as
// current. The case-insensitive order here is abc, ABD, b, xyz, while the natural one is xyz, abc,
// ABD, b.
TEST(TableIO, Locate) {
    TMemDb m;
    m.db->AddTable("T", {Field("S", TFieldType::ftString, 10), Field("N", TFieldType::ftInteger)});
    m.db->AddIndex("T", "CI", {"S"}, tiCaseInsensitive);
    TLeafTableIO& t = m.Table("T");
    for (const char* s : {"xyz", "abc", "ABD", "b"}) {
        TRecordBuffer r(t.FieldDefs());
        r.SetText(0, s);
        t.AppendRecord(r.Items(), false);
    }
    // The references are taken after the last append, so the lists no longer change while the
    // cases use them.
    const TOrderList& natural = t.GetOrderList(0);
    const TOrderList& ci = t.GetOrderList(2 - 1);
    struct Case {
        const char* key;
        bool caseInsensitive, partial;
        const TOrderList* current;
        // No value means that nothing matches. A found "abc" is 1 in the natural list although it
        // stands at 0 in the index.
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"abc", true, false, &natural, 1}, // through the CI index, answered in natural order
        {"ABC", true, false, &natural, 1},
        {"ABC", false, false, &natural, std::nullopt}, // scan, case matters
        {"ABD", false, false, &natural, 2},
        {"ab", false, true, &natural, 1}, // partial scan finds "abc"
        {"ab", true, true, &ci, 0},       // partial through the index: the first match
        {"", false, true, &natural, 0},   // empty partial key: the first record
        {"", true, true, &ci, 0},
        {"q", true, false, &natural, std::nullopt},
    };
    for (const Case& c : cases) {
        TRecordBuffer key(t.FieldDefs());
        key.SetText(0, c.key);
        EXPECT_EQ(t.Locate({0}, key.Items(), c.caseInsensitive, c.partial, *c.current), c.expected)
            << c.key << " ci=" << c.caseInsensitive << " partial=" << c.partial;
    }
}

// Deleting sets a flag in the record's tab item and takes the record out of the lists in memory.
// The count, the data offset and the index chain in the file keep it, so loading and later inserts
// must cope with dead links.
TEST(TableIO, DeletedRecordsStayInTheChains) {
    TMemDb m;
    m.db->AddTable("T", {Field("N", TFieldType::ftInteger)});
    m.db->AddIndex("T", "I", {"N"}, 0);
    {
        TLeafTableIO& t = m.Table("T");
        for (int v : {30, 10, 20})
            AppendInt(t, 0, v);
        // Item 1 lies behind the block's 4-byte link and the 5 bytes of item 0.
        const int64_t item1 = t.Header().recordTabOffset + 4 + 5;
        const int32_t offset1 = RawI32(m.Bytes(), item1);
        // DeleteRecord takes a position in the natural order. Position 0 of the index, the value
        // 10, is therefore translated first and gives natural position 1.
        t.DeleteRecord(t.NaturalPosition(1, 0), false); // the record holding 10
        EXPECT_EQ(IntsInOrder(t, 0, 0), (std::vector<int32_t>{30, 20}));
        EXPECT_EQ(IntsInOrder(t, 1, 0), (std::vector<int32_t>{20, 30}));
        const auto& b = m.Bytes();
        EXPECT_EQ(RawI32(b, 3821 + 37), 3);
        EXPECT_EQ(RawI32(b, item1), offset1);
        EXPECT_EQ(b[item1 + 4], 1);
        EXPECT_EQ(RawI32(b, 3821 + 4181 + 70), 1); // FirstRecord still the deleted record
        EXPECT_LEAFDB_ERROR(m.db->AddIndex("T", "J", {"N"}, 0), "Fail to create index");
    }
    m.Reopen();
    TLeafTableIO& t = m.Table("T");
    EXPECT_EQ(IntsInOrder(t, 1, 0), (std::vector<int32_t>{20, 30}));
    // The chain on file still begins with the deleted record. 5 must become the first live entry
    // and 25 must land between 20 and 30 in spite of that.
    AppendInt(t, 0, 5);
    AppendInt(t, 0, 25);
    EXPECT_EQ(IntsInOrder(t, 1, 0), (std::vector<int32_t>{5, 20, 25, 30}));
}

TEST(TableIO, UpdateMovingFirstToLastRewritesFirstRecord) {
    TMemDb m;
    m.db->AddTable("T", {Field("N", TFieldType::ftInteger)});
    m.db->AddIndex("T", "I", {"N"}, 0);
    TLeafTableIO& t = m.Table("T");
    for (int v : {1, 2, 3})
        AppendInt(t, 0, v);
    EXPECT_EQ(RawI32(m.Bytes(), 3821 + 4181 + 70), 0);
    std::vector<std::tuple<int, int, int>> calls;
    TRecordBuffer r(t.FieldDefs());
    r.SetInteger(0, 9);
    t.UpdateRecord(0, r.Items(), false,
                   [&](int index, int from, int to) { calls.emplace_back(index, from, to); });
    // The callback reports index, old position and new position, with indexes counted from 0 here
    // although the first one is list 1. The target 3 is counted while the old entry is still in
    // place: behind 1, 2, 3, which ends as position 2 after its removal.
    EXPECT_EQ(calls, (std::vector<std::tuple<int, int, int>>{{0, 0, 3}}));
    // The record holding 2 now heads the chain, so the start stored in the header has to change
    // from 0 to 1.
    EXPECT_EQ(RawI32(m.Bytes(), 3821 + 4181 + 70), 1);
    EXPECT_EQ(IntsInOrder(t, 1, 0), (std::vector<int32_t>{2, 3, 9}));
}

// Random appends, updates and deletes against a plain model; the orders in memory and, after
// reopening, in the file agree with it.
TEST(TableIO, RandomChangesKeepTheIndexChainsInOrder) {
    TMemDb m;
    m.db->AddTable("T", {Field("K", TFieldType::ftInteger), Field("S", TFieldType::ftString, 8)});
    m.db->AddIndex("T", "BYK", {"K"}, 0);
    m.db->AddIndex("T", "BYS", {"S", "K"}, tiDescending | tiCaseInsensitive);
    std::map<int32_t, std::pair<int32_t, std::string>> model; // record -> values
    std::mt19937 rng(42);
    // The integer index must equal the sorted model keys. For the descending text index it is
    // enough that neighbours never rise when compared without case, so the order among equal texts
    // is not checked.
    auto check = [&](TLeafTableIO& t) {
        std::vector<std::pair<int32_t, std::string>> rows;
        for (auto& [rec, v] : model)
            rows.push_back(v);
        std::vector<int32_t> ks;
        for (auto& v : rows)
            ks.push_back(v.first);
        std::sort(ks.begin(), ks.end());
        ASSERT_EQ(IntsInOrder(t, 1, 0), ks);
        const auto texts = TextsInOrder(t, 2, 1);
        ASSERT_EQ(texts.size(), rows.size());
        for (size_t i = 1; i < texts.size(); ++i)
            ASSERT_GE(CompareText(texts[i - 1], texts[i], true), 0);
    };
    {
        TLeafTableIO& t = m.Table("T");
        for (int step = 0; step < 600; ++step) {
            const int op = static_cast<int>(rng() % 10);
            TRecordBuffer r(t.FieldDefs());
            // Fifty keys and five letters in two cases make duplicates frequent, which exercises
            // inserting among equal keys.
            const int32_t k = static_cast<int32_t>(rng() % 50);
            const std::string s(1, static_cast<char>((rng() % 2 ? 'a' : 'A') + rng() % 5));
            r.SetInteger(0, k);
            r.SetText(1, s);
            const int n = static_cast<int>(t.GetOrderList(0).size());
            // An empty table forces an append, because the other branches take a remainder by n
            // and need at least one live record.
            if (op < 6 || n == 0) {
                t.AppendRecord(r.Items(), false);
                // Record numbers are not reused after a deletion, and the header's count includes
                // deleted records. The newest record is thus always the count minus one.
                model[t.Header().recordCount - 1] = {k, s};
            } else if (op < 8) {
                const int q = static_cast<int>(rng() % n);
                t.UpdateRecord(q, r.Items(), false);
                model[t.GetOrderList(0)[q].recordNumber] = {k, s};
            } else {
                const int q = static_cast<int>(rng() % n);
                // The model entry goes first: once the record is deleted, position q means a
                // different record or none.
                model.erase(t.GetOrderList(0)[q].recordNumber);
                t.DeleteRecord(q, false);
            }
        }
        check(t);
    }
    m.Reopen();
    check(m.Table("T"));
}

// Appends stay in the buffer; a flush reaches the medium in a few large writes.
TEST(TableIO, AppendsAreBuffered) {
    TMemoryStream inner;
    ASSERT_TRUE(TLeafDBFileIO::CreateDatabase(inner, {}));
    TFailingFile file(inner);
    auto db = TLeafDBFileIO::OpenStream(file);
    db->AddTable("ITEM", ItemFields());
    TLeafTableIO t(*db, "ITEM");
    t.OpenTable();
    // Counted after the table is set up and opened, so the creation's own writes stay out of the
    // limits below.
    const int writesBefore = file.WriteCalls();
    for (int i = 0; i < 2000; ++i) {
        TRecordBuffer r(t.FieldDefs());
        r.SetInteger(0, i / 20);
        r.SetInteger(1, i % 20);
        r.SetText(2, "CLASSNAME");
        r.SetText(3, "TRdPhotoItem");
        t.AppendRecord(r.Items(), false);
    }
    // 2000 rows of 560 bytes are about 1.1 MB: a handful of writes when the cache turns over.
    EXPECT_LE(file.WriteCalls() - writesBefore, 20);
    db->Flush();
    // The limit counts from before the appends, so it covers the writes during them and those of
    // the flush together.
    EXPECT_LE(file.WriteCalls() - writesBefore, 40);
    EXPECT_FALSE(db->Buffer().HasDirtyPages());
    // The megabyte just written is handed to the disk's write-back at once...
    const int writeBacks = file.WriteBackCalls();
    EXPECT_GE(writeBacks, 1);
    // ...a single record is not.
    TRecordBuffer r(t.FieldDefs());
    t.AppendRecord(r.Items(), false);
    db->Flush();
    EXPECT_EQ(file.WriteBackCalls(), writeBacks);
    // A medium that fails: the error surfaces from the flush.
    t.AppendRecord(r.Items(), false);
    // The append above went to the buffer and did not touch the medium. From here the next write
    // fails, so the error can first appear in the flush.
    file.FailWritesAfter(0);
    EXPECT_THROW(db->Flush(), LeafDBException);
    file.FailWritesAfter(-1);
    // The repeated flush succeeds only if the failed one kept its pages as still to be written.
    // The final count of 2000 + 1 + 1 = 2002 records confirms that nothing was lost.
    db->Flush();
    t.CloseTable();
    // The database is closed before the inner stream is opened a second time, so the new one reads
    // what really arrived there.
    db.reset();
    auto again = TLeafDBFileIO::OpenStream(inner);
    TLeafTableIO t2(*again, "ITEM");
    t2.OpenTable();
    EXPECT_EQ(t2.GetOrderList(0).size(), 2002u);
}

// A record count that the file could hold but the chain does not bear out: memory is taken
// only for the tab items really read.
TEST(TableIO, RecordCountIsBelievedOnlyAsFarAsTheChainGoes) {
    TMemDb m;
    m.db->AddTable("ITEM", ItemFields());
    AppendInt(m.Table("ITEM"), 0, 1);
    m.Bytes();
    // The open tables are dropped before the bytes are changed, and the reopen follows the change,
    // so the count is read from the patched header.
    m.tables.clear();
    m.stream.Bytes().resize(16 << 20); // room for millions of tab items, all zero
    // Three million items of 5 bytes need 15,000,000 bytes, less than the file's 16,777,216, so
    // comparing the count with the file size would not expose it. The chain has a single block of
    // 1024 items and ends there.
    const int32_t claimed = 3000000;
    PutI32(m.stream.Bytes().data() + 3821 + 37, claimed);
    m.Reopen();
#ifdef FOLIVO_TEST_ASAN
    // Created after the file was enlarged, as that 16 MB allocation would otherwise be the largest
    // one seen.
    TLargestAllocation largest;
#endif
    EXPECT_THROW(m.Table("ITEM"), LeafDBDamagedException);
#ifdef FOLIVO_TEST_ASAN
    // Even one byte for each claimed item would take 3,000,000 bytes, so staying below 1 MB shows
    // that no memory was reserved by the count.
    EXPECT_LT(largest.Bytes(), size_t(1) << 20);
#endif
}

TEST(TableIO, ReadBackVerificationRetriesABoundedNumberOfTimes) {
    TMemoryStream inner;
    ASSERT_TRUE(TLeafDBFileIO::CreateDatabase(inner, Options(true, false, "Gost", "", true)));
    TFailingFile file(inner);
    auto db = TLeafDBFileIO::OpenStream(file);
    db->AddTable("T", {Field("B", TFieldType::ftBlob)});
    TLeafTableIO t(*db, "T");
    t.OpenTable();
    TRecordBuffer r(t.FieldDefs());
    r.Blob(0).Assign(TBytes(5000, 3));
    // The end of the file before the append is where the new data will go, so the corruption range
    // starts there and leaves the headers alone.
    const int64_t end = db->Buffer().Size();
    // One wrong read must lead to another attempt and not to an error; the value read afterwards
    // is correct.
    file.CorruptReads(end, 1 << 20, 1); // the first read-back comes back wrong
    t.AppendRecord(r.Items(), false);
    EXPECT_EQ(t.ReadFieldValue(0, 0), TBytes(5000, 3));
    // A hundred bad reads exceed the number of attempts. If the retries had no limit, the append
    // would succeed in the end and the expected error would not come.
    file.CorruptReads(0, 1 << 30, 100); // never right
    EXPECT_LEAFDB_ERROR(t.AppendRecord(r.Items(), false),
                        "Blob data written to ':memory' could not be verified");
}

} // namespace
} // namespace folivo::leafdb
