/*
 * Turns a resize along one axis into lists of weighted source positions and applies such lists to
 * pixel bytes. BuildContributors takes a kernel, usually chosen by FilterKernel, and samples it
 * around each destination position's centre in the source. ResampleRowScalar then walks those
 * lists across a row of pixels, and ResampleColumnScalar applies one position's list down a set of
 * rows. Both clamp their sums to bytes, so the second pass works on values already truncated by
 * the first.
 */
#include "enhance/resample_kernels.h"

#include <cmath>
#include <numbers>

namespace folivo::enhance {

// Two cubic pieces that meet at a = 1, where both give 1/6, so weights don't jump as a sample
// crosses the boundary.
float SplineFilter(float x) {
    const float a = std::fabs(x);
    if (a < 1.0f)
        return 0.5f * a * a * a - x * x + 2.0f / 3.0f;
    if (a < 2.0f) {
        const float t = 2.0f - a;
        return t * t * t / 6.0f;
    }
    return 0.0f;
}

// Quadratic pieces that join at a = 0.5, where both give 0.5.
float BellFilter(float x) {
    const float a = std::fabs(x);
    if (a < 0.5f)
        return 0.75f - x * x;
    if (a < 1.5f) {
        const float t = a - 1.5f;
        return 0.5f * t * t;
    }
    return 0.0f;
}

float TriangleFilter(float x) {
    const float a = std::fabs(x);
    return a < 1.0f ? 1.0f - a : 0.0f;
}

// Open on the left, closed on the right, so a sample that falls exactly between two source
// pixels takes exactly one of them.
float BoxFilter(float x) {
    return x > -0.5f && x <= 0.5f ? 1.0f : 0.0f;
}

float HermiteFilter(float x) {
    const float a = std::fabs(x);
    return a < 1.0f ? (2.0f * a - 3.0f) * x * x + 1.0f : 0.0f;
}

namespace {

float Sinc(float t) {
    // sin(t) / t would be 0 / 0 here; the limit is 1, the weight of a sample exactly on the
    // centre.
    if (t == 0.0f)
        return 1.0f;
    t *= std::numbers::pi_v<float>;
    return std::sin(t) / t;
}

} // namespace

float Lanczos3Filter(float x) {
    return std::fabs(x) < 3.0f ? Sinc(x) * Sinc(x / 3.0f) : 0.0f;
}

// Mitchell-Netravali with B = C = 1/3.
float MitchellFilter(float x) {
    // The pieces meet at a = 1 with 1/18. The outer one is negative near a = 2, so sums can leave
    // 0..255 and need ClampSum.
    const float a = std::fabs(x);
    const float a2 = x * x;
    if (a < 1.0f)
        return (7.0f * a * a2 - 12.0f * a2 + 16.0f / 3.0f) / 6.0f;
    if (a < 2.0f)
        return (-(7.0f / 3.0f) * a * a2 + 12.0f * a2 - 20.0f * a + 32.0f / 3.0f) / 6.0f;
    return 0.0f;
}

TFilterKernel FilterKernel(int filter) {
    // Entries stand in TResizeFilter order, as do those in FilterName; a new filter needs the same
    // place in both tables.
    static constexpr TFilterKernel kKernels[kResizeFilterCount] = {
        SplineFilter, BellFilter,     TriangleFilter, BoxFilter,
        HermiteFilter, Lanczos3Filter, MitchellFilter};
    return filter >= 0 && filter < kResizeFilterCount ? kKernels[filter] : MitchellFilter;
}

const char* FilterName(int filter) {
    static constexpr const char* kNames[kResizeFilterCount] = {
        "SplineFilter", "BellFilter", "TriangleFilter", "BoxFilter",
        "HermiteFilter", "Lanczos3Filter", "MitchellFilter"};
    return filter >= 0 && filter < kResizeFilterCount ? kNames[filter] : kNames[rfMitchell];
}

// The cast truncates toward zero, so only negative fractions need the step down: -1.25 becomes -1,
// then -2.
int FloorOf(float v) {
    const int t = int(v);
    return v - float(t) < 0.0f ? t - 1 : t;
}

int CeilingOf(float v) {
    const int t = int(v);
    return v - float(t) > 0.0f ? t + 1 : t;
}

// A destination size of 1 would make (new - 1) / (source - 1) zero and every centre a
// division by zero; it takes new / source like a source of 1 does.
float AxisScale(int sourceSize, int newSize) {
    if (sourceSize == 1 || newSize == 1)
        return float(newSize) / float(sourceSize);
    // Lines up the first and last pixels of both sizes: 5 to 3 gives 0.5, so the centres i / scale
    // are 0, 2 and 4.
    return float(newSize - 1) / float(sourceSize - 1);
}

namespace {

// Mirrors j at both edges (-j on the left, 2 * size - 1 - j on the right). A source narrower
// than the kernel's reach can mirror to an index that is still outside; that one is held at
// the nearest edge, so no contributor reads outside the row.
int MirrorIndex(int j, int size) {
    // With size 5, -1 becomes 1 but 5 becomes 4: the right edge pixel is repeated, the left one is
    // not.
    int n = j;
    if (j < 0)
        n = -j;
    else if (j >= size)
        n = 2 * size - 1 - j;
    return n < 0 ? 0 : (n >= size ? size - 1 : n);
}

} // namespace

TContributorList BuildContributors(int sourceSize, int newSize, TFilterKernel kernel,
                                   float support, const std::function<void(int i)>& progress) {
    const float scale = AxisScale(sourceSize, newSize);
    // Shrinking stretches the kernel so that it covers the skipped source pixels. For 5 to 3 with
    // support 3, width is 6 and fscale is 2.
    const float width = scale < 1.0f ? support / scale : support;
    const float fscale = scale < 1.0f ? 1.0f / scale : 1.0f;
    TContributorList list;
    list.Start.reserve(std::size_t(newSize) + 1);
    // Only a capacity estimate; the vectors still grow if more weights are kept.
    const std::size_t room = std::size_t(2.0f * width + 1.0f);
    list.Index.reserve(room * std::size_t(newSize) / (scale < 1.0f ? 2 : 1));
    list.Weight.reserve(list.Index.capacity());
    for (int i = 0; i < newSize; ++i) {
        if (progress)
            progress(i);
        list.Start.push_back(int(list.Index.size()));
        const float center = float(i) / scale;
        const int left = FloorOf(center - width);
        const int right = CeilingOf(center + width);
        for (int j = left; j <= right; ++j) {
            // Dividing by fscale offsets the stretching. At centre 2 with fscale 2, the triangle
            // kernel gives 0.25, 0.5 and 0.25 for j = 1, 2 and 3, which add up to 1.
            const float weight = kernel((center - float(j)) / fscale) / fscale;
            if (weight == 0.0f)
                continue;
            // The weight comes from the unmirrored j, so near an edge one source index can occur
            // twice in a list, each time with its own weight.
            list.Index.push_back(MirrorIndex(j, sourceSize));
            list.Weight.push_back(weight);
        }
    }
    // The closing entry ends the last position's range, which Count and the row loop read through
    // Start[i + 1].
    list.Start.push_back(int(list.Index.size()));
    return list;
}

void ResampleRowScalar(const std::uint8_t* source, std::uint8_t* destination,
                       const TContributorList& contributors) {
    const int count = int(contributors.Start.size()) - 1;
    for (int i = 0; i < count; ++i) {
        float blue = 0.0f, green = 0.0f, red = 0.0f;
        for (int k = contributors.Start[i]; k < contributors.Start[i + 1]; ++k) {
            // Index counts pixels, hence the factor of 3 to reach the bytes.
            const std::uint8_t* pixel = source + 3 * contributors.Index[k];
            const float weight = contributors.Weight[k];
            blue += weight * float(pixel[0]);
            green += weight * float(pixel[1]);
            red += weight * float(pixel[2]);
        }
        destination[3 * i] = ClampSum(blue);
        destination[3 * i + 1] = ClampSum(green);
        destination[3 * i + 2] = ClampSum(red);
    }
}

void ResampleColumnScalar(const std::uint8_t* const* rows, std::uint8_t* destination, int bytes,
                          const int* index, const float* weight, int count) {
    // Bytes are summed without regard to colour, so a row of w pixels needs bytes = 3 * w. index
    // and weight already point at this row's first contributor; a count of 0 writes zeros.
    for (int b = 0; b < bytes; ++b) {
        float sum = 0.0f;
        for (int k = 0; k < count; ++k)
            sum += weight[k] * float(rows[index[k]][b]);
        destination[b] = ClampSum(sum);
    }
}

} // namespace folivo::enhance
