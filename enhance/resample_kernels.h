// The pieces of the two-pass filtered resampler that touch pixels: the seven filter kernels,
// the contributor lists of one axis, and the row kernels of the two passes. Plain C++ with no
// Qt and no threads: the caller (enhance/resample.h) owns the pictures, splits the rows
// among threads and reports progress.
//
// Pixels are three bytes (blue, green, red). Every sum is a single-precision weighted sum
// of the contributors in list order, clamped by ClampSum (truncation, not rounding).
//
// Each row kernel exists twice: a plain scalar one that follows the summation order to the
// letter, and a vectorised one (resample_simd.cpp) that keeps the same order per channel and
// may differ from the scalar one by at most 1 per channel (only where the compiler contracts
// a multiply and an add into one fused operation).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace folivo::enhance {

// A filter kernel: a function of one single-precision argument.
using TFilterKernel = float (*)(float x);

enum TResizeFilter : std::uint8_t {
    rfSpline = 0,
    rfBell = 1,
    rfTriangle = 2,
    rfBox = 3,
    rfHermite = 4,
    rfLanczos3 = 5,
    rfMitchell = 6,
};
constexpr int kResizeFilterCount = 7;
// Every resize passes this support, whatever the filter: the kernels are zero beyond their
// own reach, so only the number of zero-weight candidates differs.
constexpr float kResizeSupport = 3.0f;

float SplineFilter(float x);
float BellFilter(float x);
float TriangleFilter(float x);
float BoxFilter(float x);
float HermiteFilter(float x);
float Lanczos3Filter(float x);
float MitchellFilter(float x);

// The kernel of a filter index (0 to 6; anything else is Mitchell) and its list text
// ("SplineFilter" ... "MitchellFilter").
TFilterKernel FilterKernel(int filter);
const char* FilterName(int filter);

// Floor and Ceiling from truncation and the fractional part.
int FloorOf(float v);
int CeilingOf(float v);
// 255 for v >= 255, 0 for v < 0, otherwise v truncated toward zero.
inline std::uint8_t ClampSum(float v) {
    return v >= 255.0f ? 255 : (v < 0.0f ? 0 : std::uint8_t(v));
}

// The contributors of every destination position of one axis, flat: position i owns
// Index/Weight[Start[i] .. Start[i + 1]). Only non-zero weights are kept; every index lies
// inside 0 .. source size - 1.
struct TContributorList {
    std::vector<int> Start;
    std::vector<int> Index;
    std::vector<float> Weight;
    int Count(int i) const { return Start[i + 1] - Start[i]; }
};

// The axis scale: new / source for a source of 1 or a destination of 1, otherwise
// (new - 1) / (source - 1).
float AxisScale(int sourceSize, int newSize);

// Contributors for newSize destination positions over sourceSize source positions (both
// at least 1). progress(i) is called before position i.
TContributorList BuildContributors(int sourceSize, int newSize, TFilterKernel kernel, float support,
                                   const std::function<void(int i)>& progress = {});

// First pass over one row: destination pixel i = the weighted sum of the source pixels of
// its contributors. source: sourceWidth pixels; destination: contributors' position count.
// scratch: room for 4 floats per source pixel (the vectorised kernel's planar copy).
void ResampleRowScalar(const std::uint8_t* source, std::uint8_t* destination,
                       const TContributorList& contributors);
void ResampleRowVector(const std::uint8_t* source, int sourceWidth, std::uint8_t* destination,
                       const TContributorList& contributors, float* scratch);
// The same sums stored as floats, three per pixel, each already clamped and truncated to a
// whole value of 0..255: the second pass then reads them without converting bytes.
void ResampleRowVectorFloat(const std::uint8_t* source, int sourceWidth, float* destination,
                            const TContributorList& contributors, float* scratch);

// Second pass for one destination row: each of `bytes` bytes is the weighted sum of the same
// byte in the contributing rows (rows[Index[k]] for the row's contributors).
void ResampleColumnScalar(const std::uint8_t* const* rows, std::uint8_t* destination, int bytes,
                          const int* index, const float* weight, int count);
void ResampleColumnVector(const std::uint8_t* const* rows, std::uint8_t* destination, int bytes,
                          const int* index, const float* weight, int count);
void ResampleColumnVectorFloat(const float* const* rows, std::uint8_t* destination, int values,
                               const int* index, const float* weight, int count);

} // namespace folivo::enhance
