/*
 * Builds the error messages for pictures that cannot be opened or are too large, and holds the two
 * checks, on the file and on its size, that raise them.
 */
#include "resources/image_error.h"

#include "album/regular_file.h"
#include "lang/xlm_system.h"

namespace folivo::resources {

namespace {
const QString kSection = QStringLiteral("TImageLoader");
}

void RaiseDamagedPicture(const QString& name, const QString& detail) {
    throw ImageException(lang::XlmFormat(
        XLM_MSG("TImageLoader", "DamagedPicture", "Can not read the picture [%s]: %s"),
        {name, detail}));
}

std::unique_ptr<QFile> OpenPictureFile(const QString& path) {
    QString why;
    std::unique_ptr<QFile> file = album::OpenRegularFile(path, &why);
    if (!file) {
        RaiseDamagedPicture(path, why);
    }
    return file;
}

void CheckPictureSize(const QString& name, std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) {
        RaiseDamagedPicture(name, QStringLiteral("the picture has no pixels"));
    }
    // The product is taken in 64 bits, so 65535 x 65535 does not overflow. The limit itself is
    // allowed: 12000 x 10000 is exactly 120,000,000 and passes, 12001 x 10000 is refused.
    if (width * height > kMaxPixels) {
        throw ImageException(
            lang::XlmFormat(XLM_MSG("TImageLoader", "PictureTooLarge",
                                    "The picture [%s] is too large (%s x %s pixels)!"),
                            {name, QString::number(width), QString::number(height)}));
    }
}

} // namespace folivo::resources
