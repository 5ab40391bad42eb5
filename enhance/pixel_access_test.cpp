/*
 * Checks the pixel access layer on small generated pictures: in-place operations, refused rows,
 * sizes and formats, the bytes of the bitmap file, and the clamping helpers. Files are compared
 * byte by byte with the expected layout and also read back through both decoders, so an error
 * shared by writer and reader would still show. Errors are compared by exception type and message
 * text.
 */
#include "enhance/pixel_access.h"
#include "resources/bmp_codec.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace folivo::enhance {
namespace {

// A 24-bit picture whose every pixel differs from its neighbours.
QImage Pattern(int width, int height) {
    // Red steps by 40 per column and green by 30 per row, so swapped channels or axes show up:
    // pixel (3, 2) is red 120, green 60, blue 35.
    QImage picture(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 40 % 256, y * 30 % 256, (x + y) * 7 % 256));
    return picture;
}

// Catches only TError and types derived from it; another exception type escapes and fails the
// test. The returned text for a run without an exception cannot match an expected message.
template <class TError> QString ErrorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const TError& error) {
        return error.Message();
    }
    return QStringLiteral("<no error>");
}

TEST(TBMPInterface1, MirrorsAPictureInPlace) {
    // Reading and writing the same picture: every read must see the old pixels.
    QImage picture = Pattern(7, 3);
    const QImage before = picture.copy();
    // copyFormat is set, but source and destination are one object, so the constructor must leave
    // the picture in place.
    TBMPInterface1 io(picture, true, nullptr, pf24bit, picture);
    // With width 7, column 0 is written from column 6, bytes 18 to 20 of the row. Reading from the
    // live picture would fetch pixels already overwritten in the second half of each row.
    for (int r = 0; r < io.Height(); ++r)
        for (int i = 0; i < io.Width(); ++i)
            std::memcpy(io.WRow(r) + 3 * i, io.Row(r) + 3 * (io.Width() - 1 - i), 3);
    EXPECT_EQ(picture, before) << "the destination changes only on release";
    io.Release();
    EXPECT_EQ(picture, before.mirrored(true, false));
    EXPECT_EQ(picture.format(), QImage::Format_BGR888);
}

TEST(TBMPInterface, PixelsOutsideThePictureAreBlackAndRowsAreChecked) {
    QImage picture = Pattern(4, 3);
    TBMPInterface io(picture);
    // GetPixel takes row before column, while QImage::pixel takes x before y.
    const TRGBTriple inside = io.GetPixel(2, 3);
    EXPECT_EQ(qRgb(inside.Red, inside.Green, inside.Blue), picture.pixel(3, 2));
    // One step past each edge of the 4 x 3 picture, and a row far beyond it.
    for (const auto& [row, column] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 4}, {1 << 30, 1}}) {
        const TRGBTriple pixel = io.GetPixel(row, column);
        EXPECT_EQ(pixel.Red | pixel.Green | pixel.Blue, 0) << row << "," << column;
    }
    for (int row : {-1, 3})
        EXPECT_EQ(ErrorOf<InvalidGraphicOperationException>([&] { io.Row(row); }),
                  "Scan line index out of range")
            << row;
    TDIBWriter writer(picture, nullptr, 3, 4, pf24bit);
    for (int row : {-1, 3})
        EXPECT_EQ(ErrorOf<InvalidGraphicOperationException>([&] { writer.Row(row); }),
                  "Scan line index out of range")
            << row;
    io.Release();
    // Row 0 is a valid index, so the error can only come from the released reader.
    EXPECT_EQ(ErrorOf<GFXException>([&] { io.Row(0); }), "No DIB");
}

// The writer accepts only 8-bit and 24-bit, although QImage could hold the other two formats. The
// size cases use an accepted format, because the format is checked first.
TEST(TDIBWriter, RefusesWhatItCannotWrite) {
    QImage picture = Pattern(2, 2);
    const struct {
        TPixelFormat Format;
        int Width, Height;
        const char* Message;
    } cases[] = {
        {pf32bit, 2, 2, "Invalid Pixelformat"},
        {pf1bit, 2, 2, "Invalid Pixelformat"},
        {pf24bit, 0, 2, "Bad dimension"},
        {pf8bit, 2, 0, "Bad dimension"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf<GFXException>(
                      [&] { TDIBWriter(picture, nullptr, c.Height, c.Width, c.Format); }),
                  c.Message);
    EXPECT_EQ(ErrorOf<GFXException>([&] { CheckPixelFormat(picture, pf8bit); }),
              "Invalid Pixelformat");
    EXPECT_TRUE(CheckPixelFormat(picture, pf24bit));
}

TEST(TDIBWriter, WritesTheBitmapFileLayout) {
    QImage target;
    TDIBWriter writer(target, nullptr, 1, 1, pf24bit);
    // Blue, green, red: 0x10 is the blue byte, as the pixel check after Release confirms.
    std::memcpy(writer.Row(0), "\x10\x20\x30", 3);
    const QByteArray file = writer.FileBytes();
    ASSERT_EQ(file.size(), 58); // 14 + 40 + one row padded to 4 bytes
    const auto* p = reinterpret_cast<const uchar*>(file.constData());
    // "BM" read as a little-endian number: 0x4D42.
    EXPECT_EQ(qFromLittleEndian<quint16>(p), 19778);
    EXPECT_EQ(qFromLittleEndian<quint32>(p + 2), 58u);
    EXPECT_EQ(qFromLittleEndian<quint32>(p + 10), 54u);
    EXPECT_EQ(qFromLittleEndian<quint32>(p + 14), 40u);
    EXPECT_EQ(qFromLittleEndian<qint32>(p + 18), 1);
    EXPECT_EQ(qFromLittleEndian<qint32>(p + 22), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(p + 26), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(p + 28), 24);
    // The explicit length keeps the zero padding byte, which would otherwise end the string.
    EXPECT_EQ(file.mid(54), QByteArray("\x10\x20\x30\0", 4));
    writer.Release();
    EXPECT_EQ(target.pixel(0, 0), qRgb(0x30, 0x20, 0x10));

    // An 8-bit writer carries the palette (blue, green, red, 0), the rest of it zero.
    QImage indexed;
    const QList<QRgb> palette{qRgb(1, 2, 3), qRgb(4, 5, 6)};
    TDIBWriter eight(indexed, &palette, 2, 3, pf8bit);
    // Sets the last pixel of the bottom row to palette entry 1; the other pixels keep index 0 from
    // the cleared buffer.
    eight.Row(1)[2] = 1;
    const QByteArray eightFile = eight.FileBytes();
    const auto* q = reinterpret_cast<const uchar*>(eightFile.constData());
    // 40 + 1024 bytes of header and palette, then two rows of 3 bytes padded to 4: 1086 in all.
    EXPECT_EQ(eightFile.size(), 14 + 1064 + 2 * 4);
    EXPECT_EQ(qFromLittleEndian<quint32>(q + 10), 1078u);
    EXPECT_EQ(qFromLittleEndian<quint32>(q + 46), 256u);
    EXPECT_EQ(qFromLittleEndian<quint32>(q + 50), 2u);
    EXPECT_EQ(eightFile.mid(54, 12), QByteArray("\3\2\1\0\6\5\4\0\0\0\0\0", 12));
    eight.Release();
    EXPECT_EQ(indexed.pixel(2, 1), qRgb(4, 5, 6));
    EXPECT_EQ(indexed.pixel(0, 0), qRgb(1, 2, 3));
}

TEST(EncodeBitmapFile, IsReadBackAlikeByOurReaderAndTheProjectOne) {
    // An odd width exercises the row padding.
    for (const QImage& picture : {Pattern(5, 4), Pattern(1, 1), Pattern(64, 3)}) {
        const QByteArray file = EncodeBitmapFile(picture);
        // For 5 x 4 the row of 15 bytes is padded to 16, giving 54 + 64 = 118 bytes.
        EXPECT_EQ(file.size(), 54 + Stride(picture.width(), 24) * picture.height());
        EXPECT_EQ(DecodeBitmapFile(file, "t"), picture);
        EXPECT_EQ(resources::DecodeBmp(file).convertToFormat(QImage::Format_BGR888), picture);
    }
    // Anything else goes through the project's reader.
    QImage indexed = Pattern(3, 2).convertToFormat(QImage::Format_Indexed8);
    // With a palette the pixels start at 1078 instead of 54, so the direct copy does not apply.
    EXPECT_EQ(DecodeBitmapFile(EncodeBitmapFile(indexed), "t"),
              indexed.convertToFormat(QImage::Format_BGR888));
    // The whole file has 54 + 48 = 102 bytes; cut to 60 it holds 6 pixel bytes, too few for the
    // direct copy, and the project's reader must refuse it.
    EXPECT_THROW(DecodeBitmapFile(EncodeBitmapFile(Pattern(4, 4)).left(60), "t"), std::exception);
}

TEST(Clamp, ClampsAndTruncates) {
    EXPECT_EQ(Clamp(0, 255, -3), 0);
    EXPECT_EQ(Clamp(0, 255, 300), 255);
    EXPECT_EQ(Clamp(0, 255, 7), 7);
    const struct {
        double Value;
        int Expected;
    } cases[] = {{255.0, 255}, {300.5, 255}, {-0.5, 0}, {0.0, 0}, {12.99, 12}, {254.999, 254}};
    // 254.999 must give 254: the fraction is cut off, not rounded.
    for (const auto& c : cases)
        EXPECT_EQ(ClampTrunc(0, 255, c.Value), c.Expected) << c.Value;
}

} // namespace
} // namespace folivo::enhance
