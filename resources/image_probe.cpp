#include "resources/image_probe.h"

#include "resources/image_error.h"
#include "resources/jpeg_codec.h"

#include <QFile>
#include <QImageReader>

namespace folivo::resources {

QSize ReadImageSize(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray head = file.peek(3);
    file.close();
    try {
        if (LooksLikeJpeg(head)) {
            return ReadJpegFileSize(path);
        }
    } catch (const ImageException&) {
        return {};
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    return size.isValid() && !size.isEmpty() ? size : QSize();
}

} // namespace folivo::resources
