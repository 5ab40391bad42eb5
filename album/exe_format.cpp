/*
 * Converts a database length to and from the eight little-endian bytes ending a program file;
 * reading also checks it against the file size.
 */
#include "album/exe_format.h"

namespace folivo::album {

QByteArray EncodeAlbumTrailer(qint64 databaseLength) {
    QByteArray trailer(kAlbumTrailerSize, '\0');
    for (int i = 0; i < kAlbumTrailerSize; ++i) {
        trailer[i] = char((quint64(databaseLength) >> (8 * i)) & 0xFF);
    }
    return trailer;
}

std::optional<TAppendedAlbum> LocateAppendedAlbum(QByteArrayView trailer, qint64 fileSize) {
    if (trailer.size() != kAlbumTrailerSize || fileSize < kAlbumTrailerSize) {
        return std::nullopt;
    }
    quint64 raw = 0;
    for (int i = kAlbumTrailerSize - 1; i >= 0; --i) {
        raw = (raw << 8) | quint8(trailer[i]);
    }
    // A set top bit makes this negative, so the test below rejects it.
    const qint64 length = qint64(raw);
    // The database lies wholly before the trailer; anything else is not an album.
    if (length <= 0 || length > fileSize - kAlbumTrailerSize) {
        return std::nullopt;
    }
    // For 1000 bytes and length 300: 1000 - 8 - 300 = 692.
    return TAppendedAlbum{fileSize - kAlbumTrailerSize - length, length};
}

} // namespace folivo::album
