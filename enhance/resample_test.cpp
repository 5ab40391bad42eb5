#include "enhance/pixel_access.h"
#include "enhance/resample.h"

#include <QRandomGenerator>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace folivo::enhance {
namespace {

QImage RandomPicture(int width, int height, quint32 seed) {
    QImage picture(width, height, QImage::Format_BGR888);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        uchar* row = picture.scanLine(y);
        for (int b = 0; b < 3 * width; ++b)
            row[b] = uchar(random.bounded(256));
    }
    return picture;
}

int MaxDifference(const QImage& a, const QImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < 3 * a.width(); ++x)
            most =
                std::max(most, std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x])));
    return most;
}

TEST(ResampleKernels, MatchTheirFormulasAtChosenPoints) {
    // Lanczos 3 at 0.5, 1.5 and 2.5: sinc(x) * sinc(x / 3), from a table of the windowed sinc
    // rather than from the formula the kernel itself uses.
    const float sinc3Half = 0.607927102f;
    const float sinc1Half = -0.135094912f;
    const float sinc2Half = 0.024317084f;
    struct Case {
        int Filter;
        float Expected[7]; // at x = 0, 0.5, 1, 1.5, 2, 2.5, 3
    };
    const Case cases[] = {
        {rfSpline, {2.0f / 3, 23.0f / 48, 1.0f / 6, 1.0f / 48, 0, 0, 0}},
        {rfBell, {0.75f, 0.5f, 0.125f, 0, 0, 0, 0}},
        {rfTriangle, {1, 0.5f, 0, 0, 0, 0, 0}},
        {rfBox, {1, 1, 0, 0, 0, 0, 0}},
        {rfHermite, {1, 0.5f, 0, 0, 0, 0, 0}},
        {rfLanczos3, {1, sinc3Half, 0, sinc1Half, 0, sinc2Half, 0}},
        {rfMitchell, {8.0f / 9, 77.0f / 144, 1.0f / 18, -5.0f / 144, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const TFilterKernel kernel = FilterKernel(c.Filter);
        for (int p = 0; p < 7; ++p) {
            const float x = 0.5f * float(p);
            EXPECT_NEAR(kernel(x), c.Expected[p], 1e-6) << FilterName(c.Filter) << " at " << x;
            if (c.Filter != rfBox) { // the box is open on the left
                EXPECT_EQ(kernel(-x), kernel(x)) << FilterName(c.Filter) << " at -" << x;
            }
        }
    }
    EXPECT_EQ(BoxFilter(-0.5f), 0.0f);
    EXPECT_STREQ(FilterName(rfMitchell), "MitchellFilter");
}

// Five grey pixels 10 41 91 123 201 down to three, worked out by hand. The scale is
// (3 - 1) / (5 - 1) = 1/2, so the centres fall on source pixels 0, 2 and 4, and the kernel is
// stretched to twice its width with its weights halved. The mirror reflects about the first
// pixel on the left (-1 reads pixel 1) and repeats the last one on the right (5 reads pixel 4).
// Sums are truncated, not rounded: 25.5 gives 25.
//   triangle, weights 1/4 1/2 1/4: (41 + 2 * 10 + 41) / 4 = 25.5, (41 + 2 * 91 + 123) / 4 = 86.5,
//                                  (123 + 2 * 201 + 201) / 4 = 181.5
//   box, open on the left, weights 1/2 on the centre and the pixel before it:
//                                  (41 + 10) / 2 = 25.5, (41 + 91) / 2 = 66, (123 + 201) / 2 = 162
// The same along a column: the other axis keeps its single pixel.
TEST(Resampler, DownscalesFivePixelsToThreeAsWorkedOutByHand) {
    const int grey[5] = {10, 41, 91, 123, 201};
    struct Case {
        const char* Name;
        TFilterKernel Kernel;
        int Expected[3];
    };
    const Case cases[] = {
        {"triangle", TriangleFilter, {25, 86, 181}},
        {"box", BoxFilter, {25, 66, 162}},
    };
    for (bool column : {false, true}) {
        QImage source(column ? 1 : 5, column ? 5 : 1, QImage::Format_BGR888);
        for (int i = 0; i < 5; ++i)
            source.setPixel(column ? 0 : i, column ? i : 0, qRgb(grey[i], grey[i], grey[i]));
        for (const Case& c : cases)
            for (TResampleMode mode : {TResampleMode::rmFast, TResampleMode::rmScalar}) {
                const QImage small = Resampler(source, column ? 1 : 3, column ? 3 : 1, c.Kernel,
                                               kResizeSupport, {}, mode, 1);
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(small.pixel(column ? 0 : i, column ? i : 0),
                              qRgb(c.Expected[i], c.Expected[i], c.Expected[i]))
                        << c.Name << (column ? " column " : " row ") << i
                        << (mode == TResampleMode::rmFast ? " fast" : " scalar");
            }
    }
}

TEST(ResampleContributors, StayInsideTinySourcesForEveryFilter) {
    for (int filter = 0; filter < kResizeFilterCount; ++filter)
        for (int source : {1, 2, 3, 5})
            for (int target : {1, 2, 7, 40}) {
                const TContributorList list =
                    BuildContributors(source, target, FilterKernel(filter), kResizeSupport);
                ASSERT_EQ(list.Start.size(), std::size_t(target) + 1);
                for (int i = 0; i < target; ++i)
                    EXPECT_GT(list.Count(i), 0) << FilterName(filter) << source << "->" << target;
                for (int n : list.Index)
                    EXPECT_TRUE(n >= 0 && n < source) << FilterName(filter) << " index " << n;
            }
}

TEST(ResampleContributors, OnePixelWideSourceToTenUsesScaleTen) {
    EXPECT_EQ(AxisScale(1, 10), 10.0f);
    EXPECT_EQ(AxisScale(11, 21), 2.0f);
    const QImage source = RandomPicture(1, 4, 3);
    const QImage wide = Resampler(source, 10, 4, BoxFilter, kResizeSupport);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(wide.pixel(x, y), source.pixel(0, y));
}

TEST(Resampler, BoxAtTheSameSizeIsTheIdentity) {
    const QImage source = RandomPicture(37, 23, 1);
    for (TResampleMode mode : {TResampleMode::rmFast, TResampleMode::rmScalar})
        EXPECT_EQ(Resampler(source, 37, 23, BoxFilter, kResizeSupport, {}, mode), source);
}

// The fast path sums each channel in the scalar order; allow the 1 that a fused
// multiply-add may cost.
TEST(Resampler, FastPathAgreesWithScalarPathForEveryFilter) {
    struct Size {
        int Width, Height, NewWidth, NewHeight;
    };
    // Small pictures take the plain order of the passes; tall ones the banded order.
    const Size sizes[] = {{61, 47, 30, 23}, {40, 33, 97, 71},    {3, 2, 17, 9},
                          {50, 50, 1, 1},   {48, 1600, 23, 800}, {41, 400, 97, 900}};
    for (int filter = 0; filter < kResizeFilterCount; ++filter)
        for (const Size& s : sizes) {
            const QImage source = RandomPicture(s.Width, s.Height, quint32(filter * 10 + s.Width));
            const QImage scalar = Resampler(source, s.NewWidth, s.NewHeight, FilterKernel(filter),
                                            kResizeSupport, {}, TResampleMode::rmScalar);
            for (int threads : {1, 2, 3}) {
                const QImage fast = Resampler(source, s.NewWidth, s.NewHeight, FilterKernel(filter),
                                              kResizeSupport, {}, TResampleMode::rmFast, threads);
                ASSERT_EQ(fast.size(), QSize(s.NewWidth, s.NewHeight));
                EXPECT_LE(MaxDifference(fast, scalar), 1)
                    << FilterName(filter) << " " << s.Width << "x" << s.Height << " -> "
                    << s.NewWidth << "x" << s.NewHeight << " threads " << threads;
            }
        }
}

// The tall picture takes the banded order in the fast mode, the other the plain order.
TEST(Resampler, ProgressClimbsFourTimes) {
    for (QSize size : {QSize(300, 200), QSize(48, 1600)})
        for (TResampleMode mode : {TResampleMode::rmFast, TResampleMode::rmScalar}) {
            const QImage source = RandomPicture(size.width(), size.height(), 2);
            QList<int> positions;
            Resampler(
                source, size.width() / 2, size.height() / 2, MitchellFilter, kResizeSupport,
                [&](int minimum, int maximum, int position) {
                    EXPECT_EQ(minimum, 0);
                    EXPECT_EQ(maximum, 100);
                    positions << position;
                },
                mode, 2);
            int climbs = 0;
            for (int i = 0; i < positions.size(); ++i) {
                if (positions[i] == 0)
                    ++climbs;
                else
                    EXPECT_GT(positions[i], positions[i - 1]);
            }
            EXPECT_EQ(climbs, 4);
            EXPECT_GE(positions.last(), 99);
        }
}

TEST(Resampler, RefusesAbsurdSizesAndKeepsEmptySources) {
    const QImage source = RandomPicture(4, 4, 5);
    for (QSize size : {QSize(0, 10), QSize(10, -1), QSize(20000, 20000)})
        EXPECT_THROW(Resampler(source, size.width(), size.height(), MitchellFilter, 3.0f),
                     GFXException);
    const QImage empty = Resampler(QImage(), 5, 4, MitchellFilter, 3.0f);
    EXPECT_EQ(empty.size(), QSize(5, 4));
    EXPECT_FALSE(PictureSizeError(20000, 20000).isEmpty());
    EXPECT_TRUE(PictureSizeError(20000, 10000).isEmpty());
}

} // namespace
} // namespace folivo::enhance
