// The album model's questions as a program answers them that changes nothing: every property
// edit is declined, no page number is chosen, the picture tools raise "Do not support this
// function!", and the album's open password is asked with the password dialog. The editor's
// dialogs override the edits and the tools; the player keeps the refusals.
//
// Threading: user-interface thread only.
#pragma once

#include "album/album_collaborators.h"

#include <QPointer>
#include <QWidget>

namespace folivo::shell {

class TAlbumAnswers : public album::IAlbumDialogs {
public:
    // owner: the window the dialogs are centred over; may be nullptr.
    explicit TAlbumAnswers(QWidget* owner) : m_owner(owner) {}

    bool EditAlbumProperties(album::TCustomAlbumProperties&) override { return false; }
    bool EditPageProperties(album::TPageInfo&) override { return false; }
    bool EditImageProperties(album::TImagePropertiesInfo&) override { return false; }
    bool EditTextProperties(album::TTextPropertiesInfo&) override { return false; }
    bool EditShapeProperties(album::TShapePropertiesInfo&) override { return false; }
    bool EditMediaProperties(album::TMediaPropertiesInfo&) override { return false; }
    std::optional<int> AskPageNumber(int, int) override { return std::nullopt; }
    // "Album Password...": a masked edit; nothing when cancelled.
    std::optional<QString> AskAlbumPassword() override;
    void ViewImage(const QString&) override { RaiseNotSupported(); }
    std::optional<QString> RetouchImage(const QString&) override { RaiseNotSupported(); }
    QString ExifInformation(const QString&) override { RaiseNotSupported(); }

protected:
    QWidget* Owner() const { return m_owner; }
    // AlbumManagerException "Do not support this function!".
    [[noreturn]] static void RaiseNotSupported();

private:
    QPointer<QWidget> m_owner;
};

} // namespace folivo::shell
