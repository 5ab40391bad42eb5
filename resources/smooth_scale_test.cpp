/*
 * Checks the scaler through its public entry point, SmoothScale, on small pictures built in
 * memory. The cases cover flat colour, averaging when shrinking, interpolation when enlarging, and
 * the output formats and refused sizes. Expected values follow from the weights, with a tolerance
 * where rounding or uneven coverage shifts them.
 */
#include "resources/image_error.h"
#include "resources/smooth_scale.h"

#include <gtest/gtest.h>

namespace folivo::resources {
namespace {

QImage Checkerboard(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixelColor(x, y, (x + y) % 2 ? Qt::white : Qt::black);
        }
    }
    return image;
}

// Exact equality holds only if the weights of every sample add up to one. The sizes include the
// unchanged 97 x 61, a barely larger 98 x 62, and 300 x 7, which enlarges one axis while shrinking
// the other.
TEST(SmoothScaleTest, FlatColourStaysFlatAtAnySize) {
    QImage flat(97, 61, QImage::Format_RGB888);
    flat.fill(QColor(201, 77, 13));
    const QSize sizes[] = {{1, 1}, {13, 7}, {48, 30}, {97, 61}, {98, 62}, {300, 7}, {500, 400}};
    for (QSize size : sizes) {
        const QImage scaled = SmoothScale(flat, size);
        ASSERT_EQ(scaled.size(), size);
        for (int y = 0; y < size.height(); y += 3) {
            for (int x = 0; x < size.width(); x += 3) {
                ASSERT_EQ(scaled.pixelColor(x, y), QColor(201, 77, 13))
                    << size.width() << "x" << size.height() << " at " << x << "," << y;
            }
        }
    }
}

// Nearest-neighbour would pick black or white pixels; averaging gives grey everywhere,
// also at ratios that are not whole numbers.
TEST(SmoothScaleTest, ShrinkingAveragesTheCoveredArea) {
    const QImage board = Checkerboard(120, 90);
    for (QSize size : {QSize(60, 45), QSize(37, 29), QSize(11, 9)}) {
        const QImage scaled = SmoothScale(board, size);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                ASSERT_NEAR(scaled.pixelColor(x, y).red(), 128, 12)
                    << size.width() << "x" << size.height() << " at " << x << "," << y;
            }
        }
    }
    // Exact halving is an exact mean: a 2 x 2 block of 0, 0, 255, 255 is 128.
    EXPECT_NEAR(SmoothScale(board, {60, 45}).pixelColor(7, 5).green(), 128, 1);
}

// With two source pixels and eight destination pixels, the outer two on each side copy black or
// white, and the middle four come out as 32, 96, 159 and 223.
TEST(SmoothScaleTest, EnlargingInterpolates) {
    QImage pair(2, 1, QImage::Format_RGB888);
    pair.setPixelColor(0, 0, Qt::black);
    pair.setPixelColor(1, 0, Qt::white);
    const QImage wide = SmoothScale(pair, {8, 1});
    int previous = -1;
    int between = 0;
    for (int x = 0; x < 8; ++x) {
        const int v = wide.pixelColor(x, 0).red();
        EXPECT_GE(v, previous);
        previous = v;
        between += v > 0 && v < 255;
    }
    EXPECT_GE(between, 3);
}

TEST(SmoothScaleTest, FormatsAndLimits) {
    QImage clear(40, 40, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    clear.setPixelColor(0, 0, QColor(255, 0, 0, 255));
    // Each destination pixel covers a 10 x 10 block, so the one red pixel reaches only the top
    // left result.
    const QImage scaled = SmoothScale(clear, {4, 4});
    EXPECT_EQ(scaled.format(), QImage::Format_ARGB32_Premultiplied);
    // Invisible pixels add no colour: premultiplied averaging.
    EXPECT_EQ(scaled.pixelColor(3, 3).alpha(), 0);
    // Only the format matters here; the pixels of this picture are never set.
    EXPECT_EQ(SmoothScale(QImage(5, 5, QImage::Format_Indexed8), {2, 2}).format(),
              QImage::Format_RGB888);

    EXPECT_TRUE(SmoothScale(QImage(), {10, 10}).isNull());
    EXPECT_TRUE(SmoothScale(Checkerboard(4, 4), {0, 10}).isNull());
    EXPECT_THROW(SmoothScale(Checkerboard(4, 4), {100000, 100000}), ImageException);
}

} // namespace
} // namespace folivo::resources
