// Fitting a picture's file to a size: the smaller copy a packed album may carry in place of
// a large photo. The picture is decoded upright (the JPEG decoder turns it as its EXIF
// orientation says), scaled down smoothly to fit maxSide on its longer side, and encoded as
// JPEG. Pictures with transparency keep their file (a JPEG would lose it), as do pictures
// that fit already and files that cannot be decoded.
//
// Threading: the user-interface thread (other formats than JPEG go through the image source).
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace folivo::resources {

inline constexpr int kMinFitSide = 64;
inline constexpr int kMaxFitSide = 16384;
inline constexpr int kFitQuality = 90;

// The fitted JPEG of the picture path whose file holds bytes; nothing to keep the file.
std::optional<QByteArray> FitPictureFile(const QString& path, const QByteArray& bytes, int maxSide,
                                         int quality = kFitQuality);

} // namespace folivo::resources
