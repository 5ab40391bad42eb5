// Every orientation in both byte orders against an upright reference: full decodes,
// DCT-scaled decodes, header sizes and the image source all answer upright.
#include "resources/exif_orientation.h"
#include "resources/exif_reader.h"
#include "resources/exif_test_support.h"
#include "resources/file_image_manager.h"
#include "resources/image_probe.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace folivo::resources {
namespace {

using testing::JpegWithSegment;
using testing::TExifBuilder;

// The upright reference: 64 x 32 in four colour blocks of 32 x 16 (whole JPEG blocks, so
// colours stay clean at every DCT scale).
const QColor kQuadrants[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

QColor ReferenceAt(QPointF relative) {
    return kQuadrants[(relative.y() >= 0.5 ? 2 : 0) + (relative.x() >= 0.5 ? 1 : 0)];
}

// Where the stored pixel (x, y) of a W x H stored picture shows in the upright picture,
// written out from the orientations' definitions (row 0 and column 0 of the stored picture
// are the upright picture's top/bottom/left/right side). Independent of OrientUpright.
QPoint UprightPosition(int orientation, int x, int y, int w, int h) {
    switch (orientation) {
    case 2:
        return {w - 1 - x, y};
    case 3:
        return {w - 1 - x, h - 1 - y};
    case 4:
        return {x, h - 1 - y};
    case 5:
        return {y, x};
    case 6:
        return {h - 1 - y, x};
    case 7:
        return {h - 1 - y, w - 1 - x};
    case 8:
        return {y, w - 1 - x};
    default:
        return {x, y};
    }
}

// The picture a camera stores for the reference with that orientation.
QImage StoredPicture(int orientation) {
    const QSize upright(64, 32);
    const QSize stored = SwapsSides(orientation) ? upright.transposed() : upright;
    QImage picture(stored, QImage::Format_RGB888);
    for (int y = 0; y < stored.height(); ++y) {
        for (int x = 0; x < stored.width(); ++x) {
            const QPoint p = UprightPosition(orientation, x, y, stored.width(), stored.height());
            picture.setPixelColor(x, y,
                                  ReferenceAt(QPointF((p.x() + 0.5) / 64.0, (p.y() + 0.5) / 32.0)));
        }
    }
    return picture;
}

QByteArray OrientedJpeg(int orientation, bool motorola) {
    TExifBuilder b(motorola);
    b.Ascii(kTagMake, "Phone").Short(kTagOrientation, quint16(orientation));
    return JpegWithSegment(b.Segment(), StoredPicture(orientation));
}

// The picture shows the reference: each block's colour at its centre.
void ExpectUpright(const QImage& image) {
    ASSERT_EQ(image.width(), image.height() * 2);
    for (QPointF at :
         {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)}) {
        const QColor got =
            image.pixelColor(int(at.x() * image.width()), int(at.y() * image.height()));
        const QColor want = ReferenceAt(at);
        EXPECT_NEAR(got.red(), want.red(), 40) << at.x() << "," << at.y();
        EXPECT_NEAR(got.green(), want.green(), 40) << at.x() << "," << at.y();
        EXPECT_NEAR(got.blue(), want.blue(), 40) << at.x() << "," << at.y();
    }
}

TEST(ExifOrientation, EveryOrientationDecodesUpright) {
    for (bool motorola : {false, true}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(::testing::Message()
                         << "orientation " << orientation << " motorola " << motorola);
            const QByteArray jpeg = OrientedJpeg(orientation, motorola);
            EXPECT_EQ(ReadJpegSize(jpeg), QSize(64, 32));
            QSize full;
            ExpectUpright(DecodeJpeg(jpeg, 0, 0, &full));
            EXPECT_EQ(full, QSize(64, 32));
            // Wanted sizes are upright too: 16 x 8 is a quarter of the upright picture.
            const QImage reduced = DecodeJpeg(jpeg, 16, 8, &full);
            EXPECT_EQ(reduced.size(), QSize(16, 8));
            ExpectUpright(reduced);
        }
    }
}

// The probe and the image source, which the cache, the wizard, folivo-cli make, the
// previews and the exports all read through, agree with the decode.
TEST(ExifOrientation, ProbeAndImageSourceAnswerUpright) {
    QTemporaryDir dir;
    TFileImageManager manager(dir.filePath(QStringLiteral("no-decoders")));
    for (int orientation : {1, 5, 6, 8}) {
        SCOPED_TRACE(orientation);
        const QString path = dir.filePath(QStringLiteral("o%1.jpg").arg(orientation));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(OrientedJpeg(orientation, orientation % 2 == 0));
        file.close();
        EXPECT_EQ(ReadImageSize(path), QSize(64, 32));
        QImage picture;
        manager.LoadImage(path, picture);
        ExpectUpright(picture);
        QSize full;
        manager.LoadImageForSize(path, QSize(32, 16), picture, &full);
        EXPECT_EQ(full, QSize(64, 32));
        EXPECT_EQ(picture.size(), QSize(32, 16));
    }
}

TEST(ExifOrientation, OrientUprightMovesPixelsExactly) {
    QImage stored(5, 3, QImage::Format_RGB888);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            stored.setPixel(x, y, qRgb(x * 40, y * 80, 7));
        }
    }
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QImage upright = OrientUpright(stored, orientation);
        ASSERT_EQ(upright.size(), UprightSize(stored.size(), orientation));
        EXPECT_EQ(upright.format(), QImage::Format_RGB888);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                const QPoint p = UprightPosition(orientation, x, y, 5, 3);
                EXPECT_EQ(upright.pixel(p), stored.pixel(x, y)) << x << "," << y;
            }
        }
    }
}

} // namespace
} // namespace folivo::resources
