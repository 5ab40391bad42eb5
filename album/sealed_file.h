// A protected album's file: every byte of the database under it encrypted, so that a reader
// without the password learns nothing but the file's length. TSealedFile is a file object
// (leafdb/file_object.h) over another one, so the engine and the album layer read and write
// a sealed album exactly as a plain one.
//
// Layout. A header of kSealHeaderSize bytes, then the database in chunks of kSealChunkSize
// bytes, each stored as a fresh random nonce (24 bytes), the chunk encrypted with AES-256-GCM
// (format version 2; version 1, still read, used XChaCha20-Poly1305), and its tag (16 bytes).
// The last chunk is stored whole, its tail zero.
//
//   0    "Folivo protected" (16 bytes)       the magic that file detection looks for
//   16   u32 format version (2; 1 is read as well)
//   20   u32 chunk size
//   24   u32 Argon2id memory (KiB), u32 passes, u32 lanes
//   36   salt (16 bytes)                      random per album
//   52   nonce (24) + file key wrapped (32 + 16-byte tag), the bytes 0..52 bound in
//   124  u64 database length
//   132  u64 saves (counts the header's writes; informative)
//   140  HMAC-SHA-256 of bytes 0..140 under a key drawn from the file key
//   172  SHA-256 of bytes 0..172, unkeyed: tells a damaged header from a wrong password
//   204  zeros up to kSealHeaderSize
//
// Integers are little-endian. The password key is Argon2id(password, salt) with the cost the
// header names; it unwraps the file key, which is drawn anew for every new file (so a chunk
// of one save never verifies in another). From the file key come, by HKDF-SHA-256, the chunk
// key and the header's MAC key. Each chunk's associated data is its index and the salt, so
// chunks cannot be moved, and the authenticated length means the file cannot be cut short.
//
// Costs read from a file are outside input: a header asking for more than kSealMaxMemoryKiB,
// kSealMaxPasses or kSealMaxLanes is refused before anything is allocated.
//
// Writes collect whole chunks in memory and encrypt them when too many wait, at Sync and on
// destruction; plaintext never reaches the file below. A TSealedFile is used from one thread
// at a time, as every file object.
#pragma once

#include "leafdb/file_object.h"
#include "leafdb/format.h"
#include "leafdb/leafdb_error.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Botan {
class AEAD_Mode;
} // namespace Botan

namespace folivo::album {

inline constexpr const char (&kSealMagic)[17] = folivo::leafdb::kProtectedAlbumMagic; // 16 stored
inline constexpr int64_t kSealHeaderSize = 4096;
inline constexpr uint32_t kSealChunkSize = 65536;
inline constexpr uint32_t kSealMaxMemoryKiB = 1024 * 1024; // 1 GiB
inline constexpr uint32_t kSealMaxPasses = 64;
inline constexpr uint32_t kSealMaxLanes = 16;
inline constexpr size_t kSealSaltSize = 16;

// True when head (the first bytes of a file, at least 16) starts a protected album.
bool IsSealedHead(std::string_view head);

// The cost of deriving the password key. New albums take DefaultSealCost(): 64 MiB, two
// passes, one lane (about half a second on a two-core machine).
struct TSealCost {
    uint32_t MemoryKiB = 64 * 1024;
    uint32_t Passes = 2;
    uint32_t Lanes = 1;
    bool operator==(const TSealCost&) const = default;
};
TSealCost DefaultSealCost();

// The password key of one album with its salt and cost: derived once when the album is opened
// or protected, kept while it is open so that saving asks nothing. Wiped on destruction.
class TSealKey {
public:
    // Argon2id of password with a new random salt.
    static TSealKey Derive(std::string_view password, const TSealCost& cost = DefaultSealCost());
    // Argon2id of password with the salt and cost of an existing header.
    static TSealKey Derive(std::string_view password, const TSealCost& cost,
                           const std::array<uint8_t, kSealSaltSize>& salt);
    TSealKey(const TSealKey&) = default;
    TSealKey& operator=(const TSealKey&) = default;
    ~TSealKey();
    const TSealCost& Cost() const { return m_cost; }
    const std::array<uint8_t, kSealSaltSize>& Salt() const { return m_salt; }
    const std::array<uint8_t, 32>& Bytes() const { return m_key; }

private:
    TSealKey() = default;
    TSealCost m_cost;
    std::array<uint8_t, kSealSaltSize> m_salt{};
    std::array<uint8_t, 32> m_key{};
};

// The header of a sealed file, read without the password: what an open needs to derive the
// key. Throws TSealDamaged for a header that is cut, changed or names an absurd cost, and
// TSealNotSealed when the file is not a protected album at all.
struct TSealHeaderInfo {
    TSealCost Cost;
    std::array<uint8_t, kSealSaltSize> Salt{};
};
TSealHeaderInfo ReadSealHeader(folivo::leafdb::TLeafFile& file);

class TSealNotSealed : public folivo::leafdb::LeafDBException {
public:
    using LeafDBException::LeafDBException;
};
class TSealWrongPassword : public folivo::leafdb::LeafDBException {
public:
    using LeafDBException::LeafDBException;
};
// A changed, moved or missing byte anywhere in a sealed file. A damaged header is found when
// the file is opened, a damaged chunk when it is read.
class TSealDamaged : public folivo::leafdb::LeafDBDamagedException {
public:
    using LeafDBDamagedException::LeafDBDamagedException;
};

// A whole file sealed or opened in memory (an exported program carries its album this way).
// Unseal throws as TSealedFile::Open does, and TSealDamaged for a damaged chunk.
std::vector<uint8_t> SealBytes(const std::vector<uint8_t>& plain, const TSealKey& key);
std::vector<uint8_t> UnsealBytes(const std::vector<uint8_t>& sealed, const TSealKey& key);
// The header of sealed bytes, as ReadSealHeader.
TSealHeaderInfo ReadSealHeader(const std::vector<uint8_t>& sealed);

class TSealedFile final : public folivo::leafdb::TLeafFile {
public:
    // A new, empty sealed file over backing (which should be empty): a new file key.
    static std::unique_ptr<TSealedFile> Create(std::unique_ptr<folivo::leafdb::TLeafFile> backing,
                                               const TSealKey& key);
    // An existing sealed file. Throws TSealNotSealed, TSealDamaged, or TSealWrongPassword when
    // key (derived from ReadSealHeader's salt and cost) does not unwrap the file key.
    static std::unique_ptr<TSealedFile> Open(std::unique_ptr<folivo::leafdb::TLeafFile> backing,
                                             const TSealKey& key);
    // Encrypts what waits (errors are swallowed here; call Sync to see them).
    ~TSealedFile() override;

    const std::string& Name() const override { return m_backing->Name(); }
    int64_t Size() override { return m_size; }
    void ReadAt(int64_t pos, void* buffer, size_t len) override;
    void WriteAt(int64_t pos, const void* data, size_t len) override;
    // Encrypts every waiting chunk and writes the header, leaving the syncing to the owner
    // of the file below.
    void Flush();
    // Flush, then syncs the file below.
    void Sync() override;
    bool IsReadOnly() const override { return m_backing->IsReadOnly(); }
    bool TryLock() override { return m_backing->TryLock(); }
    void Unlock() override { m_backing->Unlock(); }

    folivo::leafdb::TLeafFile& Backing() { return *m_backing; }

private:
    struct TKeys;
    TSealedFile(std::unique_ptr<folivo::leafdb::TLeafFile> backing, const TSealKey& key,
                uint32_t version);
    std::vector<uint8_t>& Chunk(int64_t index, bool forWriting);
    void BindChunk(Botan::AEAD_Mode& cipher, int64_t index) const;
    void LoadChunk(int64_t index, std::vector<uint8_t>& plain);
    void StoreChunk(int64_t index, const std::vector<uint8_t>& plain);
    void FlushChunks();
    void WriteHeader();
    [[noreturn]] void Damaged(const std::string& what, int64_t offset) const;

    std::unique_ptr<folivo::leafdb::TLeafFile> m_backing;
    TSealCost m_cost;
    std::array<uint8_t, kSealSaltSize> m_salt{};
    std::unique_ptr<TKeys> m_keys;
    uint32_t m_version;
    int64_t m_size = 0;
    int64_t m_storedChunks = 0; // chunks the file below holds
    uint64_t m_saves = 0;
    bool m_headerDirty = false;
    // Chunks written and not yet encrypted, and a few read ones, by index.
    std::map<int64_t, std::vector<uint8_t>> m_dirty;
    std::map<int64_t, std::vector<uint8_t>> m_clean;
};

} // namespace folivo::album
