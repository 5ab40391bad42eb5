#include "leafdb/buffered_file.h"
#include "leafdb/format.h"
#include "leafdb/leafdb_error.h"

#include <gtest/gtest.h>
#include <mutex>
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

// A memory medium that lets the buffer's writer thread write it (as a disk file does), and
// fails every write once told to.
class TThreadedMemory final : public TLeafFile {
public:
    const std::string& Name() const override { return m_stream.Name(); }
    int64_t Size() override {
        std::lock_guard guard(m_mutex);
        return m_stream.Size();
    }
    void ReadAt(int64_t pos, void* buffer, size_t len) override {
        std::lock_guard guard(m_mutex);
        m_stream.ReadAt(pos, buffer, len);
    }
    void WriteAt(int64_t pos, const void* data, size_t len) override {
        std::lock_guard guard(m_mutex);
        if (m_fail)
            throw LeafDBException("Cannot write file " + Name() + ": disk full");
        m_stream.WriteAt(pos, data, len);
    }
    void Sync() override {}
    bool WritesFromAnyThread() const override { return true; }
    bool IsReadOnly() const override { return false; }
    bool TryLock() override { return true; }
    void Unlock() override {}

    std::vector<uint8_t> Bytes() {
        std::lock_guard guard(m_mutex);
        return m_stream.Bytes();
    }
    void FailWrites() {
        std::lock_guard guard(m_mutex);
        m_fail = true;
    }

private:
    std::mutex m_mutex;
    TMemoryStream m_stream;
    bool m_fail = false;
};

// Random writes, appends and reads through the page buffer, against a plain byte vector.
// The file grows past what the cache holds, so pages are evicted and reloaded; after every
// flush the medium holds exactly the model. Run on a medium the buffer writes itself and on
// one it hands the writes of a full cache to its writer thread for.
template <typename TMedium> void BehavesLikeAByteVector() {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 rng(seed);
        TMedium medium;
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
                // Now and then built in the page itself, as a record is.
                if (uint8_t* in = op == 5 ? buffer->WriteInPlace(pos, data.size()) : nullptr)
                    std::copy(data.begin(), data.end(), in);
                else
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

TEST(BufferedFile, BehavesLikeAByteVector) {
    BehavesLikeAByteVector<TMemoryStream>();
}

TEST(BufferedFile, BehavesLikeAByteVectorWithItsWriterThread) {
    BehavesLikeAByteVector<TThreadedMemory>();
}

// Appends past the cache, each followed by a change to the first page (as a table's record
// count is), so that pages are written again while the writer thread still writes them.
TEST(BufferedFile, PagesWrittenAgainWhileTheWriterHoldsThem) {
    TThreadedMemory medium;
    TModel model;
    TBufferedFile buffer(medium);
    std::mt19937 rng(7);
    for (uint32_t n = 0; model.size() < 3 * TBufferedFile::kPageSize * TBufferedFile::kMaxPages;
         ++n) {
        const std::vector<uint8_t> row = Bytes(rng, 560);
        buffer.Append(row.data(), row.size());
        model.insert(model.end(), row.begin(), row.end());
        uint8_t count[4];
        PutI32(count, static_cast<int32_t>(n));
        buffer.Write(40, count, 4);
        std::copy(count, count + 4, model.begin() + 40);
        // A row written back into the last appended rows, as a record tab item is.
        const int64_t back = static_cast<int64_t>(model.size()) - 1 - rng() % 200000;
        if (back >= 0) {
            buffer.Write(back, &count[0], 1);
            model[static_cast<size_t>(back)] = count[0];
        }
    }
    buffer.Flush();
    EXPECT_EQ(medium.Bytes(), model);
}

// A write of the writer thread that fails is thrown by the next flush, and by every one after.
TEST(BufferedFile, AFailedWriteOfTheWriterThreadIsThrown) {
    TThreadedMemory medium;
    TBufferedFile buffer(medium);
    std::mt19937 rng(3);
    const std::vector<uint8_t> row = Bytes(rng, 4096);
    buffer.Append(row.data(), row.size());
    buffer.Flush();
    medium.FailWrites();
    // Past the cache: the full cache goes to the writer, which fails.
    while (buffer.Size() < 2 * TBufferedFile::kPageSize * TBufferedFile::kMaxPages)
        buffer.Append(row.data(), row.size());
    EXPECT_THROW(buffer.Flush(), LeafDBException);
    EXPECT_THROW(buffer.Flush(), LeafDBException);
    EXPECT_THROW(buffer.Sync(), LeafDBException);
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
