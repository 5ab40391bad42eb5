#include "export/pdf_exporter.h"

#include "album/album_collaborators.h"
#include "album/album_manager.h"
#include "album/album_types.h"
#include "album/image_rd_item.h"
#include "album/rd_item.h"
#include "album/safe_file.h"
#include "export/pdf_file.h"
#include "lang/xlm_messages.h"
#include "lang/xlm_object.h"
#include "pages/link_target.h"
#include "pages/photo_item.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>
#include <map>
#include <optional>

namespace folivo::exporting {

namespace {

// Larger files are drawn rather than read whole to be passed through.
constexpr qint64 kMaxPassedJpegBytes = qint64(256) << 20;

double PageHeightMm() {
    return kPdfPageWidthMm * album::kReferencePageHeight / album::kReferencePageWidth;
}

} // namespace

// What one PDF takes along while its pages are drawn: the JPEGs that go through, the
// links, and where each album page landed.
class TPdfExporter::TPageWriter {
public:
    // pageHeight: in PDF points.
    TPageWriter(const std::vector<int>& pages, double pageHeight)
        : m_pages(pages), m_pageHeight(pageHeight) {}

    // The item hook of TPageRenderer::Paint for PDF page position.
    bool DrawItem(pages::TPhotoItem& item, QPainter& painter, int position) {
        const album::TRdItem* record = item.RdItem();
        if (record == nullptr) {
            return false;
        }
        const QRectF area = painter.transform().mapRect(QRectF(item.geometry()));
        AddLink(record->Link, area, position);
        const auto* image = dynamic_cast<const album::TImageRdItem*>(record);
        if (image == nullptr || !image->Mask.isEmpty()) {
            return false;
        }
        const QImage* marker = MarkerFor(image->FileName());
        if (marker == nullptr) {
            return false;
        }
        painter.drawImage(QRectF(item.geometry()), *marker);
        return true;
    }

    QByteArray Finish(const QByteArray& pdf) const { return FinishPdf(pdf, m_jpegs, m_links); }

private:
    // The marker of a JPEG that goes through unchanged, or nullptr to draw the picture.
    const QImage* MarkerFor(const QString& fileName) {
        if (const auto it = m_markers.find(fileName); it != m_markers.end()) {
            return it->second.isNull() ? nullptr : &it->second;
        }
        QImage& marker = m_markers[fileName];
        QFile file(fileName);
        if (file.size() > kMaxPassedJpegBytes || !file.open(QIODevice::ReadOnly)) {
            return nullptr;
        }
        std::optional<TPdfJpeg> jpeg = PassableJpeg(file.readAll());
        if (!jpeg) {
            return nullptr;
        }
        marker = JpegMarker(int(m_jpegs.size()));
        m_jpegs.push_back(std::move(*jpeg));
        return &marker;
    }

    // area: in the writer's units (kLayoutDpi per inch, from the top left).
    void AddLink(const QString& link, const QRectF& area, int position) {
        TPdfLink pdfLink;
        if (link.startsWith(QLatin1String("<$P>"))) {
            bool ok = false;
            const int target = link.mid(4).toInt(&ok);
            const auto it = std::find(m_pages.begin(), m_pages.end(), target);
            if (!ok || it == m_pages.end()) {
                return;
            }
            pdfLink.TargetPage = int(it - m_pages.begin());
        } else if (link.startsWith(QLatin1String("<$U>")) &&
                   pages::IsSafeLinkAddress(link.mid(4))) {
            pdfLink.Uri = QUrl(link.mid(4)).toEncoded();
        } else {
            return;
        }
        const double toPoints = 72.0 / kLayoutDpi;
        pdfLink.Page = position;
        pdfLink.Rect = QRectF(area.left() * toPoints, m_pageHeight - area.bottom() * toPoints,
                              area.width() * toPoints, area.height() * toPoints);
        m_links.push_back(pdfLink);
    }

    const std::vector<int>& m_pages;
    double m_pageHeight;
    std::map<QString, QImage> m_markers; // null: drawn, not passed through
    std::vector<TPdfJpeg> m_jpegs;
    std::vector<TPdfLink> m_links;
};

TPdfExporter::TPdfExporter(album::TAlbumManager& album, const QString& albumFileName)
    : m_album(album), m_albumFileName(albumFileName),
      m_xlm(std::make_unique<lang::TxlmObject>(this, QStringLiteral("TPdfExporter"))) {}

TPdfExporter::~TPdfExporter() = default;

std::vector<int> TPdfExporter::ChoosePages(const TPdfExportOptions& options) {
    std::vector<int> pages =
        SelectPages(m_album.PageCount(), options.Range, options.FromPage, options.ToPage);
    if (pages.empty()) {
        throw PdfExportException(
            m_xlm->GetMessage(XLM_MSG("TPdfExporter", "NoPage", "The range selects no page.")));
    }
    return pages;
}

void TPdfExporter::SetProgress(int position, int count) {
    if (m_progress != nullptr) {
        m_progress->SetProgress(
            m_xlm->FormatMessage(XLM_MSG("TPdfExporter", "WritingPage", "Writing Page %d ..."),
                                 {position}),
            position * 100 / count);
    }
    if (ProcessMessages) {
        ProcessMessages();
    }
}

QByteArray TPdfExporter::BuildPdf(const std::vector<int>& pages, int dpi) {
    dpi = std::clamp(dpi, kMinPdfDpi, kMaxPdfDpi);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    std::optional<TPageWriter> pageWriter;
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Folivo"));
        writer.setTitle(m_album.Properties().Name);
        writer.setResolution(kLayoutDpi);
        writer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(kPdfPageWidthMm, PageHeightMm()), QPageSize::Millimeter),
                        QPageLayout::Portrait, QMarginsF()));
        pageWriter.emplace(pages, writer.pageLayout().fullRectPoints().height());
        const QSize renderSize(qRound(kPdfPageWidthMm / 25.4 * dpi),
                               qRound(PageHeightMm() / 25.4 * dpi));
        QPainter painter(&writer);
        TPageRenderer renderer(m_album, m_xlm.get());
        for (std::size_t k = 0; k < pages.size(); ++k) {
            SetProgress(int(k), int(pages.size()));
            if (k > 0) {
                writer.newPage();
            }
            const int position = int(k);
            renderer.Paint(pages[k], painter, QRectF(0, 0, writer.width(), writer.height()),
                           renderSize, [&](pages::TPhotoItem& item, QPainter& p) {
                               return pageWriter->DrawItem(item, p, position);
                           });
        }
    }
    return pageWriter->Finish(bytes);
}

void TPdfExporter::ExportTo(const QString& fileName, const TPdfExportOptions& options) {
    const QFileInfo target(fileName);
    const QFileInfo albumFile(m_albumFileName);
    if (!m_albumFileName.isEmpty() &&
        (target.absoluteFilePath() == albumFile.absoluteFilePath() ||
         (target.exists() && target.canonicalFilePath() == albumFile.canonicalFilePath()))) {
        throw PdfExportException(m_xlm->FormatMessage(
            XLM_MSG("TPdfExporter", "SameAsAlbum", "The PDF file can not replace the album [%s]!"),
            {m_albumFileName}));
    }
    const std::vector<int> pages = ChoosePages(options);
    const album::TProgressScope progress(m_progress);
    const QByteArray pdf = BuildPdf(pages, options.Dpi);
    try {
        album::TSafeFileReplace file(fileName);
        file.TempFile().WriteAt(0, pdf.constData(), std::size_t(pdf.size()));
        file.Commit();
    } catch (const std::exception& error) {
        throw PdfExportException(QString::fromUtf8(error.what()));
    }
}

} // namespace folivo::exporting
