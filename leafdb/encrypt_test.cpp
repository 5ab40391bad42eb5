/*
 * Checks the engine's encryption from the bottom up: SHA-0, the raw block ciphers, the chaining of
 * Mode 0, the refusals, and the text derived from a password. Hashes and ciphers are compared with
 * published values, and the GOST cipher also with TRefGost, a second implementation kept here. The
 * Mode 0 test then combines these parts: it derives the key from TSha0 and runs RefMode0 over
 * Botan's ciphers or TRefGost. If it fails while the earlier tests pass, look first at key setup
 * or chaining.
 */
#include "leafdb/encrypt.h"
#include "leafdb/format.h"
#include "leafdb/leafdb_error.h"
#include "leafdb/sha0.h"

#include <botan/block_cipher.h>
#include <botan/hash.h>
#include <botan/hex.h>
#include <functional>
#include <gtest/gtest.h>

namespace folivo::leafdb {
namespace {

std::string Hex(const uint8_t* p, size_t n) {
    return Botan::hex_encode(p, n, false);
}

TEST(Sha0, PublishedVectors) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"abc", "0164b8a914cd2a5e74c4f7ff082c4d97f1edf880"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "d2516ee1acfa5baf33dfc1c471e438449ef134c8"},
        {std::string(1000000, 'a'), "3232affa48628a26653b5aaa44541fd90d690603"},
        {"", "f96cea198ad1dd5617ac084a3d92c6107708c0ef"},
    };
    for (const Case& c : cases) {
        const TSha0Digest d = TSha0::Hash(c.message);
        // Only the first 20 characters label a failure, so the million-character case does not
        // flood the output.
        EXPECT_EQ(Hex(d.data(), d.size()), c.digest) << c.message.substr(0, 20);
    }
}

// Feeds 300 bytes as 42 pieces of 7 and a last one of 6. As 7 does not divide SHA-0's 64-byte
// block, some pieces cross a block boundary, the first being bytes 63 to 69.
TEST(Sha0, PiecewiseUpdateEqualsOneShot) {
    const std::string text(300, 'x');
    TSha0 sha;
    for (size_t i = 0; i < text.size(); i += 7)
        sha.Update(text.data() + i, std::min<size_t>(7, text.size() - i));
    EXPECT_EQ(sha.Final(), TSha0::Hash(text));
}

// The block ciphers under the names the engine asks Botan for, against published vectors.
TEST(BlockCiphers, PublishedVectors) {
    struct Case {
        const char* cipher;
        const char* key;
        const char* plain;
        const char* encrypted;
    };
    // Key length selects the variant: the Twofish keys have 16, 24 and 32 bytes. Each plain text
    // must be exactly one block (8 bytes for Blowfish, 16 for Twofish), because it is encrypted in
    // place.
    const Case cases[] = {
        {"Blowfish", "0000000000000000", "0000000000000000", "4ef997456198dd78"},
        {"Blowfish", "ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
        {"Twofish", "00000000000000000000000000000000", "00000000000000000000000000000000",
         "9f589f5cf6122c32b6bfec2f2ae8c35a"},
        {"Twofish", "0123456789abcdeffedcba98765432100011223344556677",
         "00000000000000000000000000000000", "cfd1d2e5a9be9cdf501f13b892bd2248"},
        {"Twofish", "0123456789abcdeffedcba987654321000112233445566778899aabbccddeeff",
         "00000000000000000000000000000000", "37527be0052334b89f0cfccae87cfa20"},
    };
    for (const Case& c : cases) {
        auto cipher = Botan::BlockCipher::create_or_throw(c.cipher);
        cipher->set_key(Botan::hex_decode(c.key));
        auto block = Botan::hex_decode(c.plain);
        cipher->encrypt(block.data());
        EXPECT_EQ(Botan::hex_encode(block, false), c.encrypted) << c.cipher << " " << c.key;
    }
}

// Botan's GOST R 34.11-94 hash runs on its GOST 28147-89 core with the CryptoPro S-boxes;
// the published vectors of that hash prove the core (rounds, key order, byte order). The
// next test then checks the test-parameter S-boxes against the standard written out here.
TEST(BlockCiphers, GostCoreThroughPublishedHashVectors) {
    struct Case {
        const char* message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "981e5f3ca30c841487830f84fb433e13ac1101569b9c13584ac483234cd656c0"},
        {"This is message, length=32 bytes",
         "2cefc2f7b7bdc514e18ea57fa74ff357e7fa17d652c75f69cb1be7893ede48eb"},
    };
    for (const Case& c : cases) {
        auto hash = Botan::HashFunction::create_or_throw("GOST-34.11");
        hash->update(c.message);
        EXPECT_EQ(Botan::hex_encode(hash->final(), false), c.digest) << c.message;
    }
}

// GOST 28147-89 written out from the standard (RFC 5830) with the S-boxes of
// id-GostR3411-94-TestParamSet (RFC 4357), to check the engine's cipher object against.
struct TRefGost {
    // Row i serves the i-th group of four bits, counted from the low end of the word; swapping
    // rows changes the cipher.
    static constexpr uint8_t kSbox[8][16] = {
        {4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3},
        {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9},
        {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11},
        {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3},
        {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2},
        {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14},
        {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12},
        {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12},
    };
    uint32_t k[8];
    explicit TRefGost(const uint8_t* key) {
        for (int i = 0; i < 8; ++i)
            k[i] = static_cast<uint32_t>(GetI32(key + 4 * i));
    }
    // Substitutes each group of four bits in its own place, then rotates the word left by 11. With
    // i = 2, bits 8 to 11 of x select a column of row 2, and the entry found goes back to bits 8
    // to 11.
    static uint32_t F(uint32_t x) {
        uint32_t y = 0;
        for (int i = 0; i < 8; ++i)
            y |= static_cast<uint32_t>(kSbox[i][(x >> (4 * i)) & 15]) << (4 * i);
        return y << 11 | y >> 21;
    }
    void Encrypt(uint8_t* block) const {
        uint32_t n1 = static_cast<uint32_t>(GetI32(block));
        uint32_t n2 = static_cast<uint32_t>(GetI32(block + 4));
        for (int i = 0; i < 32; ++i) {
            // Rounds 0 to 23 use the key words forwards three times, the last eight backwards:
            // round 24 takes k[7] and round 31 takes k[0].
            const uint32_t key = i < 24 ? k[i % 8] : k[7 - i % 8];
            const uint32_t t = n2 ^ F(n1 + key);
            n2 = n1;
            n1 = t;
        }
        // The standard leaves out the exchange of halves in the last round, but the loop makes it
        // in every round. Writing n2 first undoes that last exchange.
        PutI32(block, static_cast<int32_t>(n2));
        PutI32(block + 4, static_cast<int32_t>(n1));
    }
};

TEST(BlockCiphers, GostMatchesTheStandardWithTestSboxes) {
    uint8_t key[32];
    // Gives 32 different bytes from 1 to 218, so key words taken in the wrong order would change
    // the result.
    for (int i = 0; i < 32; ++i)
        key[i] = static_cast<uint8_t>(i * 7 + 1);
    uint8_t ours[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t ref[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    auto cipher = Botan::BlockCipher::create_or_throw("GOST-28147-89(R3411_94_TestParam)");
    cipher->set_key(key, sizeof key);
    cipher->encrypt(ours);
    TRefGost(key).Encrypt(ref);
    EXPECT_EQ(Hex(ours, 8), Hex(ref, 8));
}

// Mode 0 written out plainly from its definition, over any block function.
template <typename BlockFn>
std::vector<uint8_t> RefMode0(BlockFn encryptBlock, size_t b, const std::vector<uint8_t>& in) {
    // The chain block f starts as the encryption of a block of FF bytes. Each full block is XORed
    // with f and encrypted, and the result is both the output and what is XORed into f for the
    // next block.
    std::vector<uint8_t> f(b, 0xFF);
    encryptBlock(f.data()); // the vector
    std::vector<uint8_t> out(in.size());
    size_t i = 0;
    for (; i + b <= in.size(); i += b) {
        std::vector<uint8_t> t(b);
        for (size_t j = 0; j < b; ++j)
            t[j] = in[i + j] ^ f[j];
        encryptBlock(t.data());
        for (size_t j = 0; j < b; ++j) {
            out[i + j] = t[j];
            f[j] ^= t[j];
        }
    }
    // A tail shorter than a block is XORed with the encryption of f, so the output keeps the
    // input's length without padding. With b = 8 and 13 bytes, one block is chained and 5 bytes
    // are handled here; with 16 bytes there is no tail.
    if (i < in.size()) {
        std::vector<uint8_t> t = f;
        encryptBlock(t.data());
        for (size_t j = 0; i + j < in.size(); ++j)
            out[i + j] = in[i + j] ^ t[j];
    }
    return out;
}

TEST(Encrypt, Mode0MatchesItsDefinitionForEveryCipher) {
    const std::string password = "secret";
    const TSha0Digest digest = TSha0::Hash(password);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TEncrypt>()> make;
        size_t keyLen;
    };
    const Case cases[] = {
        {"Blowfish", [] { return std::make_unique<TEnc_Blowfish>(); }, 20},
        {"Twofish", [] { return std::make_unique<TEnc_Twofish>(); }, 24},
        {"Gost", [] { return std::make_unique<TEnc_Gost>(); }, 32},
    };
    for (const Case& c : cases) {
        // The expected key is the 20-byte digest followed by zeros up to keyLen: none for
        // Blowfish, 4 for Twofish, 12 for Gost. A keyLen below 20 would make the copy overrun the
        // vector.
        std::vector<uint8_t> key(c.keyLen, 0);
        std::copy(digest.begin(), digest.end(), key.begin());
        std::function<void(uint8_t*)> block;
        std::unique_ptr<Botan::BlockCipher> botan;
        std::unique_ptr<TRefGost> gost;
        size_t b;
        if (std::string(c.name) == "Gost") {
            gost = std::make_unique<TRefGost>(key.data());
            block = [&](uint8_t* p) { gost->Encrypt(p); };
            b = 8;
        } else {
            // The case's name is also the name Botan is asked for, so it must stay one that Botan
            // knows.
            botan = Botan::BlockCipher::create_or_throw(c.name);
            botan->set_key(key);
            block = [&](uint8_t* p) { botan->encrypt(p); };
            b = botan->block_size();
        }
        // Covers empty input, tails without a full block, exact blocks, and blocks with a tail.
        // Length 8 is a whole block for the 8-byte ciphers but only a tail for Twofish.
        for (size_t len : {0, 1, 4, 7, 8, 13, 16, 33, 257}) {
            std::vector<uint8_t> plain(len);
            for (size_t i = 0; i < len; ++i)
                plain[i] = static_cast<uint8_t>(i * 31 + 5);
            auto cipher = c.make();
            cipher->InitKey(password);
            std::vector<uint8_t> enc(len);
            cipher->EncryptBuffer(plain.data(), enc.data(), len);
            EXPECT_EQ(enc, RefMode0(block, b, plain)) << c.name << " " << len;
            // Decryption must start from the same chain state as encryption did, not from where
            // encryption left it.
            cipher->ResetChain();
            std::vector<uint8_t> dec(len);
            cipher->DecryptBuffer(enc.data(), dec.data(), len);
            EXPECT_EQ(dec, plain) << c.name << " " << len;
        }
    }
}

TEST(Encrypt, Refusals) {
    TEnc_Gost gost;
    uint8_t data[8] = {};
    // Caught by hand because the message text is checked too; ADD_FAILURE reports a call that does
    // not throw.
    try {
        gost.EncryptBuffer(data, data, 8);
        ADD_FAILURE();
    } catch (const EEncryptException& e) {
        EXPECT_STREQ(e.what(), "TEnc_Gost is not initialized call Init() or InitKey() before.");
    }
    // One byte more than the 32-byte GOST key.
    const std::vector<uint8_t> longKey(33, 1);
    EXPECT_THROW(gost.Init(longKey.data(), longKey.size()), EEncryptException);
    EXPECT_THROW(gost.SetMode(1), EEncryptException);
}

TEST(CheckText, EngineBase64) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* text;
    };
    // The expected texts differ from standard Base64 where six-bit groups are zero: 41 00 00 is
    // "QQAA" in the standard but "QQ" here, and 40 is "Q==" instead of "QA==".
    const Case cases[] = {
        {{0x61, 0x62, 0x63}, "YWJj"}, {{0x41, 0x00, 0x00}, "QQ"}, {{0x40}, "Q=="},
        {{0x00, 0x00, 0x00}, ""},     {{0x61, 0x62}, "YWI="},     {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EngineBase64(c.bytes.data(), c.bytes.size()), c.text);
    // A 20-byte digest leaves remainder 2: the text ends in "=".
    const std::string text = PasswordCheckText("");
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '=');
    EXPECT_LE(text.size(), 29u);
    EXPECT_NE(PasswordCheckText("Secret"), PasswordCheckText("secret"));
}

} // namespace
} // namespace folivo::leafdb
