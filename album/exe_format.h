// The exported album: one self-running program, the player with an album database appended.
//
// Layout of the program file, back to back with nothing between:
//
//   | player      | the bytes of "FVPlayer.tpl" unchanged                       |
//   | database    | N bytes: a complete LeafDB image of the album database      |
//   | trailer     | 8 bytes: N as a signed 64-bit little-endian integer, N > 0  |
//
// The database has the album file's create options, its tables INFO, PAGE and ITEM, and the
// table IMAGE (NAME text 500, VALUE blob) with everything the album shows that is not in the
// album file itself:
//
//   "*FCover" .. "*EPage"    the theme pictures, "*" and the theme's picture name (JPEG)
//   "*FlipSound"             the flip sound, the file's bytes unchanged
//   "*BgndMusic"             the background music, the file's bytes unchanged
//   "*M_" + mask name        masks (bitmap files)
//   PictureKey of the file   the album background, page backgrounds and item pictures (JPEG)
//   "*L_" + file name        the player's language files ("*L_FVPlayer.DEU"), the bytes of
//                            the files unchanged; albums exported before have none and
//                            play in English
//
// Row names compare without regard to case. The exporter writes this, the player's loader,
// its resource sources and the album properties read it; the names are spelled here only.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <array>
#include <optional>

namespace folivo::album {

// ---- The trailer ---------------------------------------------------------------------------

inline constexpr qint64 kAlbumTrailerSize = 8;

struct TAppendedAlbum {
    qint64 Offset = 0; // of the database's first byte in the program file
    qint64 Length = 0; // N
};

// The 8 bytes written after a database of databaseLength bytes.
QByteArray EncodeAlbumTrailer(qint64 databaseLength);

// Where the album database lies in a program file of fileSize bytes whose last 8 bytes are
// trailer: N > 0 and N + 8 within the file, else nothing (also for a trailer that is not 8
// bytes long). Pure arithmetic on bytes: the caller reads them.
std::optional<TAppendedAlbum> LocateAppendedAlbum(QByteArrayView trailer, qint64 fileSize);

// ---- The table IMAGE -----------------------------------------------------------------------

inline constexpr char kImageTable[] = "IMAGE";
inline constexpr char kImageNameField[] = "NAME";
inline constexpr char kImageValueField[] = "VALUE";
// Bytes of a row name; a longer name could never be found again.
inline constexpr int kImageNameSize = 500;

inline constexpr char kFlipSoundRow[] = "*FlipSound";
inline constexpr char kBgndMusicRow[] = "*BgndMusic";
inline constexpr char kMaskRowPrefix[] = "*M_";
inline constexpr char kThemeRowPrefix[] = "*";
inline constexpr char kLanguageRowPrefix[] = "*L_";
// The player's language files carry its name: "FVPlayer.DEU", ...
inline constexpr char kPlayerLanguageName[] = "FVPlayer";
// The theme pictures' rows, in TPageKind order (front cover, back cover, left page, right
// page, end page).
inline constexpr std::array<const char*, 5> kThemePictureRows = {"*FCover", "*BCover", "*LPage",
                                                                 "*RPage", "*EPage"};

// The row of the theme picture called pictureName ("FCover" .. "EPage").
inline QString ThemePictureRow(const QString& pictureName) {
    return QLatin1StringView(kThemeRowPrefix) + pictureName;
}

// The row of the player's language file called fileName ("FVPlayer.DEU").
inline QString LanguageRow(const QString& fileName) {
    return QLatin1StringView(kLanguageRowPrefix) + fileName;
}

// The row of the mask called maskName.
inline QString MaskRow(const QString& maskName) {
    return QLatin1StringView(kMaskRowPrefix) + maskName;
}

} // namespace folivo::album
