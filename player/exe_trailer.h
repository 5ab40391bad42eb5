// The trailer of an executable album (layout in editor/exe_exporter.h): its last 8 bytes hold
// the length N of the album database just before them, as a signed 64-bit little-endian
// integer. Pure arithmetic on bytes, no files: the player's loader reads the bytes and asks
// here where the database lies.
#pragma once

#include <QByteArrayView>
#include <optional>

namespace folivo::player {

inline constexpr qint64 kAlbumTrailerSize = 8;

struct TAppendedAlbum {
    qint64 Offset = 0; // of the database's first byte in the program file
    qint64 Length = 0; // N
};

// Where the album database lies in a program file of fileSize bytes whose last 8 bytes are
// trailer: N > 0 and N + 8 within the file, else nothing (also for a trailer that is not 8
// bytes long).
std::optional<TAppendedAlbum> LocateAppendedAlbum(QByteArrayView trailer, qint64 fileSize);

} // namespace folivo::player
