// Turning a decoded picture upright, as the camera that took it meant (the EXIF
// orientation, 1 to 8). The JPEG decoder applies it to every decode and to every size it
// reads from a header, so that sizes and pictures always agree.
#pragma once

#include <QImage>
#include <QSize>

namespace folivo::resources {

// True for the orientations 5 to 8, whose stored rows are the picture's columns.
bool SwapsSides(int orientation);

// The upright size of a stored picture of that size.
QSize UprightSize(QSize stored, int orientation);

// The stored picture turned upright: 2 mirrors, 3 turns half round, 4 flips, 5 transposes,
// 6 turns a quarter right, 7 transposes across the other diagonal, 8 turns a quarter left.
// Any other value returns the picture as it is. The format is kept; pixels are moved, never
// resampled.
QImage OrientUpright(const QImage& stored, int orientation);

} // namespace folivo::resources
