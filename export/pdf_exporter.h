// TPdfExporter: album pages as a PDF file, one album page per PDF page.
//
// Pages are drawn by the page views themselves (TPageRenderer) on Qt's PDF writer: notes and
// page numbers stay text that can be selected and searched, shapes stay lines. Pictures
// are placed at the chosen resolution; a JPEG item without a mask that parses cleanly goes
// into the file undecoded, rebuilt without the photo's details (pdf_jpeg.h: read and checked
// while pages are drawn, read and rebuilt again as the PDF is written, the next one on a
// second thread; known by its resolved path, once however it is named), any other picture is
// encoded once as JPEG by the writer. Each distinct page background goes in once, at no
// more than the page's resolution, and every page that shows it uses that one image. Links become
// PDF links: a page link to a page in the file jumps there; an address link opens the address when
// it is one that opens without asking (http, https, mailto); others are left out.
//
// The PDF page is the album page's shape (467 : 594) at A4 width, 210 mm by 267.1 mm.
//
// The file appears only when complete: it is written beside its target and renamed over it.
//
// Errors: PdfExportException with the message to show (messages under "TPdfExporter").
// Threading: user-interface thread.
#pragma once

#include "export/page_renderer.h"
#include "export/pdf_file.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace folivo::album {
class TAlbumManager;
class IProgressWindow;
} // namespace folivo::album

namespace folivo::lang {
class TxlmObject;
}

namespace folivo::exporting {

class PdfExportException : public std::runtime_error {
public:
    explicit PdfExportException(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

inline constexpr double kPdfPageWidthMm = 210.0;
inline constexpr int kMinPdfDpi = 36;
inline constexpr int kMaxPdfDpi = 1200;

struct TPdfExportOptions {
    TPageRangeKind Range = TPageRangeKind::prAll;
    int FromPage = 0;
    int ToPage = -1;
    int Dpi = 300; // kMinPdfDpi..kMaxPdfDpi: the resolution pictures are placed at
};

class TPdfExporter {
public:
    // album: not owned; albumFileName: the album's own file, which an export never replaces.
    TPdfExporter(album::TAlbumManager& album, const QString& albumFileName);
    ~TPdfExporter();
    TPdfExporter(const TPdfExporter&) = delete;
    TPdfExporter& operator=(const TPdfExporter&) = delete;

    // Optional progress window (not owned) and a hook that lets window messages run.
    void SetProgressWindow(album::IProgressWindow* progress) { m_progress = progress; }
    std::function<void()> ProcessMessages;

    // The pages options choose. Raises "The range selects no page." when none.
    std::vector<int> ChoosePages(const TPdfExportOptions& options);
    // The PDF of pages (album page indexes) in memory.
    QByteArray BuildPdf(const std::vector<int>& pages, int dpi);
    // Chooses the pages, builds the PDF and writes it to fileName in one step.
    void ExportTo(const QString& fileName, const TPdfExportOptions& options);

private:
    class TPageWriter;
    // The PDF of pages into sink, piece by piece.
    void WritePdf(const std::vector<int>& pages, int dpi, const TPdfSink& sink);
    void SetProgress(int position, int count);

    album::TAlbumManager& m_album;
    QString m_albumFileName;
    album::IProgressWindow* m_progress = nullptr;
    std::unique_ptr<lang::TxlmObject> m_xlm;
};

} // namespace folivo::exporting
