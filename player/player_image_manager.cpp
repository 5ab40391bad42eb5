/*
 * Looks a picture up by the name asked for and, when that throws, once more under the name's key,
 * both times through the base class.
 */
#include "player/player_image_manager.h"

#include "album/picture_key.h"

namespace folivo::player {

void TPlayerImageManager::LoadImage(const QString& name, QImage& bitmap) {
    try {
        TDBImageManager::LoadImage(name, bitmap);
    } catch (...) {
        const QString key = folivo::album::PictureKey(name);
        // An unchanged key would only repeat the same lookup, so the first error goes on to the
        // caller.
        if (key == name) {
            throw;
        }
        TDBImageManager::LoadImage(key, bitmap);
    }
}

void TPlayerImageManager::LoadImageForSize(const QString& name, QSize minSize, QImage& bitmap,
                                           QSize* fullSize) {
    try {
        TDBImageManager::LoadImageForSize(name, minSize, bitmap, fullSize);
    } catch (...) {
        const QString key = folivo::album::PictureKey(name);
        if (key == name) {
            throw;
        }
        TDBImageManager::LoadImageForSize(key, minSize, bitmap, fullSize);
    }
}

} // namespace folivo::player
