/*
 * Turns the runtime's header and file list into bytes and back, and holds the path and hash rules
 * that packing and launching share. Packing formats the manifest, hashes its text and encodes both
 * sizes and hash into the header. Reading goes the other way: the decoded header supplies the
 * UnpackedSize that ParseManifest compares with the sum of the files. Decoding only copies
 * ManifestHash out, so comparing it with the manifest's bytes is the caller's part. Nothing is
 * kept between calls.
 */
#include "portable/runtime_format.h"

#include <nettle/sha2.h>

#include <charconv>
#include <cstring>
#include <set>

namespace folivo::portable {
namespace {

// Shifting instead of copying memory gives little-endian order on any processor: 5000 (0x1388) is
// stored as 88 13 and six zero bytes.
void PutU64(uint8_t* out, uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out[i] = uint8_t(value >> (8 * i));
}

uint64_t GetU64(const uint8_t* in) {
    uint64_t value = 0;
    // Starts at the highest byte, which the later shifts push to the top.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | in[i];
    return value;
}

// Accepts upper-case digits too. On false, out may already be partly filled.
bool ParseHex(std::string_view text, TSha256& out) {
    if (text.size() != 64)
        return false;
    for (size_t i = 0; i < 32; ++i) {
        const auto [end, ec] =
            std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, out[i], 16);
        // The end check matters as much as the error: for "0x", from_chars succeeds with 0 after
        // one character and stops at the x.
        if (ec != std::errc() || end != text.data() + 2 * i + 2)
            return false;
    }
    return true;
}

template <typename T>
bool ParseNumber(std::string_view text, T& out, int base) {
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    // from_chars reports a value too large for T as an error, and the end check refuses a tail
    // such as the x in "12x".
    return ec == std::errc() && end == text.data() + text.size();
}

// One manifest line split at its first three spaces; false when it has fewer.
bool SplitLine(std::string_view line, std::string_view (&parts)[4]) {
    for (int i = 0; i < 3; ++i) {
        const size_t space = line.find(' ');
        if (space == std::string_view::npos)
            return false;
        parts[i] = line.substr(0, space);
        line.remove_prefix(space + 1);
    }
    // Any further space stays in the path, where IsSafeRuntimePath refuses it.
    parts[3] = line;
    return true;
}

} // namespace

std::array<uint8_t, kRuntimeHeaderSize> EncodeRuntimeHeader(const TRuntimeHeader& header) {
    std::array<uint8_t, kRuntimeHeaderSize> out{};
    std::memcpy(out.data(), kRuntimeMagic, 8);
    PutU64(out.data() + 8, header.ManifestSize);
    PutU64(out.data() + 16, header.BlobSize);
    PutU64(out.data() + 24, header.UnpackedSize);
    std::memcpy(out.data() + 32, header.ManifestHash.data(), 32);
    return out;
}

std::optional<TRuntimeHeader> DecodeRuntimeHeader(const uint8_t* bytes, size_t size) {
    // The size is tested first, so that memcmp and the reads below stay inside the buffer.
    if (size < kRuntimeHeaderSize || std::memcmp(bytes, kRuntimeMagic, 8) != 0)
        return std::nullopt;
    TRuntimeHeader header;
    header.ManifestSize = GetU64(bytes + 8);
    header.BlobSize = GetU64(bytes + 16);
    header.UnpackedSize = GetU64(bytes + 24);
    std::memcpy(header.ManifestHash.data(), bytes + 32, 32);
    // UnpackedSize may be zero, as a runtime of empty files has nothing to unpack.
    if (header.ManifestSize == 0 || header.ManifestSize > kMaxManifestBytes ||
        header.BlobSize == 0 || header.BlobSize > kMaxUnpackedBytes ||
        header.UnpackedSize > kMaxUnpackedBytes)
        return std::nullopt;
    return header;
}

bool IsSafeRuntimePath(std::string_view path) {
    if (path.empty() || path.size() > 255)
        return false;
    size_t start = 0;
    // With <=, a path ending in '/' gets one more round: for "a/" start becomes 2, the size, and
    // the empty part found there is refused. A leading '/' fails likewise on its empty first part.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        for (const char c : part) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == '+';
            if (!ok)
                return false;
        }
        start = end + 1;
    }
    return true;
}

std::string FormatManifest(const std::vector<TRuntimeFile>& files) {
    std::string text;
    for (const TRuntimeFile& file : files) {
        char mode[16];
        // Written without a leading zero, so 0500 becomes "500"; ParseManifest reads it back in
        // base 8.
        const auto modeEnd = std::to_chars(mode, mode + sizeof mode, file.Mode, 8).ptr;
        text += HexOf(file.Hash) + ' ' + std::string(mode, modeEnd) + ' ' +
                std::to_string(file.Size) + ' ' + file.Path + '\n';
    }
    return text;
}

std::optional<std::vector<TRuntimeFile>> ParseManifest(std::string_view text,
                                                       uint64_t unpackedSize, std::string* why) {
    // Returns nullopt, so that a caller can both set the reason and leave in one statement; why
    // may be null.
    const auto fail = [why](const std::string& reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    std::vector<TRuntimeFile> files;
    // Ordered, because it serves both the check for repeats and the search for files used as
    // folders below.
    std::set<std::string, std::less<>> paths;
    uint64_t total = 0;
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        if (newline == std::string_view::npos)
            return fail("the file list does not end with a line break");
        const std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline + 1);
        std::string_view parts[4];
        TRuntimeFile file;
        if (!SplitLine(line, parts) || !ParseHex(parts[0], file.Hash) ||
            !ParseNumber(parts[1], file.Mode, 8) || !ParseNumber(parts[2], file.Size, 10) ||
            file.Mode > 0777)
            return fail("a line of the file list is malformed");
        if (!IsSafeRuntimePath(parts[3]) || !paths.insert(std::string(parts[3])).second)
            return fail("the file list names an unsafe or repeated path");
        // Subtracting avoids overflow: total never passes the limit, whereas total + file.Size
        // could wrap round for a huge size and look small.
        if (file.Size > kMaxUnpackedBytes - total || files.size() >= kMaxRuntimeFiles)
            return fail("the file list is too large");
        total += file.Size;
        file.Path = std::string(parts[3]);
        files.push_back(std::move(file));
    }
    // An empty text skips the loop and is refused here.
    if (files.empty() || total != unpackedSize)
        return fail("the file list does not match the runtime's size");
    // A file may not also be a folder of another one ("lib" and "lib/x").
    for (const TRuntimeFile& file : files) {
        const std::string folder = file.Path + '/';
        // Paths inside the folder sort directly from "lib/" on, so looking at one entry is enough.
        // Comparing "lib" with its neighbour would not do: "lib.so" sorts between "lib" and
        // "lib/x".
        const auto next = paths.lower_bound(folder);
        if (next != paths.end() && next->compare(0, folder.size(), folder) == 0)
            return fail("the file list names a file as a folder");
    }
    return files;
}

TSha256 Sha256Of(const void* data, size_t size) {
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, size, static_cast<const uint8_t*>(data));
    TSha256 out;
    sha256_digest(&ctx, out.size(), out.data());
    return out;
}

std::string HexOf(const TSha256& hash) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(64);
    for (const uint8_t b : hash) {
        // High half first, the order ParseHex reads: 0xab becomes "ab".
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

std::string RuntimeFolderName(const TSha256& manifestHash) {
    return "runtime-" + HexOf(manifestHash).substr(0, 32);
}

} // namespace folivo::portable
