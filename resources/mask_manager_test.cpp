#include "resources/file_image_manager.h"
#include "resources/mask_manager.h"
#include "resources/source_registration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace folivo::resources;

namespace {

QImage Filled(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(c);
    return img;
}

TEST(ApplyMaskBits, WhiteKeepsThePictureBlackShowsThePageGreyBlends) {
    struct Case {
        QColor mask, expected;
    };
    const QColor picture(200, 100, 50), page(10, 20, 30);
    // Grey blends by coverage: I x m + G x (1 - m), rounded.
    const auto blend = [](int i, int g, int m) { return (i * m + g * (255 - m) + 127) / 255; };
    for (const Case& c :
         {Case{Qt::white, picture}, Case{Qt::black, page},
          Case{QColor(0xF0, 0x0F, 0xAA),
               QColor(blend(200, 10, 0xF0), blend(100, 20, 0x0F), blend(50, 30, 0xAA))}}) {
        QImage image = Filled(8, 6, picture), background = Filled(8, 6, page);
        ApplyMaskBits(image, background, Filled(3, 3, c.mask));
        EXPECT_EQ(image.format(), QImage::Format_RGB888);
        EXPECT_EQ(image.pixelColor(0, 0), c.expected) << c.mask.name().toStdString();
        EXPECT_EQ(image.pixelColor(7, 5), c.expected);
    }
}

TEST(ApplyMaskBits, AMaskOfAnotherSizeIsStretchedOverThePicture) {
    // Left half white, right half black, at a quarter of the picture's size.
    QImage mask = Filled(4, 2, Qt::black);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            mask.setPixelColor(x, y, Qt::white);
    QImage image = Filled(16, 8, Qt::red), background = Filled(16, 8, Qt::blue);
    ApplyMaskBits(image, background, mask);
    EXPECT_EQ(image.pixelColor(1, 4), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(14, 4), QColor(Qt::blue));
}

// A black and white mask of the picture's size gives the bytes of the per-byte rule
// (M AND I) OR (NOT M AND G), edges exactly where the mask has them.
TEST(ApplyMaskBits, BinaryMaskAtItsNaturalSizeKeepsTheBitRule) {
    QImage mask = Filled(9, 7, Qt::black), image(9, 7, QImage::Format_RGB888);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            if ((x - 4) * (x - 4) + (y - 3) * (y - 3) <= 9)
                mask.setPixelColor(x, y, Qt::white);
            image.setPixelColor(x, y, QColor(x * 25, y * 30, 77));
        }
    const QImage page = Filled(9, 7, QColor(13, 200, 99));
    QImage expected = image;
    for (int y = 0; y < 7; ++y)
        for (int i = 0; i < 27; ++i) {
            const uchar m = mask.constScanLine(y)[i];
            expected.scanLine(y)[i] =
                uchar((m & image.constScanLine(y)[i]) | (~m & page.constScanLine(y)[i]));
        }
    QImage background = page;
    ApplyMaskBits(image, background, mask);
    EXPECT_EQ(image, expected);
}

// Enlarged, a hard mask edge becomes a ramp: the result steps from page to picture through
// blends instead of a stair.
TEST(ApplyMaskBits, ScaledMaskEdgesAreSmooth) {
    QImage mask = Filled(4, 4, Qt::black);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            mask.setPixelColor(x, y, Qt::white);
    QImage image = Filled(64, 8, Qt::white), background = Filled(64, 8, Qt::black);
    ApplyMaskBits(image, background, mask);
    int blended = 0;
    for (int x = 1; x < 64; ++x) {
        const int v = image.pixelColor(x, 4).red();
        EXPECT_LE(v, image.pixelColor(x - 1, 4).red()) << x; // never rises again
        blended += v > 0 && v < 255;
    }
    EXPECT_GE(blended, 4);
    EXPECT_EQ(image.pixelColor(0, 4), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(63, 4), QColor(Qt::black));
}

TEST(TFileMaskManager, ListsMasksInFileOrderAndFindsThemRegardlessOfCase) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("masks");
    QFile ini(dir.filePath("masks/config.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Masks]\nOval=oval.png\nHeart=heart.png\nEmpty=\n");
    ini.close();
    TFileMaskManager masks(dir.path());
    QStringList names;
    masks.GetMaskList(names);
    EXPECT_EQ(names, QStringList({"Oval", "Heart", "Empty"}));
    EXPECT_EQ(masks.GetMaskFile("HEART"), dir.path() + "/masks/heart.png");
    try {
        masks.GetMaskFile("Star");
        FAIL();
    } catch (const MaskException& e) {
        EXPECT_EQ(e.Message(), "Mask Star not exists!");
    }
    TFileMaskManager none(dir.filePath("nowhere"));
    none.GetMaskList(names);
    EXPECT_TRUE(names.isEmpty());
}

// A user's own masks (their own folder and list file) come after the installed ones; an
// installed name wins.
TEST(TFileMaskManager, ListsTheUsersMasksAfterTheInstalledOnes) {
    QTemporaryDir program, user;
    QDir(program.path()).mkpath("masks");
    for (const auto& [file, text] :
         {std::pair{program.filePath("masks/config.ini"), "[Masks]\nOval=oval.png\n"},
          std::pair{user.filePath("config.ini"), "[Masks]\nCloud=cloud.png\noval=mine.png\n"}}) {
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
    }
    TFileMaskManager masks(program.path(), user.path());
    QStringList names;
    masks.GetMaskList(names);
    EXPECT_EQ(names, QStringList({"Oval", "Cloud", "oval"}));
    EXPECT_EQ(masks.GetMaskFile("cloud"), user.path() + "/cloud.png");
    EXPECT_EQ(masks.GetMaskFile("OVAL"), program.path() + "/masks/oval.png");
}

// The whole road: the list file names a picture, the image source decodes it, the mask
// cuts the picture.
TEST(TMaskLoader, AppliesAListedMaskThroughTheProcessSources) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("masks");
    QFile ini(dir.filePath("masks/config.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Masks]\nHalf=half.png\n");
    ini.close();
    QImage half = Filled(10, 10, Qt::black);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 5; ++x)
            half.setPixelColor(x, y, Qt::white);
    ASSERT_TRUE(half.save(dir.filePath("masks/half.png")));

    TFileImageManager images(dir.filePath("no-decoders"));
    TFileMaskManager masks(dir.path());
    const TImageSourceRegistration imageSource(&images);
    const TMaskSourceRegistration maskSource(&masks);
    QImage image = Filled(20, 10, Qt::red), background = Filled(20, 10, Qt::green);
    TMaskLoader().Apply(image, background, "half");
    EXPECT_EQ(image.pixelColor(2, 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(17, 5), QColor(Qt::green));
    EXPECT_THROW(TMaskLoader().Apply(image, background, "Missing"), MaskException);
}

} // namespace
