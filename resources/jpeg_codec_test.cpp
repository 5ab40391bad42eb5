/*
 * Tests the JPEG codec mostly on generated pictures that it encodes and decodes again. As JPEG is
 * lossy, results are compared by mean difference or with a tolerance per channel, while sizes must
 * match exactly. Two helpers make input that the encoder does not: RawJpeg drives libjpeg directly
 * for other colour spaces, and WithFrameSize changes the dimensions a header claims. Damaged input
 * is expected to end in an ImageException, and the last test repeats the main paths through files
 * and the header probe.
 */
#include "resources/image_error.h"
#include "resources/image_probe.h"
#include "resources/jpeg_codec.h"
#include "resources/smooth_scale.h"
#include "resources/test_pictures.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <jpeglib.h>

namespace folivo::resources {
namespace {

using testing::MeanDifference;
using testing::PhotoLike;

// A solid-colour JPEG written straight through libjpeg, for colour spaces Qt never writes.
QByteArray RawJpeg(J_COLOR_SPACE space, int components, const std::vector<uchar>& pixel) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    // The standard error manager ends the process on a fatal error, so callers must pass a valid
    // colour space and matching component count.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // Starting from null and zero makes libjpeg allocate the output itself; it stays ours to free,
    // even after the compressor is destroyed.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = 16;
    cinfo.image_height = 16;
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // The defaults depend on in_color_space, so that must be set first; the quality comes after,
    // as the defaults would overwrite it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uchar> row;
    // One row serves all 16 lines. The pixel must hold one sample per component, or libjpeg would
    // read past the row's end.
    for (int x = 0; x < 16; ++x) {
        row.insert(row.end(), pixel.begin(), pixel.end());
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copies the data, so the buffer can be freed before returning.
    QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return bytes;
}

// The JPEG with its frame header claiming width x height.
QByteArray WithFrameSize(QByteArray jpeg, int width, int height) {
    // FF C0 opens a baseline frame header. Two length bytes and one precision byte follow, then
    // height before width, each high byte first: 60000 is stored as EA 60. The compressed data
    // stays as it was and no longer fits the claimed size.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(sof, 0);
    jpeg[sof + 5] = static_cast<char>(height >> 8);
    jpeg[sof + 6] = static_cast<char>(height & 0xFF);
    jpeg[sof + 7] = static_cast<char>(width >> 8);
    jpeg[sof + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

TEST(JpegScaleTest, ChoosesTheSmallestScaleThatCovers) {
    struct Case {
        int w, h, minW, minH, denom;
    };
    // At 1/8, 4000 x 3000 gives exactly 500 x 375, so asking for 501 or 376 on one side moves to
    // 1/4. Sizes round up: 1001 / 8 gives 126, which still covers 126 but not 127. When even the
    // full picture is too small, as for 8000 x 6000, the answer is 1.
    const Case cases[] = {
        {4000, 3000, 0, 0, 1},       {4000, 3000, 500, 375, 8},   {4000, 3000, 501, 0, 4},
        {4000, 3000, 0, 376, 4},     {4000, 3000, 2000, 1500, 2}, {4000, 3000, 2001, 1, 1},
        {4000, 3000, 8000, 6000, 1}, {1001, 10, 126, 0, 8},       {1001, 10, 127, 0, 4},
        {10, 10, 1, 1, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseJpegScaleDenom(c.w, c.h, c.minW, c.minH), c.denom)
            << c.w << "x" << c.h << " for " << c.minW << "x" << c.minH;
    }
}

TEST(JpegCodecTest, RoundTripKeepsThePicture) {
    const QImage photo = PhotoLike(403, 301); // odd sizes: partial MCUs at the edges
    const QByteArray bytes = EncodeJpeg(photo, 92);
    QSize full;
    const QImage decoded = DecodeJpeg(bytes, 0, 0, &full);
    EXPECT_EQ(decoded.format(), QImage::Format_RGB888);
    EXPECT_EQ(decoded.size(), photo.size());
    EXPECT_EQ(full, photo.size());
    EXPECT_LT(MeanDifference(decoded, photo), 4.0);
    // The header alone must give the same size as the full decode.
    EXPECT_EQ(ReadJpegSize(bytes), photo.size());
}

TEST(JpegCodecTest, QualityTradesSizeForFidelity) {
    const QImage photo = PhotoLike(320, 240);
    const QByteArray low = EncodeJpeg(photo, 10);
    const QByteArray high = EncodeJpeg(photo, 95);
    EXPECT_LT(low.size(), high.size());
    EXPECT_GT(MeanDifference(DecodeJpeg(low), photo), MeanDifference(DecodeJpeg(high), photo));
    // Out-of-range qualities are clamped, not refused.
    EXPECT_FALSE(DecodeJpeg(EncodeJpeg(photo, 0)).isNull());
    EXPECT_FALSE(DecodeJpeg(EncodeJpeg(photo, 1000)).isNull());
}

TEST(JpegCodecTest, TransparencyIsLaidOnWhite) {
    QImage clear(8, 8, QImage::Format_ARGB32);
    // Qt::transparent is black with zero alpha, so dropping the alpha without blending would give
    // black. Laid on white, each channel becomes 255, and the limit of 250 leaves room for coding
    // loss.
    clear.fill(Qt::transparent);
    const QImage decoded = DecodeJpeg(EncodeJpeg(clear, 95));
    const QColor c = decoded.pixelColor(4, 4);
    EXPECT_GE(c.red(), 250);
    EXPECT_GE(c.green(), 250);
    EXPECT_GE(c.blue(), 250);
    EXPECT_THROW(EncodeJpeg(QImage(), 90), ImageException);
}

// A DCT-scaled decode, scaled on to the size shown, must look like the full decode scaled
// to that size: the cache keeps the former in place of the latter.
TEST(JpegCodecTest, ScaledDecodeMatchesFullDecodeAtTargetSize) {
    const QImage photo = PhotoLike(1600, 1200);
    const QByteArray bytes = EncodeJpeg(photo, 90);
    const QSize target(300, 225);
    QSize full;
    const QImage reduced = DecodeJpeg(bytes, target.width(), target.height(), &full);
    EXPECT_EQ(reduced.size(), QSize(400, 300)); // 1/4: 1/8 would be 200 x 150
    EXPECT_EQ(full, QSize(1600, 1200));
    // Both are brought to the same size, as only then can they be compared pixel by pixel.
    const QImage fromReduced = SmoothScale(reduced, target);
    const QImage fromFull = SmoothScale(DecodeJpeg(bytes), target);
    EXPECT_LT(MeanDifference(fromReduced, fromFull), 2.5);
    // Asking for one pixel more than 1/4 gives forces 1/2.
    EXPECT_EQ(DecodeJpeg(bytes, 401, 0).size(), QSize(800, 600));
}

TEST(JpegCodecTest, GreyAndCmykComeOutAsRgb) {
    // A one-channel file is decoded straight to RGB, so red and blue must both carry the grey
    // level.
    const QImage grey = DecodeJpeg(RawJpeg(JCS_GRAYSCALE, 1, {90}));
    EXPECT_EQ(grey.format(), QImage::Format_RGB888);
    EXPECT_NEAR(grey.pixelColor(8, 8).red(), 90, 2);
    EXPECT_NEAR(grey.pixelColor(8, 8).blue(), 90, 2);

    // libjpeg writes an Adobe marker for CMYK, so the samples are read as Adobe's inverted
    // ink: stored (200, 100, 50, 255) is no black and little ink, i.e. RGB (200, 100, 50).
    const QImage cmyk = DecodeJpeg(RawJpeg(JCS_CMYK, 4, {200, 100, 50, 255}));
    const QColor c = cmyk.pixelColor(8, 8);
    EXPECT_NEAR(c.red(), 200, 3);
    EXPECT_NEAR(c.green(), 100, 3);
    EXPECT_NEAR(c.blue(), 50, 3);
    // With the three colour samples full, the fourth alone sets the brightness: (255 * 128 + 127)
    // / 255 gives 128.
    const QColor half = DecodeJpeg(RawJpeg(JCS_CMYK, 4, {255, 255, 255, 128})).pixelColor(3, 3);
    EXPECT_NEAR(half.red(), 128, 3);
}

TEST(JpegCodecTest, BadInputGivesAClearError) {
    const QByteArray good = EncodeJpeg(PhotoLike(200, 150), 90);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        PhotoLike(20, 20).save(&buffer, "PNG");
    }
    QByteArray flipped = good;
    // Begins a third of the way in and stops before the last two bytes, so the start and end
    // markers stay whole.
    for (qsizetype i = good.size() / 3; i < good.size() - 2; i += 7) {
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    }
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each entry fails at its own stage. A zero width is refused while the header is read, the
    // truncated file when its data runs out, and the 60000 x 60000 one by the size check, before a
    // picture of 3.6 billion pixels would be allocated.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"start of image only", QByteArray("\xFF\xD8", 2)},
        {"truncated", good.left(good.size() / 2)},
        {"a PNG", png},
        {"text", QByteArray("this is not a picture at all")},
        {"zero width", WithFrameSize(good, 0, 150)},
        {"decompression bomb", WithFrameSize(good, 60000, 60000)},
    };
    for (const Case& c : cases) {
        try {
            DecodeJpeg(c.bytes, 0, 0, nullptr, QStringLiteral("pic.jpg"));
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << " decoded";
        } catch (const ImageException& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("pic.jpg"))) << c.what;
        }
    }
    // Damage inside the entropy-coded data is repaired by libjpeg, never a crash.
    try {
        // Either outcome passes: a repaired picture of the full size, or an ImageException when
        // the damage can not be repaired.
        EXPECT_EQ(DecodeJpeg(flipped).size(), QSize(200, 150));
    } catch (const ImageException&) {
    }
}

TEST(JpegCodecTest, BombIsRefusedWithTheSizeButItsHeaderStillReads) {
    const QByteArray bomb = WithFrameSize(EncodeJpeg(PhotoLike(64, 64), 90), 60000, 60000);
    try {
        DecodeJpeg(bomb);
        FAIL();
    } catch (const ImageException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("too large"))) << e.what();
    }
    // A header-only read returns before the size limit is checked, so the claimed size is still
    // answered.
    EXPECT_EQ(ReadJpegSize(bomb), QSize(60000, 60000));
}

TEST(JpegCodecTest, FilesAndHeaderProbe) {
    QTemporaryDir dir;
    const QImage photo = PhotoLike(640, 480);
    const QString jpg = dir.filePath("photo.jpg");
    SaveJpeg(photo, jpg, 85);
    QSize full;
    // 640 x 480 at 1/4 is exactly the size asked for; 1/8 would give only 80 x 60.
    EXPECT_EQ(DecodeJpegFile(jpg, 160, 120, &full).size(), QSize(160, 120)); // 1/4
    EXPECT_EQ(full, QSize(640, 480));
    EXPECT_EQ(ReadJpegFileSize(jpg), QSize(640, 480));

    // Only the header is needed for the size: a file cut after its frame header still
    // answers, while decoding it fails.
    QByteArray bytes = EncodeJpeg(photo, 85);
    const QString cut = dir.filePath("cut.jpg");
    {
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // FF DA starts the scan, which comes after the frame header. The 40 bytes kept beyond it
        // leave far too little data for a whole picture, so the decoder runs out.
        f.write(bytes.left(bytes.indexOf(QByteArray("\xFF\xDA", 2)) + 40));
    }
    EXPECT_EQ(ReadImageSize(cut), QSize(640, 480));
    EXPECT_THROW(DecodeJpegFile(cut), ImageException);

    const QString png = dir.filePath("photo.png");
    ASSERT_TRUE(photo.save(png, "PNG"));
    const QString pngNamedJpg = dir.filePath("really-a-png.jpg");
    ASSERT_TRUE(QFile::copy(png, pngNamedJpg));
    const QString empty = dir.filePath("empty.jpg");
    {
        // Opening for writing is enough to create the file, which stays at zero bytes.
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString text = dir.filePath("notes.png");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just some words\n");
    }
    EXPECT_EQ(ReadImageSize(png), QSize(640, 480));
    EXPECT_EQ(ReadImageSize(pngNamedJpg), QSize(640, 480)); // the content decides
    // The probe answers an invalid size where the decoder throws, so callers of ReadImageSize must
    // test the result.
    EXPECT_FALSE(ReadImageSize(empty).isValid());
    EXPECT_FALSE(ReadImageSize(text).isValid());
    EXPECT_FALSE(ReadImageSize(dir.filePath("missing.jpg")).isValid());
    EXPECT_THROW(DecodeJpegFile(empty), ImageException);
    // DecodeJpegFile takes JPEG data only: libjpeg refuses a stream without the JPEG start marker,
    // whatever the file is called.
    EXPECT_THROW(DecodeJpegFile(pngNamedJpg), ImageException);
    EXPECT_THROW(DecodeJpegFile(dir.filePath("missing.jpg")), ImageException);
    // The folder does not exist, so QSaveFile can not create its temporary file and open already
    // fails.
    EXPECT_THROW(SaveJpeg(photo, dir.filePath("no/such/folder/x.jpg"), 80), ImageException);
}

} // namespace
} // namespace folivo::resources
