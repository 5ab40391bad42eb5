/*
 * Checks the effects on small generated pictures, comparing with Qt's own rotation, with the
 * untouched source, or with single pixels worked out by hand. Every picture comes from Pattern
 * except the plain one used for scaling. Random effects are tested either with settings that leave
 * no choice or after RandSeed.
 */
#include "enhance/pixel_access.h"
#include "enhance/image_effects.h"

#include <QTransform>
#include <gtest/gtest.h>

namespace folivo::enhance {
namespace {

// Every channel lies within 3 .. 252, so black and white pixels can come only from an effect's
// fill, and a change of one step never meets the limits of a byte.
QImage Pattern(int width, int height) {
    QImage picture(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb((x * 7 + y) % 250 + 3, (y * 5) % 250 + 3, (x + y) % 250 + 3));
    return picture;
}

// The reference picture; it is converted back because QImage's comparison needs both sides in one
// format.
QImage Turned(const QImage& picture, qreal degrees) {
    return picture.transformed(QTransform().rotate(degrees)).convertToFormat(QImage::Format_BGR888);
}

TEST(Rotate, QuarterTurnsAndTheEnlargedCanvas) {
    struct Case {
        int Angle;
        bool Enlarge;
        QSize Size;
        qreal QtDegrees;
    };
    const Case cases[] = {{0, false, {200, 100}, 0},
                          {90, true, {100, 200}, 90},
                          {180, false, {200, 100}, 180},
                          {270, true, {100, 200}, 270}};
    for (const Case& c : cases) {
        QImage source = Pattern(200, 100);
        QImage result;
        // The centre is passed as cy, then cx: half of 100 and half of 200. Pattern contains no
        // white, so a single background pixel would break the comparison below.
        Rotate(source, result, c.Angle, {}, 0x00FFFFFF, c.Enlarge, 50, 100);
        EXPECT_EQ(result.size(), c.Size) << c.Angle;
        EXPECT_EQ(result, Turned(source, c.QtDegrees)) << c.Angle; // no background anywhere
    }
}

TEST(Rotate, FortyFiveDegreesFillsTheCornersWithTheBackground) {
    QImage picture = Pattern(120, 80);
    Rotate(picture, picture, 45, {}, 0x00332211, false, 40, 60); // source and destination one
    EXPECT_EQ(picture.size(), QSize(120, 80));
    // Corner (0, 0) has x2 = -119 and y2 = -79, so X rounds -198 * 0.7071 to -140, halves it to
    // -70, and sx = 60 - 70 = -10 lies outside.
    for (QPoint corner : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 79), QPoint(119, 79)})
        EXPECT_EQ(picture.pixel(corner), qRgb(0x11, 0x22, 0x33)) << corner.x() << "," << corner.y();
    EXPECT_EQ(picture.pixel(60, 40), Pattern(120, 80).pixel(60, 40)); // the centre stays
    const QSize enlarged = RotatedSize(120, 80, 45, true);
    // Each side of the turned extent is (120 + 80) / sqrt(2), about 141.4; the tolerance allows
    // for rounding at the corners.
    EXPECT_NEAR(enlarged.width(), 200 / 1.41421356 * 1, 2.0);
    EXPECT_NEAR(enlarged.height(), 200 / 1.41421356 * 1, 2.0);
}

TEST(Rotate, MirrorThenFlipIsAHalfTurnOnAnEvenPicture) {
    QImage source = Pattern(64, 48);
    QImage turned, both;
    // About cx = 32 the half turn reads sx = 63 - x, exactly Mirror's width - 1 - x. An odd width
    // of 65 has the same cx, and its last column would read -1 and become background.
    Rotate(source, turned, 180, {}, 0, false, 48 / 2, 64 / 2);
    Mirror(source, both);
    Flip(both, both);
    EXPECT_EQ(both, turned);
    EXPECT_EQ(both, Turned(source, 180));
}

TEST(Rotate, RefusesOtherPixelFormatsAndHugeCanvases) {
    QImage wrong = Pattern(10, 10).convertToFormat(QImage::Format_RGB32);
    const QImage before = wrong;
    QImage result;
    try {
        Rotate(wrong, result, 45, {}, 0, true, 5, 5);
        FAIL() << "no exception";
    } catch (const GFXException& e) {
        EXPECT_EQ(e.Message(), "Invalid Pixelformat");
    }
    // The format check comes first, so neither the source nor the empty result has been touched.
    EXPECT_EQ(wrong, before);
    EXPECT_TRUE(result.isNull());
    // The plus sign turns each lambda into a function pointer, giving the list a single element
    // type.
    for (auto effect : {+[](QImage& s, QImage& d) { Spray(s, d, 3); },
                        +[](QImage& s, QImage& d) { Sand(s, d, 3); },
                        +[](QImage& s, QImage& d) { Sinus(s, d, 3, 1, 3, 1, 0, 0); }})
        EXPECT_THROW(effect(wrong, result), GFXException);
    // 15000 x 13000 fits; turned by 45 degrees on an enlarged canvas it would not.
    EXPECT_TRUE(PictureSizeError(15000, 13000).isEmpty());
    // The turned extent is about (15000 + 13000) / sqrt(2), or 19800 pixels each way.
    const QSize canvas = RotatedSize(15000, 13000, 45, true);
    EXPECT_FALSE(PictureSizeError(canvas.width(), canvas.height()).isEmpty());
}

TEST(Deformation, NeutralSettingsKeepThePicture) {
    const QImage source = Pattern(40, 30);
    struct Case {
        const char* Name;
        void (*Apply)(QImage&, QImage&);
    };
    // Sand 1 can draw only 0 and subtracts 0. Zero amplitudes cancel the sines whatever the
    // phases, and the horizontal delta of 0 also exercises the division guard. The second Mirror
    // runs in place.
    const Case cases[] = {
        {"sand 1", [](QImage& s, QImage& d) { Sand(s, d, 1); }},
        {"sinus without amplitudes", [](QImage& s, QImage& d) { Sinus(s, d, 0, 7, 0, 0, 30, 90); }},
        {"mirror twice", [](QImage& s, QImage& d) { Mirror(s, d); Mirror(d, d); }},
    };
    for (const Case& c : cases) {
        QImage copy = source, result;
        c.Apply(copy, result);
        EXPECT_EQ(result, source) << c.Name;
    }
}

TEST(Deformation, SprayZeroBlackensOnlyTheLastRowAndColumn) {
    QImage source = Pattern(20, 15);
    QImage result;
    // No seed is needed: with a threshold of 0 all draws return 0.
    Spray(source, result, 0);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool edge = x == 19 || y == 14;
            EXPECT_EQ(result.pixel(x, y), edge ? qRgb(0, 0, 0) : source.pixel(x, y)) << x << "," << y;
        }
}

TEST(Deformation, SandTwoLowersAPixelByOneOrLeavesIt) {
    QImage source = Pattern(50, 40);
    QImage result;
    // A fixed seed makes the two counts at the end repeatable.
    RandSeed(11);
    Sand(source, result, 2);
    int lowered = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            const QRgb a = source.pixel(x, y), b = result.pixel(x, y);
            // Threshold 2 gives Random(2) - 1, so -1 or 0; the lowest channel value, 3, falls to 2
            // without clamping, and the three differences stay equal.
            const int n = qBlue(b) - qBlue(a); // one n for all three channels
            EXPECT_TRUE(n == 0 || n == -1);
            EXPECT_EQ(qGreen(b) - qGreen(a), n);
            EXPECT_EQ(qRed(b) - qRed(a), n);
            lowered += n != 0;
        }
    // Both outcomes must occur, which rules out a constant offset.
    EXPECT_GT(lowered, 0);
    EXPECT_LT(lowered, 50 * 40);
}

TEST(Deformation, SinusMovesPixelsWithinThePicture) {
    QImage source = Pattern(60, 40);
    QImage result;
    Sinus(source, result, 5, 3, 4, 2, 0, 0);
    EXPECT_EQ(result.size(), source.size());
    EXPECT_NE(result, source);
    // Row 0, column 0: q = 0 gives dy = 0; p is already 1, dx = Round(4 sin(1/2)) = 2.
    EXPECT_EQ(result.pixel(0, 0), source.pixel(2, 0));
}

TEST(FitImage, SmallPicturesSitInTheMiddleLargeOnesAreScaledToTheTopLeft) {
    const QImage small = Pattern(100, 50);
    QImage box = FitImage(small, 150, 150, false, qRgb(0, 0, 0), true);
    EXPECT_EQ(box.size(), QSize(150, 150));
    // The margins are (150 - 100) / 2 = 25 and (150 - 50) / 2 = 50, although centre is false: an
    // unscaled picture is always put in the middle.
    EXPECT_EQ(box.copy(25, 50, 100, 50), small);
    EXPECT_EQ(box.pixel(24, 49), qRgb(0, 0, 0));

    QImage wide(300, 100, QImage::Format_BGR888);
    wide.fill(QColor(200, 100, 50));
    box = FitImage(wide, 150, 150, false, qRgb(0, 0, 0), true);
    EXPECT_EQ(box.pixel(0, 0), qRgb(200, 100, 50));
    EXPECT_EQ(box.pixel(149, 49), qRgb(200, 100, 50));
    EXPECT_EQ(box.pixel(149, 50), qRgb(0, 0, 0)); // height Round(100 * 150 / 300) = 50
    // With centre the 50 scaled rows start at (150 - 50) / 2 = 50, so row 49 still shows the fill.
    box = FitImage(wide, 150, 150, true, qRgb(0, 0, 0), true);
    EXPECT_EQ(box.pixel(0, 49), qRgb(0, 0, 0));
    EXPECT_EQ(box.pixel(0, 50), qRgb(200, 100, 50));
}

} // namespace
} // namespace folivo::enhance
