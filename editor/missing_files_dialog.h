// "Missing Files": shown after an album opens whose pictures, backgrounds or sounds are not on
// this computer (an album copied without them). It lists each missing file with the page it
// sits on and offers "Search Folder...": every file found by name under the chosen folder is
// relinked at once (album/missing_files.h) and the list shows what is still missing. "Pack
// present pictures" stores the files that are here inside the album (pack_commands.h), so
// that they travel with it; "Keep as is" closes it.
#pragma once

#include "album/missing_files.h"
#include "shell/dialog_form.h"

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace folivo::album {
class TAlbumManager;
}

namespace folivo::editor {

class TfrmMissingFiles : public shell::TDialogForm {
    Q_OBJECT
public:
    // pack: packs and saves the album (the dialog is the owner of its boxes); true when done.
    using TPack = std::function<bool(QWidget* dialog)>;
    TfrmMissingFiles(album::TAlbumManager* album, QWidget* parent, TPack pack = {});

    // What "Search Folder..." does once a folder is chosen: searches, relinks what was found
    // and lists the rest. Returns how many references were relinked.
    int SearchIn(const QString& folder);
    // The listed rows, "file name | place".
    QStringList Rows() const;
    QPushButton* SearchButton() const { return m_btnSearch; }
    QPushButton* PackButton() const { return m_btnPack; }

private:
    void AskFolder();
    void Pack();
    void ShowList();

    album::TAlbumManager* m_album;
    TPack m_pack;
    std::vector<album::TMissingFile> m_missing;
    QString m_status; // the result of the last search; empty before one
    QLabel* m_lblStatus;
    QTreeWidget* m_list;
    QPushButton* m_btnSearch;
    QPushButton* m_btnPack;
};

// After an album opened: lists its missing files in the dialog above (window-modal, without a
// nested event loop), or does nothing when
// none is missing. While boxes are answered (THeadlessAnswers: tests, scripted runs) the
// dialog is not shown: the list goes out as an information message instead.
void ShowMissingFiles(album::TAlbumManager& album, QWidget* parent,
                      TfrmMissingFiles::TPack pack = {});

} // namespace folivo::editor
