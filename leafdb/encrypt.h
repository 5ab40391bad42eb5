// Block ciphers of the engine, their chaining mode, the key made from a password and the
// password check text.
//
// The block transforms come from Botan 2 (Blowfish, Twofish, GOST 28147-89 with the
// GOST R 34.11-94 test S-boxes); the key derivation and the chaining are ours, because the
// file format fixes them:
//
//   InitKey(password): key = SHA-0(password) (20 bytes), zero-padded to the cipher's key
//   length (Twofish 24, Gost 32). Vector := E(FF..FF) under that key; F := vector.
//
//   Mode 0, block size B, feedback register F:
//     encrypt full block P:  C = E(P xor F); F = C xor F
//     decrypt full block C:  P = D(C) xor F; F = C xor F
//     tail of r < B bytes:   T = E(F); out = in xor T[0..r); F = T xor F   (both ways)
//
//   ResetChain sets F back to the vector; the managers call it after every unit, so each
//   field value, blob and the reserved block starts from the same state. Lengths never
//   change.
#pragma once

#include "leafdb/sha0.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Botan {
class BlockCipher;
}

namespace folivo::leafdb {

class TEncrypt {
public:
    virtual ~TEncrypt();
    const std::string& ClassName() const { return m_className; }
    size_t BlockSize() const { return m_blockSize; }
    size_t MaxKeySize() const { return m_maxKeySize; }
    int Mode() const { return m_mode; }
    void SetMode(int mode);

    // Sets the key; throws EEncryptException for a key longer than MaxKeySize().
    void Init(const uint8_t* key, size_t len);
    void InitKey(std::string_view password);
    bool IsInitialized() const { return m_initialized; }

    // In place is allowed (src == dst). Throws EEncryptException before a key was set.
    void EncryptBuffer(const uint8_t* src, uint8_t* dst, size_t len);
    void DecryptBuffer(const uint8_t* src, uint8_t* dst, size_t len);
    void ResetChain();

protected:
    TEncrypt(std::string className, std::unique_ptr<Botan::BlockCipher> cipher, size_t maxKeySize,
             size_t cipherKeySize);

private:
    void CheckInitialized() const;

    std::string m_className;
    std::unique_ptr<Botan::BlockCipher> m_cipher;
    size_t m_blockSize;
    size_t m_maxKeySize;
    size_t m_cipherKeySize; // the key length handed to the block cipher (zero-padded)
    int m_mode = 0;
    bool m_initialized = false;
    std::vector<uint8_t> m_vector;   // the initial chaining value
    std::vector<uint8_t> m_feedback; // the running chaining value
    std::vector<uint8_t> m_scratch;
};

class TEnc_Blowfish final : public TEncrypt {
public:
    TEnc_Blowfish();
};
class TEnc_Twofish final : public TEncrypt {
public:
    TEnc_Twofish();
};
class TEnc_Gost final : public TEncrypt {
public:
    TEnc_Gost();
};

// The engine's Base64 variant: groups of three bytes (missing bytes count as 0), each group
// emits its 6-bit digits up to the last non-zero one (a zero group emits nothing), then "=="
// or "=" for an input length of 1 or 2 modulo 3.
std::string EngineBase64(const uint8_t* data, size_t len);
// The text stored in the database header for a password: EngineBase64(SHA-0(password)).
std::string PasswordCheckText(std::string_view password);

} // namespace folivo::leafdb
