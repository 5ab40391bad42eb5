/*
 * Builds a sound database in memory, then checks that a full read succeeds on it and fails in a
 * precise way on damaged copies. Each damage case overwrites a few bytes or shortens the copy,
 * opens it and reads everything through VerifyDatabase. The expected result is the fixed message
 * plus the file offset of the faulty structure. The offsets are tied to the table layout that
 * Sample produces, so changing its fields or their order means working them out again.
 */
#include "leafdb/test_support.h"
#include "leafdb/verify.h"

#include <functional>
#include <gtest/gtest.h>

namespace folivo::leafdb {
namespace {

using namespace folivo::leafdb::testing;

// A small database with every structure: two tables, an index, blobs, two record tab blocks.
std::vector<uint8_t> Sample(int rows = 1030) {
    TMemDb m;
    m.db->AddTable("INFO", InfoFields());
    m.db->AddTable("IMAGE",
                   {Field("NAME", TFieldType::ftString, 20), Field("VALUE", TFieldType::ftBlob),
                    Field("ID", TFieldType::ftAutoInc)});
    TLeafTableIO& info = m.Table("INFO");
    TRecordBuffer r(info.FieldDefs());
    // Only NAME is set; this single row is the 1 in the expected record count.
    r.SetText(0, "TITLE");
    info.AppendRecord(r.Items(), false);
    TLeafTableIO& image = m.Table("IMAGE");
    for (int i = 0; i < rows; ++i) {
        TRecordBuffer b(image.FieldDefs());
        b.SetText(0, "pic" + std::to_string(i));
        // Lengths cycle through 200 to 206 and the fill is the low byte of i, so neighbouring
        // blobs differ: i = 300 gives 206 bytes of value 44.
        b.Blob(1).Assign(TBytes(200 + i % 7, static_cast<uint8_t>(i)));
        image.AppendRecord(b.Items(), false);
    }
    // Leaves a deleted record among the live ones: of 1030 appended, 1029 remain to be read.
    image.DeleteRecord(3, false);
    // The flushed bytes are copied into the result before m and its stream are destroyed.
    return m.Bytes();
}

// Covers both opening and reading, since a fault may be found in either. The bytes are taken by
// value because the stream takes them over.
void Open(std::vector<uint8_t> bytes) {
    TMemoryStream stream;
    stream.Bytes() = std::move(bytes);
    auto db = TLeafDBFileIO::OpenStream(stream);
    VerifyDatabase(*db);
}

TEST(Verify, ReadsASoundFile) {
    TMemoryStream stream;
    stream.Bytes() = Sample();
    auto db = TLeafDBFileIO::OpenStream(stream);
    const TVerifyCounts counts = VerifyDatabase(*db);
    EXPECT_EQ(counts.tables, 2);
    EXPECT_EQ(counts.records, 1 + 1029);
}

TEST(Verify, DamagedFilesGiveAClearError) {
    const std::vector<uint8_t> sound = Sample();
    // INFO's header starts at 3821 and IMAGE's 4821 bytes later, at 8642. The cases below add the
    // position of a field within the header to these.
    const int64_t info = 3821, image = 3821 + 4821;
    // The block positions are read from the sound bytes, so they follow the data that Sample
    // writes.
    const int32_t imageTab = RawI32(sound, image + 33);
    const int32_t indexTab = RawI32(sound, image + 4181 + 66);
    // A record tab block starts with a four-byte link to the next block; its entries are five
    // bytes apart. Record 0's data offset is thus at +4 and record 1's at +9.
    const int32_t blob = RawI32(sound, imageTab + 4) + 21;  // descriptor of VALUE, record 0
    const int32_t blob1 = RawI32(sound, imageTab + 9) + 21; // the same of record 1
    using Mutation = std::function<void(std::vector<uint8_t>&)>;
    // Makes a mutation that writes one 32-bit value. pos and v are captured by value, as the call
    // happens later, on a copy of the sound file.
    auto put = [](int64_t pos, int32_t v) {
        return [pos, v](std::vector<uint8_t>& b) { PutI32(b.data() + pos, v); };
    };
    // Each case with the file offset the error names: the structure that holds the fault.
    struct TCase {
        const char* what;
        Mutation mutate;
        // Where the reader reports the fault, which need not be where the bytes were changed: a
        // looping index chain is reported at its tab block, not at the altered link.
        int64_t offset;
    };
    const TCase cases[] = {
        {"truncated prefix", [](auto& b) { b.resize(3000); }, 3000},
        {"truncated heap", [](auto& b) { b.resize(b.size() / 2); }, imageTab + 4 + 427 * 5},
        {"table count 257", put(2789, 257), 2789},
        {"table count -1", put(2789, -1), 2789},
        {"table offset past the end", put(2789 + 8, 1 << 30), 2789 + 8},
        {"table offset inside the prefix", put(2789 + 12, 100), 2789 + 12},
        {"field count 96", put(info + 45, 96), info + 45},
        {"field count 0", put(info + 45, 0), info + 45},
        {"field type 8", [](auto& b) { b[3821 + 49 + 33] = 8; }, 3821 + 49 + 33},
        {"string size 0", put(info + 49 + 34, 0), info + 49 + 34},
        {"index count 9", put(image + 4177, 9), image + 4177},
        {"key field 7", put(image + 4181 + 34, 7), image + 4181 + 34},
        {"record count negative", put(image + 37, -5), image + 37},
        {"record count huge", put(image + 37, 2000000000), image + 37},
        {"record tab offset past the end", put(image + 33, 1 << 30), image + 33},
        {"record tab chain loops", put(imageTab, imageTab), imageTab},
        {"record tab chain to nowhere", put(imageTab, 12345678), imageTab},
        {"record data offset past the end", put(imageTab + 4 + 5, INT32_MAX - 3), imageTab + 4 + 5},
        {"record data offset negative", put(imageTab + 4 + 5, -1), imageTab + 4 + 5},
        {"index tab offset past the end", put(image + 4181 + 66, 1 << 30), image + 4181 + 66},
        {"first record out of range", put(image + 4181 + 70, 5000), image + 4181 + 70},
        {"index next out of range", put(indexTab + 4 + 4, 9999), indexTab + 4 + 4},
        {"index chain loops", put(indexTab + 4 + 8 + 4, 0), indexTab},
        {"index chain cut short", put(indexTab + 4 + 4, -1), indexTab},
        {"blob length past the end", put(blob + 4, 1 << 30), blob},
        {"blob length negative", put(blob + 4, -7), blob},
        {"blob offset negative", put(blob, -100), blob},
        {"blob stated length a lie", [&](auto& b) { PutI32(b.data() + RawI32(b, blob), 1 << 30); },
         RawI32(sound, blob)},
        {"record tab block inside the table header", put(image + 33, image + 100), image + 100},
        {"record tab block overlapping the one before", put(imageTab, imageTab + 8), imageTab + 8},
        {"index tab block overlapping a record tab block", put(image + 4181 + 66, imageTab + 16),
         imageTab + 16},
        {"two records sharing one blob",
         [&](auto& b) {
             // Record 1's descriptor gets both the offset and the length of record 0's. Each is
             // valid by itself, so the clash shows only once both are known, and the error names
             // the second.
             PutI32(b.data() + blob1, RawI32(b, blob));
             PutI32(b.data() + blob1 + 4, RawI32(b, blob + 4));
         },
         blob1},
        {"a blob reaching into the one before",
         [&](auto& b) { PutI32(b.data() + blob1, RawI32(b, blob) + 10); }, blob1},
    };
    for (const auto& [what, mutate, offset] : cases) {
        // A fresh copy for each case, so damage does not add up.
        std::vector<uint8_t> bytes = sound;
        mutate(bytes);
        try {
            Open(bytes);
            // Records the failure without leaving the loop, so one run reports all failing cases.
            ADD_FAILURE() << what << ": opened";
        } catch (const LeafDBDamagedException& e) {
            EXPECT_EQ(std::string(e.what()), "Database file ':memory' is damaged") << what;
            EXPECT_FALSE(e.Detail().empty());
            EXPECT_EQ(e.FileOffset(), offset) << what << ": " << e.Detail();
        } catch (const std::exception& e) {
            // Any other exception type is a failure too: damage must surface as
            // LeafDBDamagedException.
            ADD_FAILURE() << what << ": " << e.what();
        }
    }
}

} // namespace
} // namespace folivo::leafdb
