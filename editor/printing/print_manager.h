// TPrintManager: prints the open album, one album page per sheet, and shows the print
// preview. It serves one album manager for one command ("Print...", "Preview...",
// "Export PDF...").
//
// Each album page is drawn by a hidden page view (exporting::TPageRenderer) straight onto
// the printer, as large as the printable area allows while keeping the page's shape and
// centred in it: notes and lines are drawn at the printer's own resolution, pictures at the
// resolution the print quality asks for (Draft 150 dpi, Normal 300 dpi, Best the printer's
// highest, at least 600 dpi). The preview shows the same sheet.
//
// Afterwards the album's shown spread is bound to its views again, also after an error.
//
// Messages are looked up under "TPrintManager". Errors: PrintManagerException (no printer,
// the printer refused the job) and the renderer's "Page index out of bound!"; a failing job
// is aborted and the error passed on. Threading: user-interface thread.
#pragma once

#include "export/page_renderer.h"

#include <QImage>
#include <QSize>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QPrinter;
class QPageLayout;
class QWidget;

namespace folivo::album {
class TAlbumManager;
class IProgressWindow;
} // namespace folivo::album

namespace folivo::lang {
class TxlmObject;
}

namespace folivo::editor {

class PrintManagerException : public std::runtime_error {
public:
    explicit PrintManagerException(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

enum class TPrintQuality { pqBest = 0, pqNormal = 1, pqDraft = 2 };

struct TPrintRequest {
    TPrintQuality Quality = TPrintQuality::pqNormal;
    exporting::TPageRangeKind RangeKind = exporting::TPageRangeKind::prAll;
    int FromPage = 0;
    int ToPage = 0;
};

// Pictures' resolution for a quality; printerBest: the printer's highest (0 unknown).
int QualityDpi(TPrintQuality quality, int printerBest);

// Where the album page lies on a sheet of sheetSize that has layout's paper and margins.
QRectF PageOnSheet(const QPageLayout& layout, QSizeF sheetSize);

class TPrintManager {
public:
    // album: not owned. owner: the window the dialogs and the progress window centre on.
    TPrintManager(album::TAlbumManager& album, QWidget* owner = nullptr);
    ~TPrintManager();
    TPrintManager(const TPrintManager&) = delete;
    TPrintManager& operator=(const TPrintManager&) = delete;

    // Album page index painted into bitmap at width x height.
    void RenderPage(int index, QImage& bitmap, int width, int height);
    // The whole sheet album page index prints on, height pixels tall (the paper's shape).
    QImage RenderSheet(int index, int height);

    // The setup dialog, then the chosen pages printed. Says so and prints nothing when the
    // album has no page or the range selects none.
    void Print();
    // Prints album pages (indexes), one per sheet; an empty list prints nothing.
    void PrintPages(const std::vector<int>& pages, TPrintQuality quality);
    // The preview window, modal; freed when it closes.
    void Preview();
    // Range and resolution in the setup dialog, then a PDF file chosen by the user.
    void ExportPdf(const QString& albumFileName);

    album::TAlbumManager& Album() const { return m_album; }
    QPrinter& Printer() { return *m_printer; }
    lang::TxlmObject& Messages() { return *m_xlm; }
    void SetProgressWindow(album::IProgressWindow* progress) { m_progress = progress; }

    // The setup dialog; tests answer it. Returns false on "Cancel". pdf: without the
    // printer's fields.
    std::function<bool(TPrintRequest& request, int minimum, int maximum, bool pdf)> RunSetup;
    // The PDF file to write; tests answer it. Empty: cancelled.
    std::function<QString(const QString& proposed)> AskPdfFile;

private:
    // The request the setup dialog returns, or nothing when cancelled or nothing to do.
    bool AskRequest(TPrintRequest& request, bool pdf);
    void PrintSheets(const std::vector<int>& pages, TPrintQuality quality);

    album::TAlbumManager& m_album;
    QWidget* m_owner;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<lang::TxlmObject> m_xlm;
    album::IProgressWindow* m_progress = nullptr;
};

} // namespace folivo::editor
