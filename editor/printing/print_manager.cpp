#include "editor/printing/print_manager.h"

#include "album/album_collaborators.h"
#include "album/album_manager.h"
#include "editor/printing/print_preview_dialog.h"
#include "editor/printing/printer_setup_dialog.h"
#include "export/pdf_exporter.h"
#include "lang/xlm_object.h"
#include "shell/messages.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

namespace folivo::editor {

namespace {

constexpr int kDraftDpi = 150;
constexpr int kNormalDpi = 300;
constexpr int kBestDpi = 600;     // at least, when the printer offers more
constexpr int kHighestDpi = 1200; // a page view larger than that is refused by the cache

QString PdfFilter() {
    [[maybe_unused]] const auto& name = XLM_MSG("TFileDialog", "PdfFiles", "PDF files");
    return QStringLiteral("PDF files (*.pdf)|*.pdf");
}

} // namespace

int QualityDpi(TPrintQuality quality, int printerBest) {
    switch (quality) {
    case TPrintQuality::pqDraft:
        return kDraftDpi;
    case TPrintQuality::pqBest:
        return std::clamp(printerBest, kBestDpi, kHighestDpi);
    case TPrintQuality::pqNormal:
        break;
    }
    return kNormalDpi;
}

QRectF PageOnSheet(const QPageLayout& layout, QSizeF sheetSize) {
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    if (full.width() <= 0) {
        return exporting::FitPageInto(QRectF(QPointF(0, 0), sheetSize));
    }
    const double scale = sheetSize.width() / full.width();
    return exporting::FitPageInto(QRectF(paint.x() * scale, paint.y() * scale,
                                         paint.width() * scale, paint.height() * scale));
}

TPrintManager::TPrintManager(album::TAlbumManager& album, QWidget* owner)
    : m_album(album), m_owner(owner),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      m_xlm(std::make_unique<lang::TxlmObject>(this, QStringLiteral("TPrintManager"))) {}

TPrintManager::~TPrintManager() = default;

void TPrintManager::RenderPage(int index, QImage& bitmap, int width, int height) {
    // The renderer looks its page-index error up in the section of the language object it is
    // given: this one's, so the message is registered (and translated) here as well.
    [[maybe_unused]] const lang::TxlmMessageId& indexError =
        XLM_MSG("TPrintManager", "PageIndexErr", "Page index out of bound!");
    bitmap = exporting::RenderAlbumPage(m_album, index, QSize(width, height), m_xlm.get());
}

QImage TPrintManager::RenderSheet(int index, int height) {
    const QPageLayout layout = m_printer->pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const int width = full.height() > 0 ? qRound(height * full.width() / full.height()) : height;
    QImage sheet(QSize(std::max(1, width), std::max(1, height)), QImage::Format_RGB888);
    sheet.fill(Qt::white);
    const QRectF target = PageOnSheet(layout, QSizeF(sheet.size()));
    QPainter painter(&sheet);
    exporting::TPageRenderer renderer(m_album, m_xlm.get());
    renderer.Paint(index, painter, target, target.size().toSize());
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(sheet.rect().adjusted(0, 0, -1, -1));
    return sheet;
}

bool TPrintManager::AskRequest(TPrintRequest& request, bool pdf) {
    const int n = m_album.PageCount();
    if (n == 0) {
        shell::ShowInformation(m_xlm->GetMessage(XLM_MSG("TPrintManager", "NoPage",
                                                         "The album has no page to print.")),
                               m_owner);
        return false;
    }
    request = TPrintRequest{TPrintQuality::pqNormal, exporting::TPageRangeKind::prAll, 0, n - 1};
    const bool accepted = RunSetup
                              ? RunSetup(request, 0, n - 1, pdf)
                              : TfrmPrinterSetup::Run(*m_printer, request, 0, n - 1, pdf, m_owner);
    if (!accepted) {
        return false;
    }
    if (exporting::SelectPages(n, request.RangeKind, request.FromPage, request.ToPage).empty()) {
        shell::ShowInformation(m_xlm->GetMessage(XLM_MSG("TPrintManager", "NoPageSelected",
                                                         "The range selects no page.")),
                               m_owner);
        return false;
    }
    return true;
}

void TPrintManager::Print() {
    TPrintRequest request;
    if (AskRequest(request, false)) {
        PrintPages(exporting::SelectPages(m_album.PageCount(), request.RangeKind, request.FromPage,
                                          request.ToPage),
                   request.Quality);
    }
}

void TPrintManager::PrintPages(const std::vector<int>& pages, TPrintQuality quality) {
    if (pages.empty()) {
        return;
    }
    QPrinter& printer = *m_printer;
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    if (toFile ? printer.outputFileName().isEmpty() : printer.printerName().isEmpty()) {
        throw PrintManagerException(
            m_xlm->GetMessage(XLM_MSG("TPrintManager", "NoPrinter", "No printer is installed!")));
    }
    PrintSheets(pages, quality);
}

void TPrintManager::PrintSheets(const std::vector<int>& pages, TPrintQuality quality) {
    QPrinter& printer = *m_printer;
    const QList<int> resolutions = QPrinterInfo(printer).supportedResolutions();
    const int dpi = QualityDpi(
        quality,
        resolutions.isEmpty() ? 0 : *std::max_element(resolutions.begin(), resolutions.end()));
    printer.setDocName(QStringLiteral("Folivo"));
    printer.setFullPage(false);
    // Notes' point sizes become pixels at the layout resolution (see kLayoutDpi); the page
    // view is as many pixels as the quality asks for and scaled onto the sheet.
    printer.setResolution(exporting::kLayoutDpi);
    const QString where =
        printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    const auto refused = [&] {
        return PrintManagerException(m_xlm->FormatMessage(
            XLM_MSG("TPrintManager", "PrintError", "Can not print on [%s]!"), {where}));
    };
    album::TProgressScope progress(m_progress);
    exporting::TPageRenderer renderer(m_album, m_xlm.get());
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw refused();
    }
    try {
        for (std::size_t k = 0; k < pages.size(); ++k) {
            if (m_progress != nullptr) {
                m_progress->SetProgress(
                    m_xlm->FormatMessage(
                        XLM_MSG("TPrintManager", "PrintingPage", "Printing Page %d ..."), {int(k)}),
                    int(k * 100 / pages.size()));
            }
            if (k > 0 && !printer.newPage()) {
                throw refused();
            }
            const QRectF target =
                exporting::FitPageInto(QRectF(0, 0, printer.width(), printer.height()));
            const QSize renderSize(qRound(target.width() * dpi / exporting::kLayoutDpi),
                                   qRound(target.height() * dpi / exporting::kLayoutDpi));
            renderer.Paint(pages[k], painter, target, renderSize);
            QApplication::processEvents();
        }
        if (!painter.end()) {
            throw refused();
        }
    } catch (...) {
        printer.abort();
        if (painter.isActive()) {
            painter.end();
        }
        throw;
    }
}

void TPrintManager::Preview() {
    TfrmPrintPreview form(*this);
    form.exec();
}

void TPrintManager::ExportPdf(const QString& albumFileName) {
    TPrintRequest request;
    if (!AskRequest(request, true)) {
        return;
    }
    const QFileInfo album(albumFileName);
    const QString proposed =
        albumFileName.isEmpty()
            ? QDir::home().filePath(QStringLiteral("album.pdf"))
            : album.dir().filePath(album.completeBaseName() + QStringLiteral(".pdf"));
    const QString fileName =
        AskPdfFile ? AskPdfFile(proposed)
                   : shell::AskSaveFileName(PdfFilter(), proposed, m_owner, QStringLiteral("pdf"));
    if (fileName.isEmpty()) {
        return;
    }
    exporting::TPdfExporter exporter(m_album, albumFileName);
    exporter.SetProgressWindow(m_progress);
    exporter.ProcessMessages = [] { QApplication::processEvents(); };
    exporting::TPdfExportOptions options;
    options.Range = request.RangeKind;
    options.FromPage = request.FromPage;
    options.ToPage = request.ToPage;
    options.Dpi = QualityDpi(request.Quality, 0);
    exporter.ExportTo(fileName, options);
}

} // namespace folivo::editor
