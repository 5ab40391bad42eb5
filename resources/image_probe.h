// Learning a picture's size without decoding its pixels.
#pragma once

#include <QSize>
#include <QString>

namespace folivo::resources {

// The picture's true size read from its header, upright (the EXIF orientation applied, as
// every decode applies it): JPEG through libjpeg's header reader,
// bitmaps through ReadBmpFileSize (which also refuses a file cut short), other formats
// through Qt's image readers. An invalid QSize when the file is missing, unreadable or of
// a format none of them knows (plug-in formats such as HEIF: decode those to learn their
// size); error, when given, then receives the message that says why. Never throws; safe on any
// thread.
QSize ReadImageSize(const QString& path, QString* error = nullptr);

} // namespace folivo::resources
