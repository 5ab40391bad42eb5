/*
 * Runs the password form for an album and throws the exception that refuses an unsupported tool.
 */
#include "shell/album_answers.h"

#include "album/album_types.h"
#include "shell/album_password_dialog.h"

namespace folivo::shell {

std::optional<QString> TAlbumAnswers::AskAlbumPassword() {
    TfrmAlbumPassword form(m_owner);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    // An accepted empty field gives an empty string, not nullopt.
    return form.Password();
}

void TAlbumAnswers::RaiseNotSupported() {
    throw album::AlbumManagerException(QStringLiteral("Do not support this function!"));
}

} // namespace folivo::shell
