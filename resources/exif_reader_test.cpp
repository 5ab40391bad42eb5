#include "resources/exif_reader.h"
#include "resources/exif_test_support.h"
#include "resources/jpeg_codec.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace folivo::resources {
namespace {

using testing::JpegWithSegment;
using testing::TExifBuilder;
using testing::TExifLayout;

QImage SmallPicture() {
    QImage picture(16, 16, QImage::Format_RGB888);
    picture.fill(QColor(90, 140, 200));
    return picture;
}

// A camera's block: make, model, dates, orientation 6, a comment in the EXIF sub-directory.
TExifBuilder CameraBlock(bool motorola) {
    TExifBuilder b(motorola);
    b.Ascii(kTagMake, "Canon")
        .Ascii(kTagModel, "Canon EOS 5D")
        .Short(kTagOrientation, 6)
        .Ascii(kTagDateTime, "2024:05:01 10:11:12")
        .Ascii(kTagCopyright, "J. Smith")
        .Ascii(kTagDateTimeOriginal, "2024:05:01 10:00:00", TExifBuilder::Exif)
        .Ascii(kTagDateTimeDigitized, "2024:05:01 10:00:01", TExifBuilder::Exif)
        .Undefined(kTagUserComment, QByteArray("ASCII\0\0\0Lake shore   ", 21), TExifBuilder::Exif);
    return b;
}

TExifFields Read(const QByteArray& jpeg) {
    QByteArray bytes = jpeg;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return TExifReader(buffer).Fields();
}

QString ErrorOf(const QByteArray& bytes) {
    try {
        Read(bytes);
    } catch (const EExifException& e) {
        return e.Message();
    }
    return QStringLiteral("no error");
}

TEST(TExifReader, CameraFileGivesTheTenLineNote) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("camera.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(JpegWithSegment(CameraBlock(false).Segment(), SmallPicture()));
    file.close();

    const TExifReader reader(path);
    QString text;
    reader.GetInfoText(text);
    EXPECT_EQ(text, "ImageDesc:\r\n"
                    "Make: Canon\r\n"
                    "Mode: Canon EOS 5D\r\n"
                    "Orientation: 6\r\n"
                    "OrientationDesk: Rotated 90 right\r\n"
                    "Copyright: J. Smith\r\n"
                    "DateTime: 2024:05:01 10:11:12\r\n"
                    "DateTimeOriginal: 2024:05:01 10:00:00\r\n"
                    "DateTimeDigitized: 2024:05:01 10:00:01\r\n"
                    "UserComments: Lake shore");
}

// Both byte orders, behind whatever segments come first: the same fields.
TEST(TExifReader, ByteOrdersAndLeadingSegmentsReadAlike) {
    for (bool motorola : {false, true}) {
        for (TExifLayout layout : {TExifLayout::Camera, TExifLayout::Jfif, TExifLayout::LongApp0,
                                   TExifLayout::XmpFirst}) {
            SCOPED_TRACE(::testing::Message()
                         << "motorola " << motorola << " layout " << int(layout));
            const TExifFields f =
                Read(JpegWithSegment(CameraBlock(motorola).Segment(), SmallPicture(), layout));
            EXPECT_EQ(f.Make, "Canon");
            EXPECT_EQ(f.Model, "Canon EOS 5D");
            EXPECT_EQ(f.Orientation, 6);
            EXPECT_EQ(f.DateTime, "2024:05:01 10:11:12");
            EXPECT_EQ(f.DateTimeOriginal, "2024:05:01 10:00:00");
            EXPECT_EQ(f.DateTimeDigitized, "2024:05:01 10:00:01");
            EXPECT_EQ(f.UserComment, "Lake shore");
        }
    }
}

// A phone writes many first-directory entries (19 here), with a moved first directory; the
// copyright and date come last. Short texts sit inside the entry.
TEST(TExifReader, ReadsEveryEntryOfALongMovedDirectory) {
    for (bool motorola : {false, true}) {
        TExifBuilder b(motorola);
        b.Gap(40);
        for (quint16 tag = 0x0100; tag < 0x0100 + 14; ++tag) {
            b.Short(tag, 1); // width, height, bits, ... as phones write them
        }
        b.Ascii(kTagMake, "HTC").Ascii(kTagModel, "One").Short(kTagOrientation, 8);
        b.Ascii(kTagDateTime, "2023:01:02 03:04:05").Ascii(kTagCopyright, "Me");
        b.Ascii(kTagDateTimeOriginal, "2023:01:02 03:04:00", TExifBuilder::Exif);
        const TExifFields f = Read(JpegWithSegment(b.Segment(), SmallPicture()));
        EXPECT_EQ(f.Make, "HTC");
        EXPECT_EQ(f.Model, "One");
        EXPECT_EQ(f.Orientation, 8);
        EXPECT_EQ(f.DateTime, "2023:01:02 03:04:05");
        EXPECT_EQ(f.Copyright, "Me");
        EXPECT_EQ(f.DateTimeOriginal, "2023:01:02 03:04:00");
    }
}

TEST(TExifReader, MissingTagsLeaveEmptyLinesAndNormal) {
    TExifBuilder b(false);
    b.Ascii(kTagMake, "Nikon");
    QByteArray bytes = JpegWithSegment(b.Segment(), SmallPicture());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QStringList lines = TExifReader(buffer).InfoText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], "ImageDesc:");
    EXPECT_EQ(lines[1], "Make: Nikon");
    EXPECT_EQ(lines[3], "Orientation: 1");
    EXPECT_EQ(lines[4], "OrientationDesk: Normal");
    EXPECT_EQ(lines[9], "UserComments: ");
}

TEST(TExifReader, RefusesFilesWithoutExifAndNonJpegs) {
    EXPECT_EQ(ErrorOf(EncodeJpeg(SmallPicture(), 90)), "File havn't exit information!");
    EXPECT_EQ(ErrorOf(QByteArray("BM\x36\0\0\0\0\0\0\0\x36\0\0\0", 14)),
              "File is not an correct jpeg image!");
    EXPECT_EQ(ErrorOf(QByteArray()), "File is not an correct jpeg image!");
    // Segments that end the walk: the image data, a marker missing, a length below 2.
    EXPECT_EQ(ErrorOf(QByteArray("\xFF\xD8\xFF\xDA\0\x02", 6)), "File havn't exit information!");
    EXPECT_EQ(ErrorOf(QByteArray("\xFF\xD8\x00\x00", 4)), "File havn't exit information!");
    EXPECT_EQ(ErrorOf(QByteArray("\xFF\xD8\xFF\xE1\0\x01", 6)), "File havn't exit information!");

    try {
        TExifReader reader(QStringLiteral("/nonexistent/photo.jpg"));
        FAIL() << "no error";
    } catch (const EExifException& e) {
        EXPECT_TRUE(e.Message().contains("/nonexistent/photo.jpg")) << e.Message().toStdString();
    }
}

TEST(TExifReader, UserCommentByItsCharacterCode) {
    struct Case {
        const char* name;
        bool motorola;
        QByteArray value; // built per byte order below when empty
        QString expected;
    };
    for (bool motorola : {false, true}) {
        TExifBuilder order(motorola);
        const QByteArray unicode =
            QByteArray("UNICODE\0", 8) + order.Utf16(QStringLiteral("Grüße ")) + order.U16(0);
        const Case cases[] = {
            {"ascii", motorola, QByteArray("ASCII\0\0\0Hello  \0\0", 18), "Hello"},
            {"unicode", motorola, unicode, QStringLiteral("Grüße")},
            {"undefined", motorola, QByteArray(8, '\0') + QByteArray("note\0junk", 9), "note"},
            {"blank", motorola, QByteArray("ASCII\0\0\0        ", 16), ""},
            {"short", motorola, QByteArray("ASCII", 5), ""},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << " motorola " << motorola);
            TExifBuilder b(motorola);
            b.Undefined(kTagUserComment, c.value, TExifBuilder::Exif);
            EXPECT_EQ(Read(JpegWithSegment(b.Segment(), SmallPicture())).UserComment, c.expected);
        }
    }
}

// Hostile blocks: every field the damage reaches stays empty; nothing is read outside the
// segment (the sanitizers watch) and nothing loops.
TEST(TExifReader, DamagedBlocksGiveEmptyFields) {
    const auto patched = [](bool motorola, auto patch) {
        TExifBuilder b = CameraBlock(motorola);
        QByteArray segment = b.Segment();
        patch(b, segment);
        return ParseExifSegment(segment);
    };
    for (bool motorola : {false, true}) {
        SCOPED_TRACE(motorola);
        // The first directory claims 65535 entries.
        TExifFields f = patched(motorola, [](TExifBuilder& b, QByteArray& s) {
            s.replace(6 + b.FirstOffset(), 2, QByteArray(2, '\xFF'));
        });
        EXPECT_EQ(f.Make, "");
        EXPECT_EQ(f.Orientation, 1);
        EXPECT_EQ(f.DateTimeOriginal, "");
        // The EXIF sub-directory points back at the first directory.
        f = patched(motorola, [](TExifBuilder& b, QByteArray& s) {
            const QByteArray pointer = b.U32(quint32(b.ExifOffset()));
            s.replace(s.indexOf(pointer, 6 + b.FirstOffset()), 4, b.U32(quint32(b.FirstOffset())));
        });
        EXPECT_EQ(f.Make, "Canon");
        EXPECT_EQ(f.DateTimeOriginal, "");
        // The first directory's offset lies past the end.
        f = patched(motorola,
                    [](TExifBuilder& b, QByteArray& s) { s.replace(6 + 4, 4, b.U32(0xFFFFFFF0)); });
        EXPECT_EQ(f.Make, "");
        // The segment is cut inside the values: texts there are empty, the directory reads.
        f = patched(motorola, [](TExifBuilder& b, QByteArray& s) {
            s.truncate(6 + b.ExifOffset() + 2 + 3 * 12 + 4);
        });
        EXPECT_EQ(f.Orientation, 6);
        EXPECT_EQ(f.Make, "");
        EXPECT_EQ(f.Model, "");
        // Not a TIFF header.
        f = patched(motorola, [](TExifBuilder&, QByteArray& s) { s[6] = 'X'; });
        EXPECT_EQ(f.Make, "");
    }
    // A text whose count reaches past the end, an orientation that is not a SHORT.
    TExifBuilder b(false);
    b.Add(TExifBuilder::First, {kTagMake, 2, 0xFFFFFFFF, b.U32(8)});
    b.Long(kTagOrientation, 6);
    const TExifFields f = ParseExifSegment(b.Segment());
    EXPECT_EQ(f.Make, "");
    EXPECT_EQ(f.Orientation, 1);
}

// Files whose block exiftool wrote (scripts/make_exif_fixtures.sh), one per byte order: a
// misreading shared by the test's own builder and the reader shows here. The UTF-16 comment
// is stored in the block's byte order; orientation 8 turns the 24 x 16 picture upright.
TEST(TExifReader, ReadsBlocksAnotherWriterMadeInBothByteOrders) {
    for (const char* order : {"II", "MM"}) {
        SCOPED_TRACE(order);
        QFile file(QStringLiteral(FOLIVO_EXIF_TESTDATA "/exiftool_%1.jpg").arg(order));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const TExifFields fields = TExifReader(file).Fields();
        EXPECT_EQ(fields.ImageDescription, "Harbour at dusk");
        EXPECT_EQ(fields.Make, "Nikon Corporation");
        EXPECT_EQ(fields.Model, "NIKON D750");
        EXPECT_EQ(fields.Orientation, 8);
        EXPECT_EQ(fields.Copyright, "Ana Lima");
        EXPECT_EQ(fields.DateTime, "2023:07:14 18:30:05");
        EXPECT_EQ(fields.DateTimeOriginal, "2023:07:14 18:29:59");
        EXPECT_EQ(fields.DateTimeDigitized, "2023:07:14 18:30:00");
        EXPECT_EQ(fields.UserComment, QStringLiteral("Fête au lac \u2600"));
        EXPECT_EQ(DecodeJpegFile(file.fileName()).size(), QSize(16, 24));
    }
}

TEST(TExifReader, OrientationDescriptions) {
    const char* expected[] = {"Unknown",
                              "Normal",
                              "Mirrored",
                              "Rotated 180",
                              "Rotated 180, mirrored",
                              "Rotated 90 left, mirrored",
                              "Rotated 90 right",
                              "Rotated 90 right, mirrored",
                              "Rotated 90 left",
                              "Unknown"};
    for (int i = 0; i <= 9; ++i) {
        EXPECT_EQ(OrientationDescription(i), expected[i]) << i;
    }
    // An odd stored value shows as it is, and decodes as 1.
    TExifBuilder b(true);
    b.Short(kTagOrientation, 9);
    EXPECT_EQ(ParseExifSegment(b.Segment()).Orientation, 9);
    EXPECT_EQ(ExifOrientation(b.Segment()), 1);
}

} // namespace
} // namespace folivo::resources
