// "Album Statistics...": the album's name and how many pages, notes, images and shapes it
// has, counted over every page (media items are not counted). One "Close" button.
#pragma once

#include "shell/dialog_form.h"

namespace folivo::album {
class TAlbumManager;
}

namespace folivo::editor {

struct TAlbumStatistics {
    QString Name;
    int PageCount = 0;
    int NoteCount = 0;
    int ImageCount = 0;
    int ShapeCount = 0;
};

TAlbumStatistics CountAlbum(const album::TAlbumManager& album);

class TfrmAlbumStatistics : public shell::TDialogForm {
    Q_OBJECT
public:
    TfrmAlbumStatistics(const TAlbumStatistics& statistics, QWidget* parent);
};

} // namespace folivo::editor
