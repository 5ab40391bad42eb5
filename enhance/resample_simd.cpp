// The vectorised row kernels of the resampler, written with the compiler's generic vector
// types (GCC and Clang), which become SSE2 on x86-64 and NEON on ARM without a line of
// intrinsics; on x86-64 an AVX2 copy of each kernel is chosen at load time where the
// processor has it. Each lane holds one channel value, and each value is summed over the
// contributors in list order exactly as the scalar kernels do, so the two paths agree.
//
// The sums are chains of dependent additions, so the kernels work on several independent
// chains at once (four destination pixels of a row, 32 bytes of a column pass); that, not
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
using TByte8 = std::uint8_t __attribute__((vector_size(8)));

} // namespace

// Clamp to 0..255, then the truncating conversion is the clamp's truncation.
#define FOLIVO_CLAMP(v, TVector)                                                           \
    do {                                                                                   \
        const TVector low_{};                                                              \
        const TVector high_ = low_ + 255.0f;                                               \
        v = v < low_ ? low_ : v;                                                           \
        v = v >= high_ ? high_ : v;                                                        \
    } while (false)

FOLIVO_VECTOR_CLONES
void ResampleRowVector(const std::uint8_t* source, int sourceWidth, std::uint8_t* destination,
                       const TContributorList& contributors, float* scratch) {
    // One four-lane vector per source pixel (blue, green, red, unused), so a contributor is a
    // single load whatever its index.
    auto* pixels = reinterpret_cast<TFloat4*>(scratch);
    for (int p = 0; p < sourceWidth; ++p) {
        const std::uint8_t* s = source + 3 * p;
        pixels[p] = TFloat4{float(s[0]), float(s[1]), float(s[2]), 0.0f};
    }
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
            const TInt4 out = __builtin_convertvector(v, TInt4);
            destination[3 * i] = std::uint8_t(out[0]);
            destination[3 * i + 1] = std::uint8_t(out[1]);
            destination[3 * i + 2] = std::uint8_t(out[2]);
        }
    }
}

FOLIVO_VECTOR_CLONES
void ResampleColumnVector(const std::uint8_t* const* rows, std::uint8_t* destination, int bytes,
                          const int* index, const float* weight, int count) {
// Macros rather than helper functions: the helpers would be compiled for the baseline
// instruction set, not for each clone, and pass vectors by value across that boundary.
#define FOLIVO_LOAD8(out, at)                                                              \
    do {                                                                                   \
        TByte8 raw_;                                                                       \
        std::memcpy(&raw_, (at), sizeof raw_);                                             \
        out = __builtin_convertvector(raw_, TFloat8);                                      \
    } while (false)
#define FOLIVO_STORE8(at, sum)                                                             \
    do {                                                                                   \
        TFloat8 v_ = (sum);                                                                \
        FOLIVO_CLAMP(v_, TFloat8);                                                         \
        const TByte8 out_ =                                                                \
            __builtin_convertvector(__builtin_convertvector(v_, TInt8), TByte8);           \
        std::memcpy((at), &out_, sizeof out_);                                             \
    } while (false)
    int b = 0;
    for (; b + 32 <= bytes; b += 32) {
        TFloat8 s0{}, s1{}, s2{}, s3{}, x0, x1, x2, x3;
        for (int k = 0; k < count; ++k) {
            const std::uint8_t* row = rows[index[k]] + b;
            const float w = weight[k];
            FOLIVO_LOAD8(x0, row);
            FOLIVO_LOAD8(x1, row + 8);
            FOLIVO_LOAD8(x2, row + 16);
            FOLIVO_LOAD8(x3, row + 24);
            s0 += w * x0;
            s1 += w * x1;
            s2 += w * x2;
            s3 += w * x3;
        }
        FOLIVO_STORE8(destination + b, s0);
        FOLIVO_STORE8(destination + b + 8, s1);
        FOLIVO_STORE8(destination + b + 16, s2);
        FOLIVO_STORE8(destination + b + 24, s3);
    }
    for (; b + 8 <= bytes; b += 8) {
        TFloat8 sum{}, x;
        for (int k = 0; k < count; ++k) {
            FOLIVO_LOAD8(x, rows[index[k]] + b);
            sum += weight[k] * x;
        }
        FOLIVO_STORE8(destination + b, sum);
    }
#undef FOLIVO_LOAD8
#undef FOLIVO_STORE8
    // The last bytes one value at a time, in the same order.
    for (; b < bytes; ++b) {
        float sum = 0.0f;
        for (int k = 0; k < count; ++k)
            sum += weight[k] * float(rows[index[k]][b]);
        destination[b] = ClampSum(sum);
    }
}

#undef FOLIVO_CLAMP

} // namespace folivo::enhance
