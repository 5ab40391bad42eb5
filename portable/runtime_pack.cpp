// folivo-runtime-pack: a build step. Writes the portable player template: the launcher, then
// the runtime made of every file under a staging folder (layout in runtime_format.h).
//
//   folivo-runtime-pack LAUNCHER STAGING OUTPUT [LEVEL]
//
// LEVEL is zstd's compression level (default 19; long-distance matching from 19 up).
#include "portable/runtime_format.h"

#include <zstd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace folivo::portable;

namespace {

// Every call comes before main's final rename, so a failed build step leaves an earlier OUTPUT as
// it was, though a ".part" file may remain.
[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "folivo-runtime-pack: %s\n", why.c_str());
    std::exit(1);
}

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every regular file under staging, sorted by path, with its bytes appended to data.
std::vector<TRuntimeFile> CollectFiles(const fs::path& staging, std::string& data) {
    std::vector<fs::path> paths;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(staging)) {
        // Tested before is_regular_file, which follows links and would take a link to a file for
        // the file itself.
        if (entry.is_symlink())
            Fail("links are not carried: " + entry.path().string());
        // Folders are not recorded themselves, so an empty one is not carried.
        if (entry.is_regular_file())
            paths.push_back(entry.path());
    }
    // Directory iteration has no fixed order. Sorting makes the same staging folder give the same
    // manifest, and with it the same runtime folder name.
    std::sort(paths.begin(), paths.end());
    std::vector<TRuntimeFile> files;
    for (const fs::path& path : paths) {
        TRuntimeFile file;
        file.Path = fs::relative(path, staging).generic_string();
        // Stops the build here rather than letting ParseManifest refuse the whole list at the
        // user's start.
        if (!IsSafeRuntimePath(file.Path))
            Fail("a name the launcher would refuse: " + file.Path);
        const std::string bytes = ReadWhole(path);
        const fs::perms perms = fs::status(path).permissions();
        // Only the owner's execute bit counts: 0755 becomes 0500 and 0644 becomes 0400, so the
        // unpacked files are read-only and closed to others.
        file.Mode = (perms & fs::perms::owner_exec) != fs::perms::none ? 0500 : 0400;
        file.Size = bytes.size();
        file.Hash = Sha256Of(bytes.data(), bytes.size());
        // Bytes and list entries grow in step. No offsets are stored; a file's place in the data
        // is the sum of the sizes before it.
        data += bytes;
        files.push_back(std::move(file));
    }
    if (files.empty())
        Fail("nothing to carry under " + staging.string());
    return files;
}

std::string Compress(const std::string& data, int level) {
    ZSTD_CCtx* ctx = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(ctx, ZSTD_c_compressionLevel, level);
    // Adds a checksum of the content to the frame, which lets the decompressor notice damage by
    // itself.
    ZSTD_CCtx_setParameter(ctx, ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setParameter(ctx, ZSTD_c_nbWorkers, 2);
    if (level >= 19) {
        ZSTD_CCtx_setParameter(ctx, ZSTD_c_enableLongDistanceMatching, 1);
        // A window of 2^27 bytes, 128 MiB; a frame with a larger one would be refused by a decoder
        // held to that limit.
        ZSTD_CCtx_setParameter(ctx, ZSTD_c_windowLog, 27); // the launcher's limit
    }
    std::string out(ZSTD_compressBound(data.size()), '\0');
    const size_t size = ZSTD_compress2(ctx, out.data(), out.size(), data.data(), data.size());
    ZSTD_freeCCtx(ctx);
    // Checked before the resize, since on failure size is an error code and not a length.
    if (ZSTD_isError(size))
        Fail(std::string("compression failed: ") + ZSTD_getErrorName(size));
    out.resize(size);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5)
        Fail("usage: folivo-runtime-pack LAUNCHER STAGING OUTPUT [LEVEL]");
    const int level = argc == 5 ? std::atoi(argv[4]) : 19;
    std::string data;
    const std::vector<TRuntimeFile> files = CollectFiles(argv[2], data);
    const std::string manifest = FormatManifest(files);
    const std::string blob = Compress(data, level);
    TRuntimeHeader header;
    header.ManifestSize = manifest.size();
    header.BlobSize = blob.size();
    header.UnpackedSize = data.size();
    // Hashes the very text written to the file, so a reader can check those bytes before parsing
    // them.
    header.ManifestHash = Sha256Of(manifest.data(), manifest.size());
    const auto head = EncodeRuntimeHeader(header);

    const fs::path output = argv[3];
    // Beside the output, hence in the same folder, so that the rename below replaces the old file
    // in one step.
    const fs::path temp = output.string() + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << ReadWhole(argv[1]);
        out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
        out << manifest << blob;
        // Flushing brings out write errors, such as a full disk, before the rename; the block then
        // closes the file.
        if (!out.flush())
            Fail("cannot write " + temp.string());
    }
    // Mode 0755, set before the rename so that OUTPUT does not appear under its final name without
    // being executable.
    fs::permissions(temp, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::rename(temp, output);
    std::printf("folivo-runtime-pack: %zu files, %.1f MB unpacked, %.1f MB packed\n", files.size(),
                double(data.size()) / 1e6, double(blob.size()) / 1e6);
    return 0;
}
