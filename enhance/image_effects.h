// The geometric and pixel effects of the enhance window: rotate, mirror, flip, spray, sand
// and sinus, and the fitted copy the dialogs preview on. They read a snapshot of the source
// and write a separate buffer through the pixel access layer (dib.h), so source and
// destination may be the same picture; a call that raises leaves the destination as it was.
//
// Rotate, Spray, Sand and Sinus need a 24-bit source (Format_BGR888) and raise GFXException
// "Invalid Pixelformat" otherwise. progress may be empty (the previews pass none); otherwise
// it receives (0, 100, percentage), and only when the percentage changes.
//
// Spray and Sand draw from the one process-wide generator (Random). User-interface thread
// only.
#pragma once

#include "enhance/image_operation.h"

#include <QImage>
#include <QSize>
#include <cstdint>

namespace folivo::enhance {

// A uniformly distributed integer in 0 .. n - 1, 0 when n <= 0; every call advances the
// process-wide generator, which is seeded once from the system's entropy.
int Random(int n);
// Restarts the generator from seed (tests).
void RandSeed(std::uint32_t seed);

// Rounds to the nearest integer, ties to even.
std::int64_t RoundEven(double value);

// The destination size of Rotate: the source's size without enlarge, otherwise the extent
// of the turned corners.
QSize RotatedSize(int width, int height, int angle, bool enlarge);

// Turns source by angle degrees (clockwise on screen) about (cx, cy) in source pixels,
// nearest neighbour on a doubled grid. Pixels from outside the source get colour
// (0x00BBGGRR). Raises GFXException with PictureSizeError's message when an enlarged canvas
// is too large.
void Rotate(QImage& source, QImage& destination, int angle, const TProgressCallback& progress,
            std::uint32_t colour, bool enlarge, int cy, int cx);
// Left and right exchanged / top and bottom exchanged.
void Mirror(QImage& source, QImage& destination, const TProgressCallback& progress = {});
void Flip(QImage& source, QImage& destination, const TProgressCallback& progress = {});
// Every pixel taken from a random neighbour within threshold; the last row and column and
// anything beyond the picture black.
void Spray(QImage& source, QImage& destination, int threshold,
           const TProgressCallback& progress = {});
// One random offset in -(threshold shr 1) .. threshold - 1 - (threshold shr 1) added to the
// three channels of each pixel.
void Sand(QImage& source, QImage& destination, int threshold,
          const TProgressCallback& progress = {});
// Sine waves: the vertical displacement along each row restarting at vStart, the horizontal
// one on one phase through the whole picture from hStart. A delta of 0 counts as 1.
void Sinus(QImage& source, QImage& destination, int vAmp, int vDelta, int hAmp, int hDelta,
           int vStart, int hStart, const TProgressCallback& progress = {});

// A box of boxWidth x boxHeight filled with fill, holding source: unscaled when noEnlarge and
// the source is smaller both ways (in the middle of the box), otherwise scaled to fit,
// keeping its aspect, at the top left or, with centre, in the middle. 24 bits per pixel.
QImage FitImage(const QImage& source, int boxWidth, int boxHeight, bool centre, QRgb fill,
                bool noEnlarge);

} // namespace folivo::enhance
