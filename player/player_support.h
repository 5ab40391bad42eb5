// The player's answers to the album model: the shared answering dialogs, which refuse every
// edit, with the album's password also taken from the environment for unattended runs.
#pragma once

#include "pages/image_viewer.h"
#include "shell/album_answers.h"

namespace folivo::player {

class TPlayerDialogs : public folivo::shell::TAlbumAnswers {
public:
    using TAlbumAnswers::TAlbumAnswers;
    // FOLIVO_ALBUM_PASSWORD, when set, answers instead of the dialog (scripted runs, tests).
    std::optional<QString> AskAlbumPassword() override;
    // "View Image...": the full-size viewer over the player's window.
    void ViewImage(const QString& fileName) override { pages::ViewImage(Owner(), fileName); }
};

} // namespace folivo::player
