// Pictures for the enhance window's tests: every pixel differs from its neighbours, so a
// moved, turned or scaled picture never compares equal by chance.
#pragma once

#include <QImage>

namespace folivo::enhance::fixtures {

inline QImage Pattern(int width, int height) {
    QImage picture(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 5 % 256, y * 3 % 256, (x + y) % 256));
    return picture;
}

} // namespace folivo::enhance::fixtures
