#include "resources/exif_orientation.h"

#include <QTransform>

namespace folivo::resources {

bool SwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

QSize UprightSize(QSize stored, int orientation) {
    return SwapsSides(orientation) ? stored.transposed() : stored;
}

QImage OrientUpright(const QImage& stored, int orientation) {
    // Qt turns by exact quarter turns without resampling (its rotation fast path); the
    // transposes are a quarter turn right and a mirror.
    const auto quarterRight = [&stored] { return stored.transformed(QTransform().rotate(90)); };
    switch (orientation) {
    case 2:
        return stored.mirrored(true, false);
    case 3:
        return stored.mirrored(true, true);
    case 4:
        return stored.mirrored(false, true);
    case 5:
        return quarterRight().mirrored(true, false);
    case 6:
        return quarterRight();
    case 7:
        return quarterRight().mirrored(false, true);
    case 8:
        return stored.transformed(QTransform().rotate(270));
    default:
        return stored;
    }
}

} // namespace folivo::resources
