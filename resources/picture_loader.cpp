#include "resources/picture_loader.h"

#include "resources/image_error.h"
#include "resources/image_loader.h"
#include "resources/image_probe.h"

#include <QImage>

namespace folivo::resources {

QSize TFilePictureLoader::PictureSize(const QString& fileName) {
    QString why;
    const QSize size = ReadImageSize(fileName, &why);
    if (!size.isValid() || size.isEmpty()) {
        throw ImageException(
            why.isEmpty() ? QStringLiteral("Can not read the picture [%1]").arg(fileName) : why);
    }
    // The smallest decode the format offers (a JPEG's 1/8 scale): enough to find damaged
    // data without the cost of the full picture.
    QImage probe;
    TImageLoader().LoadFromFileForSize(fileName, QSize(1, 1), probe);
    if (probe.isNull()) {
        throw ImageException(QStringLiteral("Can not read the picture [%1]").arg(fileName));
    }
    return size;
}

} // namespace folivo::resources
