#include "resources/picture_fit.h"

#include "resources/image_loader.h"
#include "resources/jpeg_codec.h"
#include "resources/smooth_scale.h"

#include <algorithm>

namespace folivo::resources {

namespace {

// size scaled down to fit maxSide on its longer side, the aspect kept.
QSize FitSize(QSize size, int maxSide) {
    const int longer = std::max(size.width(), size.height());
    if (longer <= maxSide)
        return size;
    return {std::max(1, int(qint64(size.width()) * maxSide / longer)),
            std::max(1, int(qint64(size.height()) * maxSide / longer))};
}

QImage Decode(const QString& path, const QByteArray& bytes, int maxSide) {
    if (LooksLikeJpeg(bytes.left(4))) {
        // Only as large as the fitted picture needs: the decoder stops early.
        const QSize target = FitSize(ReadJpegSize(bytes, path), maxSide);
        return DecodeJpeg(bytes, target.width(), target.height(), nullptr, path);
    }
    QImage picture;
    TImageLoader().LoadFromFile(path, picture);
    return picture;
}

} // namespace

std::optional<QByteArray> FitPictureFile(const QString& path, const QByteArray& bytes, int maxSide,
                                         int quality) {
    maxSide = std::clamp(maxSide, kMinFitSide, kMaxFitSide);
    QImage picture;
    try {
        picture = Decode(path, bytes, maxSide);
    } catch (...) {
        return std::nullopt; // kept as it is: the album shows what it can of it
    }
    if (picture.isNull() || picture.hasAlphaChannel() ||
        std::max(picture.width(), picture.height()) <= maxSide)
        return std::nullopt;
    const QImage fitted = SmoothScale(ToPictureFormat(picture), FitSize(picture.size(), maxSide));
    return EncodeJpeg(fitted, quality);
}

} // namespace folivo::resources
