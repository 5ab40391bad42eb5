// The keys that turn an album's pages, the same in the editor and the player: PageDown and
// Space to the next spread, PageUp to the previous one, Home to the front cover and End to
// the back cover.
#pragma once

namespace folivo::album {
class TAlbumManager;
}

namespace folivo::shell {

// The album manager's flip for a key (a Qt::Key value), or nullptr when the key turns no
// page.
using TFlipCommand = bool (album::TAlbumManager::*)();
TFlipCommand PageKeyCommand(int key);

} // namespace folivo::shell
