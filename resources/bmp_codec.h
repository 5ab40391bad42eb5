// Windows bitmap ("BM") reading.
//
// Reads what users meet: 1, 4 and 8 bits per pixel with a palette (also RLE8 and RLE4
// with their delta, end-of-line and end-of-bitmap escapes), 16 and 32 bits per pixel
// (plain or with BITFIELDS masks, alpha included), 24 bits per pixel, bottom-up and
// top-down rows, and the 12-byte OS/2 header as well as the 40-, 52-, 56-, 108- (v4) and
// 124-byte (v5) info headers. Colour profiles and gamma in v4/v5 headers are ignored.
//
// What is refused, always with ImageException and before any pixel memory is taken: a
// header that is cut short or names an unknown layout, sizes that are zero, negative
// widths, pictures over kMaxPixels, a palette picture without a palette, pixel data that
// starts inside the headers or past the end of the file, uncompressed pixel data that
// stops before the last row (only the padding after the last row may be missing), RLE runs
// or deltas past their stored row (with its padding) or past the picture, RLE data that
// ends before the last row without an end-of-bitmap escape, and palette indexes past the
// palette. Pixels an RLE stream skips (deltas, early end-of-line or end-of-bitmap) are
// black; RLE pixels that fall into a row's padding (some writers paint whole stored rows)
// are dropped.
//
// All functions are reentrant (no shared state) and may run on any thread.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace folivo::resources {

// How many bytes from the start of a file ReadBmpSize needs at most (the file header and
// the largest info header); fewer do when the file is shorter.
inline constexpr int kBmpHeadBytes = 14 + 124;

// Decodes a whole bitmap file held in memory. The result is Format_RGB32, or
// Format_ARGB32 (not premultiplied) when the file carries an alpha mask (BITFIELDS with
// four masks, or a v4/v5 header) whose pixels are neither all transparent nor all opaque:
// many writers declare an alpha mask and leave it zero, which means an opaque picture.
// name only labels error messages. Throws ImageException.
QImage DecodeBmp(const QByteArray& bytes, const QString& name = QStringLiteral("<memory>"));

// DecodeBmp for a file; files larger than any bitmap of kMaxPixels can be are refused
// before they are read. Throws ImageException.
QImage DecodeBmpFile(const QString& path);

// The size of the bitmap file at path, checked as far as its headers and its length tell:
// throws ImageException for whatever DecodeBmpFile would refuse before reading a pixel (a
// file cut short, an oversized picture, a broken header). Reads only the headers.
QSize ReadBmpFileSize(const QString& path);

// True when the bytes start like a bitmap file: "BM" followed, when the bytes reach that
// far, by a known info header size.
bool LooksLikeBmp(const QByteArray& head);

// The picture's size (width, rows) from the headers alone: head holds the first bytes of
// the file (kBmpHeadBytes are enough). An invalid QSize when they are not a readable
// bitmap header. Does not check the pixel data or kMaxPixels. Never throws.
QSize ReadBmpSize(const QByteArray& head);

} // namespace folivo::resources
