// Bytes as a protected album's file. The header's unkeyed checksum is made to fit first, so
// that mutations reach the cost, salt, wrapped key, length and MAC checks instead of stopping
// at the checksum; then the file is opened with the password "fuzz" under the header's cost
// (when that is cheap enough to run per input) and read whole. A refusal (wrong password,
// damage, not a protected album) is a fine outcome; a crash, an overread, a hang or a huge
// allocation is a finding, and so is a file that opens and reads without being the seeds'
// own kind (its length must fit the bytes given).
#include "album/sealed_file.h"

#include <botan/hash.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace folivo::album;

namespace {

constexpr size_t kChecksumAt = 172; // album/sealed_file.h: SHA-256 of the bytes before it
constexpr uint32_t kMaxFuzzMemoryKiB = 64; // derive keys per input only when they are cheap

void FitChecksum(std::vector<uint8_t>& bytes) {
    if (bytes.size() < kChecksumAt + 32)
        return;
    auto hash = Botan::HashFunction::create_or_throw("SHA-256");
    hash->update(bytes.data(), kChecksumAt);
    hash->final(bytes.data() + kChecksumAt);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    FitChecksum(bytes);
    try {
        const TSealHeaderInfo header = ReadSealHeader(bytes);
        if (header.Cost.MemoryKiB > kMaxFuzzMemoryKiB || header.Cost.Passes > 2 ||
            header.Cost.Lanes > 1)
            return 0;
        const TSealKey key = TSealKey::Derive("fuzz", header.Cost, header.Salt);
        const std::vector<uint8_t> plain = UnsealBytes(bytes, key);
        if (plain.size() > bytes.size())
            std::abort(); // more plain bytes than the file could have carried
    } catch (const folivo::leafdb::LeafDBException&) {
    }
    return 0;
}
