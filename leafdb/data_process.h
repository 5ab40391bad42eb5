// Compression and encryption of stored data: the algorithm classes, the process-wide
// registry that resolves the names in a database header, and the per-database managers.
//
// ZLIB framing of one blob (TCompAlgo_Zlib):
//   empty content           -> 0 bytes
//   otherwise               -> i32 LE content length n, then the zlib stream (RFC 1950)
//   stream not shorter than -> i32 LE -n, then the content unchanged
//   the content, or sample
//   slices of a large blob
//   do not shrink
//
// Level mapping: 0 -> zlib 9, 1 -> zlib default, 2 and 3 -> zlib 1, anything else -> 0.
// Every database compresses at level 1; the level byte in the header is never applied.
//
// Threading: an algorithm object carries state (the cipher's feedback register), so one
// database's managers are used under that database's critical section (TLeafDBFileIO).
#pragma once

#include "leafdb/encrypt.h"
#include "leafdb/leafdb_error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace folivo::leafdb {

using TBytes = std::vector<uint8_t>;
using TOnProgressEvent = std::function<void(int percent)>;

// The most a blob's content may grow to when it is read back, unless the reader asks for
// less: what a picture of 100 megapixels at four bytes a pixel takes. A stored length beyond
// the reader's limit is refused before anything is inflated, so a small blob cannot make a
// reader allocate or inflate gigabytes.
inline constexpr size_t kMaxBlobBytes = 100u * 1000u * 1000u * 4u;

// Stored data that cannot be decoded (bad zlib stream, wrong stated length). The reader
// that knows the file turns it into a damaged-file error.
class DataDecodeException : public LeafDBException {
public:
    using LeafDBException::LeafDBException;
};

class TDataProcessAlgo {
public:
    virtual ~TDataProcessAlgo() = default;
    TOnProgressEvent OnEncodeProgress;
    TOnProgressEvent OnDecodeProgress;
};

class TCompressAlgo : public TDataProcessAlgo {
public:
    int Level() const { return m_level; }
    void SetLevel(int level) { m_level = level; }
    virtual TBytes CompressStream(std::span<const uint8_t> source) = 0;
    // Content longer than limit is refused (DataDecodeException) before it is inflated.
    virtual TBytes DecompressStream(std::span<const uint8_t> source,
                                    size_t limit = kMaxBlobBytes) = 0;

protected:
    int m_level = 1;
};

class TCompAlgo_Zlib final : public TCompressAlgo {
public:
    // Content of at least kSampleThreshold bytes whose sample slices have an order-0 entropy
    // above 8 * kSampleGain bits per byte is stored as it is, without deflating the whole.
    static constexpr size_t kSampleThreshold = 64 * 1024;
    static constexpr size_t kSampleSlices = 4;
    static constexpr size_t kSampleSlice = 4096;
    static constexpr double kSampleGain = 0.97;

    TBytes CompressStream(std::span<const uint8_t> source) override;
    bool LooksIncompressible(std::span<const uint8_t> source) const;
    // Throws DataDecodeException when the stream is bad, does not inflate to exactly the
    // stated length, or states a length beyond limit.
    TBytes DecompressStream(std::span<const uint8_t> source, size_t limit = kMaxBlobBytes) override;
    static int ZlibLevel(int level);
};

class TEncryptAlgo : public TDataProcessAlgo {
public:
    virtual int Mode() const = 0;
    virtual void SetMode(int mode) = 0;
    virtual void InitKey(std::string_view password) = 0;
    virtual void ResetChain() = 0;
    virtual void EncryptBuffer(const uint8_t* src, uint8_t* dst, size_t len) = 0;
    virtual void DecryptBuffer(const uint8_t* src, uint8_t* dst, size_t len) = 0;
    // Pieces of 4096 bytes through the buffer operation, no ResetChain in between (the same
    // as one buffer operation over the whole stream); progress 0, then per piece, then 0.
    TBytes EncryptStream(std::span<const uint8_t> source);
    TBytes DecryptStream(std::span<const uint8_t> source);
};

// Forwards to one owned cipher.
class TEncAlgo_Base : public TEncryptAlgo {
public:
    int Mode() const override { return m_cipher->Mode(); }
    void SetMode(int mode) override { m_cipher->SetMode(mode); }
    void InitKey(std::string_view password) override { m_cipher->InitKey(password); }
    void ResetChain() override { m_cipher->ResetChain(); }
    void EncryptBuffer(const uint8_t* src, uint8_t* dst, size_t len) override {
        m_cipher->EncryptBuffer(src, dst, len);
    }
    void DecryptBuffer(const uint8_t* src, uint8_t* dst, size_t len) override {
        m_cipher->DecryptBuffer(src, dst, len);
    }
    TEncrypt& Cipher() { return *m_cipher; }

protected:
    explicit TEncAlgo_Base(std::unique_ptr<TEncrypt> cipher) : m_cipher(std::move(cipher)) {}

private:
    std::unique_ptr<TEncrypt> m_cipher;
};

class TEncAlgo_Blowfish final : public TEncAlgo_Base {
public:
    TEncAlgo_Blowfish() : TEncAlgo_Base(std::make_unique<TEnc_Blowfish>()) {}
};
class TEncAlgo_Twofish final : public TEncAlgo_Base {
public:
    TEncAlgo_Twofish() : TEncAlgo_Base(std::make_unique<TEnc_Twofish>()) {}
};
class TEncAlgo_Gost final : public TEncAlgo_Base {
public:
    TEncAlgo_Gost() : TEncAlgo_Base(std::make_unique<TEnc_Gost>()) {}
};

// The registry: names looked up without regard to ASCII case. Filled once (on first use)
// and only read afterwards. Returns null for an unknown name.
std::unique_ptr<TCompressAlgo> CreateCompressAlgo(std::string_view name);
std::unique_ptr<TEncryptAlgo> CreateEncryptAlgo(std::string_view name);

// Holds the selected algorithm of one kind for one open database.
class TCompressMgr {
public:
    // Throws "Compression algorithm module '%s' not found" for an unknown name.
    void Select(const std::string& name);
    bool HasAlgo() const { return m_algo != nullptr; }
    TBytes CompressStream(std::span<const uint8_t> source);
    TBytes DecompressStream(std::span<const uint8_t> source, size_t limit = kMaxBlobBytes);
    TOnProgressEvent OnCompressProgress;
    TOnProgressEvent OnUncompressProgress;

private:
    TCompressAlgo& Algo();
    std::string m_name;
    std::unique_ptr<TCompressAlgo> m_algo;
};

class TEncryptMgr {
public:
    // Throws "Encryption algorithm module '%s' not found" for an unknown name.
    void Select(const std::string& name);
    bool HasAlgo() const { return m_algo != nullptr; }
    void SetMode(int mode);
    void InitKey(std::string_view password);
    // Every operation ends with ResetChain: each unit starts from the same chaining state.
    void EncryptBuffer(uint8_t* data, size_t len);
    void DecryptBuffer(uint8_t* data, size_t len);
    TBytes EncryptStream(std::span<const uint8_t> source);
    TBytes DecryptStream(std::span<const uint8_t> source);
    TOnProgressEvent OnEncryptProgress;
    TOnProgressEvent OnDecryptProgress;

private:
    TEncryptAlgo& Algo();
    std::string m_name;
    std::unique_ptr<TEncryptAlgo> m_algo;
};

} // namespace folivo::leafdb
