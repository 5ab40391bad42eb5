// The editor's packing commands: File > Pack Album... and File > Unpack..., and the
// missing-files dialog's "Pack present pictures". The album's work is album_pack.h's; these
// ask, save through the document (so a new album asks for its name first) and say what was
// done. User-interface thread only.
#pragma once

#include <QString>

class QWidget;

namespace folivo::album {
class TAlbumManager;
}

namespace folivo::editor {

class TFileManager;

// Packs the album and saves it. fitSide: the longer side larger pictures are fitted to (0:
// every file as it is; -1: asks with TfrmPackAlbum). Says what went in and what could not
// (missing files) in an information box. False when cancelled or the save failed; the album
// is then as packed as before.
bool PackAlbum(album::TAlbumManager& album, TFileManager& document, QWidget* window,
               int fitSide = -1);

// Writes the packed files into folder (empty: asks for one, proposing a folder beside the
// album), points the album at them and saves it. False when cancelled or failed (an error
// box says why).
bool UnpackAlbum(album::TAlbumManager& album, TFileManager& document, QWidget* window,
                 QString folder = {});

} // namespace folivo::editor
