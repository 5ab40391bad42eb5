// Smooth picture scaling: area averaging when shrinking, linear interpolation when
// enlarging, never nearest-neighbour (photos would alias and text in them would break up).
//
// The kernels take rows in and write rows out; they know nothing of QImage, files or
// threads, so a caller may split a picture into bands and run them anywhere.
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <vector>

namespace folivo::resources {

// Which source samples feed each destination sample along one axis, with 14-bit fixed-point
// weights that add up to exactly kScaleOne per destination sample.
struct ScaleTaps {
    static constexpr int kShift = 14;
    static constexpr std::int32_t kScaleOne = 1 << kShift;
    std::vector<int> First;  // first source index, per destination index
    std::vector<int> Count;  // number of source samples, per destination index
    std::vector<int> Offset; // start of the weights in Weights, per destination index
    std::vector<std::int32_t> Weights;
};

// Taps for scaling srcSize samples to dstSize samples (both > 0).
ScaleTaps BuildScaleTaps(int srcSize, int dstSize);

// One row: dst (taps.First.size() pixels) from src, channels bytes per pixel.
void ScaleRowHorizontally(const std::uint8_t* src, std::uint8_t* dst, int channels,
                          const ScaleTaps& taps);
// One destination row from count source rows and their weights; bytes per row = rowBytes.
void BlendRows(const std::uint8_t* const* rows, const std::int32_t* weights, int count,
               std::uint8_t* dst, int rowBytes);

// The picture in the format the loaders hand out: Format_RGB888 when it is opaque,
// Format_ARGB32_Premultiplied when it has transparency (premultiplied, so that averaging
// does not bleed the colour of invisible pixels).
QImage ToPictureFormat(const QImage& image);

// The picture scaled smoothly to exactly size (in ToPictureFormat's format). A null picture
// or an empty size gives a null picture; a size over kMaxPixels throws ImageException.
QImage SmoothScale(const QImage& image, QSize size);

} // namespace folivo::resources
