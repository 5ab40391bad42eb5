#include "album/exe_format.h"

#include <gtest/gtest.h>
#include <limits>

namespace folivo::album {
namespace {

TEST(AlbumTrailerTest, EncodesLittleEndianAndLocatesWhatItWrote) {
    EXPECT_EQ(EncodeAlbumTrailer(0x0102030405060708), QByteArray::fromHex("0807060504030201"));
    struct TCase {
        qint64 Length;
        qint64 FileSize;
        std::optional<qint64> Offset; // nothing: refused
    };
    const TCase cases[] = {
        {1, 9, 0},         // a database and its trailer, no player before them
        {100, 2000, 1892}, // the usual: player, database, trailer
        {0x123456789A, 0x123456789A + 8 + 5, 5},
        {0, 100, std::nullopt},  // an empty database is no album
        {-1, 100, std::nullopt}, // negative lengths are refused
        {93, 100, std::nullopt}, // one byte more than lies before the trailer
        {std::numeric_limits<qint64>::max(), 100, std::nullopt},
        {std::numeric_limits<qint64>::min(), 100, std::nullopt},
        {5, 7, std::nullopt}, // a file shorter than a trailer
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Length);
        const QByteArray trailer = EncodeAlbumTrailer(c.Length);
        ASSERT_EQ(trailer.size(), kAlbumTrailerSize);
        const std::optional<TAppendedAlbum> album = LocateAppendedAlbum(trailer, c.FileSize);
        ASSERT_EQ(album.has_value(), c.Offset.has_value());
        if (album) {
            EXPECT_EQ(album->Offset, *c.Offset);
            EXPECT_EQ(album->Length, c.Length);
        }
    }
    // Anything but 8 bytes is no trailer.
    EXPECT_FALSE(LocateAppendedAlbum(EncodeAlbumTrailer(1).left(7), 100));
    EXPECT_FALSE(LocateAppendedAlbum(EncodeAlbumTrailer(1) + '\0', 100));
}

} // namespace
} // namespace folivo::album
