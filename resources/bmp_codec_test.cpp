/*
 * Checks the bitmap reader from three sides. Fixture files written by other programs are decoded
 * and compared with reference pictures, small bitmaps are assembled byte by byte with MakeBmp so
 * that a single rule can be tested, and damaged ones are made by overwriting header fields of a
 * good fixture and must fail with a particular message. The last test goes through the decoder
 * entries and the size probe instead of calling the reader directly. Colours and palette indexes
 * in the hand-made files refer to the four entries of kFourColours.
 */
#include "resources/bmp_codec.h"
#include "resources/builtin_decoders.h"
#include "resources/image_error.h"
#include "resources/image_probe.h"
#include "resources/smooth_scale.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace folivo::resources {
namespace {

// Written by scripts/make_bmp_fixtures.sh with ImageMagick and netpbm from the references.
const QString kData = QStringLiteral(FOLIVO_BMP_TESTDATA);

// A file that can't be opened is reported but does not stop the caller, which goes on with an
// empty array and fails again when it decodes it.
QByteArray Fixture(const QString& name) {
    QFile file(kData + u'/' + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// Loaded by Qt and not by the reader under test, so the comparison has an independent side. In
// ARGB32 a reference without alpha gets alpha 255.
QImage Reference(const QString& name) {
    const QImage image(kData + u'/' + name);
    EXPECT_FALSE(image.isNull()) << name.toStdString();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The largest difference of any channel (alpha included) between two pictures of one size.
int MaxDifference(const QImage& a, const QImage& b) {
    // One common format first: an RGB32 picture then reads as alpha 255 and compares equal to an
    // opaque ARGB32 one. The loops run over a's size, so callers must have checked that both sizes
    // match.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            for (int shift : {0, 8, 16, 24}) {
                worst =
                    std::max(worst, std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)));
            }
        }
    }
    return worst;
}

// Little-endian, as bitmap headers are. Bits above the low 16 are dropped, and both bytes must
// already exist in the array.
void PutU16(QByteArray& bytes, int offset, std::uint32_t value) {
    bytes[offset] = char(value & 255);
    bytes[offset + 1] = char(value >> 8 & 255);
}
// Low half first: 0x80000000 becomes the bytes 00 00 00 80.
void PutU32(QByteArray& bytes, int offset, std::uint32_t value) {
    PutU16(bytes, offset, value & 0xFFFF);
    PutU16(bytes, offset + 2, value >> 16);
}

// A bitmap with a 40-byte header; between is what lies between the header and the pixels
// (masks, palette as blue, green, red, 0).
QByteArray MakeBmp(int width, int height, int bits, std::uint32_t compression,
                   const QByteArray& between, const QByteArray& pixels) {
    // 14 bytes of file header and 40 of info header. Fields not set below stay zero, among them
    // the number of colours used at offset 46, so a short palette shows only in the pixel offset.
    QByteArray bytes(54, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutU32(bytes, 2, std::uint32_t(54 + between.size() + pixels.size()));
    // Where the pixels start: with the 16 bytes of kFourColours in between this is 70.
    PutU32(bytes, 10, std::uint32_t(54 + between.size()));
    PutU32(bytes, 14, 40);
    PutU32(bytes, 18, std::uint32_t(width));
    // A negative height goes in as two's complement, -2 as 0xFFFFFFFE, and marks rows stored top
    // to bottom.
    PutU32(bytes, 22, std::uint32_t(height));
    PutU16(bytes, 26, 1);
    PutU16(bytes, 28, std::uint32_t(bits));
    PutU32(bytes, 30, compression);
    return bytes + between + pixels;
}

// Takes ints so that values above 127 can be written in braces, which a list of signed char would
// reject as narrowing.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values) {
        bytes.append(char(v));
    }
    return bytes;
}

// Palette entries 0..3: red, green, blue, white.
const QByteArray kFourColours = Bytes({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0});
constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
               kBlack = 0xFF000000;

// The picture's rows top to bottom, as palette colours.
void ExpectPixels(const QImage& image, const std::vector<std::vector<QRgb>>& rows) {
    // The size assertions guard the indexing below. Being fatal only for this helper, they return
    // to the test, which carries on.
    ASSERT_EQ(image.height(), int(rows.size()));
    for (int y = 0; y < image.height(); ++y) {
        ASSERT_EQ(image.width(), int(rows[std::size_t(y)].size()));
        for (int x = 0; x < image.width(); ++x) {
            EXPECT_EQ(image.pixel(x, y), rows[std::size_t(y)][std::size_t(x)]) << x << "," << y;
        }
    }
}

TEST(BmpCodec, VariantsWrittenByOtherProgramsMatchTheirReference) {
    struct Case {
        const char* file;
        const char* reference;
        int tolerance; // one step of the file's coarsest channel
        QImage::Format format;
    };
    const QImage::Format rgb = QImage::Format_RGB32, argb = QImage::Format_ARGB32;
    // The tolerance follows from the bits per channel: 4 bits step by 255 / 15 = 17, 5 bits by 255
    // / 31, a little over 8. Files that store the reference colours exactly are allowed no
    // difference at all.
    const Case cases[] = {
        {"im_rgb24_v3.bmp", "reference.ppm", 0, rgb},
        {"im_rgb24_os2.bmp", "reference.ppm", 0, rgb},
        {"im_rgb24_v5.bmp", "reference.ppm", 0, rgb},
        {"im_pal_v3.bmp", "reference.ppm", 0, rgb},
        {"im_pal_os2.bmp", "reference.ppm", 0, rgb},
        {"im_rle8.bmp", "reference.ppm", 0, rgb},
        {"im_rle8_v5.bmp", "reference.ppm", 0, rgb},
        {"im_two_v3.bmp", "reference_two.ppm", 0, rgb},
        {"im_rgb555.bmp", "reference.ppm", 8, rgb}, // green 130 is not exact in 5 bits
        {"im_rgb565.bmp", "reference.ppm", 0, rgb},
        {"im_opaque32_v5.bmp", "reference.ppm", 0, rgb},
        {"im_argb32_v5.bmp", "reference_alpha.png", 0, argb},
        {"im_argb4444.bmp", "reference_alpha.png", 17, argb},
        {"pbm_windows_1.bmp", "reference_two.ppm", 0, rgb},
        {"pbm_windows_4.bmp", "reference.ppm", 0, rgb},
        {"pbm_windows_8.bmp", "reference.ppm", 0, rgb},
        {"pbm_windows_24.bmp", "reference.ppm", 0, rgb},
        {"pbm_os2_1.bmp", "reference_two.ppm", 0, rgb},
        {"pbm_os2_4.bmp", "reference.ppm", 0, rgb},
        {"pbm_os2_8.bmp", "reference.ppm", 0, rgb},
        {"pbm_os2_24.bmp", "reference.ppm", 0, rgb},
        {"topdown_rgb24.bmp", "reference.ppm", 0, rgb},
        {"topdown_pal8.bmp", "reference.ppm", 0, rgb},
        {"topdown_argb32.bmp", "reference_alpha.png", 0, argb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = QString::fromLatin1(c.file);
        const QImage reference = Reference(QString::fromLatin1(c.reference));
        const QByteArray bytes = Fixture(file);
        QImage image;
        // Caught here so that one unreadable fixture is reported under its name and the remaining
        // ones are still tried.
        try {
            image = DecodeBmp(bytes, file);
        } catch (const ImageException& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(image.format(), c.format);
        // Fatal, because MaxDifference would otherwise read outside the smaller picture.
        ASSERT_EQ(image.size(), reference.size());
        EXPECT_LE(MaxDifference(image, reference), c.tolerance);
        // The first kBmpHeadBytes reach past the short headers into palette or pixels; the header
        // functions must not be misled by those extra bytes.
        EXPECT_TRUE(LooksLikeBmp(bytes.left(kBmpHeadBytes)));
        EXPECT_EQ(ReadBmpSize(bytes.left(kBmpHeadBytes)), reference.size());
        // The path through the file must give the same pixels and format as the path through
        // memory.
        EXPECT_EQ(DecodeBmpFile(kData + u'/' + file), image);
    }
}

TEST(BmpCodec, Rle4PaintsRunsLiteralsAndDeltasAndLeavesSkippedPixelsBlack) {
    // 5 x 3, rows stored bottom-up.
    const QByteArray stream = Bytes({
        5, 0x01,          // bottom row: red green red green red
        0, 0,             // end of row
        0, 3, 0x23, 0x10, // literal of three: blue white green (two bytes, no padding)
        0, 2, 1, 1,       // delta: one right, one up (pixels skipped stay black)
        2, 0x33,          // top row from x = 4: white, and one more into the row's padding
        0, 1,             // end of bitmap
    });
    // Five pixels of 4 bits take 20 bits, padded to 32, so a stored row has room for eight pixels.
    // The literal uses the half bytes 2, 3 and 1 and ignores the last 0, leaving x = 3 in the
    // middle row. The delta moves to x = 4 in the top row, where the run of two paints x = 4 and
    // drops x = 5, which is padding and not an error.
    const QImage image = DecodeBmp(MakeBmp(5, 3, 4, 2, kFourColours, stream));
    ExpectPixels(image, {{kBlack, kBlack, kBlack, kBlack, kWhite},
                         {kBlue, kWhite, kGreen, kBlack, kBlack},
                         {kRed, kGreen, kRed, kGreen, kRed}});
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
}

TEST(BmpCodec, Rle8TopDownLiteralAndStreamEndingAfterTheLastRow) {
    const QByteArray stream = Bytes({0, 3, 3, 2, 1, 0, // literal white blue green, padded
                                     0, 0, 3, 0});     // no end-of-bitmap after the last row
    // Height -2 makes the first stored row the top one. The literal of three bytes is followed by
    // a filler byte to reach an even count; reading that byte as the next run length would shift
    // everything after it. The final run completes the last row, so the missing end-of-bitmap
    // escape is accepted.
    const QImage image = DecodeBmp(MakeBmp(3, -2, 8, 1, kFourColours, stream));
    ExpectPixels(image, {{kWhite, kBlue, kGreen}, {kRed, kRed, kRed}});
}

TEST(BmpCodec, PaddingAfterTheLastRowMayBeMissingButNoPixelByte) {
    const QByteArray bytes = Fixture(QStringLiteral("im_rgb24_v3.bmp")); // rows 39 + 1 bytes
    // Thirteen pixels of three bytes make 39, plus one byte of padding. Chopping one byte takes
    // just that padding; chopping two also takes a byte of the last pixel.
    EXPECT_EQ(DecodeBmp(bytes.chopped(1)), DecodeBmp(bytes));
    EXPECT_THROW(DecodeBmp(bytes.chopped(2)), ImageException);
}

TEST(BmpCodec, ShortPaletteAndColoursUsed) {
    // Two palette entries for 8 bits per pixel: the pixel data follows right after them.
    const QByteArray twoColours = kFourColours.left(8);
    // The header says zero colours used, which for 8 bits would normally mean 256 entries. Only
    // the pixel offset, 54 + 8 = 62, shows that there are two. Index 1 is green and index 0 red.
    const QImage image = DecodeBmp(MakeBmp(2, 1, 8, 0, twoColours, Bytes({1, 0, 0, 0})));
    ExpectPixels(image, {{kGreen, kRed}});
}

TEST(BmpCodec, AlphaMaskLeftZeroMeansOpaque) {
    // 32-bit ALPHABITFIELDS whose alpha is zero everywhere: opaque colours, not invisible.
    const QByteArray masks = Bytes({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255});
    // The masks, read little-endian, are 0x00FF0000 for red, 0x0000FF00 for green, 0x000000FF for
    // blue and 0xFF000000 for alpha. The pixel reads as 0x00302010, so red is 0x30 and alpha 0.
    const QImage image = DecodeBmp(MakeBmp(1, 1, 32, 6, masks, Bytes({0x10, 0x20, 0x30, 0})));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0x30, 0x20, 0x10));
}

// A mutation of a valid file and the words its error must contain.
struct Hostile {
    const char* name;
    // A function and not the bytes themselves, so each file is built inside the loop and a fixture
    // that fails to open is reported under the case's name.
    std::function<QByteArray()> bytes;
    const char* error;
};

QByteArray Rgb24() {
    return Fixture(QStringLiteral("im_rgb24_v3.bmp"));
}
QByteArray Pal8() {
    return Fixture(QStringLiteral("pbm_windows_8.bmp"));
} // 16 colours used
QByteArray Rgb565() {
    return Fixture(QStringLiteral("im_rgb565.bmp"));
} // v5, masks at 54
// Works on its own copy, so calls can be nested to change several fields. It writes four bytes
// even when the field has two: at offset 26 the value 1 | 2 << 16 sets one plane and 2 bits per
// pixel together.
QByteArray Patched(QByteArray bytes, int offset, std::uint32_t value) {
    PutU32(bytes, offset, value);
    return bytes;
}
// The palette has four entries, so indexes 0 to 3 are valid in the stream.
QByteArray Rle8(int width, int height, std::initializer_list<int> stream) {
    return MakeBmp(width, height, 8, 1, kFourColours, Bytes(stream));
}

TEST(BmpCodec, DamagedAndHostileFilesGiveAClearError) {
    // Offsets patched below: 10 pixel data, 14 header size, 18 width, 22 height, 26 planes and
    // bits, 30 compression, 46 colours used, 54, 58 and 62 the red, green and blue masks. The
    // expected words also fix the order of the checks: a width of 2^30 must fail as too large
    // before the missing data is noticed, while 10000 x 10000 passes the size limit and fails on
    // its length. Height 0x80000000 is -2^31, whose positive counterpart does not fit in 32 bits.
    // Mask 0xF801 has bits 11 to 15 and a stray bit 0.
    const Hostile cases[] = {
        {"ends after its header", [] { return Rgb24().left(54); }, "ends before its pixel data"},
        {"rows cut short", [] { return Rgb24().chopped(41); }, "pixel data is cut short"},
        {"huge claim, little data", [] { return Patched(Patched(Rgb24(), 18, 10000), 22, 10000); },
         "pixel data is cut short"},
        {"width 2^30", [] { return Patched(Rgb24(), 18, 1u << 30); }, "too large"},
        {"height 2^31", [] { return Patched(Rgb24(), 22, 0x80000000u); }, "too large"},
        {"height 2^31 - 1", [] { return Patched(Rgb24(), 22, 0x7FFFFFFFu); }, "too large"},
        {"width 0", [] { return Patched(Rgb24(), 18, 0); }, "no pixels"},
        {"height 0", [] { return Patched(Rgb24(), 22, 0); }, "no pixels"},
        {"negative width", [] { return Patched(Rgb24(), 18, std::uint32_t(-13)); }, "negative"},
        {"pixels past the end", [] { return Patched(Rgb24(), 10, 5000); }, "ends before its pixel"},
        {"pixels inside the header", [] { return Patched(Rgb24(), 10, 30); }, "inside the headers"},
        {"2 bits per pixel", [] { return Patched(Rgb24(), 26, 1 | 2u << 16); }, "2 bits per pixel"},
        {"RLE8 with 24 bits", [] { return Patched(Rgb24(), 30, 1); }, "does not go with"},
        {"embedded JPEG", [] { return Patched(Rgb24(), 30, 4); }, "JPEG or PNG"},
        {"unknown compression", [] { return Patched(Rgb24(), 30, 9); }, "unknown compression"},
        {"header size 41", [] { return Patched(Rgb24(), 14, 41); }, "header size 41"},
        {"not BM", [] { return QByteArray("BA") + Rgb24().mid(2); }, "not a bitmap"},
        {"ten bytes", [] { return Rgb24().left(10); }, "header is cut short"},
        {"index past the palette", [] { return Patched(Pal8(), 46, 4); }, "palette index"},
        {"no palette", [] { return Patched(Pal8(), 10, 54); }, "no palette"},
        {"mask with a gap", [] { return Patched(Rgb565(), 54, 0xF801); }, "not a run of bits"},
        {"mask wider than 16 bits", [] { return Patched(Rgb565(), 54, 0x1F0000); }, "not a run"},
        {"masks all zero", [] { return Patched(Patched(Patched(Rgb565(), 54, 0), 58, 0), 62, 0); },
         "all zero"},
        {"RLE run past its row",
         [] {
             // Three pixels are stored in four bytes, so a run of four would still end in the
             // padding; five goes beyond it.
             return Rle8(3, 1, {5, 0, 0, 1});
         },
         "past the end of its row"},
        {"RLE rows past the picture",
         [] {
             // The end-of-row escape moves to row 1 of a picture with one row, and the run after
             // it has nowhere to go.
             return Rle8(3, 1, {0, 0, 1, 0});
         },
         "past the end of the picture"},
        {"RLE delta past the picture",
         [] {
             // No step right and three rows up, in a picture of two rows.
             return Rle8(3, 2, {0, 2, 0, 3});
         },
         "delta"},
        {"RLE literal past the data",
         [] {
             // Announces three literal bytes but only one follows.
             return Rle8(3, 1, {0, 3, 1});
         },
         "end of the file"},
        {"RLE ends early",
         [] {
             // The first of two rows is complete, then the data stops without an end-of-bitmap
             // escape. The top-down test above accepts the same ending once the last row is
             // filled.
             return Rle8(3, 2, {3, 0, 0, 0});
         },
         "ends before the picture"},
        {"RLE index past the palette",
         [] {
             // Index 9 with a palette of four.
             return Rle8(3, 1, {3, 9, 0, 1});
         },
         "palette index"},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            DecodeBmp(c.bytes(), QStringLiteral("x.bmp"));
            // Reached only when no exception was thrown.
            ADD_FAILURE() << "decoded";
        } catch (const ImageException& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.error))) << e.what();
            // The name passed to DecodeBmp must show up in the message, so a user can tell which
            // file failed.
            EXPECT_TRUE(e.Message().contains(QLatin1String("x.bmp"))) << e.what();
        }
    }
}

TEST(BmpCodec, SizeFromTheHeaderAlone) {
    const QByteArray os2 = Fixture(QStringLiteral("pbm_os2_24.bmp"));
    // 14 bytes of file header and 12 of OS/2 header make 26, the least that tells the size; with
    // 25, checked below, the answer must be invalid.
    EXPECT_EQ(ReadBmpSize(os2.left(26)), QSize(13, 7));
    // The height is stored negative here and must come back as 7 rows.
    EXPECT_EQ(ReadBmpSize(Fixture(QStringLiteral("topdown_rgb24.bmp")).left(54)), QSize(13, 7));
    EXPECT_FALSE(ReadBmpSize(os2.left(25)).isValid());
    EXPECT_FALSE(ReadBmpSize(Patched(Rgb24(), 22, 0x80000000u).left(54)).isValid());
    EXPECT_FALSE(ReadBmpSize(QByteArray("GIF89a")).isValid());
    // Too short to hold a header size, so the two letters decide. Once the size field is there it
    // must be a known one, which 41 is not.
    EXPECT_TRUE(LooksLikeBmp(QByteArray("BM")));
    EXPECT_FALSE(LooksLikeBmp(Patched(Rgb24(), 14, 41)));
    EXPECT_FALSE(LooksLikeBmp(QByteArray("\xFF\xD8\xFF")));
}

TEST(BmpCodec, MissingFileIsAnError) {
    EXPECT_THROW(DecodeBmpFile(kData + QStringLiteral("/no such file.bmp")), ImageException);
}

// The program's loaders and its size probe read bitmaps through this reader: variants Qt's
// reader lacks open, a file cut short is refused, and the content decides over the name.
TEST(BmpCodec, LoadersAndSizeProbeUseTheReader) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = Fixture(QStringLiteral("topdown_argb32.bmp"));
    // Exactly the headers, 14 + 124 bytes: the dimensions are readable but no pixel byte is left.
    const QByteArray cut = Fixture(QStringLiteral("im_rgb565.bmp")).left(138);
    // The file is closed and flushed when the lambda returns, so the readers below find all of its
    // bytes.
    const auto write = [&](const QString& name, const QByteArray& data) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return file.fileName();
    };
    const QString bmp = write(QStringLiteral("a.BMP"), bytes);
    const QString misnamed = write(QStringLiteral("b.png"), bytes);
    const QString truncated = write(QStringLiteral("c.bmp"), cut);

    const std::vector<TDecoderEntry> entries = BuiltInDecoders();
    const auto entry = std::find_if(entries.begin(), entries.end(), [](const TDecoderEntry& e) {
        return e.IsTypeSupport(QStringLiteral(".BMP"));
    });
    // Fatal, since the iterator is dereferenced from here on.
    ASSERT_NE(entry, entries.end());
    EXPECT_EQ(entry->Name, QStringLiteral("built-in bitmap"));
    // The loaders convert their result with ToPictureFormat, so the expected picture has to be
    // converted too.
    const QImage expected = ToPictureFormat(DecodeBmp(bytes));
    QImage loaded;
    entry->LoadFromFile(bmp, loaded);
    EXPECT_EQ(loaded, expected);
    // Named .png but holding a bitmap: the content must win.
    EXPECT_EQ(DecodeWithQt(misnamed), expected);
    EXPECT_THROW(entry->LoadFromFile(truncated, loaded), ImageException);

    EXPECT_EQ(ReadImageSize(bmp), QSize(13, 7));
    QString error;
    // The headers alone would give a size; the probe has to compare them with the file's length to
    // refuse it.
    EXPECT_FALSE(ReadImageSize(truncated, &error).isValid());
    EXPECT_TRUE(error.contains(QLatin1String("the file ends before its pixel data")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(truncated)) << error.toStdString();
}

} // namespace
} // namespace folivo::resources
