/*
 * Translates a key code into a pointer to the matching flip method and leaves calling it to the
 * caller, who has to test for nullptr first.
 */
#include "shell/page_keys.h"

#include "album/album_manager.h"

#include <Qt>

namespace folivo::shell {

TFlipCommand PageKeyCommand(int key) {
    switch (key) {
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        return &album::TAlbumManager::FlipToNext;
    case Qt::Key_PageUp:
        return &album::TAlbumManager::FlipToPrevious;
    case Qt::Key_Home:
        return &album::TAlbumManager::FlipToFront;
    case Qt::Key_End:
        return &album::TAlbumManager::FlipToBack;
    default:
        return nullptr;
    }
}

} // namespace folivo::shell
