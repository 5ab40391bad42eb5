/*
 * Turns the files from the scan dialog into album pages, one picture page per file, working
 * directly on the album the importer was given.
 */
#include "editor/scanning/scanner_importer.h"

#include "album/album_manager.h"
#include "album/path_macro.h"
#include "album/rd_page.h"
#include "editor/scanning/scanner_import_dialog.h"
#include "resources/picture_loader.h"

namespace folivo::editor {

void TScannerImporter::Run(QWidget* owner, std::unique_ptr<IScanSource> source) {
    QStringList files;
    if (ShowScannerImport(owner, files, std::move(source)))
        Import(files);
}

void TScannerImporter::Import(const QStringList& files) {
    for (const QString& file : files) {
        const QSize size = resources::TFilePictureLoader().PictureSize(file);
        album::TRdPage* page = m_album.InsertPage(m_album.CurrentIndex());
        // A null page ends the whole loop, so the remaining files are skipped without an error
        // being raised here.
        if (page == nullptr)
            return;
        page->AddImageFile(file, size.width(), size.height(), album::kNoLink);
    }
}

} // namespace folivo::editor
