// pdf_bench: an album of 40 pages, each with one 12-megapixel photo (and the page's number, as
// the album draws it), made into a PDF at 300 dpi, against two peers:
//
//   export-pdf-cairo            cairo's PDF surface in this process drawing the same pages:
//                               the page's background picture (467 x 594) scaled to the page
//                               (written once, as ours writes it once), the
//                               photo passed through (its file as JPEG MIME data of an image
//                               surface of its size), the page number as text, at the same
//                               page size as ours.
//   export-pdf-passthrough-floor  img2pdf putting the same 40 JPEGs into a PDF, one a page and
//                               nothing else: a floor no drawing export can go below. Its
//                               start-up (the same run with one small JPEG, beside each run)
//                               is subtracted.
//
// Both sides use two threads: the drawing and writing on one, the next photo read on a second
// while the current page is written (img2pdf has one). Each run starts cold (the photos
// dropped from the page cache) and the sides take turns run by run; the figures are medians
// of at least 5 runs. The PDF's size is compared with the photos' sum. What differs from
// cairo: ours reads each JPEG whole and checks it to its end before passing it through
// (cairo passes the bytes on unread), and ours writes the
// background picture as a JPEG where cairo deflates it.
//
// Memory: a 1,000-page album with a distinct 640 x 480 photo on every page, each passed
// through, is made into a PDF by a child process (this program run with --memory-child), and
// the child's peak resident memory (VmHWM of /proc/self/status, read by the child as it
// ends) is the figure; the median of 5 children is compared with a fixed limit of 200 MB.
//
//   pdf_bench [count] [runs]     defaults: 40 photos, 5 runs (at least 5)
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/rd_page.h"
#include "bench/bench_support.h"
#include "export/pdf_exporter.h"
#include "pages/image_cache.h"
#include "resources/file_image_manager.h"
#include "resources/jpeg_codec.h"
#include "resources/source_registration.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cstdio>
#include <cstdlib>
#include <future>

using folivo::bench::Fail;

namespace {

constexpr int kPhotoWidth = 4000, kPhotoHeight = 3000;
constexpr int kDpi = 300;

// Plain paper pages, as a theme would give them.
class TPaperTheme : public folivo::album::ITheme {
public:
    void LoadTheme(const QString&) override {}
    QImage Picture(folivo::album::TPageKind) const override {
        QImage image(467, 594, QImage::Format_RGB888);
        image.fill(QColor(250, 246, 234));
        QPainter(&image).drawRect(14, 14, 438, 565);
        return image;
    }
};

// Where each page's photo goes, and where cairo writes the page number (the album draws its
// own near there), in ten-thousandths of the page.
constexpr QRect kPhotoBox(800, 1500, 8400, 4950); // 4 : 3 on a 467 x 594 page
constexpr QRect kNumberBox(4500, 9000, 1000, 500);

constexpr int kMemoryPages = 1000;
constexpr int kMemoryRuns = 5;
constexpr double kMemoryLimitMb = 200;

// An album of one page per photo, the photo filling most of the page.
void FillAlbum(folivo::album::TAlbumManager& album, const QStringList& files) {
    album.SetTheme(std::make_unique<TPaperTheme>());
    album.SetImageCache(std::make_unique<folivo::pages::TImageCache>());
    album.NewAlbum();
    while (album.PageCount() < files.size()) {
        album.InsertPage(album.PageCount() - 1);
    }
    for (int i = 0; i < files.size(); ++i) {
        folivo::album::TImageRdItem item(nullptr);
        item.Left = kPhotoBox.x();
        item.Top = kPhotoBox.y();
        item.Width = kPhotoBox.width();
        item.Height = kPhotoBox.height();
        item.Link = QStringLiteral("<$N>");
        item.SetFileNameDirect(files[i]);
        album.Pages(i)->AddCopy(item);
    }
}

// This process's peak resident memory in MB.
double PeakMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        Fail("pdf_bench", "/proc/self/status cannot be read");
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    Fail("pdf_bench", "no VmHWM in /proc/self/status");
}

// The child: the PDF of the photos in folder, then its peak memory on standard output.
int MemoryChild(const QString& folder) {
    QStringList files;
    for (const QString& name :
         QDir(folder).entryList({QStringLiteral("photo*.jpeg")}, QDir::Files, QDir::Name)) {
        files << QDir(folder).filePath(name);
    }
    folivo::resources::TFileImageManager images;
    const folivo::resources::TImageSourceRegistration imageSource(&images);
    folivo::album::TAlbumManager album;
    FillAlbum(album, files);
    folivo::exporting::TPdfExporter exporter(album, QDir(folder).filePath(QStringLiteral("a.fvl")));
    folivo::exporting::TPdfExportOptions options;
    options.Dpi = kDpi;
    exporter.ExportTo(QDir(folder).filePath(QStringLiteral("memory.pdf")), options);
    std::printf("peak-mb %.1f\n", PeakMb());
    return 0;
}

// The median peak of kMemoryRuns children making the PDF of a kMemoryPages-page album.
double MedianPeakMb(const QString& folder) {
    std::printf("making %d photos of 640 x 480...\n", kMemoryPages);
    std::fflush(stdout);
    folivo::bench::WriteStripedPhotos(folder, folivo::bench::SyntheticPhoto(640, 480, 2),
                                      kMemoryPages);
    std::vector<double> peaks;
    for (int r = 0; r < kMemoryRuns; ++r) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--memory-child", folder});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            Fail("pdf_bench",
                 "the memory child failed: " + child.readAllStandardError().toStdString());
        }
        const QByteArray out = child.readAllStandardOutput();
        const qsizetype at = out.indexOf("peak-mb ");
        if (at < 0) {
            Fail("pdf_bench", "the memory child gave no figure");
        }
        peaks.push_back(out.mid(at + 8).trimmed().toDouble());
    }
    return folivo::bench::Median(peaks);
}

// ---- cairo ----

// The page size of a PDF in points: its first MediaBox.
QSizeF PdfPageSize(const QString& pdf) {
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail("pdf_bench", "cannot read " + pdf.toStdString());
    }
    const QRegularExpression box(
        QStringLiteral(R"(/MediaBox\s*\[\s*([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+))"));
    for (QByteArray chunk; !(chunk = file.read(1 << 20)).isEmpty();) {
        const auto match = box.match(QString::fromLatin1(chunk));
        if (match.hasMatch()) {
            return QSizeF(match.captured(3).toDouble() - match.captured(1).toDouble(),
                          match.captured(4).toDouble() - match.captured(2).toDouble());
        }
    }
    Fail("pdf_bench", "no MediaBox in " + pdf.toStdString());
}

// A 1 x 1 image surface carrying the photo's file as JPEG MIME data. cairo's PDF surface
// writes the JPEG's own bytes, with the size its header gives, as the picture and never reads
// the surface's pixels; drawn into a unit square, the picture fills it. (A surface of the
// photo's size costs a 48 MB copy a page: cairo snapshots every source surface, and the
// snapshot takes the pixels when the surface is freed.)
cairo_surface_t* JpegSurface(QByteArray jpeg) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    auto* bytes = new QByteArray(std::move(jpeg));
    const auto release = [](void* data) { delete static_cast<QByteArray*>(data); };
    if (cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG,
                                    reinterpret_cast<const unsigned char*>(bytes->constData()),
                                    static_cast<unsigned long>(bytes->size()), release,
                                    bytes) != CAIRO_STATUS_SUCCESS) {
        Fail("pdf_bench", "cairo takes no JPEG data");
    }
    return surface;
}

QByteArray ReadFile(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail("pdf_bench", "cannot read " + name.toStdString());
    }
    return file.readAll();
}

// Where cairo draws on every page, in points.
struct TCairoLayout {
    QSizeF Page;
    QRectF PhotoBox, NumberBox;
    cairo_surface_t* Paper; // the background picture, scaled to the page
    QSize PaperSize;
};

// One page: background, the photo (a JpegSurface) in its box, the page number.
void DrawCairoPage(cairo_t* cr, const TCairoLayout& layout, cairo_surface_t* photo, int number) {
    cairo_save(cr);
    cairo_scale(cr, layout.Page.width() / layout.PaperSize.width(),
                layout.Page.height() / layout.PaperSize.height());
    cairo_set_source_surface(cr, layout.Paper, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);

    cairo_save(cr);
    cairo_translate(cr, layout.PhotoBox.x(), layout.PhotoBox.y());
    cairo_scale(cr, layout.PhotoBox.width(), layout.PhotoBox.height());
    cairo_set_source_surface(cr, photo, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);

    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, layout.NumberBox.height() * 0.6);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, layout.NumberBox.x(), layout.NumberBox.bottom());
    cairo_show_text(cr, QByteArray::number(number).constData());
    cairo_show_page(cr);
}

// The same pages drawn by cairo into out: background, photo passed through, page number; the
// next photo read on a second thread while the current page is written.
void CairoPdf(const QStringList& files, const QImage& background, QSizeF page, const QString& out) {
    cairo_surface_t* pdf =
        cairo_pdf_surface_create(QFile::encodeName(out).constData(), page.width(), page.height());
    cairo_t* cr = cairo_create(pdf);
    QImage paperPixels = background.convertToFormat(QImage::Format_RGB32);
    const auto box = [&](QRect r) {
        return QRectF(r.x() * page.width() / 10000, r.y() * page.height() / 10000,
                      r.width() * page.width() / 10000, r.height() * page.height() / 10000);
    };
    const TCairoLayout layout{page, box(kPhotoBox), box(kNumberBox),
                              cairo_image_surface_create_for_data(
                                  paperPixels.bits(), CAIRO_FORMAT_RGB24, paperPixels.width(),
                                  paperPixels.height(), int(paperPixels.bytesPerLine())),
                              paperPixels.size()};
    std::future<QByteArray> next = std::async(std::launch::async, ReadFile, files.first());
    for (int i = 0; i < files.size(); ++i) {
        cairo_surface_t* photo = JpegSurface(next.get());
        if (i + 1 < files.size()) {
            next = std::async(std::launch::async, ReadFile, files[i + 1]);
        }
        DrawCairoPage(cr, layout, photo, i + 1);
        cairo_surface_destroy(photo);
    }
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    const cairo_status_t status = cairo_surface_status(pdf);
    cairo_surface_destroy(pdf);
    // After the document: the PDF surface holds a snapshot of the background until it goes,
    // and freeing the background before would copy its pixels into that snapshot.
    cairo_surface_destroy(layout.Paper);
    if (status != CAIRO_STATUS_SUCCESS) {
        Fail("pdf_bench", std::string("cairo: ") + cairo_status_to_string(status));
    }
}

// Ours (timedOurs, cold) taking turns with img2pdf putting the photos into a PDF, each of its
// runs less its start-up (the same run with one small JPEG, just before): {ours, img2pdf}.
template <class TRun>
std::pair<double, double> PassthroughFloor(int runs, const QStringList& files,
                                           const QString& img2pdf, const QTemporaryDir& dir,
                                           TRun&& timedOurs) {
    const QString small = dir.filePath(QStringLiteral("small.jpeg"));
    folivo::resources::SaveJpeg(QImage(files.first()).scaled(64, 48), small, 90);
    const auto timedPeer = [&] {
        const double startup = folivo::bench::TimeCommands(
            "pdf_bench", {{img2pdf, {small, "-o", dir.filePath(QStringLiteral("small.pdf"))}}});
        folivo::bench::DropFromPageCache("pdf_bench", files);
        return folivo::bench::TimeCommands(
                   "pdf_bench",
                   {{img2pdf, QStringList(files) << "-o" << dir.filePath("img2pdf.pdf")}}) -
               startup;
    };
    return folivo::bench::MedianTakingTurns(runs, timedOurs, timedPeer);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--memory-child") == 0) {
        return MemoryChild(QString::fromLocal8Bit(argv[2]));
    }
    const int count = argc > 1 ? std::max(2, std::atoi(argv[1])) : 40;
    const int runs = folivo::bench::RunsArgument(argc, argv, 2, 5);
    const QString img2pdf =
        folivo::bench::RequirePeer("pdf_bench", QStringLiteral("img2pdf"), "img2pdf");
    QTemporaryDir dir;
    if (!dir.isValid()) {
        Fail("pdf_bench", "no temporary folder");
    }
    std::printf("making %d photos of %d x %d...\n", count, kPhotoWidth, kPhotoHeight);
    std::fflush(stdout);
    const QImage base = folivo::bench::SyntheticPhoto(kPhotoWidth, kPhotoHeight, 1);
    const QStringList files = folivo::bench::WriteStripedPhotos(dir.path(), base, count);
    qint64 photoBytes = 0;
    for (const QString& file : files) {
        photoBytes += QFileInfo(file).size();
    }

    folivo::resources::TFileImageManager images;
    const folivo::resources::TImageSourceRegistration imageSource(&images);
    folivo::album::TAlbumManager album;
    FillAlbum(album, files);
    folivo::exporting::TPdfExporter exporter(album, dir.filePath(QStringLiteral("bench.fvl")));
    folivo::exporting::TPdfExportOptions options;
    options.Dpi = kDpi;
    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    const QString cairo = dir.filePath(QStringLiteral("cairo.pdf"));
    const auto drop = [&] { folivo::bench::DropFromPageCache("pdf_bench", files); };
    const auto runOurs = [&] { exporter.ExportTo(ours, options); };
    runOurs(); // for the page size cairo's pages take
    const QSizeF page = PdfPageSize(ours);
    const QImage background = TPaperTheme().Picture(folivo::album::TPageKind{});
    const auto runCairo = [&] { CairoPdf(files, background, page, cairo); };
    const auto [oursMs, cairoMs] =
        folivo::bench::MedianMsTakingTurns(runs, runOurs, runCairo, drop);
    std::printf("PDF of %d pages at %d dpi, %.0f x %.0f pt: ours median %.0f ms of %d runs, "
                "%.1f MB; cairo %.0f ms, %.1f MB\n",
                count, kDpi, page.width(), page.height(), oursMs, runs,
                QFileInfo(ours).size() / 1e6, cairoMs, QFileInfo(cairo).size() / 1e6);

    const auto [oursAgain, peer] = PassthroughFloor(runs, files, img2pdf, dir, [&] {
        drop();
        const auto start = folivo::bench::TClock::now();
        runOurs();
        return folivo::bench::MsSince(start);
    });
    const double pdfMb = QFileInfo(ours).size() / 1e6;
    const double photosMb = photoBytes / 1e6;
    std::printf("img2pdf: median %.0f ms less start-up; the photos: %.1f MB\n", peer, photosMb);
    folivo::bench::PrintComparison("export-pdf size", pdfMb, "photos", photosMb, "MB", 1);
    folivo::bench::PrintComparison("export-pdf-cairo", oursMs, "cairo", cairoMs, "ms", 0);
    folivo::bench::PrintComparison("export-pdf-passthrough-floor", oursAgain, "img2pdf", peer, "ms",
                                   0);
    QTemporaryDir memoryDir;
    if (!memoryDir.isValid()) {
        Fail("pdf_bench", "no temporary folder");
    }
    folivo::bench::PrintComparison("export-pdf-memory", MedianPeakMb(memoryDir.path()), "limit",
                                   kMemoryLimitMb, "MB", 0);
    return 0;
}
