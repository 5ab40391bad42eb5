// The vectorised row kernels of the resampler, written with the compiler's generic vector
// types (GCC and Clang), which become SSE2 on x86-64 and NEON on ARM without a line of
// intrinsics; on x86-64 an AVX2 copy of each kernel is chosen at load time where the
// processor has it. Each lane holds one channel value, and each value is summed over the
// contributors in list order exactly as the scalar kernels do, so the two paths agree.
//
// The sums are chains of dependent additions, so the kernels work on several independent
// chains at once (four destination pixels of a row, 32 values of a column pass); that, not
// the width of the vectors, is what keeps the processor busy.
#include "enhance/resample_kernels.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define FOLIVO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define FOLIVO_VECTOR_CLONES
#endif

namespace folivo::enhance {

namespace {

using TFloat4 = float __attribute__((vector_size(16)));
using TFloat8 = float __attribute__((vector_size(32)));
using TInt4 = std::int32_t __attribute__((vector_size(16)));
using TInt8 = std::int32_t __attribute__((vector_size(32)));
using TByte4 = std::uint8_t __attribute__((vector_size(4)));
using TByte8 = std::uint8_t __attribute__((vector_size(8)));
using TByte16 = std::uint8_t __attribute__((vector_size(16)));
using TByte32 = std::uint8_t __attribute__((vector_size(32)));

} // namespace

// Clamp to 0..255, then the truncating conversion is the clamp's truncation.
#define FOLIVO_CLAMP(v, TVector)                                                                   \
    do {                                                                                           \
        const TVector low_{};                                                                      \
        const TVector high_ = low_ + 255.0f;                                                       \
        v = v < low_ ? low_ : v;                                                                   \
        v = v >= high_ ? high_ : v;                                                                \
    } while (false)

// Bytes to float lanes and back, through shuffles with zeros and vector casts (which keep the
// bits) that the compiler turns into single widening and narrowing instructions; a plain
// conversion of a byte vector goes lane by lane.
// Values are clamped to 0..255 before they narrow, so taking the low byte is exact.
#define FOLIVO_WIDEN4(out, raw)                                                                    \
    do {                                                                                           \
        const TByte16 wide_ = __builtin_shufflevector((raw), TByte4{}, 0, 4, 4, 4, 1, 4, 4, 4, 2,  \
                                                      4, 4, 4, 3, 4, 4, 4);                        \
        out = __builtin_convertvector((TInt4)wide_, TFloat4);                                      \
    } while (false)
#define FOLIVO_NARROW4(out, whole)                                                                 \
    do {                                                                                           \
        const TInt4 narrowed_ = (whole);                                                           \
        const TByte16 bytes_ = (TByte16)narrowed_;                                                 \
        out = __builtin_shufflevector(bytes_, bytes_, 0, 4, 8, 12);                                \
    } while (false)
// Eight sums clamped, truncated and stored as eight bytes.
#define FOLIVO_STORE8(at, sum)                                                                     \
    do {                                                                                           \
        TFloat8 v_ = (sum);                                                                        \
        FOLIVO_CLAMP(v_, TFloat8);                                                                 \
        const TInt8 whole_ = __builtin_convertvector(v_, TInt8);                                   \
        TByte4 low_, high_;                                                                        \
        FOLIVO_NARROW4(low_, __builtin_shufflevector(whole_, whole_, 0, 1, 2, 3));                 \
        FOLIVO_NARROW4(high_, __builtin_shufflevector(whole_, whole_, 4, 5, 6, 7));                \
        std::memcpy((at), &low_, sizeof low_);                                                     \
        std::memcpy((at) + 4, &high_, sizeof high_);                                               \
    } while (false)

namespace {

// The first pass over one row, storing each destination pixel through store(i, sums, last):
// the sums are clamped to 0..255 and truncated to whole values.
template <class TStore>
[[gnu::always_inline]] inline void RowSums(const std::uint8_t* source, int sourceWidth,
                                           const TContributorList& contributors, float* scratch,
                                           const TStore& store) {
    // One four-lane vector per source pixel, so a contributor is a single load whatever its
    // index. Four bytes at a time: the fourth lane takes the next pixel's blue, which is
    // summed along but never stored. The last pixel has no next one to read.
    auto* pixels = reinterpret_cast<TFloat4*>(scratch);
    for (int p = 0; p + 1 < sourceWidth; ++p) {
        TByte4 raw;
        std::memcpy(&raw, source + 3 * p, sizeof raw);
        FOLIVO_WIDEN4(pixels[p], raw);
    }
    const std::uint8_t* last = source + 3 * (sourceWidth - 1);
    pixels[sourceWidth - 1] = TFloat4{float(last[0]), float(last[1]), float(last[2]), 0.0f};
    const int count = int(contributors.Start.size()) - 1;
    const int* start = contributors.Start.data();
    const int* index = contributors.Index.data();
    const float* weight = contributors.Weight.data();
    int i = 0;
    while (i < count) {
        // Four destination pixels with the same number of contributors side by side; any
        // other pixel alone.
        const int n = start[i + 1] - start[i];
        const bool four = i + 4 <= count && start[i + 2] - start[i + 1] == n &&
                          start[i + 3] - start[i + 2] == n && start[i + 4] - start[i + 3] == n;
        const int group = four ? 4 : 1;
        TFloat4 sum[4] = {};
        if (four) {
            const int a = start[i], b = start[i + 1], c = start[i + 2], d = start[i + 3];
            for (int k = 0; k < n; ++k) {
                sum[0] += weight[a + k] * pixels[index[a + k]];
                sum[1] += weight[b + k] * pixels[index[b + k]];
                sum[2] += weight[c + k] * pixels[index[c + k]];
                sum[3] += weight[d + k] * pixels[index[d + k]];
            }
        } else {
            for (int k = start[i]; k < start[i + 1]; ++k)
                sum[0] += weight[k] * pixels[index[k]];
        }
        for (int g = 0; g < group; ++g, ++i) {
            TFloat4 v = sum[g];
            FOLIVO_CLAMP(v, TFloat4);
            store(i, __builtin_convertvector(v, TInt4), i + 1 == count);
        }
    }
}

} // namespace

// Each pixel stores four values, the last one overwritten by the next pixel; the row's last
// pixel stores its three alone.
FOLIVO_VECTOR_CLONES
void ResampleRowVector(const std::uint8_t* source, int sourceWidth, std::uint8_t* destination,
                       const TContributorList& contributors, float* scratch) {
    RowSums(source, sourceWidth, contributors, scratch, [destination](int i, TInt4 v, bool last) {
        TByte4 out;
        FOLIVO_NARROW4(out, v);
        std::memcpy(destination + 3 * i, &out, last ? 3 : sizeof out);
    });
}

FOLIVO_VECTOR_CLONES
void ResampleRowVectorFloat(const std::uint8_t* source, int sourceWidth, float* destination,
                            const TContributorList& contributors, float* scratch) {
    RowSums(source, sourceWidth, contributors, scratch, [destination](int i, TInt4 v, bool last) {
        const TFloat4 out = __builtin_convertvector(v, TFloat4);
        std::memcpy(destination + 3 * i, &out, last ? 3 * sizeof(float) : sizeof out);
    });
}

// Macros rather than helper functions: the helpers would be compiled for the baseline
// instruction set, not for each clone, and pass vectors by value across that boundary.
#define FOLIVO_LOAD_BYTES8(out, at)                                                                \
    do {                                                                                           \
        TByte4 low_, high_;                                                                        \
        std::memcpy(&low_, (at), sizeof low_);                                                     \
        std::memcpy(&high_, (at) + 4, sizeof high_);                                               \
        TFloat4 first_, second_;                                                                   \
        FOLIVO_WIDEN4(first_, low_);                                                               \
        FOLIVO_WIDEN4(second_, high_);                                                             \
        out = __builtin_shufflevector(first_, second_, 0, 1, 2, 3, 4, 5, 6, 7);                    \
    } while (false)
#define FOLIVO_LOAD_FLOATS8(out, at) std::memcpy(&(out), (at), sizeof(out))
// The second pass over `values` values of a destination row, each loaded by LOAD8: 32 at a time
// in four independent chains, then eight at a time, then one by one, all in the same order.
#define FOLIVO_COLUMN_SUMS(LOAD8)                                                                  \
    do {                                                                                           \
        int b = 0;                                                                                 \
        for (; b + 32 <= values; b += 32) {                                                        \
            TFloat8 s0{}, s1{}, s2{}, s3{}, x0, x1, x2, x3;                                        \
            for (int k = 0; k < count; ++k) {                                                      \
                const auto* row = rows[index[k]] + b;                                              \
                const float w = weight[k];                                                         \
                LOAD8(x0, row);                                                                    \
                LOAD8(x1, row + 8);                                                                \
                LOAD8(x2, row + 16);                                                               \
                LOAD8(x3, row + 24);                                                               \
                s0 += w * x0;                                                                      \
                s1 += w * x1;                                                                      \
                s2 += w * x2;                                                                      \
                s3 += w * x3;                                                                      \
            }                                                                                      \
            FOLIVO_STORE8(destination + b, s0);                                                    \
            FOLIVO_STORE8(destination + b + 8, s1);                                                \
            FOLIVO_STORE8(destination + b + 16, s2);                                               \
            FOLIVO_STORE8(destination + b + 24, s3);                                               \
        }                                                                                          \
        for (; b + 8 <= values; b += 8) {                                                          \
            TFloat8 sum{}, x;                                                                      \
            for (int k = 0; k < count; ++k) {                                                      \
                LOAD8(x, rows[index[k]] + b);                                                      \
                sum += weight[k] * x;                                                              \
            }                                                                                      \
            FOLIVO_STORE8(destination + b, sum);                                                   \
        }                                                                                          \
        for (; b < values; ++b) {                                                                  \
            float sum = 0.0f;                                                                      \
            for (int k = 0; k < count; ++k)                                                        \
                sum += weight[k] * float(rows[index[k]][b]);                                       \
            destination[b] = ClampSum(sum);                                                        \
        }                                                                                          \
    } while (false)

FOLIVO_VECTOR_CLONES
void ResampleColumnVector(const std::uint8_t* const* rows, std::uint8_t* destination, int values,
                          const int* index, const float* weight, int count) {
    FOLIVO_COLUMN_SUMS(FOLIVO_LOAD_BYTES8);
}

FOLIVO_VECTOR_CLONES
void ResampleColumnVectorFloat(const float* const* rows, std::uint8_t* destination, int values,
                               const int* index, const float* weight, int count) {
    FOLIVO_COLUMN_SUMS(FOLIVO_LOAD_FLOATS8);
}

#undef FOLIVO_COLUMN_SUMS
#undef FOLIVO_LOAD_BYTES8
#undef FOLIVO_LOAD_FLOATS8
#undef FOLIVO_CLAMP
#undef FOLIVO_STORE8
#undef FOLIVO_WIDEN4
#undef FOLIVO_NARROW4

} // namespace folivo::enhance
