#include "pages/album_answers.h"

#include "album/album_types.h"
#include "pages/album_password_dialog.h"

namespace folivo::pages {

std::optional<QString> TAlbumAnswers::AskAlbumPassword() {
    TfrmAlbumPassword form(m_owner);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.Password();
}

void TAlbumAnswers::RaiseNotSupported() {
    throw album::AlbumManagerException(QStringLiteral("Do not support this function!"));
}

} // namespace folivo::pages
