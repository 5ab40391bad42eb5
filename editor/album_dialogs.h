// The editor's answer to the album model's dialog interface: each edit opens its modal
// property dialog over the main window on a copy of the values and hands them back only on
// OK. The main window creates one, attaches it with TAlbumManager::SetDialogs (and a
// TProgressWindow with SetProgressWindow), and detaches both before it frees them.
//
// "View Image..." opens the full-size viewer (pages::ViewImage) and "Create exif
// information note" takes its text from TExifReader, whose EExifException passes on to the
// error box; OnViewImage and OnExifInformation replace them (tests). Cleared, those commands
// raise AlbumManagerException "Do not support this function!".
//
// Pictures are retouched through Retouch, from the image item's "Pixmend..." command and from
// the image properties dialog alike; while the album given to SetAlbum is protected the
// enhance window is asked to keep its undo list in memory, so that nothing of the album's
// pictures reaches the disk but what the user saves.
#pragma once

#include "enhance/pixmend_api.h"
#include "shell/album_answers.h"

#include <functional>

namespace folivo::album {
class TAlbumManager;
}

namespace folivo::editor {

class TAlbumDialogs : public shell::TAlbumAnswers {
public:
    // mainWindow: the window the dialogs are centred over; may be nullptr.
    explicit TAlbumDialogs(QWidget* mainWindow);

    bool EditAlbumProperties(album::TCustomAlbumProperties& properties) override;
    bool EditPageProperties(album::TPageInfo& info) override;
    bool EditImageProperties(album::TImagePropertiesInfo& info) override;
    bool EditTextProperties(album::TTextPropertiesInfo& info) override;
    bool EditShapeProperties(album::TShapePropertiesInfo& info) override;
    bool EditMediaProperties(album::TMediaPropertiesInfo& info) override;
    std::optional<int> AskPageNumber(int first, int last) override;
    void ViewImage(const QString& fileName) override;
    // Through the photo-enhance library (TPixmendLoader); its errors pass on.
    std::optional<QString> RetouchImage(const QString& fileName) override;
    QString ExifInformation(const QString& fileName) override;

    // "Album Statistics..." (Act_AlbumStatics).
    void ShowAlbumStatistics(const album::TAlbumManager& album);
    // The album whose pictures are retouched; it must outlive this object or be unset first
    // (nullptr: none, retouched as for an ordinary album).
    void SetAlbum(album::TAlbumManager* album) { m_album = album; }

    std::function<void(const QString& fileName)> OnViewImage;
    std::function<QString(const QString& fileName)> OnExifInformation;
    // The retouch command; the process's TPixmendLoader unless replaced (tests).
    std::function<std::optional<QString>(QWidget* owner, const QString& fileName,
                                         enhance::TUndoStorage undo)>
        Retouch;

private:
    // Retouch, with the undo list in memory while the album is protected.
    std::optional<QString> RetouchPicture(QWidget* owner, const QString& fileName);

    album::TAlbumManager* m_album = nullptr;
};

} // namespace folivo::editor
