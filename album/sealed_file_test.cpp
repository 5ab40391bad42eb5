#include "album/sealed_file.h"
#include "leafdb/test_support.h"

#include <algorithm>
#include <botan/hash.h>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace folivo::album {
namespace {

using folivo::leafdb::TMemoryStream;

// The cheapest cost the reader accepts, so that tests derive keys in a moment.
const TSealCost kCheap{8, 1, 1};

// A sealed file over a memory stream the test keeps, to look at and damage its bytes.
struct TSealedStream {
    explicit TSealedStream(const TSealKey& key) : Key(key) {}
    std::unique_ptr<TSealedFile> Create() {
        return TSealedFile::Create(std::make_unique<folivo::leafdb::TBorrowedFile>(Stream), Key);
    }
    std::unique_ptr<TSealedFile> Open() { return TSealedFile::Open(std::make_unique<folivo::leafdb::TBorrowedFile>(Stream), Key); }
    std::string Bytes() const { return {Stream.Bytes().begin(), Stream.Bytes().end()}; }

    TSealKey Key;
    TMemoryStream Stream{"album.fvl"};
};

std::string ReadAll(folivo::leafdb::TLeafFile& file) {
    std::string all(size_t(file.Size()), '\0');
    file.ReadAt(0, all.data(), all.size());
    return all;
}

// Writes at scattered places (inside a chunk, across chunk borders, past the end leaving a
// gap, over earlier writes), more than the chunks that wait in memory, then reads the file
// back, once more through a new open: the same bytes as a plain model of the writes.
TEST(SealedFile, ReadsBackWhatWasWrittenAnywhere) {
    TSealedStream sealed(TSealKey::Derive("secret", kCheap));
    std::string model;
    std::mt19937 random(7);
    {
        auto file = sealed.Create();
        auto write = [&](int64_t at, size_t len) {
            std::string data(len, '\0');
            for (char& c : data)
                c = char('a' + random() % 26);
            file->WriteAt(at, data.data(), len);
            if (model.size() < size_t(at) + len)
                model.resize(size_t(at) + len, '\0');
            model.replace(size_t(at), len, data);
        };
        write(0, 100);
        write(kSealChunkSize - 10, 30);            // across a border
        write(40 * int64_t(kSealChunkSize) + 5, 7); // a gap of zero chunks before it
        write(3, 2 * kSealChunkSize);              // over earlier bytes
        for (int i = 0; i < 300; ++i)              // more chunks than wait in memory
            write(int64_t(random() % (400 * kSealChunkSize)), 1 + random() % 5000);
        EXPECT_EQ(ReadAll(*file), model);
        file->Sync();
        write(17, 4); // after a sync, kept by the next one
        file->Sync();
    }
    auto again = sealed.Open();
    EXPECT_EQ(again->Size(), int64_t(model.size()));
    EXPECT_EQ(ReadAll(*again), model);
    EXPECT_THROW(again->ReadAt(again->Size() - 1, model.data(), 2),
                 folivo::leafdb::LeafDBException);
}

// The engine over a sealed file: a database with a note in it opens again, and nothing of the
// note or the table's name is in the bytes on disk.
TEST(SealedFile, CarriesADatabaseAndShowsNothingOfIt) {
    using namespace folivo::leafdb;
    using namespace folivo::leafdb::testing;
    TSealedStream sealed(TSealKey::Derive("secret", kCheap));
    {
        auto file = sealed.Create();
        ASSERT_TRUE(TLeafDBFileIO::CreateDatabase(*file, Options(false)));
        {
            auto db = TLeafDBFileIO::OpenStream(*file);
            db->AddTable("NOTES", InfoFields());
            TLeafTableIO notes(*db, "NOTES");
            notes.OpenTable();
            TRecordBuffer r(notes.FieldDefs());
            r.SetText(0, "TITLE");
            r.SetText(1, "Harbour at dusk");
            notes.AppendRecord(r.Items(), false);
            db->Flush();
        }
        file->Sync();
        EXPECT_NE(ReadAll(*file).find("Harbour at dusk"), std::string::npos);
    }
    for (const char* secret : {"Harbour at dusk", "NOTES", "TITLE"})
        EXPECT_EQ(sealed.Bytes().find(secret), std::string::npos) << secret;
    EXPECT_TRUE(IsSealedHead(sealed.Bytes()));
    auto again = sealed.Open();
    auto db = TLeafDBFileIO::OpenStream(*again);
    TLeafTableIO notes(*db, "NOTES");
    notes.OpenTable();
    EXPECT_EQ(notes.Header().recordCount, 1);
    EXPECT_NE(ReadAll(*again).find("Harbour at dusk"), std::string::npos);
}

TEST(SealedFile, TellsAWrongPasswordFromAPlainFile) {
    TSealedStream sealed(TSealKey::Derive("right", kCheap));
    {
        auto file = sealed.Create();
        file->WriteAt(0, "x", 1);
        file->Sync();
    }
    const TSealHeaderInfo info = ReadSealHeader(sealed.Stream);
    EXPECT_EQ(info.Cost, kCheap);
    EXPECT_EQ(info.Salt, sealed.Key.Salt());
    sealed.Key = TSealKey::Derive("wrong", info.Cost, info.Salt);
    EXPECT_THROW(sealed.Open(), TSealWrongPassword);
    sealed.Key = TSealKey::Derive("right", info.Cost, info.Salt);
    EXPECT_NO_THROW(sealed.Open());

    TMemoryStream plain;
    plain.WriteAt(0, "LeafDB database, not protected", 30);
    EXPECT_THROW(ReadSealHeader(plain), TSealNotSealed);
    EXPECT_FALSE(IsSealedHead("LeafDB database, not protected"));
}

// Every kind of damage is refused as damage, before any byte of the album is handed out: at
// the open for the header and the length, at the read for a chunk.
TEST(SealedFile, RefusesEveryChangedMovedOrMissingByte) {
    TSealedStream sealed(TSealKey::Derive("secret", kCheap));
    {
        auto file = sealed.Create();
        std::string data(3 * kSealChunkSize + 100, 'q');
        file->WriteAt(0, data.data(), data.size());
        file->Sync();
    }
    const std::vector<uint8_t> good = sealed.Stream.Bytes();
    const int64_t stored = 24 + kSealChunkSize + 16;
    const int64_t chunk1 = kSealHeaderSize + stored;
    struct Case {
        const char* Name;
        std::function<void(std::vector<uint8_t>&)> Damage;
    };
    auto flip = [](int64_t at) { return [at](std::vector<uint8_t>& b) { b[size_t(at)] ^= 1; }; };
    const Case cases[] = {
        {"version", flip(16)},
        {"cost", flip(24)},
        {"salt", flip(40)},
        {"wrapped key", flip(80)},
        {"length", flip(124)},
        {"header MAC", flip(150)},
        {"checksum", flip(180)},
        {"header padding", flip(3000)},
        {"chunk nonce", flip(chunk1 + 3)},
        {"chunk body", flip(chunk1 + 24 + 1000)},
        {"chunk tag", flip(chunk1 + stored - 1)},
        {"chunks swapped",
         [&](std::vector<uint8_t>& b) {
             std::swap_ranges(b.begin() + chunk1, b.begin() + chunk1 + stored,
                              b.begin() + chunk1 + stored);
         }},
        {"last chunk cut", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
        {"header cut", [](std::vector<uint8_t>& b) { b.resize(100); }},
    };
    for (const Case& c : cases) {
        sealed.Stream.Bytes() = good;
        c.Damage(sealed.Stream.Bytes());
        std::unique_ptr<TSealedFile> file;
        // Read twice: a file kept open (a packed album's pictures) is asked again, and a
        // chunk that failed once must never come back as zeros or half-checked bytes.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                if (!file)
                    file = sealed.Open();
                ReadAll(*file);
                ADD_FAILURE() << c.Name << ": no error at read " << attempt;
            } catch (const TSealDamaged& e) {
                EXPECT_NE(std::string(e.what()).find("is damaged"), std::string::npos) << c.Name;
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.Name << ": " << e.what();
            }
        }
    }
}

// A header that names a cost far past the limits, checksum and all made to fit, is refused
// before the derivation it asks for is run (a run of 4 GiB would fail the sanitizers' limit).
TEST(SealedFile, RefusesAnAbsurdCostAtOnce) {
    TSealedStream sealed(TSealKey::Derive("secret", kCheap));
    sealed.Create()->Sync();
    std::vector<uint8_t>& b = sealed.Stream.Bytes();
    for (uint32_t memoryKiB : {kSealMaxMemoryKiB + 1, 0xFFFFFFFFu}) {
        for (int i = 0; i < 4; ++i)
            b[24 + i] = uint8_t(memoryKiB >> (8 * i));
        // The unkeyed checksum anyone can recompute.
        auto hash = Botan::HashFunction::create_or_throw("SHA-256");
        hash->update(b.data(), 172);
        hash->final(b.data() + 172);
        EXPECT_THROW(ReadSealHeader(sealed.Stream), TSealDamaged);
        EXPECT_THROW(TSealKey::Derive("x", TSealCost{memoryKiB, 1, 1}),
                     folivo::leafdb::LeafDBException);
    }
}

} // namespace
} // namespace folivo::album
