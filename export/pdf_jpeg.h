// The JPEGs a PDF carries without drawing them: rebuilt from what decoding needs, so that
// nothing else of the photo file goes along.
//
// A camera's or phone's file holds far more than its picture: the place it was taken (GPS),
// the owner's and the camera's names, comments, XMP, thumbnails and maker notes, and after
// the picture's end whatever was appended (the video of a motion photo). None of it belongs
// in a shared PDF. PassableJpeg reads the file's segments from its start to its end-of-image
// marker, checking every length against the bytes there, and copies only the tables, the
// restart interval, the frame and scan headers with their entropy-coded data, the ICC
// profile and the Adobe segment (which says how the colours are coded).
//
// Reentrant; any thread.
#pragma once

#include <QByteArray>
#include <optional>

namespace folivo::exporting {

// A JPEG that a PDF can carry as it is: 8-bit greyscale or colour, upright.
struct TPdfJpeg {
    int Width = 0;
    int Height = 0;
    int Components = 0; // 1 grey, 3 colour
    QByteArray Bytes;   // the rebuilt stream
};

// The rebuilt JPEG of bytes when it can go into a PDF without being drawn: it parses cleanly
// to its end-of-image marker (what follows that marker is left behind); it has one 8-bit
// baseline, extended or progressive Huffman frame of one or three components; no EXIF block,
// wherever it sits, turns it. nullopt otherwise (a picture cut short, damaged, of another
// kind or turned): then the picture is drawn.
std::optional<TPdfJpeg> PassableJpeg(const QByteArray& bytes);

} // namespace folivo::exporting
