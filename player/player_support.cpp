/*
 * A password set in the environment, even an empty one, answers before the inherited dialog.
 */
#include "player/player_support.h"

namespace folivo::player {

std::optional<QString> TPlayerDialogs::AskAlbumPassword() {
    if (qEnvironmentVariableIsSet("FOLIVO_ALBUM_PASSWORD")) {
        return qEnvironmentVariable("FOLIVO_ALBUM_PASSWORD");
    }
    return TAlbumAnswers::AskAlbumPassword();
}

} // namespace folivo::player
