/*
 * Turns blob contents into their stored form and back, by compression and by encryption.
 * Case-insensitive registries map an algorithm name to a factory, and each manager holds one
 * algorithm picked through Select, forwards calls to it and relays its progress. Compressed data
 * starts with a signed 32-bit length whose sign tells deflated bytes from bytes kept as they are.
 * Encryption keeps the length and works in pieces that share the cipher's chain, which the manager
 * resets after every operation. Select must succeed before other manager calls, which throw
 * otherwise.
 */
#include "leafdb/data_process.h"

#include "leafdb/format.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <map>
#include <zlib.h>

namespace folivo::leafdb {

namespace {

// Bytes per cipher call, and so the interval between progress reports. It is a multiple of the 8
// and 16 byte blocks of the registered ciphers, so only a stream's last piece can end inside a
// block.
constexpr size_t kStreamPiece = 4096;
constexpr size_t kZlibChunk = 64 * 1024;

// An empty total counts as complete, which also avoids dividing by zero. 1 of 3 gives 33.
int Percent(size_t done, size_t total) {
    return total == 0 ? 100 : static_cast<int>(std::lround(100.0 * done / total));
}

// Strict ordering that ignores case, so "zlib" finds "ZLIB". The characters are taken as unsigned
// because std::tolower is undefined for negative values other than EOF.
struct TCaseless {
    bool operator()(const std::string& a, const std::string& b) const {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
    }
};

template <typename T>
using TFactories = std::map<std::string, std::function<std::unique_ptr<T>()>, TCaseless>;

// Built on first use, so a lookup made during another file's static initialisation still finds it
// filled. Each factory call makes a new object, so two users never share an algorithm's state.
const TFactories<TCompressAlgo>& CompressRegistry() {
    static const TFactories<TCompressAlgo> registry{
        {"ZLIB", [] { return std::make_unique<TCompAlgo_Zlib>(); }},
    };
    return registry;
}

const TFactories<TEncryptAlgo>& EncryptRegistry() {
    static const TFactories<TEncryptAlgo> registry{
        {"Blowfish", [] { return std::make_unique<TEncAlgo_Blowfish>(); }},
        {"Twofish", [] { return std::make_unique<TEncAlgo_Twofish>(); }},
        {"Gost", [] { return std::make_unique<TEncAlgo_Gost>(); }},
    };
    return registry;
}

} // namespace

// ---- ZLIB ----

int TCompAlgo_Zlib::ZlibLevel(int level) {
    // The scale runs opposite to zlib's: 0 packs hardest. Any value outside 0 to 3, negatives
    // included, gives zlib's level without compression; its output is larger than the input, so
    // CompressStream then falls back to the negative-length form.
    switch (level) {
    case 0:
        return Z_BEST_COMPRESSION;
    case 1:
        return Z_DEFAULT_COMPRESSION;
    case 2:
    case 3:
        return Z_BEST_SPEED;
    default:
        return Z_NO_COMPRESSION;
    }
}

// Deflate costs about 20 ms per MB on content it cannot shrink (JPEG pictures, the bulk of
// an album's blobs). Before paying that for a large blob, a few slices spread over it are
// measured: when their bytes' order-0 entropy leaves deflate's Huffman stage less than
// 1 - kSampleGain to gain, the blob is stored as it is (the negative-length framing), which
// every reader of the format decodes. Measuring costs microseconds (deflating even a 16 KB
// sample costs about a millisecond here). Content that is random byte by byte but repeats
// itself at long range would shrink through deflate's matches: such a blob is merely stored
// larger, never wrongly.
bool TCompAlgo_Zlib::LooksIncompressible(std::span<const uint8_t> source) const {
    if (source.size() < kSampleThreshold)
        return false;
    // Spaces the slices evenly from the first byte to the end. Rounding down keeps the last slice
    // inside the source, since it starts at most at size - kSampleSlice.
    const size_t step = (source.size() - kSampleSlice) / (kSampleSlices - 1);
    uint32_t counts[256] = {};
    for (size_t i = 0; i < kSampleSlices; ++i) {
        const uint8_t* p = source.data() + i * step;
        for (size_t k = 0; k < kSampleSlice; ++k)
            ++counts[p[k]];
    }
    const double total = static_cast<double>(kSampleSlices * kSampleSlice);
    double bits = 0;
    // Sums the entropy in bits per byte: one repeated value gives 0, two equally frequent values
    // give 1, all 256 equally frequent give 8. Zero counts are skipped because log2(0) is not
    // finite.
    for (const uint32_t c : counts)
        if (c != 0)
            bits -= c / total * std::log2(c / total);
    return bits > 8.0 * kSampleGain;
}

TBytes TCompAlgo_Zlib::CompressStream(std::span<const uint8_t> source) {
    if (source.empty())
        return {};
    // The length must fit a signed 32-bit field, and this limit also keeps -n representable.
    if (source.size() > static_cast<size_t>(INT32_MAX))
        throw LeafDBException("Blob too large");
    const auto n = static_cast<int32_t>(source.size());
    if (LooksIncompressible(source)) {
        TBytes out(4 + source.size());
        PutI32(out.data(), -n);
        std::copy(source.begin(), source.end(), out.begin() + 4);
        if (OnEncodeProgress)
            OnEncodeProgress(100);
        return out;
    }
    // Worst-case room for the deflated stream after the 4-byte length, so the loop below never has
    // to grow the buffer.
    TBytes out(4 + compressBound(static_cast<uLong>(source.size())));
    PutI32(out.data(), n);

    z_stream zs{};
    if (deflateInit(&zs, ZlibLevel(m_level)) != Z_OK)
        throw LeafDBException("Compression error");
    zs.next_out = out.data() + 4;
    zs.avail_out = static_cast<uInt>(out.size() - 4);
    size_t consumed = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const size_t piece = std::min(kZlibChunk, source.size() - consumed);
        zs.next_in = const_cast<Bytef*>(source.data() + consumed);
        zs.avail_in = static_cast<uInt>(piece);
        // Z_FINISH goes with the piece that reaches the end and is repeated until zlib reports the
        // stream's end. 150000 bytes go in as 65536, 65536 and 18928, with progress 44, 87 and 100
        // when each piece is taken whole.
        const bool last = consumed + piece == source.size();
        rc = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
        if (rc == Z_STREAM_ERROR || (rc == Z_BUF_ERROR && zs.avail_out == 0)) {
            deflateEnd(&zs);
            throw LeafDBException("Compression error");
        }
        // Counts only what zlib took. Input it left over is offered again, because next_in is
        // recomputed from consumed on each turn.
        consumed += piece - zs.avail_in;
        if (OnEncodeProgress)
            OnEncodeProgress(Percent(consumed, source.size()));
    }
    const size_t packed = zs.total_out;
    deflateEnd(&zs);
    // Equal size counts as no gain too. If 10 bytes deflate to 18, the result is 14 bytes: the
    // length -10, then the original 10.
    if (packed >= source.size()) {
        // Deflate could not shrink it: store it as it is behind a negative length.
        out.resize(4 + source.size());
        PutI32(out.data(), -n);
        std::copy(source.begin(), source.end(), out.begin() + 4);
        return out;
    }
    out.resize(4 + packed);
    return out;
}

TBytes TCompAlgo_Zlib::DecompressStream(std::span<const uint8_t> source, size_t limit) {
    if (source.empty())
        return {};
    if (source.size() < 4)
        throw DataDecodeException("Compressed data is truncated");
    const int32_t n = GetI32(source.data());
    const auto rest = source.subspan(4);
    // For the negative form the bytes actually present are what is returned, so they are measured
    // against limit. The check comes before any allocation.
    const uint64_t stated = n < 0 ? rest.size() : static_cast<uint64_t>(n);
    if (stated > limit)
        throw DataDecodeException("Content of " + std::to_string(stated) +
                                  " bytes is more than the reader takes (" + std::to_string(limit) +
                                  ")");
    if (n < 0)
        return TBytes(rest.begin(), rest.end());
    TBytes out;
    if (n == 0)
        return out;
    // Deflate expands at most about 1032:1; a stated length beyond that is a lie, and we
    // never allocate for it up front: the buffer grows only as real output arrives.
    if (static_cast<uint64_t>(n) > static_cast<uint64_t>(rest.size()) * 1040 + 64)
        throw DataDecodeException("Compressed data states an impossible length");
    // The first guess is four times the input plus 64 KB, capped at n. With 100 packed bytes and n
    // = 100000, the buffer starts at 65936 and grows once, to 100000.
    out.resize(std::min<size_t>(static_cast<size_t>(n), rest.size() * 4 + kZlibChunk));
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw LeafDBException("Decompression error");
    zs.next_in = const_cast<Bytef*>(rest.data());
    zs.avail_in = static_cast<uInt>(rest.size());
    size_t produced = 0;
    int rc = Z_OK;
    for (;;) {
        // Growing here means inflate is never called with no output room, so a call that makes no
        // progress points to the input.
        if (produced == out.size()) {
            if (out.size() == static_cast<size_t>(n)) {
                // Full: the stream must end here, without one more byte of output.
                uint8_t probe;
                zs.next_out = &probe;
                zs.avail_out = 1;
                rc = inflate(&zs, Z_NO_FLUSH);
                // Output can be complete before inflate has read the stream's end marker and
                // checksum. The one-byte probe lets it finish them; a byte landing in the probe
                // means more data than stated.
                if (rc == Z_STREAM_END && zs.avail_out == 1)
                    break;
                inflateEnd(&zs);
                throw DataDecodeException(zs.avail_out == 0
                                              ? "Compressed data inflates past its stated length"
                                              : "Compressed data is damaged");
            }
            out.resize(std::min<size_t>(static_cast<size_t>(n), out.size() * 2));
        }
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(out.size() - produced);
        rc = inflate(&zs, Z_NO_FLUSH);
        produced = out.size() - zs.avail_out;
        if (OnDecodeProgress)
            OnDecodeProgress(Percent(rest.size() - zs.avail_in, rest.size()));
        if (rc == Z_STREAM_END) {
            // The buffer never exceeds n, so a mismatch here can only mean too little output.
            if (produced != static_cast<size_t>(n)) {
                inflateEnd(&zs);
                throw DataDecodeException("Compressed data is shorter than its stated length");
            }
            break;
        }
        // Truncated input ends up here: once the input is used up, inflate returns Z_BUF_ERROR
        // with output room left, and msg is usually null.
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && zs.avail_out == 0)) {
            inflateEnd(&zs);
            throw DataDecodeException(std::string("Compressed data is damaged: ") +
                                      (zs.msg ? zs.msg : "truncated"));
        }
    }
    inflateEnd(&zs);
    return out;
}

// ---- Encryption streams ----

TBytes TEncryptAlgo::EncryptStream(std::span<const uint8_t> source) {
    TBytes out(source.size());
    if (OnEncodeProgress)
        OnEncodeProgress(0);
    // The pieces continue one cipher chain; nothing is reset between them or at the end, which is
    // left to the caller. 10000 bytes report 0, 41, 82, 100 and then 0 again.
    for (size_t done = 0; done < source.size();) {
        const size_t piece = std::min(kStreamPiece, source.size() - done);
        EncryptBuffer(source.data() + done, out.data() + done, piece);
        done += piece;
        if (OnEncodeProgress)
            OnEncodeProgress(Percent(done, source.size()));
    }
    if (OnEncodeProgress)
        OnEncodeProgress(0);
    return out;
}

TBytes TEncryptAlgo::DecryptStream(std::span<const uint8_t> source) {
    TBytes out(source.size());
    if (OnDecodeProgress)
        OnDecodeProgress(0);
    // Uses the same piece size as EncryptStream, so the cipher sees the same call boundaries in
    // both directions.
    for (size_t done = 0; done < source.size();) {
        const size_t piece = std::min(kStreamPiece, source.size() - done);
        DecryptBuffer(source.data() + done, out.data() + done, piece);
        done += piece;
        if (OnDecodeProgress)
            OnDecodeProgress(Percent(done, source.size()));
    }
    if (OnDecodeProgress)
        OnDecodeProgress(0);
    return out;
}

// ---- Registry ----

std::unique_ptr<TCompressAlgo> CreateCompressAlgo(std::string_view name) {
    const auto& registry = CompressRegistry();
    const auto it = registry.find(std::string(name));
    // An unknown name yields null rather than an exception; the managers turn that into an error.
    return it == registry.end() ? nullptr : it->second();
}

std::unique_ptr<TEncryptAlgo> CreateEncryptAlgo(std::string_view name) {
    const auto& registry = EncryptRegistry();
    const auto it = registry.find(std::string(name));
    return it == registry.end() ? nullptr : it->second();
}

// ---- Managers ----

void TCompressMgr::Select(const std::string& name) {
    // Neither name sorting before the other means they are equal apart from case. The current
    // algorithm is then kept with its state.
    if (m_algo && TCaseless{}(name, m_name) == false && TCaseless{}(m_name, name) == false)
        return;
    auto algo = CreateCompressAlgo(name);
    // Thrown before any member changes, so a failed Select leaves the previous algorithm in use.
    if (!algo)
        throw LeafDBException(FormatMessage("Compression algorithm module '%s' not found", name));
    m_algo = std::move(algo);
    m_name = name;
    // The callback is looked up at each report, so it may be set or replaced after Select. The
    // lambda holds this manager's address, so the manager must not move while the algorithm lives.
    m_algo->OnEncodeProgress = [this](int p) {
        if (OnCompressProgress)
            OnCompressProgress(p);
    };
    m_algo->OnDecodeProgress = [this](int p) {
        if (OnUncompressProgress)
            OnUncompressProgress(p);
    };
}

TCompressAlgo& TCompressMgr::Algo() {
    if (!m_algo)
        throw LeafDBException("General error");
    return *m_algo;
}

TBytes TCompressMgr::CompressStream(std::span<const uint8_t> source) {
    return Algo().CompressStream(source);
}

TBytes TCompressMgr::DecompressStream(std::span<const uint8_t> source, size_t limit) {
    return Algo().DecompressStream(source, limit);
}

void TEncryptMgr::Select(const std::string& name) {
    if (m_algo && TCaseless{}(name, m_name) == false && TCaseless{}(m_name, name) == false)
        return;
    auto algo = CreateEncryptAlgo(name);
    if (!algo)
        throw LeafDBException(FormatMessage("Encryption algorithm module '%s' not found", name));
    // The old cipher goes away with its key and mode, and nothing carries them over: after a
    // change of algorithm, SetMode and InitKey have to be called again.
    m_algo = std::move(algo);
    m_name = name;
    m_algo->OnEncodeProgress = [this](int p) {
        if (OnEncryptProgress)
            OnEncryptProgress(p);
    };
    m_algo->OnDecodeProgress = [this](int p) {
        if (OnDecryptProgress)
            OnDecryptProgress(p);
    };
}

TEncryptAlgo& TEncryptMgr::Algo() {
    if (!m_algo)
        throw LeafDBException("General error");
    return *m_algo;
}

void TEncryptMgr::SetMode(int mode) {
    Algo().SetMode(mode);
}

void TEncryptMgr::InitKey(std::string_view password) {
    Algo().InitKey(password);
}

namespace {
// Runs op, then ResetChain whatever happened.
template <typename Op> auto WithReset(TEncryptAlgo& algo, Op op) {
    // The destructor runs after op's result is built, and also when op throws, so the next
    // operation does not continue this one's chain. ResetChain must not throw, as an exception
    // leaving a destructor ends the program.
    struct TReset {
        TEncryptAlgo& a;
        ~TReset() { a.ResetChain(); }
    } reset{algo};
    return op();
}
} // namespace

void TEncryptMgr::EncryptBuffer(uint8_t* data, size_t len) {
    TEncryptAlgo& algo = Algo();
    WithReset(algo, [&] {
        // Source and destination are the same memory, so a cipher's EncryptBuffer has to support
        // working in place.
        algo.EncryptBuffer(data, data, len);
        return 0;
    });
}

void TEncryptMgr::DecryptBuffer(uint8_t* data, size_t len) {
    TEncryptAlgo& algo = Algo();
    WithReset(algo, [&] {
        algo.DecryptBuffer(data, data, len);
        return 0;
    });
}

TBytes TEncryptMgr::EncryptStream(std::span<const uint8_t> source) {
    TEncryptAlgo& algo = Algo();
    // The reset comes after the whole stream, not after each piece, so the chain runs through the
    // entire blob.
    return WithReset(algo, [&] { return algo.EncryptStream(source); });
}

TBytes TEncryptMgr::DecryptStream(std::span<const uint8_t> source) {
    TEncryptAlgo& algo = Algo();
    return WithReset(algo, [&] { return algo.DecryptStream(source); });
}

} // namespace folivo::leafdb
