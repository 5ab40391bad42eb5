// Scanner import into the album ("Import from Scanner..."): the import dialog collects
// scanned files (scanner_import_dialog.h); on "Import" each file becomes a new page holding one
// image item fitted to the page with no link. Every page is inserted at the album's current
// index, so the pages end up in reverse order of scanning. A picture is read before its page
// is made, so one that cannot be decoded leaves no empty page behind; that error, or a page
// the album refuses (before the front cover, after the back cover), ends the import and
// passes on, and the pages added before stay.
//
// User-interface thread.
#pragma once

#include "editor/scanning/scan_source.h"

#include <QStringList>
#include <memory>

class QWidget;

namespace folivo::album {
class TAlbumManager;
}

namespace folivo::editor {

class TScannerImporter {
public:
    // album is not owned and must outlive the importer.
    explicit TScannerImporter(album::TAlbumManager& album) : m_album(album) {}

    // Shows the dialog over owner (source: the scanner system, the scanner helper when none) and
    // imports what it hands over.
    void Run(QWidget* owner, std::unique_ptr<IScanSource> source = nullptr);
    void Import(const QStringList& files);

private:
    album::TAlbumManager& m_album;
};

} // namespace folivo::editor
