#include "leafdb/buffered_file.h"
#include "leafdb/leafdb_error.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace folivo::leafdb {
namespace {

using TModel = std::vector<uint8_t>;

std::vector<uint8_t> Bytes(std::mt19937& rng, size_t n) {
    std::vector<uint8_t> b(n);
    for (auto& x : b)
        x = static_cast<uint8_t>(rng());
    return b;
}

// A length that is small (a record), crosses a page or two, or goes past the cache
// (a blob).
size_t Length(std::mt19937& rng) {
    switch (rng() % 8) {
    case 0:
        return TBufferedFile::kPageSize + rng() % TBufferedFile::kPageSize;
    case 1:
        return TBufferedFile::kDirectThreshold + rng() % 4096;
    default:
        return 1 + rng() % 600;
    }
}

// Random writes, appends and reads through the page buffer, against a plain byte vector.
// The file grows past what the cache holds, so pages are evicted and reloaded; after every
// flush the medium holds exactly the model.
TEST(BufferedFile, BehavesLikeAByteVector) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 rng(seed);
        TMemoryStream medium;
        TModel model;
        auto buffer = std::make_unique<TBufferedFile>(medium);
        for (int step = 0; step < 1500; ++step) {
            const unsigned op = rng() % 10;
            const size_t len = Length(rng);
            const int64_t size = static_cast<int64_t>(model.size());
            if (op < 3 || model.empty()) { // append, sometimes zeros
                const std::vector<uint8_t> data =
                    op == 0 ? std::vector<uint8_t>(len, 0) : Bytes(rng, len);
                const int64_t at =
                    op == 0 ? buffer->AppendZeros(len) : buffer->Append(data.data(), data.size());
                ASSERT_EQ(at, size);
                model.insert(model.end(), data.begin(), data.end());
            } else if (op < 6) { // write in place, possibly growing the end
                const int64_t pos = static_cast<int64_t>(rng() % (model.size() + 1));
                const std::vector<uint8_t> data = Bytes(rng, len);
                buffer->Write(pos, data.data(), data.size());
                if (pos + len > model.size())
                    model.resize(pos + len);
                std::copy(data.begin(), data.end(), model.begin() + pos);
            } else if (op < 9) { // read, through each of the three ways
                const size_t n = std::min<size_t>(len, model.size());
                const int64_t pos = static_cast<int64_t>(rng() % (model.size() - n + 1));
                const TModel expected(model.begin() + pos, model.begin() + pos + n);
                std::vector<uint8_t> got(n);
                if (op == 6) {
                    buffer->Read(pos, got.data(), n);
                } else if (op == 7) {
                    buffer->ReadPassing(pos, got.data(), n);
                } else if (const uint8_t* in = buffer->Contiguous(pos, n)) {
                    got.assign(in, in + n);
                } else {
                    got = buffer->Read(pos, n);
                }
                ASSERT_EQ(got, expected) << "seed " << seed << " step " << step;
            } else { // flush; now and then start over from the medium
                buffer->Flush();
                ASSERT_EQ(medium.Bytes(), model) << "seed " << seed << " step " << step;
                if (rng() % 2) {
                    buffer->Reset();
                } else {
                    buffer.reset();
                    buffer = std::make_unique<TBufferedFile>(medium);
                }
            }
            ASSERT_EQ(buffer->Size(), static_cast<int64_t>(model.size()));
        }
        EXPECT_GT(model.size(), TBufferedFile::kPageSize * TBufferedFile::kMaxPages);
        buffer->Flush();
        EXPECT_EQ(medium.Bytes(), model);
    }
}

TEST(BufferedFile, RefusesReadsPastTheEndAndWritesPastIt) {
    TMemoryStream medium;
    TBufferedFile buffer(medium);
    buffer.Append("abcdef", 6);
    uint8_t out[8];
    const std::pair<int64_t, size_t> bad[] = {{0, 7}, {6, 1}, {-1, 1}, {INT64_MAX - 2, 4}};
    for (const auto& [pos, len] : bad) {
        try {
            buffer.Read(pos, out, len);
            ADD_FAILURE() << pos << "+" << len << " read";
        } catch (const LeafDBDamagedException& e) {
            EXPECT_EQ(e.FileOffset(), pos);
        }
    }
    EXPECT_THROW(buffer.Write(7, "x", 1), LeafDBException);
    buffer.Read(6, out, 0); // an empty read at the end is fine
    EXPECT_EQ(buffer.Contiguous(2, 3)[0], 'c');
}

} // namespace
} // namespace folivo::leafdb
