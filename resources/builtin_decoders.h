// The decoders that need no plug-in file: JPEG through libjpeg-turbo, Windows bitmaps
// (.bmp, .dib) through our own reader, and the formats of Qt's image plug-ins (PNG, GIF,
// ...). They are entries like the plug-ins' and are asked after them. Extensions are
// matched ignoring case.
#pragma once

#include "resources/file_image_manager.h"

#include <vector>

namespace folivo::resources {

std::vector<TDecoderEntry> BuiltInDecoders();

// Only the readers of Folivo's own code and Qt's built-in PNG reader, never a Qt image
// plug-in nor a reader chosen by the file's content: JPEG through libjpeg-turbo, bitmaps
// through DecodeBmpFile, PNG through DecodePngFile. For downloaded files (the thumbnailer).
std::vector<TDecoderEntry> OwnDecoders();

// Decodes a PNG file with Qt's PNG reader, which is part of Qt's GUI library and no plug-in
// (in a process whose library paths are empty, no plug-in can take the format over); any
// other content is refused. Refuses pictures over kMaxPixels before decoding; throws
// ImageException.
QImage DecodePngFile(const QString& path);

// Decodes a file with Qt's image readers (format from the content, then the suffix); a
// file that starts like a bitmap goes to DecodeBmpFile instead, whatever its name.
// Refuses pictures over kMaxPixels before decoding; throws ImageException.
QImage DecodeWithQt(const QString& path);

} // namespace folivo::resources
