// pdf_bench: an album of 40 pages with one 12-megapixel photo each made into a PDF at 300
// dpi, against img2pdf putting the same 40 JPEGs into a PDF (one page each, the JPEGs
// passed through, as ours passes them through). img2pdf runs on one thread; ours draws and
// writes on one and reads the next photo on a second one while writing (img2pdf has no way
// to use a second). img2pdf's start-up (one run with one small JPEG) is measured and
// subtracted; each figure is the median of several runs taken in turns. The PDF's size is
// compared with the photos' sum.
//
// Memory: a 1,000-page album with a distinct 640 x 480 photo on every page, each passed
// through, is made into a PDF by a child process (this program run with --memory-child), and
// the child's peak resident memory (VmHWM of /proc/self/status, read by the child as it
// ends) is the figure; the median of 5 children is compared with a fixed limit of 200 MB.
//
//   pdf_bench [count] [runs]     defaults: 40 photos, 3 runs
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
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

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
        item.Left = 800;
        item.Top = 1500;
        item.Width = 8400;
        item.Height = 4950; // 4 : 3 on a 467 x 594 page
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

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--memory-child") == 0) {
        return MemoryChild(QString::fromLocal8Bit(argv[2]));
    }
    const int count = argc > 1 ? std::max(2, std::atoi(argv[1])) : 40;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const QString img2pdf = QStandardPaths::findExecutable(QStringLiteral("img2pdf"));
    QTemporaryDir dir;
    if (!dir.isValid()) {
        Fail("pdf_bench", "no temporary folder");
    }
    std::printf("making %d photos of %d x %d...\n", count, kPhotoWidth, kPhotoHeight);
    std::fflush(stdout);
    QStringList files;
    qint64 photoBytes = 0;
    const QImage base = folivo::bench::SyntheticPhoto(kPhotoWidth, kPhotoHeight, 1);
    for (int i = 0; i < count; ++i) {
        QImage image = base.copy();
        QPainter(&image).fillRect(0, i * 20, kPhotoWidth, 20,
                                  QColor::fromHsv(i * 7 % 360, 200, 200));
        const QString name =
            dir.filePath(QStringLiteral("photo%1.jpeg").arg(i, 3, 10, QLatin1Char('0')));
        folivo::resources::SaveJpeg(image, name, 90);
        files << name;
        photoBytes += QFileInfo(name).size();
    }

    folivo::resources::TFileImageManager images;
    const folivo::resources::TImageSourceRegistration imageSource(&images);
    folivo::album::TAlbumManager album;
    FillAlbum(album, files);
    folivo::exporting::TPdfExporter exporter(album, dir.filePath(QStringLiteral("bench.fvl")));
    folivo::exporting::TPdfExportOptions options;
    options.Dpi = kDpi;
    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    const QString theirs = dir.filePath(QStringLiteral("img2pdf.pdf"));
    const QString small = dir.filePath(QStringLiteral("small.jpeg"));
    folivo::resources::SaveJpeg(base.scaled(64, 48), small, 90);
    const auto runOurs = [&] { exporter.ExportTo(ours, options); };
    const auto runPeer = [&] {
        folivo::bench::TimeCommands("pdf_bench", {{img2pdf, QStringList(files) << "-o" << theirs}});
    };
    if (img2pdf.isEmpty()) {
        Fail("pdf_bench", "img2pdf not found (Debian package img2pdf)");
    }
    std::vector<double> startups;
    for (int r = 0; r < runs; ++r) {
        startups.push_back(folivo::bench::TimeCommands(
            "pdf_bench", {{img2pdf, {small, "-o", dir.filePath(QStringLiteral("small.pdf"))}}}));
    }
    const auto [oursMs, peerTotal] = folivo::bench::MedianMsTakingTurns(runs, runOurs, runPeer);
    const double startup = folivo::bench::Median(startups);
    const double peer = peerTotal - startup;
    const double pdfMb = QFileInfo(ours).size() / 1e6;
    const double photosMb = photoBytes / 1e6;
    std::printf("PDF of %d pages at %d dpi: median %.0f ms of %d runs, %.1f MB; img2pdf: median "
                "%.0f ms less %.0f ms start-up, %.1f MB; the photos: %.1f MB\n",
                count, kDpi, oursMs, runs, pdfMb, peerTotal, startup,
                QFileInfo(theirs).size() / 1e6, photosMb);
    folivo::bench::PrintComparison("export-pdf size", pdfMb, "photos", photosMb, "MB", 1);
    folivo::bench::PrintComparison("export-pdf", oursMs, "limit", peer, "ms", 0);
    QTemporaryDir memoryDir;
    if (!memoryDir.isValid()) {
        Fail("pdf_bench", "no temporary folder");
    }
    folivo::bench::PrintComparison("export-pdf-memory", MedianPeakMb(memoryDir.path()), "limit",
                                   kMemoryLimitMb, "MB", 0);
    return 0;
}
