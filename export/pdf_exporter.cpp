#include "export/pdf_exporter.h"

#include "album/album_collaborators.h"
#include "album/album_manager.h"
#include "album/album_types.h"
#include "album/image_rd_item.h"
#include "album/rd_item.h"
#include "album/regular_file.h"
#include "album/safe_file.h"
#include "export/pdf_file.h"
#include "lang/xlm_messages.h"
#include "lang/xlm_object.h"
#include "pages/link_target.h"
#include "pages/photo_item.h"
#include "resources/smooth_scale.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>
#include <future>
#include <map>
#include <optional>

namespace folivo::exporting {

namespace {

// Larger files are drawn rather than read whole to be passed through.
constexpr qint64 kMaxPassedJpegBytes = qint64(256) << 20;

// What is read of a file to find out whether it goes through: its segments before the
// frame header are usually far smaller; a file whose are not is read whole.
constexpr qint64 kJpegHeadBytes = qint64(64) << 10;

double PageHeightMm() {
    return kPdfPageWidthMm * album::kReferencePageHeight / album::kReferencePageWidth;
}

// A digest of a picture's size, format and pixels.
QByteArray PictureDigest(const QImage& image) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const int header[] = {image.width(), image.height(), int(image.format())};
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(header), sizeof header));
    const qsizetype rowBytes = (qsizetype(image.width()) * image.depth() + 7) / 8;
    for (int y = 0; y < image.height(); ++y) {
        hash.addData(
            QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes));
    }
    return hash.result();
}

// The file as a JPEG that goes through unchanged, judged from its head (its Bytes are that
// head); nullopt for any other file.
std::optional<TPdfJpeg> PassableJpegFile(const QString& fileName) {
    const std::unique_ptr<QFile> file = album::OpenRegularFile(fileName);
    if (!file || file->size() > kMaxPassedJpegBytes) {
        return std::nullopt;
    }
    const QByteArray head = file->read(kJpegHeadBytes);
    std::optional<TPdfJpeg> jpeg = PassableJpeg(head);
    if (!jpeg && head.startsWith("\xff\xd8") && !file->atEnd()) {
        jpeg = PassableJpeg(head + file->readAll());
    }
    return jpeg;
}

// A file read whole into buffer, reusing its memory; throws PdfFileException when it cannot
// be read or has grown past the limit.
QByteArray ReadWhole(const QString& fileName, QByteArray buffer) {
    const std::unique_ptr<QFile> file = album::OpenRegularFile(fileName);
    const qint64 size = file ? file->size() : 0;
    if (!file || size > kMaxPassedJpegBytes) {
        throw PdfFileException("A picture can not be read any more.");
    }
    buffer.resize(qsizetype(size));
    if (file->read(buffer.data(), size) != size) {
        throw PdfFileException("A picture can not be read any more.");
    }
    return buffer;
}

// The passed-through JPEGs read again for the finished file, in order: the next file is read
// on a second thread while the current one is written.
class TJpegReader {
public:
    explicit TJpegReader(const std::vector<QString>& files) : m_files(files) {}
    ~TJpegReader() {
        if (m_next.valid()) {
            m_next.wait();
        }
    }
    TJpegReader(const TJpegReader&) = delete;
    TJpegReader& operator=(const TJpegReader&) = delete;

    QByteArray Bytes(std::size_t n) {
        QByteArray bytes;
        if (m_next.valid() && m_nextIndex == n) {
            bytes = m_next.get();
        } else {
            if (m_next.valid()) {
                m_next.wait();
            }
            bytes = ReadWhole(m_files[n], std::move(m_spare));
        }
        if (n + 1 < m_files.size()) {
            m_nextIndex = n + 1;
            m_next = std::async(std::launch::async, ReadWhole, m_files[n + 1], std::move(m_spare));
        }
        m_spare = bytes; // shares until the caller lets go; then reused
        return bytes;
    }

private:
    const std::vector<QString>& m_files;
    std::future<QByteArray> m_next;
    std::size_t m_nextIndex = 0;
    QByteArray m_spare;
};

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

    // The background hook of TPageRenderer::Paint.
    bool DrawBackground(const QImage& background, QPainter& painter, const QRect& page) {
        if (background.isNull() || page.isEmpty()) {
            return false;
        }
        painter.drawImage(QRectF(page), PreparedBackground(background, page.size()));
        return true;
    }

    // The finished file into sink; the JPEGs passed through are read again from their files
    // and must still be what they were when their pages were drawn.
    void Finish(const QByteArray& pdf, lang::TxlmObject& xlm, const TPdfSink& sink) const {
        TJpegReader reader(m_jpegFiles);
        FinishPdf(
            pdf, m_jpegs,
            [&](std::size_t n) {
                QByteArray bytes;
                try {
                    bytes = reader.Bytes(n);
                } catch (const PdfFileException&) {
                    // reported below, with the file's name
                }
                const std::optional<TPdfJpeg> now = PassableJpeg(bytes);
                if (!now || now->Width != m_jpegs[n].Width || now->Height != m_jpegs[n].Height ||
                    now->Components != m_jpegs[n].Components) {
                    throw PdfExportException(xlm.FormatMessage(
                        XLM_MSG("TPdfExporter", "PictureChanged",
                                "The picture [%s] changed or went away while the PDF was made!"),
                        {m_jpegFiles[n]}));
                }
                return bytes;
            },
            m_links, sink);
    }

private:
    // The marker of a JPEG that goes through unchanged, or nullptr to draw the picture.
    const QImage* MarkerFor(const QString& fileName) {
        if (const auto it = m_markers.find(fileName); it != m_markers.end()) {
            return it->second.isNull() ? nullptr : &it->second;
        }
        QImage& marker = m_markers[fileName];
        std::optional<TPdfJpeg> jpeg = PassableJpegFile(fileName);
        if (!jpeg) {
            return nullptr;
        }
        jpeg->Bytes.clear(); // read again when the file is finished
        marker = JpegMarker(int(m_jpegs.size()));
        m_jpegs.push_back(std::move(*jpeg));
        m_jpegFiles.push_back(fileName);
        return &marker;
    }

    // Each distinct background once, at no more than the page's pixels: every page that shows
    // it gets the very same picture, of which the writer keeps one image object. Pictures
    // are known by their data, so a page's own background file read again for each page
    // still comes out once.
    const QImage& PreparedBackground(const QImage& source, QSize page) {
        if (const auto it = m_backgroundOfKey.find(source.cacheKey());
            it != m_backgroundOfKey.end()) {
            return it->second;
        }
        auto [it, fresh] = m_backgrounds.try_emplace(PictureDigest(source));
        if (fresh) {
            const QSize size = source.size().boundedTo(page);
            it->second = (size == source.size() ? source : resources::SmoothScale(source, size))
                             .convertToFormat(QImage::Format_RGB32);
        }
        return m_backgroundOfKey.emplace(source.cacheKey(), it->second).first->second;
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
    std::map<QString, QImage> m_markers;        // null: drawn, not passed through
    std::map<QByteArray, QImage> m_backgrounds; // by PictureDigest of the source
    std::map<qint64, QImage> m_backgroundOfKey; // by the source's cacheKey
    std::vector<TPdfJpeg> m_jpegs;              // without their bytes
    std::vector<QString> m_jpegFiles;           // where m_jpegs[n] is read from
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
    QByteArray pdf;
    WritePdf(pages, dpi, [&](QByteArrayView bytes) { pdf += bytes; });
    return pdf;
}

void TPdfExporter::WritePdf(const std::vector<int>& pages, int dpi, const TPdfSink& sink) {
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
        const auto drawBackground = [&](const QImage& background, QPainter& p, const QRect& page) {
            return pageWriter->DrawBackground(background, p, page);
        };
        for (std::size_t k = 0; k < pages.size(); ++k) {
            SetProgress(int(k), int(pages.size()));
            if (k > 0) {
                writer.newPage();
            }
            const int position = int(k);
            renderer.Paint(
                pages[k], painter, QRectF(0, 0, writer.width(), writer.height()), renderSize,
                [&](pages::TPhotoItem& item, QPainter& p) {
                    return pageWriter->DrawItem(item, p, position);
                },
                drawBackground);
        }
    }
    pageWriter->Finish(bytes, *m_xlm, sink);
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
    try {
        album::TSafeFileReplace file(fileName);
        qint64 written = 0;
        WritePdf(pages, options.Dpi, [&](QByteArrayView bytes) {
            file.TempFile().WriteAt(written, bytes.data(), std::size_t(bytes.size()));
            written += bytes.size();
        });
        file.Commit();
    } catch (const PdfExportException&) {
        throw;
    } catch (const std::exception& error) {
        throw PdfExportException(QString::fromUtf8(error.what()));
    }
}

} // namespace folivo::exporting
