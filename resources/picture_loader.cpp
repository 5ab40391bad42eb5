#include "resources/picture_loader.h"

#include "lang/xlm_system.h"
#include "resources/image_error.h"
#include "resources/image_loader.h"
#include "resources/image_probe.h"

#include <QImage>

namespace folivo::resources {

namespace {

QString UnreadablePicture(const QString& fileName) {
    return lang::XlmFormat(
        XLM_MSG("TFilePictureLoader", "CanNotReadPicture", "Can not read the picture [%s]"),
        {fileName});
}

} // namespace

QSize TFilePictureLoader::PictureSize(const QString& fileName) {
    QString why;
    const QSize size = ReadImageSize(fileName, &why);
    if (!size.isValid() || size.isEmpty()) {
        throw ImageException(why.isEmpty() ? UnreadablePicture(fileName) : why);
    }
    // The smallest decode the format offers (a JPEG's 1/8 scale): enough to find damaged
    // data without the cost of the full picture.
    QImage probe;
    TImageLoader().LoadFromFileForSize(fileName, QSize(1, 1), probe);
    if (probe.isNull()) {
        throw ImageException(UnreadablePicture(fileName));
    }
    return size;
}

} // namespace folivo::resources
