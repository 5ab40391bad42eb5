// Learning a picture's size without decoding its pixels.
#pragma once

#include <QSize>
#include <QString>

namespace folivo::resources {

// The picture's true size read from its header: JPEG through libjpeg's header reader,
// other formats through Qt's image readers. An invalid QSize when the file is missing,
// unreadable or of a format neither knows (plug-in formats such as HEIF: decode those to
// learn their size). Never throws; safe on any thread.
QSize ReadImageSize(const QString& path);

} // namespace folivo::resources
