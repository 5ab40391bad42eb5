// Pictures for tests, made on the fly: nothing large is kept in the repository.
#pragma once

#include <QImage>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace folivo::resources::testing {

// Smooth gradients with fine texture and a few edges: compresses and scales like a photo,
// unlike flat colour.
inline QImage PhotoLike(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 28) - 8;
            const double fx = static_cast<double>(x) / width;
            const double fy = static_cast<double>(y) / height;
            const int edge = ((x / (width / 5 + 1)) + (y / (height / 4 + 1))) % 2 ? 40 : 0;
            auto clamp = [](int v) { return static_cast<uchar>(v < 0 ? 0 : v > 255 ? 255 : v); };
            p[0] = clamp(static_cast<int>(200 * fx + 30 * std::sin(fy * 12)) + noise + edge);
            p[1] = clamp(static_cast<int>(180 * fy + 40) + noise);
            p[2] = clamp(static_cast<int>(120 + 100 * std::sin(fx * 6 + fy * 3)) + noise - edge);
        }
    }
    return image;
}

// Mean absolute difference per channel of two pictures of one size, compared as RGB888.
inline double MeanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    if (x.size() != y.size()) {
        return 1e9;
    }
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i) {
            sum += std::abs(p[i] - q[i]);
        }
    }
    return sum / (static_cast<double>(x.width()) * x.height() * 3);
}

} // namespace folivo::resources::testing
