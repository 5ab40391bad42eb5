/*
 * Goes over the destination and looks up for each pixel or row the source bytes that belong there,
 * so no destination pixel is left unset. The effects read with Row and write with WRow of one
 * TBMPInterface1 and call Release when the last row is done. RotatedSize and Rotate share TTurn,
 * so canvas size and pixel mapping round alike. Spray and Sand take their numbers from Random, so
 * their results depend on every draw made before them unless RandSeed restarts the sequence.
 * FitImage stands apart and copies rows between QImages directly.
 */
#include "enhance/image_effects.h"

#include "enhance/pixel_access.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

namespace folivo::enhance {

namespace {

std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

// The rotation's sine and cosine and the doubled-grid rounding both its corner functions
// and its pixel mapping use.
struct TTurn {
    // The angle is negated because Rotate maps backwards, from a destination pixel to the source
    // pixel it shows.
    explicit TTurn(int angle) {
        const double theta = -angle * std::numbers::pi / 180.0;
        Sin = std::sin(theta);
        Cos = std::cos(theta);
    }
    // (Round(a) - 1) div 2, div truncating toward zero.
    static std::int64_t Half(double a) { return (RoundEven(a) - 1) / 2; }
    // Arguments are doubled coordinates plus 1, that is pixel centres, which keeps them odd:
    // unturned, x = 7 comes in as 15 and Half gives (15 - 1) / 2 = 7. Truncation matters for even
    // results: at 45 degrees the point (1, 1) gives Y = Half(0) = -1 / 2 = 0, where rounding down
    // would give -1.
    std::int64_t X(double x2, double y2) const { return Half(x2 * Cos - y2 * Sin); }
    std::int64_t Y(double x2, double y2) const { return Half(x2 * Sin + y2 * Cos); }
    double Sin, Cos;
};

void CopyPixel(std::uint8_t* to, const std::uint8_t* from) {
    std::memcpy(to, from, 3);
}

} // namespace

int Random(int n) {
    // Drawn before n is tested, so the number of draws an effect makes does not depend on its
    // threshold.
    const std::uint32_t draw = Generator()();
    if (n <= 0)
        return 0;
    // The upper half of the 64-bit product scales the draw to 0 .. n - 1 without a division: a
    // draw of 2^31 with n = 10 gives 5.
    return int((std::uint64_t(draw) * std::uint64_t(n)) >> 32);
}

void RandSeed(std::uint32_t seed) {
    Generator().seed(seed);
}

std::int64_t RoundEven(double value) {
    return std::int64_t(std::nearbyint(value));
}

QSize RotatedSize(int width, int height, int angle, bool enlarge) {
    if (!enlarge)
        return {width, height};
    const TTurn turn(angle);
    // The corners use width and height, not the last pixel, so the differences count pixels: 0 and
    // 200 give 200.
    const int corners[4][2] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
    std::int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int c = 0; c < 4; ++c) {
        const double x2 = 2.0 * corners[c][0] + 1, y2 = 2.0 * corners[c][1] + 1;
        const std::int64_t rx = turn.X(x2, y2), ry = turn.Y(x2, y2);
        // The first corner sets all four limits, because an extent need not contain 0. At 90
        // degrees a width of 200 gives Y from -201 to -1, a height of 200; starting from 0 would
        // make it 201.
        if (c == 0 || rx < minX)
            minX = rx;
        if (c == 0 || rx > maxX)
            maxX = rx;
        if (c == 0 || ry < minY)
            minY = ry;
        if (c == 0 || ry > maxY)
            maxY = ry;
    }
    return {int(maxX - minX), int(maxY - minY)};
}

void Rotate(QImage& source, QImage& destination, int angle, const TProgressCallback& progress,
            std::uint32_t colour, bool enlarge, int cy, int cx) {
    CheckPixelFormat(source, pf24bit);
    const int width = source.width(), height = source.height();
    const QSize size = RotatedSize(width, height, angle, enlarge);
    // The size is checked before the canvas is allocated.
    const QString refused = PictureSizeError(size.width(), size.height());
    if (!refused.isEmpty())
        throw GFXException(refused);
    // Offsets that centre the source on the canvas; they are negative where the canvas is
    // narrower, as with 200 x 100 turned to 100 x 200, where ox = -50 and oy = 50.
    const int ox = (size.width() - width) / 2, oy = (size.height() - height) / 2;
    // colour holds red in its lowest byte, while Format_BGR888 stores blue first.
    const std::uint8_t background[3] = {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8),
                                        std::uint8_t(colour)};
    const TTurn turn(angle);
    QImage canvas(size, QImage::Format_BGR888);
    if (canvas.isNull())
        throw InvalidGraphicOperationException(QStringLiteral("DIB out of memory"));
    TBMPInterface1 io(source, false, nullptr, pf24bit, canvas);
    TPercentProgress percent(progress, size.height());
    for (int y = size.height() - 1; y >= 0; --y) {
        percent.At(size.height() - y);
        std::uint8_t* out = io.WRow(y);
        const double y2 = 2.0 * (std::int64_t(y) - oy - cy) + 1;
        for (int x = size.width() - 1; x >= 0; --x) {
            // Traced for 200 x 100 at 90 degrees, enlarged, about cx = 100, cy = 50: destination
            // (0, 0) has x2 = -99 and y2 = -199, so sx = 100 - 100 = 0 and sy = 50 + 49 = 99. The
            // bottom left corner moves to the top left, a clockwise turn.
            const double x2 = 2.0 * (std::int64_t(x) - ox - cx) + 1;
            const std::int64_t sx = cx + turn.X(x2, y2);
            const std::int64_t sy = cy + turn.Y(x2, y2);
            // The 64-bit coordinates are tested before sy is narrowed to int and used as a row.
            if (sx >= 0 && sx <= width - 1 && sy >= 0 && sy <= height - 1)
                CopyPixel(out + 3 * x, io.Row(int(sy)) + 3 * sx);
            else
                CopyPixel(out + 3 * x, background);
        }
    }
    io.Release();
    // destination is assigned only here, so an exception further up leaves it alone, and it may be
    // the same object as source.
    destination = canvas;
}

void Mirror(QImage& source, QImage& destination, const TProgressCallback& progress) {
    TBMPInterface1 io(source, true, nullptr, pf24bit, destination);
    const int width = io.Width(), height = io.Height();
    TPercentProgress percent(progress, height);
    for (int r = height - 1; r >= 0; --r) {
        percent.At(r);
        const std::uint8_t* in = io.Row(r);
        std::uint8_t* out = io.WRow(r);
        for (int i = 0; i < width; ++i)
            CopyPixel(out + 3 * i, in + 3 * (width - 1 - i));
    }
    io.Release();
}

void Flip(QImage& source, QImage& destination, const TProgressCallback& progress) {
    TBMPInterface1 io(source, true, nullptr, pf24bit, destination);
    const int height = io.Height();
    TPercentProgress percent(progress, height);
    for (int r = height - 1; r >= 0; --r) {
        percent.At(r);
        std::memcpy(io.WRow(r), io.Row(height - 1 - r), std::size_t(io.Width()) * 3);
    }
    io.Release();
}

void Spray(QImage& source, QImage& destination, int threshold, const TProgressCallback& progress) {
    CheckPixelFormat(source, pf24bit);
    TBMPInterface1 io(source, true, nullptr, pf24bit, destination);
    const int width = io.Width(), height = io.Height();
    static constexpr std::uint8_t kBlack[3] = {0, 0, 0};
    TPercentProgress percent(progress, height);
    for (int row = 0; row < height; ++row) {
        percent.At(row);
        std::uint8_t* out = io.WRow(row);
        for (int column = 0; column < width; ++column) {
            // w is the reach for this pixel, and each axis then moves by w - Random(2 * w), that
            // is 1 - w .. w. With w = 3 the shift is -2 .. 3; with w = 0 the pixel stays in place.
            const int w = Random(threshold);
            const int x = column + w - Random(2 * w);
            const int y = row + w - Random(2 * w);
            // The bounds stop one short of the last row and column, which therefore stay
            // black even with a threshold of 0.
            if (x >= 0 && x <= width - 2 && y >= 0 && y <= height - 2)
                CopyPixel(out + 3 * column, io.Row(y) + 3 * x);
            else
                CopyPixel(out + 3 * column, kBlack);
        }
    }
    io.Release();
}

void Sand(QImage& source, QImage& destination, int threshold, const TProgressCallback& progress) {
    CheckPixelFormat(source, pf24bit);
    TBMPInterface1 io(source, true, nullptr, pf24bit, destination);
    const int width = io.Width(), height = io.Height();
    const int half = int(unsigned(threshold) >> 1);
    TPercentProgress percent(progress, height);
    for (int row = 0; row < height; ++row) {
        percent.At(row);
        const std::uint8_t* in = io.Row(row);
        std::uint8_t* out = io.WRow(row);
        for (int column = 0; column < width; ++column) {
            // One draw serves all three channels, so the pixel gets lighter or darker as a whole.
            // A threshold of 256 gives -128 .. 127, and Clamp keeps the sum within a byte.
            const int n = Random(threshold) - half;
            for (int channel = 0; channel < 3; ++channel)
                out[3 * column + channel] =
                    std::uint8_t(Clamp(0, 255, int(in[3 * column + channel]) + n));
        }
    }
    io.Release();
}

void Sinus(QImage& source, QImage& destination, int vAmp, int vDelta, int hAmp, int hDelta,
           int vStart, int hStart, const TProgressCallback& progress) {
    CheckPixelFormat(source, pf24bit);
    TBMPInterface1 io(source, true, nullptr, pf24bit, destination);
    const int width = io.Width(), height = io.Height();
    const double vd = vDelta == 0 ? 1 : vDelta;
    const double hd = hDelta == 0 ? 1 : hDelta;
    std::int64_t p = hStart;
    TPercentProgress percent(progress, height);
    for (int y = 0; y < height; ++y) {
        percent.At(y);
        std::uint8_t* out = io.WRow(y);
        std::int64_t q = vStart;
        for (int x = 0; x < width; ++x) {
            // q and p count pixels, and divided by their delta they are the sine's argument in
            // radians. q is used before it advances and p after. With vAmp 5, vDelta 3, hAmp 4,
            // hDelta 2 and both starts 0, column 1 of row 0 has q = 1 and p = 2, so dy = Round(5
            // sin(1/3)) = 2 and dx = Round(4 sin(1)) = 3.
            std::int64_t dy = RoundEven(std::sin(double(q) / vd) * vAmp);
            q = double(q) / vd >= 360 ? 0 : q + 1;
            p = double(p) / hd >= 360 ? 0 : p + 1;
            // A displacement that would leave the picture is dropped, not shortened, and each axis
            // is tested on its own, so the row and column read below exist.
            if (y + dy < 0 || y + dy > height - 1)
                dy = 0;
            std::int64_t dx = RoundEven(std::sin(double(p) / hd) * hAmp);
            if (x + dx < 0 || x + dx > width - 1)
                dx = 0;
            CopyPixel(out + 3 * x, io.Row(int(y + dy)) + 3 * (x + dx));
        }
    }
    io.Release();
}

QImage FitImage(const QImage& source, int boxWidth, int boxHeight, bool centre, QRgb fill,
                bool noEnlarge) {
    QImage box(boxWidth, boxHeight, QImage::Format_BGR888);
    box.fill(QColor(fill));
    const int width = source.width(), height = source.height();
    // An empty source has nothing to scale and would divide by zero below; the result is the plain
    // filled box.
    if (width < 1 || height < 1)
        return box;
    const QImage picture = ToPixelFormat(source, pf24bit);
    QImage placed;
    int left = 0, top = 0;
    if (noEnlarge && width < boxWidth && height < boxHeight) {
        placed = picture;
        left = (boxWidth - width) / 2;
        top = (boxHeight - height) / 2;
    } else {
        int scaledWidth = boxWidth, scaledHeight = boxHeight;
        // The longer side takes the box's length and the other follows in proportion, at least 1
        // pixel: 1000 x 1 in a box of 150 would otherwise round to a height of 0. In the dialogs'
        // square box the shorter side cannot exceed 150.
        if (width > height)
            scaledHeight = std::max<int>(1, int(RoundEven(double(height) * boxWidth / width)));
        else
            scaledWidth = std::max<int>(1, int(RoundEven(double(width) * boxHeight / height)));
        // Smooth (area-averaging) scaling, as a halftone stretch would draw it.
        placed =
            picture
                .scaled(scaledWidth, scaledHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_BGR888);
        if (centre) {
            left = int(RoundEven((boxWidth - scaledWidth) / 2.0));
            top = int(RoundEven((boxHeight - scaledHeight) / 2.0));
        }
    }
    // Both pictures are 24-bit here, so rows can be copied as bytes; they go one by one because
    // the widths and the row padding differ.
    for (int y = 0; y < placed.height(); ++y)
        std::memcpy(box.scanLine(top + y) + 3 * left, placed.constScanLine(y),
                    std::size_t(placed.width()) * 3);
    return box;
}

} // namespace folivo::enhance
