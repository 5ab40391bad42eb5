// The one key a picture has in the IMAGE table of an executable album.
//
// An album row names a picture inside the program's folder as "<$APPHOME>rest", and each
// program expands that against its own folder: the editor that exports and the player that
// shows are in different folders, so the full path cannot be the key. The key is the path as
// the album rows write it when no album folder applies: "<$APPHOME>rest" for pictures in the
// program's folder, the full path for every other picture. The exporter stores under this
// key; the player looks a picture up by its full path first and then by this key.
#pragma once

#include "album/path_macro.h"

namespace folivo::album {

inline QString PictureKey(const QString& path) {
    return EncodePath(path, QString());
}

} // namespace folivo::album
