/*
 * Resizes pictures in two passes, first along the rows and then down the columns. For each axis a
 * table of source positions and integer weights is built once; SmoothScale then runs the row
 * kernel on the source rows it needs and blends those rows into each destination row. Both kernels
 * rely on the weights of a destination sample adding up to kScaleOne, which keeps flat colours
 * unchanged through both passes.
 */
#include "resources/smooth_scale.h"

#include "lang/xlm_system.h"
#include "resources/image_error.h"

#include <algorithm>
#include <cmath>

namespace folivo::resources {

// Works out real-valued weights per destination sample, then turns them into fixed point.
// Shrinking 3 samples to 2 gives a scale of 1.5: sample 0 covers 0 to 1.5 and takes sources 0 and
// 1 with weights 1 and 0.5, stored as 10923 and 5461.
ScaleTaps BuildScaleTaps(int srcSize, int dstSize) {
    ScaleTaps taps;
    taps.First.resize(dstSize);
    taps.Count.resize(dstSize);
    taps.Offset.resize(dstSize);
    const double scale = static_cast<double>(srcSize) / dstSize;
    std::vector<double> w;
    for (int i = 0; i < dstSize; ++i) {
        int first = 0;
        w.clear();
        if (scale >= 1.0) {
            // Shrinking: each destination pixel is the mean of the source area it covers,
            // partial pixels at both ends weighted by the part covered.
            const double begin = i * scale;
            const double end = std::min<double>(srcSize, (i + 1) * scale);
            first = static_cast<int>(std::floor(begin));
            for (int j = first; j < srcSize && j < end; ++j) {
                w.push_back(std::min<double>(j + 1, end) - std::max<double>(j, begin));
            }
        } else {
            // Enlarging: linear between the two nearest source pixel centres.
            const double centre = (i + 0.5) * scale - 0.5;
            // Near the borders j0 or its neighbour falls outside the source; clamping makes both
            // the same sample, which then gets the full weight. Enlarging 2 to 8, sample 0 has its
            // centre at -0.375 and copies source 0, while sample 2 at 0.125 mixes 0.875 of source
            // 0 with 0.125 of source 1.
            const int j0 = static_cast<int>(std::floor(centre));
            const double t = centre - j0;
            first = std::clamp(j0, 0, srcSize - 1);
            const int second = std::clamp(j0 + 1, 0, srcSize - 1);
            if (second == first) {
                w.push_back(1.0);
            } else {
                w.push_back(1.0 - t);
                w.push_back(t);
            }
        }
        double sum = 0;
        for (double v : w) {
            sum += v;
        }
        taps.First[i] = first;
        taps.Count[i] = static_cast<int>(w.size());
        taps.Offset[i] = static_cast<int>(taps.Weights.size());
        std::int32_t total = 0;
        // An index equal to the current size means that no weight of this sample is stored yet.
        // The largest weight takes the rounding remainder, where it matters least: three equal
        // weights round to 5461 each, 16383 together, so the first becomes 5462.
        size_t largest = taps.Weights.size();
        for (double v : w) {
            const auto q = static_cast<std::int32_t>(std::lround(v / sum * ScaleTaps::kScaleOne));
            if (largest == taps.Weights.size() || q > taps.Weights[largest]) {
                largest = taps.Weights.size();
            }
            taps.Weights.push_back(q);
            total += q;
        }
        // Rounding must not brighten or darken flat areas: the weights sum to exactly one.
        taps.Weights[largest] += ScaleTaps::kScaleOne - total;
    }
    return taps;
}

namespace {
inline std::uint8_t ToByte(std::int64_t acc) {
    // Adding half of kScaleOne before the shift rounds to nearest instead of down: an even mix of
    // 0 and 255 gives 128, not 127.
    const std::int64_t v = (acc + (ScaleTaps::kScaleOne >> 1)) >> ScaleTaps::kShift;
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}
} // namespace

void ScaleRowHorizontally(const std::uint8_t* src, std::uint8_t* dst, int channels,
                          const ScaleTaps& taps) {
    const int dstWidth = static_cast<int>(taps.First.size());
    for (int x = 0; x < dstWidth; ++x) {
        const std::uint8_t* s = src + static_cast<size_t>(taps.First[x]) * channels;
        const std::int32_t* w = taps.Weights.data() + taps.Offset[x];
        const int n = taps.Count[x];
        for (int c = 0; c < channels; ++c) {
            std::int64_t acc = 0;
            for (int k = 0; k < n; ++k) {
                acc += static_cast<std::int64_t>(s[k * channels + c]) * w[k];
            }
            dst[x * channels + c] = ToByte(acc);
        }
    }
}

void BlendRows(const std::uint8_t* const* rows, const std::int32_t* weights, int count,
               std::uint8_t* dst, int rowBytes) {
    for (int i = 0; i < rowBytes; ++i) {
        std::int64_t acc = 0;
        for (int k = 0; k < count; ++k) {
            acc += static_cast<std::int64_t>(rows[k][i]) * weights[k];
        }
        dst[i] = ToByte(acc);
    }
}

QImage ToPictureFormat(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    // The format decides, not the pixels: an ARGB32 picture whose pixels are all opaque still
    // comes out premultiplied.
    if (image.hasAlphaChannel()) {
        return image.format() == QImage::Format_ARGB32_Premultiplied
                   ? image
                   : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return image.format() == QImage::Format_RGB888 ? image
                                                   : image.convertToFormat(QImage::Format_RGB888);
}

QImage SmoothScale(const QImage& image, QSize size) {
    if (image.isNull() || size.isEmpty()) {
        return {};
    }
    // Checked before the buffers are allocated, so an oversized request fails without claiming
    // memory.
    CheckPictureSize(QStringLiteral("<scaled picture>"), size.width(), size.height());
    const QImage src = ToPictureFormat(image);
    if (src.size() == size) {
        return src;
    }
    const int channels = src.depth() / 8;
    const ScaleTaps horizontal = BuildScaleTaps(src.width(), size.width());
    const ScaleTaps vertical = BuildScaleTaps(src.height(), size.height());

    // Rows are scaled horizontally once, on first use, then blended vertically.
    QImage wide(size.width(), src.height(), src.format());
    QImage result(size, src.format());
    if (wide.isNull() || result.isNull()) {
        throw ImageException(lang::XlmMessage(XLM_MSG("TImageLoader", "NotEnoughMemoryToScale",
                                                      "Not enough memory to scale a picture")));
    }
    // Neighbouring destination rows can share source rows, at fractional ratios and when
    // enlarging, so done marks the rows of wide that are already filled. Source rows no
    // destination row asks for are not scaled.
    std::vector<char> done(static_cast<size_t>(src.height()), 0);
    std::vector<const std::uint8_t*> rows;
    const int rowBytes = size.width() * channels;
    for (int y = 0; y < size.height(); ++y) {
        rows.clear();
        for (int k = 0; k < vertical.Count[y]; ++k) {
            const int sy = vertical.First[y] + k;
            if (!done[sy]) {
                ScaleRowHorizontally(src.constScanLine(sy), wide.scanLine(sy), channels,
                                     horizontal);
                done[sy] = 1;
            }
            rows.push_back(wide.constScanLine(sy));
        }
        BlendRows(rows.data(), vertical.Weights.data() + vertical.Offset[y], vertical.Count[y],
                  result.scanLine(y), rowBytes);
    }
    return result;
}

} // namespace folivo::resources
