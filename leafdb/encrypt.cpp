/*
 * Runs Botan block ciphers under the engine's own chaining and turns passwords into keys and
 * header check texts. A key has to be set through Init or InitKey before data can be processed;
 * that also computes the starting vector. Both buffer operations then advance the same feedback
 * register, so the result for a buffer depends on what was processed since the last ResetChain.
 * The derived classes differ only in the cipher and key sizes they pass to the constructor.
 */
#include "leafdb/encrypt.h"

#include "leafdb/leafdb_error.h"

#include <botan/block_cipher.h>

namespace folivo::leafdb {

// The cipher must not be null, and the member order in the class matters: m_blockSize is read from
// m_cipher and then sizes the three buffers.
TEncrypt::TEncrypt(std::string className, std::unique_ptr<Botan::BlockCipher> cipher,
                   size_t maxKeySize, size_t cipherKeySize)
    : m_className(std::move(className)), m_cipher(std::move(cipher)),
      m_blockSize(m_cipher->block_size()), m_maxKeySize(maxKeySize), m_cipherKeySize(cipherKeySize),
      m_vector(m_blockSize, 0xFF), m_feedback(m_blockSize, 0xFF), m_scratch(m_blockSize) {}

// Defined here because the header only forward-declares Botan::BlockCipher, and unique_ptr needs
// the complete type to delete it.
TEncrypt::~TEncrypt() = default;

void TEncrypt::SetMode(int mode) {
    if (mode != 0)
        throw EEncryptException("Encryption mode " + std::to_string(mode) + " is not supported");
    m_mode = mode;
}

// An overlong key is refused before anything changes, so the previous key stays usable. After that
// the flag stays false until the vector is ready, so an exception from Botan leaves an object that
// refuses to work.
void TEncrypt::Init(const uint8_t* key, size_t len) {
    if (len > m_maxKeySize)
        throw EEncryptException("Length from Encryptionkey is invalid.\r\nKeysize for " +
                                m_className + " must be to 0-" + std::to_string(m_maxKeySize) +
                                " bytes");
    m_initialized = false;
    m_cipher->clear();
    // Pads but never cuts: with a cipher key size of 24, 20 bytes become 24 while 32 stay 32. A
    // size of 0 means no padding.
    std::vector<uint8_t> padded(std::max(m_cipherKeySize, len), 0);
    std::copy(key, key + len, padded.begin());
    m_cipher->set_key(padded.data(), padded.size());
    std::fill(m_vector.begin(), m_vector.end(), 0xFF);
    m_cipher->encrypt(m_vector.data());
    m_feedback = m_vector;
    m_initialized = true;
}

void TEncrypt::InitKey(std::string_view password) {
    const TSha0Digest digest = TSha0::Hash(password);
    Init(digest.data(), std::min(digest.size(), m_maxKeySize));
    // The digest is run through the chain once; ResetChain makes this leave no trace.
    std::vector<uint8_t> discard(digest.size());
    EncryptBuffer(digest.data(), discard.data(), digest.size());
    ResetChain();
}

void TEncrypt::CheckInitialized() const {
    if (!m_initialized)
        throw EEncryptException(m_className +
                                " is not initialized call Init() or InitKey() before.");
}

void TEncrypt::ResetChain() {
    m_feedback = m_vector;
}

void TEncrypt::EncryptBuffer(const uint8_t* src, uint8_t* dst, size_t len) {
    CheckInitialized();
    const size_t b = m_blockSize;
    // Points into the member, so the chain carries on into the next call. Only the last piece of a
    // split stream may have a length that is not a multiple of the block size, since a tail steps
    // the register differently.
    uint8_t* f = m_feedback.data();
    uint8_t* t = m_scratch.data();
    while (len >= b) {
        for (size_t i = 0; i < b; ++i)
            t[i] = src[i] ^ f[i];
        m_cipher->encrypt(t);
        for (size_t i = 0; i < b; ++i) {
            dst[i] = t[i];
            f[i] ^= t[i];
        }
        src += b;
        dst += b;
        len -= b;
    }
    if (len > 0) {
        std::copy(f, f + b, t);
        m_cipher->encrypt(t);
        for (size_t i = 0; i < len; ++i)
            dst[i] = src[i] ^ t[i];
        for (size_t i = 0; i < b; ++i)
            f[i] ^= t[i];
    }
}

void TEncrypt::DecryptBuffer(const uint8_t* src, uint8_t* dst, size_t len) {
    CheckInitialized();
    const size_t b = m_blockSize;
    uint8_t* f = m_feedback.data();
    uint8_t* t = m_scratch.data();
    while (len >= b) {
        std::copy(src, src + b, t);
        m_cipher->decrypt(t);
        for (size_t i = 0; i < b; ++i) {
            // Saved first because in-place decryption overwrites src[i] on the next line, and the
            // feedback needs the ciphertext byte.
            const uint8_t c = src[i];
            dst[i] = t[i] ^ f[i];
            f[i] ^= c;
        }
        src += b;
        dst += b;
        len -= b;
    }
    if (len > 0) {
        std::copy(f, f + b, t);
        // The tail is XORed with the encrypted register, so decryption also needs the cipher's
        // forward direction here.
        m_cipher->encrypt(t);
        for (size_t i = 0; i < len; ++i)
            dst[i] = src[i] ^ t[i];
        for (size_t i = 0; i < b; ++i)
            f[i] ^= t[i];
    }
}

// Blowfish: 160-bit key from the digest, block halves big-endian (Botan's Blowfish is the
// reference one).
TEnc_Blowfish::TEnc_Blowfish()
    : TEncrypt("TEnc_Blowfish", Botan::BlockCipher::create_or_throw("Blowfish"), 56, 0) {}

// Twofish: digest plus 4 zero bytes as a 192-bit key.
TEnc_Twofish::TEnc_Twofish()
    : TEncrypt("TEnc_Twofish", Botan::BlockCipher::create_or_throw("Twofish"), 32, 24) {}

// GOST 28147-89 with the S-boxes of the GOST R 34.11-94 test parameter set; digest plus 12
// zero bytes as the 256-bit key.
TEnc_Gost::TEnc_Gost()
    : TEncrypt("TEnc_Gost",
               Botan::BlockCipher::create_or_throw("GOST-28147-89(R3411_94_TestParam)"), 32, 32) {}

std::string EngineBase64(const uint8_t* data, size_t len) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < len; i += 3) {
        const uint32_t b0 = data[i];
        const uint32_t b1 = i + 1 < len ? data[i + 1] : 0;
        const uint32_t b2 = i + 2 < len ? data[i + 2] : 0;
        const uint32_t value = b0 << 16 | b1 << 8 | b2;
        int digits[4] = {static_cast<int>(value >> 18 & 63), static_cast<int>(value >> 12 & 63),
                         static_cast<int>(value >> 6 & 63), static_cast<int>(value & 63)};
        // Trailing zero digits are dropped, but leading ones are kept as 'A': the single byte 1
        // gives digits 0, 16, 0, 0 and so "AQ==". For a zero group last ends at -1 and nothing is
        // emitted.
        int last = 3;
        while (last >= 0 && digits[last] == 0)
            --last;
        for (int d = 0; d <= last; ++d)
            out += kAlphabet[digits[d]];
    }
    if (len % 3 == 1)
        out += "==";
    else if (len % 3 == 2)
        out += "=";
    return out;
}

std::string PasswordCheckText(std::string_view password) {
    const TSha0Digest digest = TSha0::Hash(password);
    return EngineBase64(digest.data(), digest.size());
}

} // namespace folivo::leafdb
