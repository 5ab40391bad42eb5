/*
 * Computes a 20-byte digest over input fed in pieces of any length. Update gathers bytes in a
 * 64-byte buffer and passes each full buffer to Block, which mixes it into the five state words;
 * Final adds the padding and writes those words out. State carries over between calls, so Final
 * comes once, after the last Update, and Hash runs the whole sequence for one string.
 */
#include "leafdb/sha0.h"

#include <cstring>

namespace folivo::leafdb {

namespace {
inline uint32_t Rol(uint32_t x, int n) {
    return x << n | x >> (32 - n);
}
} // namespace

TSha0::TSha0() : m_h{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0}, m_buffer{} {}

void TSha0::Block(const uint8_t* block) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = static_cast<uint32_t>(block[4 * i]) << 24 |
               static_cast<uint32_t>(block[4 * i + 1]) << 16 |
               static_cast<uint32_t>(block[4 * i + 2]) << 8 | block[4 * i + 3];
    // SHA-1 rotates this by one bit; SHA-0 does not.
    for (int i = 16; i < 80; ++i)
        w[i] = w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16];
    uint32_t a = m_h[0], b = m_h[1], c = m_h[2], d = m_h[3], e = m_h[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const uint32_t t = Rol(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rol(b, 30);
        b = a;
        a = t;
    }
    m_h[0] += a;
    m_h[1] += b;
    m_h[2] += c;
    m_h[3] += d;
    m_h[4] += e;
}

void TSha0::Update(const void* data, size_t len) {
    const auto* in = static_cast<const uint8_t*>(data);
    m_length += len;
    while (len > 0) {
        const size_t n = std::min(len, sizeof m_buffer - m_buffered);
        std::memcpy(m_buffer + m_buffered, in, n);
        m_buffered += n;
        in += n;
        len -= n;
        // A full buffer is consumed at once, so m_buffered stays below 64 between calls and n is
        // at least 1.
        if (m_buffered == sizeof m_buffer) {
            Block(m_buffer);
            m_buffered = 0;
        }
    }
}

TSha0Digest TSha0::Final() {
    // Taken before the padding, which Update also counts into m_length.
    const uint64_t bits = m_length * 8;
    const uint8_t one = 0x80;
    Update(&one, 1);
    const uint8_t zero = 0;
    // Leaves 8 bytes for the length. After 3 input bytes, 52 zeros follow the 0x80; after 60, 3
    // zeros finish the block and 56 more start the next.
    while (m_buffered != 56)
        Update(&zero, 1);
    uint8_t len[8];
    for (int i = 0; i < 8; ++i)
        len[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Update(len, 8);
    TSha0Digest digest;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<uint8_t>(m_h[i] >> (24 - 8 * j));
    return digest;
}

TSha0Digest TSha0::Hash(std::string_view bytes) {
    TSha0 sha;
    sha.Update(bytes.data(), bytes.size());
    return sha.Final();
}

} // namespace folivo::leafdb
