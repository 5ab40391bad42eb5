/*
 * Answers the album model's requests by running modal forms. The edit methods build a form on the
 * stack from the caller's values and write the result back only when the form was accepted, so the
 * bool they return tells whether anything was changed. Viewing, EXIF text and retouching go
 * through replaceable std::function members, tested for emptiness before use. Both ways into
 * retouching meet in RetouchPicture, which uses the album pointer to choose the undo storage and
 * to update the album afterwards.
 */
#include "editor/album_dialogs.h"

#include "album/album_manager.h"
#include "editor/flip_to_page_dialog.h"
#include "editor/pixmend_loader.h"
#include "editor/properties/album_properties_dialog.h"
#include "editor/properties/album_statistics_dialog.h"
#include "editor/properties/image_properties_dialog.h"
#include "editor/properties/media_properties_dialog.h"
#include "editor/properties/page_properties_dialog.h"
#include "editor/properties/shape_properties_dialog.h"
#include "editor/properties/text_properties_dialog.h"
#include "pages/image_viewer.h"
#include "resources/exif_reader.h"

namespace folivo::editor {

// The viewer lambda holds this and asks for Owner() at each call. TPixmendLoader::Instance() is
// reached only when a retouch runs, so creating the dialogs does not touch the library.
TAlbumDialogs::TAlbumDialogs(QWidget* mainWindow)
    : TAlbumAnswers(mainWindow),
      OnViewImage([this](const QString& fileName) { pages::ViewImage(Owner(), fileName); }),
      OnExifInformation(
          [](const QString& fileName) { return resources::TExifReader(fileName).InfoText(); }),
      Retouch([](QWidget* owner, const QString& fileName, enhance::TUndoStorage undo) {
          return TPixmendLoader::Instance().Retouch(owner, fileName, undo);
      }) {}

bool TAlbumDialogs::EditAlbumProperties(album::TCustomAlbumProperties& properties) {
    TfrmAlbumProperties form(properties, Owner());
    if (form.exec() != QDialog::Accepted)
        return false;
    // The other edits assign a whole info record; here the form writes into the caller's existing
    // properties object.
    form.SaveTo(properties);
    return true;
}

bool TAlbumDialogs::EditPageProperties(album::TPageInfo& info) {
    TfrmPageProperties form(info, Owner());
    if (form.exec() != QDialog::Accepted)
        return false;
    info = form.Info();
    return true;
}

bool TAlbumDialogs::EditImageProperties(album::TImagePropertiesInfo& info) {
    // The form gets RetouchPicture instead of the bare Retouch member, so a retouch begun inside
    // it follows the same undo rule, with the widget the form passes as owner. Its effect on the
    // album happens at once, not when the form is accepted.
    TfrmImageProperties form(
        info,
        [this](QWidget* owner, const QString& fileName) { return RetouchPicture(owner, fileName); },
        Owner());
    if (form.exec() != QDialog::Accepted)
        return false;
    info = form.Info();
    return true;
}

bool TAlbumDialogs::EditTextProperties(album::TTextPropertiesInfo& info) {
    TfrmTextProperties form(info, Owner());
    if (form.exec() != QDialog::Accepted)
        return false;
    info = form.Info();
    return true;
}

bool TAlbumDialogs::EditShapeProperties(album::TShapePropertiesInfo& info) {
    TfrmShapeProperties form(info, Owner());
    if (form.exec() != QDialog::Accepted)
        return false;
    info = form.Info();
    return true;
}

bool TAlbumDialogs::EditMediaProperties(album::TMediaPropertiesInfo& info) {
    TfrmMediaProperties form(info, Owner());
    if (form.exec() != QDialog::Accepted)
        return false;
    info = form.Info();
    return true;
}

// An empty result means the form was cancelled, so no page number has to be reserved for that.
std::optional<int> TAlbumDialogs::AskPageNumber(int first, int last) {
    TfrmFlipToPage form(first, last, Owner());
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.PageNo();
}

void TAlbumDialogs::ViewImage(const QString& fileName) {
    // Calling an empty std::function would throw std::bad_function_call; this check gives the
    // album's own error instead and relies on RaiseNotSupported not returning.
    if (!OnViewImage)
        RaiseNotSupported();
    OnViewImage(fileName);
}

std::optional<QString> TAlbumDialogs::RetouchImage(const QString& fileName) {
    return RetouchPicture(Owner(), fileName);
}

std::optional<QString> TAlbumDialogs::RetouchPicture(QWidget* owner, const QString& fileName) {
    if (!Retouch)
        RaiseNotSupported();
    // Without an album this is false, which selects usFiles.
    const bool protectedAlbum = m_album != nullptr && m_album->Properties().IsProtected();
    // An empty result skips the album update and is passed on. If "a.jpg" comes back as "a.jpg"
    // the album is told to use the disk file; if it comes back as "b.jpg" the album is left alone
    // and the caller gets the new name.
    std::optional<QString> saved = Retouch(owner, fileName,
                                           protectedAlbum ? enhance::TUndoStorage::usMemory
                                                          : enhance::TUndoStorage::usFiles);
    // Saved over itself: the retouched file, not the packed copy, is the picture now.
    if (saved && *saved == fileName && m_album != nullptr)
        m_album->UseFileOnDisk(fileName);
    return saved;
}

QString TAlbumDialogs::ExifInformation(const QString& fileName) {
    if (!OnExifInformation)
        RaiseNotSupported();
    return OnExifInformation(fileName);
}

void TAlbumDialogs::ShowAlbumStatistics(const album::TAlbumManager& album) {
    // There is nothing to write back, so the result of exec() is ignored.
    TfrmAlbumStatistics form(CountAlbum(album), Owner());
    form.exec();
}

} // namespace folivo::editor
