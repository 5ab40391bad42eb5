// The decoders that need no plug-in file: JPEG through libjpeg-turbo, Windows bitmaps
// (.bmp, .dib) through our own reader, and the formats of Qt's image plug-ins (PNG, GIF,
// ...). They are entries like the plug-ins' and are asked after them. Extensions are
// matched ignoring case.
#pragma once

#include "resources/file_image_manager.h"

#include <vector>

namespace folivo::resources {

std::vector<TDecoderEntry> BuiltInDecoders();

// Decodes a file with Qt's image readers (format from the content, then the suffix); a
// file that starts like a bitmap goes to DecodeBmpFile instead, whatever its name.
// Refuses pictures over kMaxPixels before decoding; throws ImageException.
QImage DecodeWithQt(const QString& path);

} // namespace folivo::resources
