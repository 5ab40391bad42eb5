// SHA-0: the first Secure Hash Algorithm of FIPS 180 (1993). It is SHA-1 without the
// one-bit rotation in the message schedule. No maintained library carries it any more, and
// the database key and password check text are defined on it, so it lives here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace folivo::leafdb {

using TSha0Digest = std::array<uint8_t, 20>;

class TSha0 {
public:
    TSha0();
    void Update(const void* data, size_t len);
    // Pads and returns the digest (words big-endian). The object is spent afterwards.
    TSha0Digest Final();

    static TSha0Digest Hash(std::string_view bytes);

private:
    void Block(const uint8_t* block);
    uint32_t m_h[5];
    uint8_t m_buffer[64];
    size_t m_buffered = 0;
    uint64_t m_length = 0;
};

} // namespace folivo::leafdb
