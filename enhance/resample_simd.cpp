// The vectorised row kernels of the resampler, written with the compiler's generic vector
// types (GCC and Clang), which become SSE2 on x86-64 and NEON on ARM without a line of
// intrinsics. Each lane holds one channel value, and each value is summed over the
// contributors in list order exactly as the scalar kernels do, so the two paths agree.
#include "enhance/resample_kernels.h"

#include <cstring>

namespace folivo::enhance {

namespace {

using TFloat4 = float __attribute__((vector_size(16)));
using TFloat8 = float __attribute__((vector_size(32)));
using TInt8 = std::int32_t __attribute__((vector_size(32)));
using TInt4 = std::int32_t __attribute__((vector_size(16)));
using TByte8 = std::uint8_t __attribute__((vector_size(8)));
using TByte4 = std::uint8_t __attribute__((vector_size(4)));

TFloat4 ClampVector(TFloat4 v) {
    const TFloat4 low{};
    const TFloat4 high = low + 255.0f;
    v = v < low ? low : v;
    return v >= high ? high : v;
}

// accumulator[0..8) += weight * bytes[0..8); pointers rather than vector values, so no
// vector crosses a function boundary (whose ABI would depend on the instruction set).
void Accumulate8(float* accumulator, const std::uint8_t* bytes, float weight) {
    TByte8 raw;
    std::memcpy(&raw, bytes, sizeof raw);
    TFloat8 sum;
    std::memcpy(&sum, accumulator, sizeof sum);
    sum += weight * __builtin_convertvector(raw, TFloat8);
    std::memcpy(accumulator, &sum, sizeof sum);
}

void Store8(std::uint8_t* bytes, const float* accumulator) {
    TFloat8 sum;
    std::memcpy(&sum, accumulator, sizeof sum);
    // Clamped to 0..255 first, so the truncating conversion is the clamp's truncation.
    const TFloat8 low{};
    const TFloat8 high = low + 255.0f;
    sum = sum < low ? low : sum;
    sum = sum >= high ? high : sum;
    const TByte8 out = __builtin_convertvector(__builtin_convertvector(sum, TInt8), TByte8);
    std::memcpy(bytes, &out, sizeof out);
}

} // namespace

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
    const int* index = contributors.Index.data();
    const float* weight = contributors.Weight.data();
    for (int i = 0; i < count; ++i) {
        TFloat4 sum{};
        for (int k = contributors.Start[i]; k < contributors.Start[i + 1]; ++k)
            sum += weight[k] * pixels[index[k]];
        const TInt4 out = __builtin_convertvector(ClampVector(sum), TInt4);
        destination[3 * i] = std::uint8_t(out[0]);
        destination[3 * i + 1] = std::uint8_t(out[1]);
        destination[3 * i + 2] = std::uint8_t(out[2]);
    }
}

void ResampleColumnVector(const std::uint8_t* const* rows, std::uint8_t* destination, int bytes,
                          const int* index, const float* weight, int count,
                          float* accumulator) {
    // Blocks small enough that the accumulator stays in the first-level cache while every
    // contributing row passes over it.
    constexpr int kBlock = 2048;
    for (int begin = 0; begin < bytes; begin += kBlock) {
        const int end = begin + kBlock < bytes ? begin + kBlock : bytes;
        const int vectorEnd = begin + (end - begin) / 8 * 8;
        for (int b = begin; b < vectorEnd; b += 8)
            std::memset(accumulator + b, 0, 8 * sizeof(float));
        for (int k = 0; k < count; ++k) {
            const std::uint8_t* row = rows[index[k]];
            const float w = weight[k];
            for (int b = begin; b < vectorEnd; b += 8)
                Accumulate8(accumulator + b, row + b, w);
        }
        for (int b = begin; b < vectorEnd; b += 8)
            Store8(destination + b, accumulator + b);
        // The tail of fewer than 8 bytes, in the same order one value at a time.
        for (int b = vectorEnd; b < end; ++b) {
            float sum = 0.0f;
            for (int k = 0; k < count; ++k)
                sum += weight[k] * float(rows[index[k]][b]);
            destination[b] = ClampSum(sum);
        }
    }
}

} // namespace folivo::enhance
