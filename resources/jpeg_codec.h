// JPEG decoding and encoding through libjpeg-turbo.
//
// Decoding can stop at a reduced DCT scale (1/2, 1/4, 1/8): libjpeg-turbo then skips most
// of the inverse transform and colour work, so a 12 MP photo shown 300 pixels wide costs a
// fraction of a full decode. Callers ask for the least size they need; the result covers it
// whenever the full picture does.
//
// Every decode and every size read from a header is upright: a picture whose EXIF block
// (the first APP1 "Exif" segment) names an orientation 2 to 8 is turned as its camera meant
// (see exif_orientation.h), and sizes, wanted and answered, are those of the upright picture.
//
// All functions are reentrant (no shared state) and may run on any thread. Decoders throw
// ImageException for damaged, truncated, non-JPEG and oversized (kMaxPixels) input; libjpeg
// errors never end the process.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace folivo::resources {

// The largest denominator d of 1, 2, 4, 8 for which ceil(width / d) x ceil(height / d) still
// covers minWidth x minHeight. A non-positive minimum side is no constraint on that side;
// both non-positive means full size (1).
int ChooseJpegScaleDenom(int width, int height, int minWidth, int minHeight);

// Decodes JPEG bytes into a Format_RGB888 picture at the smallest DCT scale that covers
// minWidth x minHeight (see ChooseJpegScaleDenom; 0, 0 decodes at full size). fullSize, when
// given, receives the picture's true size from the header. name only labels error messages.
QImage DecodeJpeg(const QByteArray& bytes, int minWidth = 0, int minHeight = 0,
                  QSize* fullSize = nullptr, const QString& name = QStringLiteral("<memory>"));
// The same for a file (read whole; files over kMaxPictureFileBytes are refused).
QImage DecodeJpegFile(const QString& path, int minWidth = 0, int minHeight = 0,
                      QSize* fullSize = nullptr);

// The picture's size from the JPEG header alone; throws ImageException when the header can
// not be read. Reads only as far as the frame header.
QSize ReadJpegSize(const QByteArray& bytes, const QString& name = QStringLiteral("<memory>"));

// ReadJpegSize for a file.
QSize ReadJpegFileSize(const QString& path);

// True when the bytes start like a JPEG stream (SOI marker followed by another marker).
bool LooksLikeJpeg(const QByteArray& head);

// Encodes the picture as a baseline JPEG; quality is clamped to 1..100. Transparent pixels
// are laid on white first. Throws ImageException for a null picture.
QByteArray EncodeJpeg(const QImage& image, int quality);
// EncodeJpeg written to a file; throws ImageException when the file can not be written.
void SaveJpeg(const QImage& image, const QString& path, int quality);

} // namespace folivo::resources
