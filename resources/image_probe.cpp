/*
 * Finds a picture's size by looking at its first bytes, not its extension, and choosing the JPEG,
 * BMP or Qt reader from them.
 */
#include "resources/image_probe.h"

#include "resources/bmp_codec.h"
#include "resources/image_error.h"
#include "resources/jpeg_codec.h"

#include <QImageReader>

namespace folivo::resources {

namespace {

QSize ReadSizeOrThrow(const QString& path) {
    const std::unique_ptr<QFile> file = OpenPictureFile(path);
    // peek leaves the read position at the start, where QImageReader needs it.
    const QByteArray head = file->peek(kBmpHeadBytes);
    if (LooksLikeJpeg(head)) {
        return ReadJpegFileSize(path);
    }
    if (LooksLikeBmp(head)) {
        return ReadBmpFileSize(path);
    }
    QImageReader reader(file.get());
    reader.setDecideFormatFromContent(true);
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        RaiseDamagedPicture(path, reader.errorString());
    }
    // Upright, as DecodeWithQt turns the picture (TIFF, WebP, ... with an orientation).
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) {
        // Qt sets the Rotate90 bit in each transformation that swaps the sides, 270 degrees
        // included: 4000 x 3000 becomes 3000 x 4000.
        size.transpose();
    }
    return size;
}

} // namespace

QSize ReadImageSize(const QString& path, QString* error) {
    try {
        return ReadSizeOrThrow(path);
    } catch (const ImageException& e) {
        if (error != nullptr) {
            *error = e.Message();
        }
        return {};
    }
}

} // namespace folivo::resources
