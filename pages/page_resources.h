// The page widgets' built-in pictures (pages.qrc): the book backdrop tile and the media
// icon. The library is static, so its resources are registered on first use.
#pragma once

#include <QImage>

namespace folivo::pages {

// The tileable backdrop ("background"), 24-bit.
QImage BackgroundPicture();
// The media item icon ("MediaIcon").
QImage MediaIconPicture();

} // namespace folivo::pages
