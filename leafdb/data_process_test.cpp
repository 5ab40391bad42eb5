#include "leafdb/data_process.h"
#include "leafdb/format.h"
#include "leafdb/test_support.h"

#include <gtest/gtest.h>
#include <random>
#include <zlib.h>

namespace folivo::leafdb {
namespace {

TBytes Random(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    TBytes b(n);
    for (auto& x : b)
        x = static_cast<uint8_t>(rng());
    return b;
}

TBytes Text(size_t n) {
    TBytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>("the quick brown fox "[i % 20] + (i / 97) % 3);
    return b;
}

TEST(ZlibFraming, StoredForms) {
    TCompAlgo_Zlib zlib;
    EXPECT_TRUE(zlib.CompressStream({}).empty());
    EXPECT_TRUE(zlib.DecompressStream({}).empty());

    // Compressible: the length, then exactly the zlib stream that deflate's defaults give.
    const TBytes text = Text(1000);
    const TBytes packed = zlib.CompressStream(text);
    uLongf expectedLen = compressBound(1000);
    TBytes expected(expectedLen);
    ASSERT_EQ(compress2(expected.data(), &expectedLen, text.data(), 1000, Z_DEFAULT_COMPRESSION),
              Z_OK);
    EXPECT_EQ(GetI32(packed.data()), 1000);
    ASSERT_EQ(packed.size(), 4 + expectedLen);
    EXPECT_TRUE(std::equal(packed.begin() + 4, packed.end(), expected.begin()));
    EXPECT_EQ(zlib.DecompressStream(packed), text);

    // Incompressible: -n, then the bytes unchanged.
    const TBytes noise = Random(5000, 1);
    const TBytes stored = zlib.CompressStream(noise);
    ASSERT_EQ(stored.size(), noise.size() + 4);
    EXPECT_EQ(GetI32(stored.data()), -5000);
    EXPECT_TRUE(std::equal(stored.begin() + 4, stored.end(), noise.begin()));
    EXPECT_EQ(zlib.DecompressStream(stored), noise);
}

// Large blobs are judged by a sample: a JPEG-like one is stored as it is without deflating
// it; text, and a picture with a random header slice but a compressible body, are deflated.
TEST(ZlibFraming, LargeBlobsJudgedBySample) {
    TCompAlgo_Zlib zlib;
    TBytes jpeg = Random(300 * 1024, 2);
    jpeg[0] = 0xFF;
    jpeg[1] = 0xD8;
    EXPECT_TRUE(zlib.LooksIncompressible(jpeg));
    const TBytes stored = zlib.CompressStream(jpeg);
    EXPECT_EQ(GetI32(stored.data()), -static_cast<int32_t>(jpeg.size()));
    EXPECT_EQ(zlib.DecompressStream(stored), jpeg);

    TBytes mixed = Text(300 * 1024);
    const TBytes head = Random(4096, 3);
    std::copy(head.begin(), head.end(), mixed.begin());
    for (const TBytes& content : {Text(300 * 1024), mixed}) {
        EXPECT_FALSE(zlib.LooksIncompressible(content));
        const TBytes packed = zlib.CompressStream(content);
        EXPECT_GT(GetI32(packed.data()), 0);
        EXPECT_LT(packed.size(), content.size() / 2);
        EXPECT_EQ(zlib.DecompressStream(packed), content);
    }
    // Small blobs are always tried in full.
    EXPECT_FALSE(zlib.LooksIncompressible(Random(TCompAlgo_Zlib::kSampleThreshold - 1, 4)));
}

TEST(ZlibFraming, LevelMapping) {
    const std::pair<int, int> cases[] = {
        {0, 9}, {1, Z_DEFAULT_COMPRESSION}, {2, 1}, {3, 1}, {4, 0}, {-1, 0}, {200, 0}};
    for (auto [level, zlevel] : cases)
        EXPECT_EQ(TCompAlgo_Zlib::ZlibLevel(level), zlevel) << level;
}

TEST(ZlibFraming, BadStreamsAreRefused) {
    TCompAlgo_Zlib zlib;
    const TBytes good = zlib.CompressStream(Text(4000));
    auto withLength = [&](int32_t n) {
        TBytes b = good;
        PutI32(b.data(), n);
        return b;
    };
    TBytes truncated(good.begin(), good.end() - 10);
    TBytes flipped = good;
    flipped[good.size() / 2] ^= 0x55;
    const TBytes cases[] = {
        TBytes{1, 2},          // shorter than the length field
        truncated,             // stream ends early
        flipped,               // damaged stream
        withLength(3999),      // inflates past its stated length
        withLength(4001),      // stops short of it
        withLength(INT32_MAX), // would need gigabytes
    };
    for (const TBytes& c : cases)
        EXPECT_THROW(zlib.DecompressStream(c), DataDecodeException);
}

// A reader's limit stops a bomb before it inflates: deflated zeros and stored content alike.
TEST(ZlibFraming, ContentBeyondTheReadersLimitIsRefused) {
    TCompAlgo_Zlib zlib;
    const TBytes zeros = zlib.CompressStream(TBytes(1 << 20, 0));
    ASSERT_LT(zeros.size(), 5000u);
    const TBytes stored = zlib.CompressStream(Random(100000, 3));
    ASSERT_LT(GetI32(stored.data()), 0);
    EXPECT_THROW(zlib.DecompressStream(zeros, 65536), DataDecodeException);
    EXPECT_THROW(zlib.DecompressStream(stored, 99999), DataDecodeException);
    EXPECT_EQ(zlib.DecompressStream(zeros, 1 << 20).size(), size_t(1) << 20);
    EXPECT_EQ(zlib.DecompressStream(stored, 100000).size(), 100000u);
    EXPECT_GE(kMaxBlobBytes, size_t(100) * 1000 * 1000 * 4); // a 100-megapixel RGBA picture
}

TEST(Registry, NamesIgnoreCase) {
    EXPECT_NE(CreateCompressAlgo("zlib"), nullptr);
    EXPECT_EQ(CreateCompressAlgo("LZMA"), nullptr);
    for (const char* name : {"Blowfish", "TWOFISH", "gost"})
        EXPECT_NE(CreateEncryptAlgo(name), nullptr) << name;
    EXPECT_EQ(CreateEncryptAlgo("AES"), nullptr);

    TCompressMgr compress;
    EXPECT_LEAFDB_ERROR(compress.CompressStream(TBytes{1}), "General error");
    EXPECT_LEAFDB_ERROR(compress.Select("LZMA"), "Compression algorithm module 'LZMA' not found");
    TEncryptMgr encrypt;
    EXPECT_LEAFDB_ERROR(encrypt.EncryptStream(TBytes{1}), "General error");
    EXPECT_LEAFDB_ERROR(encrypt.Select("AES"), "Encryption algorithm module 'AES' not found");
}

TEST(EncryptMgr, EveryUnitStartsFromTheVector) {
    TEncryptMgr mgr;
    mgr.Select("Blowfish");
    mgr.InitKey("pw");
    uint8_t a[4] = {7, 0, 0, 0};
    uint8_t b[4] = {7, 0, 0, 0};
    mgr.EncryptBuffer(a, 4);
    mgr.EncryptBuffer(b, 4);
    EXPECT_EQ(0, std::memcmp(a, b, 4));
    // A stream in 4096-byte pieces equals one buffer operation over the whole.
    const TBytes data = Random(10000, 2);
    const TBytes streamed = mgr.EncryptStream(data);
    TBytes whole = data;
    mgr.EncryptBuffer(whole.data(), whole.size());
    EXPECT_EQ(streamed, whole);
    EXPECT_EQ(mgr.DecryptStream(streamed), data);
    std::vector<int> progress;
    mgr.OnEncryptProgress = [&](int p) { progress.push_back(p); };
    mgr.EncryptStream(data);
    EXPECT_EQ(progress, (std::vector<int>{0, 41, 82, 100, 0}));
}

} // namespace
} // namespace folivo::leafdb
