/*
 * Keeps an album encrypted inside another file: a header block, then fixed-size chunks, each
 * stored as nonce, ciphertext and tag. The password key from Derive only unwraps a random file
 * key, and the chunk and header keys are derived from that. ReadAt and WriteAt split their range
 * into chunks and get the plaintext from Chunk, which caches it in a clean and a dirty map until
 * FlushChunks encrypts the dirty ones. Flush stores chunks before the header; Sync also syncs the
 * backing file. To open an album, a caller takes cost and salt from ReadSealHeader, derives the
 * key with them and passes it to Open.
 */
#include "album/sealed_file.h"

#include <algorithm>
#include <botan/aead.h>
#include <botan/hash.h>
#include <botan/kdf.h>
#include <botan/mac.h>
#include <botan/mem_ops.h>
#include <botan/pwdhash.h>
#include <botan/system_rng.h>
#include <cstring>

namespace folivo::album {

namespace {

using folivo::leafdb::TLeafFile;

constexpr size_t kMagicSize = 16;
constexpr uint32_t kFormatVersion = 2;
constexpr uint32_t kFirstFormatVersion = 1; // chunks under XChaCha20-Poly1305; still read
constexpr size_t kNonceSize = 24;
constexpr size_t kTagSize = 16;
constexpr size_t kKeySize = 32;
// With 64 KiB chunks this is 24 + 65536 + 16 = 65576 bytes. The last chunk is stored at full size
// too, so the album's real end is known only from the length in the header.
constexpr int64_t kStoredChunk = int64_t(kNonceSize) + kSealChunkSize + int64_t(kTagSize);

// Offsets in the header.
constexpr size_t kCostAt = 24;
constexpr size_t kSaltAt = 36;
constexpr size_t kBoundEnd = 52; // bytes the wrapped key is bound to
constexpr size_t kWrapAt = 52;
constexpr size_t kWrapSize = kNonceSize + kKeySize + kTagSize;
constexpr size_t kLengthAt = kWrapAt + kWrapSize; // 124
constexpr size_t kSavesAt = kLengthAt + 8;
// The MAC covers bytes 0 to 139, so the length and the save count are authenticated. The checksum
// covers bytes 0 to 171, the MAC included, and must therefore be computed after it.
constexpr size_t kMacAt = kSavesAt + 8; // 140
constexpr size_t kChecksumAt = kMacAt + 32;
constexpr size_t kHeaderUsed = kChecksumAt + 32; // 204

// Dirty chunks wait up to 16 MiB before they are encrypted; up to 4 MiB of read ones stay.
constexpr size_t kMaxDirtyChunks = 256;
constexpr size_t kMaxCleanChunks = 64;

constexpr int64_t kMaxSize = int64_t(1) << 46; // 64 TiB: far past any album, far from overflow

// The file key's wrap; and the chunks' cipher by format version (AES-256-GCM takes the
// 24-byte nonce through GHASH; it is four times as fast as the first version's cipher where
// the processor has AES instructions).
const char* const kCipher = "ChaCha20Poly1305";
// Create passes version 2, and Open passes a version that ReadHeaderBytes has let through, so the
// second branch means version 2.
const char* ChunkCipher(uint32_t version) {
    return version == kFirstFormatVersion ? "ChaCha20Poly1305" : "AES-256/GCM";
}

// Numbers are stored low byte first whatever the processor's order: 65536 becomes 00 00 01 00.
// GetU32 starts from the highest byte to reverse this.
void PutU32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(v >> (8 * i));
}
void PutU64(uint8_t* at, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        at[i] = uint8_t(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | at[i];
    return v;
}
uint64_t GetU64(const uint8_t* at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | at[i];
    return v;
}

std::array<uint8_t, 32> Sha256(const uint8_t* data, size_t len) {
    auto hash = Botan::HashFunction::create_or_throw("SHA-256");
    hash->update(data, len);
    std::array<uint8_t, 32> out{};
    hash->final(out.data());
    return out;
}

// The lower memory bound is Argon2's own rule of 8 KiB for each lane: 4 lanes need at least 32.
// The upper bounds matter because a cost read from a header is used to derive the key before any
// key can verify that header.
bool CostAcceptable(const TSealCost& c) {
    return c.MemoryKiB >= 8 * c.Lanes && c.MemoryKiB <= kSealMaxMemoryKiB && c.Passes >= 1 &&
           c.Passes <= kSealMaxPasses && c.Lanes >= 1 && c.Lanes <= kSealMaxLanes;
}

// Rounds up, so a partly filled chunk counts: with 64 KiB chunks, size 0 gives 0, 1 and 65536 give
// 1, and 65537 gives 2.
int64_t ChunkCount(int64_t size) {
    return (size + kSealChunkSize - 1) / kSealChunkSize;
}

int64_t ChunkOffset(int64_t index) {
    return kSealHeaderSize + index * kStoredChunk;
}

[[noreturn]] void HeaderDamaged(const TLeafFile& file, const std::string& what) {
    throw TSealDamaged("The protected album '" + file.Name() + "' is damaged.", what, 0);
}

// Reads the header's used bytes; throws TSealNotSealed for a file without the magic.
std::array<uint8_t, kHeaderUsed> ReadHeaderBytes(TLeafFile& file) {
    std::array<uint8_t, kHeaderUsed> header{};
    // The magic is checked before the full header size, so a short file of another kind is
    // reported as not sealed, while one that has the magic but ends inside the header block is
    // reported as damaged.
    if (file.Size() < int64_t(kMagicSize))
        throw TSealNotSealed("'" + file.Name() + "' is not a protected album.");
    file.ReadAt(0, header.data(), kMagicSize);
    if (std::memcmp(header.data(), kSealMagic, kMagicSize) != 0)
        throw TSealNotSealed("'" + file.Name() + "' is not a protected album.");
    if (file.Size() < kSealHeaderSize)
        HeaderDamaged(file, "header cut short");
    std::vector<uint8_t> block(static_cast<size_t>(kSealHeaderSize));
    file.ReadAt(0, block.data(), block.size());
    std::copy_n(block.begin(), kHeaderUsed, header.begin());
    // The checksum needs no key, so a damaged header is found before a password is tried. Without
    // it, a flipped bit in the wrapped key would look like a wrong password in Open.
    if (Sha256(header.data(), kChecksumAt) !=
        *reinterpret_cast<const std::array<uint8_t, 32>*>(header.data() + kChecksumAt))
        HeaderDamaged(file, "header checksum");
    // Neither the checksum nor the MAC reaches past byte 203, so the rest of the block has to be
    // zero, as WriteHeader leaves it.
    if (std::any_of(block.begin() + kHeaderUsed, block.end(), [](uint8_t b) { return b != 0; }))
        HeaderDamaged(file, "bytes after the header");
    const uint32_t version = GetU32(header.data() + 16);
    if (version != kFormatVersion && version != kFirstFormatVersion)
        HeaderDamaged(file, "unknown format version");
    if (GetU32(header.data() + 20) != kSealChunkSize)
        HeaderDamaged(file, "unknown chunk size");
    return header;
}

TSealHeaderInfo InfoOf(const TLeafFile& file, const std::array<uint8_t, kHeaderUsed>& header) {
    TSealHeaderInfo info;
    info.Cost.MemoryKiB = GetU32(header.data() + kCostAt);
    info.Cost.Passes = GetU32(header.data() + kCostAt + 4);
    info.Cost.Lanes = GetU32(header.data() + kCostAt + 8);
    // Checked here so that both ReadSealHeader and Open refuse such a cost before a caller can
    // derive a key with it.
    if (!CostAcceptable(info.Cost))
        HeaderDamaged(file, "key derivation cost out of range");
    std::copy_n(header.data() + kSaltAt, kSealSaltSize, info.Salt.begin());
    return info;
}

} // namespace

bool IsSealedHead(std::string_view head) {
    return head.size() >= kMagicSize && head.substr(0, kMagicSize) == kSealMagic;
}

TSealCost DefaultSealCost() {
    return {};
}

// For a new album: the fresh random salt gives a different key even for the same password and
// cost. An existing album needs the other overload with the salt from its header, since Open
// rejects a key made with another salt.
TSealKey TSealKey::Derive(std::string_view password, const TSealCost& cost) {
    std::array<uint8_t, kSealSaltSize> salt{};
    Botan::system_rng().randomize(salt.data(), salt.size());
    return Derive(password, cost, salt);
}

TSealKey TSealKey::Derive(std::string_view password, const TSealCost& cost,
                          const std::array<uint8_t, kSealSaltSize>& salt) {
    if (!CostAcceptable(cost))
        throw folivo::leafdb::LeafDBException("The key derivation cost is out of range.");
    TSealKey key;
    key.m_cost = cost;
    key.m_salt = salt;
    auto family = Botan::PasswordHashFamily::create_or_throw("Argon2id");
    family->from_params(cost.MemoryKiB, cost.Passes, cost.Lanes)
        ->derive_key(key.m_key.data(), key.m_key.size(), password.data(), password.size(),
                     salt.data(), salt.size());
    return key;
}

TSealKey::~TSealKey() {
    Botan::secure_scrub_memory(m_key.data(), m_key.size());
}

TSealHeaderInfo ReadSealHeader(TLeafFile& file) {
    return InfoOf(file, ReadHeaderBytes(file));
}

// What the file key gives: the chunk ciphers, the header's MAC and the wrapped key as stored.
struct TSealedFile::TKeys {
    // The cipher depends on the file's version, but the wrap, the key derivation and the MAC are
    // the same for both versions.
    explicit TKeys(uint32_t version)
        : Encrypt(Botan::AEAD_Mode::create_or_throw(ChunkCipher(version), Botan::ENCRYPTION)),
          Decrypt(Botan::AEAD_Mode::create_or_throw(ChunkCipher(version), Botan::DECRYPTION)) {}
    std::unique_ptr<Botan::AEAD_Mode> Encrypt;
    std::unique_ptr<Botan::AEAD_Mode> Decrypt;
    std::unique_ptr<Botan::MessageAuthenticationCode> Mac =
        Botan::MessageAuthenticationCode::create_or_throw("HMAC(SHA-256)");
    std::array<uint8_t, kWrapSize> Wrapped{};

    // Derives two independent keys from the file key, told apart by the labels "chunk" and
    // "header" (5 and 6 bytes long). Changing a label or its length would make existing albums
    // unreadable. It must run before the ciphers or the MAC are used.
    void Use(const Botan::secure_vector<uint8_t>& fileKey,
             const std::array<uint8_t, kSealSaltSize>& salt) {
        auto hkdf = Botan::KDF::create_or_throw("HKDF(SHA-256)");
        const auto chunkKey = hkdf->derive_key(kKeySize, fileKey.data(), fileKey.size(),
                                               salt.data(), salt.size(),
                                               reinterpret_cast<const uint8_t*>("chunk"), 5);
        const auto macKey = hkdf->derive_key(kKeySize, fileKey.data(), fileKey.size(), salt.data(),
                                             salt.size(),
                                             reinterpret_cast<const uint8_t*>("header"), 6);
        Encrypt->set_key(chunkKey);
        Decrypt->set_key(chunkKey);
        Mac->set_key(macKey);
    }
};

TSealedFile::TSealedFile(std::unique_ptr<TLeafFile> backing, const TSealKey& key,
                         uint32_t version)
    : m_backing(std::move(backing)), m_cost(key.Cost()), m_salt(key.Salt()),
      m_keys(std::make_unique<TKeys>(version)), m_version(version) {}

std::unique_ptr<TSealedFile> TSealedFile::Create(std::unique_ptr<TLeafFile> backing,
                                                 const TSealKey& key) {
    // Nothing is written to the backing file here; the first Flush does that.
    std::unique_ptr<TSealedFile> file(new TSealedFile(std::move(backing), key, kFormatVersion));
    Botan::secure_vector<uint8_t> fileKey(kKeySize);
    Botan::system_rng().randomize(fileKey.data(), fileKey.size());
    file->m_keys->Use(fileKey, file->m_salt);

    // Wrap the file key under the password key, bound to the header's fixed bytes.
    std::array<uint8_t, kHeaderUsed> header{};
    // These first 52 bytes must match what WriteHeader later stores, byte for byte: Open passes
    // the stored ones as associated data, and a difference would make the unwrap fail as a wrong
    // password.
    std::memcpy(header.data(), kSealMagic, kMagicSize);
    PutU32(header.data() + 16, kFormatVersion);
    PutU32(header.data() + 20, kSealChunkSize);
    PutU32(header.data() + kCostAt, key.Cost().MemoryKiB);
    PutU32(header.data() + kCostAt + 4, key.Cost().Passes);
    PutU32(header.data() + kCostAt + 8, key.Cost().Lanes);
    std::copy(key.Salt().begin(), key.Salt().end(), header.begin() + kSaltAt);
    auto wrap = Botan::AEAD_Mode::create_or_throw(kCipher, Botan::ENCRYPTION);
    wrap->set_key(key.Bytes().data(), key.Bytes().size());
    std::array<uint8_t, kNonceSize> nonce{};
    Botan::system_rng().randomize(nonce.data(), nonce.size());
    wrap->set_associated_data(header.data(), kBoundEnd);
    wrap->start(nonce.data(), nonce.size());
    Botan::secure_vector<uint8_t> sealed = fileKey;
    // Encrypts in place and appends the tag, so 32 bytes become 48; with the nonce in front they
    // fill the 72 bytes of Wrapped.
    wrap->finish(sealed);
    std::copy(nonce.begin(), nonce.end(), file->m_keys->Wrapped.begin());
    std::copy(sealed.begin(), sealed.end(), file->m_keys->Wrapped.begin() + kNonceSize);
    // Makes Flush write a header even when no content follows, so an empty album is still a valid
    // sealed file.
    file->m_headerDirty = true;
    return file;
}

std::unique_ptr<TSealedFile> TSealedFile::Open(std::unique_ptr<TLeafFile> backing,
                                               const TSealKey& key) {
    const std::array<uint8_t, kHeaderUsed> header = ReadHeaderBytes(*backing);
    const TSealHeaderInfo info = InfoOf(*backing, header);
    // A key derived with another cost or salt cannot unwrap this file key, so it is refused before
    // any decryption.
    if (!(info.Cost == key.Cost()) || info.Salt != key.Salt())
        throw TSealWrongPassword("The password is wrong.");

    auto unwrap = Botan::AEAD_Mode::create_or_throw(kCipher, Botan::DECRYPTION);
    unwrap->set_key(key.Bytes().data(), key.Bytes().size());
    unwrap->set_associated_data(header.data(), kBoundEnd);
    unwrap->start(header.data() + kWrapAt, kNonceSize);
    Botan::secure_vector<uint8_t> fileKey(header.begin() + kWrapAt + kNonceSize,
                                          header.begin() + kWrapAt + kWrapSize);
    try {
        unwrap->finish(fileKey);
    } catch (const Botan::Integrity_Failure&) {
        throw TSealWrongPassword("The password is wrong.");
    }

    // The file keeps the version it was opened with, because its stored chunks use that version's
    // cipher and its wrapped key is bound to that number.
    std::unique_ptr<TSealedFile> file(
        new TSealedFile(std::move(backing), key, GetU32(header.data() + 16)));
    file->m_keys->Use(fileKey, file->m_salt);
    std::copy_n(header.begin() + kWrapAt, kWrapSize, file->m_keys->Wrapped.begin());
    std::array<uint8_t, 32> mac{};
    file->m_keys->Mac->update(header.data(), kMacAt);
    file->m_keys->Mac->final(mac.data());
    // The file key is already proven right by the unwrap, so a mismatch here means damage and not
    // a wrong password. It is checked before the length and save count are taken from the header.
    if (!Botan::constant_time_compare(mac.data(), header.data() + kMacAt, mac.size()))
        HeaderDamaged(*file->m_backing, "header MAC");
    file->m_size = int64_t(GetU64(header.data() + kLengthAt));
    file->m_saves = GetU64(header.data() + kSavesAt);
    file->m_storedChunks = ChunkCount(file->m_size);
    // The backing file must hold every chunk the length calls for. With 64 KiB chunks, a length of
    // 65537 needs the header block plus two stored chunks of 65576 bytes.
    if (file->m_size < 0 || file->m_size > kMaxSize ||
        file->m_backing->Size() < ChunkOffset(ChunkCount(file->m_size)))
        HeaderDamaged(*file->m_backing, "file cut short");
    return file;
}

TSealedFile::~TSealedFile() {
    try {
        Flush();
    } catch (...) { // a destructor reports nothing; Sync is where errors show
    }
    // The cached chunks are album content in the clear, so they are wiped before their memory is
    // released, even when the flush above failed.
    for (auto* chunks : {&m_dirty, &m_clean})
        for (auto& [index, plain] : *chunks)
            Botan::secure_scrub_memory(plain.data(), plain.size());
}

void TSealedFile::Damaged(const std::string& what, int64_t offset) const {
    throw TSealDamaged("The protected album '" + m_backing->Name() + "' is damaged.", what,
                       offset);
}

// A chunk's associated data: its index and the album's salt, so that it verifies nowhere else.
void TSealedFile::BindChunk(Botan::AEAD_Mode& cipher, int64_t index) const {
    // LoadChunk and StoreChunk both bind through here, so the two sides agree. A chunk copied to
    // another position fails its tag because the index differs.
    uint8_t bound[8 + kSealSaltSize];
    PutU64(bound, uint64_t(index));
    std::copy(m_salt.begin(), m_salt.end(), bound + 8);
    cipher.set_associated_data(bound, sizeof bound);
}

void TSealedFile::LoadChunk(int64_t index, std::vector<uint8_t>& plain) {
    plain.resize(kSealChunkSize);
    if (index >= m_storedChunks) {
        std::fill(plain.begin(), plain.end(), uint8_t(0)); // not written yet: a gap reads as zeros
        return;
    }
    // Decrypted where it is kept; the bytes count only once the tag has verified them.
    const int64_t at = ChunkOffset(index);
    std::array<uint8_t, kNonceSize> nonce{};
    Botan::secure_vector<uint8_t> tag(kTagSize);
    try {
        m_backing->ReadAt(at, nonce.data(), nonce.size());
        m_backing->ReadAt(at + int64_t(kNonceSize), plain.data(), plain.size());
        m_backing->ReadAt(at + int64_t(kNonceSize) + kSealChunkSize, tag.data(), tag.size());
    } catch (const folivo::leafdb::LeafDBException&) {
        Damaged("chunk missing", at);
    }
    Botan::AEAD_Mode& decrypt = *m_keys->Decrypt;
    BindChunk(decrypt, index);
    decrypt.start(nonce.data(), nonce.size());
    decrypt.process(plain.data(), plain.size());
    try {
        // The tag was read into its own buffer, so this last step has no ciphertext left and just
        // verifies what process has decrypted.
        decrypt.finish(tag, 0);
    } catch (const Botan::Integrity_Failure&) {
        // The buffer already holds decrypted but unverified bytes; they are wiped, and Chunk then
        // drops the entry, so no caller sees them.
        Botan::secure_scrub_memory(plain.data(), plain.size());
        Damaged("chunk does not verify", at);
    }
}

void TSealedFile::StoreChunk(int64_t index, const std::vector<uint8_t>& plain) {
    Botan::secure_vector<uint8_t> stored(kNonceSize);
    // A rewritten chunk is encrypted under the same key again, so it needs a new nonce each time;
    // repeating one would break the secrecy of both ciphers.
    Botan::system_rng().randomize(stored.data(), kNonceSize);
    stored.insert(stored.end(), plain.begin(), plain.end());
    Botan::AEAD_Mode& encrypt = *m_keys->Encrypt;
    BindChunk(encrypt, index);
    encrypt.start(stored.data(), kNonceSize);
    // Encrypts from offset 24 on, leaving the nonce readable in front, and appends the tag. The
    // buffer is then exactly one stored chunk and goes out in a single write.
    encrypt.finish(stored, kNonceSize);
    m_backing->WriteAt(ChunkOffset(index), stored.data(), stored.size());
}

// Returns the plaintext of one chunk, loading it if needed. An index is in at most one of the two
// maps, and the dirty one is asked first. The reference holds only until the next call of Chunk or
// a flush, which may empty the map behind it, so callers copy at once.
std::vector<uint8_t>& TSealedFile::Chunk(int64_t index, bool forWriting) {
    if (auto dirty = m_dirty.find(index); dirty != m_dirty.end())
        return dirty->second;
    auto clean = m_clean.find(index);
    if (clean == m_clean.end()) {
        // A full clean cache is emptied as a whole; nothing is lost, since these chunks can be
        // loaded again.
        if (m_clean.size() >= kMaxCleanChunks) {
            for (auto& [i, plain] : m_clean)
                Botan::secure_scrub_memory(plain.data(), plain.size());
            m_clean.clear();
        }
        clean = m_clean.emplace(index, std::vector<uint8_t>()).first;
        try {
            LoadChunk(index, clean->second);
        } catch (...) {
            m_clean.erase(clean); // asked again, it fails again
            throw;
        }
    }
    if (!forWriting)
        return clean->second;
    // The flush comes before the move, while this chunk is still in the clean map, which
    // FlushChunks does not touch; the iterator stays valid.
    if (m_dirty.size() >= kMaxDirtyChunks)
        FlushChunks();
    auto& plain = m_dirty.emplace(index, std::move(clean->second)).first->second;
    m_clean.erase(clean);
    return plain;
}

void TSealedFile::ReadAt(int64_t pos, void* buffer, size_t len) {
    // The length is subtracted from the size, not added to the position, so the comparison cannot
    // overflow for a large position.
    if (pos < 0 || int64_t(len) > m_size || pos > m_size - int64_t(len))
        throw folivo::leafdb::LeafDBException("Read past the end of '" + Name() + "'");
    auto* out = static_cast<uint8_t*>(buffer);
    while (len > 0) {
        const int64_t index = pos / kSealChunkSize;
        const size_t within = size_t(pos % kSealChunkSize);
        // With 64 KiB chunks, 10 bytes at 65530 take 6 from the end of chunk 0 and then 4 from the
        // start of chunk 1.
        const size_t n = std::min(len, size_t(kSealChunkSize) - within);
        const std::vector<uint8_t>& plain = Chunk(index, false);
        std::memcpy(out, plain.data() + within, n);
        out += n;
        pos += int64_t(n);
        len -= n;
    }
}

void TSealedFile::WriteAt(int64_t pos, const void* data, size_t len) {
    if (pos < 0 || int64_t(len) > kMaxSize || pos > kMaxSize - int64_t(len))
        throw folivo::leafdb::LeafDBException("Write past the limit of '" + Name() + "'");
    const auto* in = static_cast<const uint8_t*>(data);
    while (len > 0) {
        const int64_t index = pos / kSealChunkSize;
        const size_t within = size_t(pos % kSealChunkSize);
        const size_t n = std::min(len, size_t(kSealChunkSize) - within);
        // The chunk is loaded even when it will be overwritten completely; a part the write does
        // not cover keeps its old content, or zeros if it was not stored yet.
        std::vector<uint8_t>& plain = Chunk(index, true);
        std::memcpy(plain.data() + within, in, n);
        in += n;
        pos += int64_t(n);
        len -= n;
        // Updated for each chunk and not after the loop, because Chunk may flush in the middle of
        // a long write and FlushChunks counts stored chunks from m_size. With a stale size, chunks
        // already flushed would count as not stored, and the next flush would overwrite them with
        // zeros.
        m_size = std::max(m_size, pos);
        m_headerDirty = true;
    }
}

// Encrypts the waiting chunks, and the zero chunks of a gap a write left before them, so that
// the file always holds every chunk up to its length.
void TSealedFile::FlushChunks() {
    const std::vector<uint8_t> zeros(kSealChunkSize, 0);
    // Ten bytes written at 200000 into an empty file, with 64 KiB chunks, dirty chunk 3 alone and
    // set the size to 200010, which is 4 chunks. This loop stores chunks 0 to 2 as zeros, and the
    // next one stores chunk 3.
    for (int64_t index = m_storedChunks; index < ChunkCount(m_size); ++index)
        if (!m_dirty.contains(index))
            StoreChunk(index, zeros);
    for (auto& [index, plain] : m_dirty) {
        StoreChunk(index, plain);
        Botan::secure_scrub_memory(plain.data(), plain.size());
    }
    m_dirty.clear();
    m_storedChunks = ChunkCount(m_size);
}

void TSealedFile::WriteHeader() {
    std::vector<uint8_t> block(static_cast<size_t>(kSealHeaderSize), 0);
    std::memcpy(block.data(), kSealMagic, kMagicSize);
    PutU32(block.data() + 16, m_version);
    PutU32(block.data() + 20, kSealChunkSize);
    PutU32(block.data() + kCostAt, m_cost.MemoryKiB);
    PutU32(block.data() + kCostAt + 4, m_cost.Passes);
    PutU32(block.data() + kCostAt + 8, m_cost.Lanes);
    std::copy(m_salt.begin(), m_salt.end(), block.begin() + kSaltAt);
    std::copy(m_keys->Wrapped.begin(), m_keys->Wrapped.end(), block.begin() + kWrapAt);
    PutU64(block.data() + kLengthAt, uint64_t(m_size));
    // The count goes up with each header written, and the MAC below covers the new value.
    PutU64(block.data() + kSavesAt, ++m_saves);
    m_keys->Mac->update(block.data(), kMacAt);
    m_keys->Mac->final(block.data() + kMacAt);
    const std::array<uint8_t, 32> checksum = Sha256(block.data(), kChecksumAt);
    std::copy(checksum.begin(), checksum.end(), block.begin() + kChecksumAt);
    m_backing->WriteAt(0, block.data(), block.size());
    // Cleared only after the write has returned, so a write that throws leaves the header due for
    // the next Flush.
    m_headerDirty = false;
}

void TSealedFile::Flush() {
    // With nothing changed this writes nothing, so repeated calls, such as the destructor's after
    // an explicit Flush, do not raise the save count.
    if (!m_backing->IsReadOnly() && (m_headerDirty || !m_dirty.empty())) {
        // Chunks go first, so the header's new length is not written until the chunks it covers
        // have been handed to the backing file.
        FlushChunks();
        WriteHeader();
    }
}

void TSealedFile::Sync() {
    if (m_backing->IsReadOnly())
        return;
    Flush();
    m_backing->Sync();
}

std::vector<uint8_t> SealBytes(const std::vector<uint8_t>& plain, const TSealKey& key) {
    // The inner scope ends before the bytes are moved out, because the sealed file works on this
    // stream through a borrowed handle and its destructor may still use it.
    folivo::leafdb::TMemoryStream out("<memory>");
    {
        auto sealed = TSealedFile::Create(std::make_unique<folivo::leafdb::TBorrowedFile>(out), key);
        if (!plain.empty())
            sealed->WriteAt(0, plain.data(), plain.size());
        sealed->Flush();
    }
    return std::move(out.Bytes());
}

std::vector<uint8_t> UnsealBytes(const std::vector<uint8_t>& sealed, const TSealKey& key) {
    folivo::leafdb::TMemoryStream in("<memory>");
    in.Bytes() = sealed;
    auto file = TSealedFile::Open(std::make_unique<folivo::leafdb::TBorrowedFile>(in), key);
    // The size comes from the header, which Open has checked against its MAC and against the real
    // file size, so the allocation is bounded by the input. Damage in a chunk shows in ReadAt,
    // which throws instead of returning part of the content.
    std::vector<uint8_t> plain(size_t(file->Size()));
    if (!plain.empty())
        file->ReadAt(0, plain.data(), plain.size());
    return plain;
}

// Needs at least the whole header block, not just its 204 used bytes; a shorter buffer that starts
// with the magic is reported as cut short.
TSealHeaderInfo ReadSealHeader(const std::vector<uint8_t>& sealed) {
    folivo::leafdb::TMemoryStream in("<memory>");
    in.Bytes() = sealed;
    return ReadSealHeader(in);
}

} // namespace folivo::album
