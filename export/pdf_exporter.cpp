#include "export/pdf_exporter.h"

#include "album/album_collaborators.h"
#include "album/album_manager.h"
#include "album/album_types.h"
#include "album/image_rd_item.h"
#include "album/rd_item.h"
#include "album/rd_page.h"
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

// The file read whole when it is a regular file of at most kMaxPassedJpegBytes; empty
// otherwise.
QByteArray ReadWhole(const QString& fileName) {
    return album::ReadRegularFile(fileName, kMaxPassedJpegBytes).value_or(QByteArray());
}

// A JPEG file as the PDF carries it, rebuilt (PassableJpeg); nullopt when it cannot be read or
// does not go through.
std::optional<TPdfJpeg> ReadPassableJpeg(const QString& fileName) {
    return PassableJpeg(ReadWhole(fileName));
}

// The passed-through JPEGs read again for the finished file, in order: the next file is read
// and rebuilt on a second thread while the current one is written.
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

    std::optional<TPdfJpeg> Jpeg(std::size_t n) {
        std::optional<TPdfJpeg> jpeg;
        if (m_next.valid() && m_nextIndex == n) {
            jpeg = m_next.get();
        } else {
            if (m_next.valid()) {
                m_next.wait();
            }
            jpeg = ReadPassableJpeg(m_files[n]);
        }
        if (n + 1 < m_files.size()) {
            m_nextIndex = n + 1;
            m_next = std::async(std::launch::async, ReadPassableJpeg, m_files[n + 1]);
        }
        return jpeg;
    }

private:
    const std::vector<QString>& m_files;
    std::future<std::optional<TPdfJpeg>> m_next;
    std::size_t m_nextIndex = 0;
};

} // namespace

// What one PDF takes along while its pages are drawn: the JPEGs that go through, the
// links, and where each album page landed.
class TPdfExporter::TPageWriter {
public:
    // pageHeight: in PDF points.
    TPageWriter(const std::vector<int>& pages, double pageHeight)
        : m_pages(pages), m_pageHeight(pageHeight) {}

    // Notes how many of the pages show each picture that may go through, so that its marker
    // is let go after the last.
    void CountUses(album::TAlbumManager& album) {
        for (const int index : m_pages) {
            const album::TRdPage* page = album.Pages(index);
            for (int k = 0; k < page->ItemCount(); ++k) {
                const auto* image = dynamic_cast<const album::TImageRdItem*>(page->Items(k));
                if (image != nullptr && image->Mask.isEmpty()) {
                    const QString key = QFileInfo(image->FileName()).canonicalFilePath();
                    if (!key.isEmpty()) {
                        ++m_markers[key].UsesLeft;
                    }
                }
            }
        }
    }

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
        MarkerDrawn();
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
                std::optional<TPdfJpeg> now = reader.Jpeg(n);
                // What is written is rebuilt from the file as it is now, so nothing but the
                // picture can come along; it must still be the picture its marker stands for.
                if (!now || now->Width != m_jpegs[n].Width || now->Height != m_jpegs[n].Height ||
                    now->Components != m_jpegs[n].Components) {
                    throw PdfExportException(xlm.FormatMessage(
                        XLM_MSG("TPdfExporter", "PictureChanged",
                                "The picture [%s] changed or went away while the PDF was made!"),
                        {m_jpegFiles[n]}));
                }
                return std::move(now->Bytes);
            },
            m_links, sink);
    }

private:
    // The marker of a JPEG that goes through, or nullptr to draw the picture. A file is known
    // by its resolved path, however the album names it, and goes into the PDF once; its marker
    // (a picture of some 240 KB) is let go after its last use.
    const QImage* MarkerFor(const QString& fileName) {
        const QString key = QFileInfo(fileName).canonicalFilePath();
        if (key.isEmpty()) {
            return nullptr;
        }
        TMarker& entry = m_markers[key];
        if (!entry.Judged) {
            entry.Judged = true;
            std::optional<TPdfJpeg> jpeg = ReadPassableJpeg(key);
            if (!jpeg) {
                entry.Jpeg = -1;
                return nullptr;
            }
            entry.Jpeg = int(m_jpegs.size());
            jpeg->Bytes = QByteArray(); // read again when the file is finished
            m_jpegs.push_back(std::move(*jpeg));
            m_jpegFiles.push_back(key);
        }
        if (entry.Jpeg < 0) {
            return nullptr;
        }
        if (entry.Marker.isNull()) {
            entry.Marker = JpegMarker(entry.Jpeg);
        }
        m_drawn = &entry;
        return &entry.Marker;
    }

    // After a marker is drawn: the writer has its image object now, and the marker is kept
    // only while a later page still shows the same file.
    void MarkerDrawn() {
        if (m_drawn != nullptr && --m_drawn->UsesLeft <= 0) {
            m_drawn->Marker = QImage();
        }
        m_drawn = nullptr;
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
    struct TMarker {
        bool Judged = false;
        int Jpeg = -1;    // index into m_jpegs; -1: drawn, not passed through
        QImage Marker;    // null before the first use and after the last
        int UsesLeft = 0; // pages still to draw that show the file
    };
    std::map<QString, TMarker> m_markers; // by resolved path
    TMarker* m_drawn = nullptr;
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
        pageWriter->CountUses(m_album);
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
