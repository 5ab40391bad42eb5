// The end of a program file read as an executable album's trailer, the way the player finds
// its album: the input is the whole file. A refused trailer is a fine outcome; a located
// album must lie inside the file, end where the trailer starts and be as long as the trailer
// says. A trailer written for a database of the located length must locate it again.
#include "album/exe_format.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace folivo::album;

namespace {

void Check(QByteArrayView file, qint64 fileSize) {
    const QByteArrayView trailer =
        file.size() >= kAlbumTrailerSize ? file.last(kAlbumTrailerSize) : file;
    const std::optional<TAppendedAlbum> album = LocateAppendedAlbum(trailer, fileSize);
    if (!album)
        return;
    if (album->Length <= 0 || album->Offset < 0 ||
        album->Offset + album->Length != fileSize - kAlbumTrailerSize)
        std::abort(); // the album does not end where the trailer starts
    if (EncodeAlbumTrailer(album->Length) != trailer)
        std::abort(); // the trailer says another length
    const std::optional<TAppendedAlbum> again =
        LocateAppendedAlbum(EncodeAlbumTrailer(album->Length), fileSize);
    if (!again || again->Offset != album->Offset || again->Length != album->Length)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0; // only the last 8 bytes and the size matter
    const QByteArrayView file(data, qsizetype(size));
    Check(file, qint64(size));
    // The same trailer at the end of files of other sizes, up to the largest a qint64 can
    // measure: the bounds checks must not overflow.
    if (size >= 16) {
        qint64 claimed = 0;
        for (int i = 0; i < 8; ++i)
            claimed = qint64((quint64(claimed) << 8) | data[i]);
        Check(file, claimed);
    }
    return 0;
}
