// The portable player's runtime: what an exported album carries so that it starts on a Linux
// desktop that has none of our libraries.
//
// Layout of a portable program file, back to back with nothing between:
//
//   | launcher  | the static program folivo-launch; it ends where its ELF section table ends |
//   | header    | 64 bytes: "FVRUNTM1", then M, B and U as unsigned 64-bit little-endian   |
//   |           | integers, then the SHA-256 of the manifest (32 bytes)                     |
//   | manifest  | M bytes of text, one line per file:                                      |
//   |           |   "<SHA-256, 64 hex digits> <mode, octal> <size, decimal> <path>\n"       |
//   | blob      | B bytes: one zstd frame holding the files' bytes back to back, in the    |
//   |           | manifest's order, U bytes in all                                         |
//   | database  | the album, then its 8-byte trailer (album/exe_format.h)                   |
//
// The launcher unpacks the blob once per user into a private cache folder named after the
// manifest's hash, checks every file against the manifest before each start, and starts the
// bundled player through the bundled loader. folivo-runtime-pack writes the header, manifest
// and blob at build time.
//
// Plain C++ (no Qt): the launcher is a static program. Reentrant.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folivo::portable {

using TSha256 = std::array<uint8_t, 32>;

inline constexpr char kRuntimeMagic[8] = {'F', 'V', 'R', 'U', 'N', 'T', 'M', '1'};
inline constexpr size_t kRuntimeHeaderSize = 64;
// Limits a damaged or hostile header cannot pass.
inline constexpr uint64_t kMaxManifestBytes = uint64_t(1) << 20;
inline constexpr uint64_t kMaxRuntimeFiles = 8192;
inline constexpr uint64_t kMaxUnpackedBytes = uint64_t(2) << 30;

struct TRuntimeHeader {
    uint64_t ManifestSize = 0;
    uint64_t BlobSize = 0;
    uint64_t UnpackedSize = 0;
    TSha256 ManifestHash{};
};

struct TRuntimeFile {
    std::string Path; // relative, '/'-separated, no "." or ".." parts
    uint32_t Mode = 0644;
    uint64_t Size = 0;
    TSha256 Hash{};
};

std::array<uint8_t, kRuntimeHeaderSize> EncodeRuntimeHeader(const TRuntimeHeader& header);
// Nothing when the magic is wrong or a size is past its limit.
std::optional<TRuntimeHeader> DecodeRuntimeHeader(const uint8_t* bytes, size_t size);

std::string FormatManifest(const std::vector<TRuntimeFile>& files);
// The files of a manifest; nothing (with why set) for a malformed line, an unsafe path, a
// duplicate, or sizes past the limits or not adding up to unpackedSize.
std::optional<std::vector<TRuntimeFile>> ParseManifest(std::string_view text,
                                                       uint64_t unpackedSize, std::string* why);

// A path the launcher may create under its folder: relative, made of the characters
// [A-Za-z0-9._+-], parts separated by single '/', none of them "." or "..".
bool IsSafeRuntimePath(std::string_view path);

// SHA-256 of bytes (nettle: with the processor's SHA instructions where it has them).
TSha256 Sha256Of(const void* data, size_t size);
std::string HexOf(const TSha256& hash);

// The folder name of a runtime in the cache: "runtime-" and the first 32 hex digits of the
// manifest's hash.
std::string RuntimeFolderName(const TSha256& manifestHash);

} // namespace folivo::portable
