// html_export_bench: the flip-book web page of a 40-page album with one 12 MP photo on every
// page, against libvips making the same photos' JPEGs at the page's 1x and 2x size (629 x 800
// and 1258 x 1600 boxes) at the same quality, in this process.
//
// Every run starts cold on both sides: the photos are dropped from the page cache before it,
// and ours opens the album in a new session (a new image cache, so no scaled photo is left
// from the run before); libvips keeps no operation cache. The two sides take turns run by
// run. Both use two threads: the export renders pages on the calling thread while a worker
// scales and encodes; the peer decodes each photo once (shrinking on load) and writes both
// sizes from it, two photos at a time on two threads with one libvips thread each. That is
// the least work that makes the two sizes, where vipsthumbnail would decode every photo
// twice.
//
// Quality: beside each time, the PSNR of the first photo's two sizes (mean of the two, in
// dB) against the photo decoded whole and scaled with Lanczos-3 by libvips; for ours the
// photo's area is cut out of the page pictures (found by drawing the page with and without
// the photo). What differs: the export also draws each page (theme background, the photo
// scaled into its item, the size the peer makes), writes index.html, its CSS and JavaScript, and
// moves the folder into place; the peer writes one JPEG per photo and size.
//
//   html_export_bench [pages] [runs]     defaults: 40 pages, 5 runs (at least 5)
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/rd_page.h"
#include "bench/bench_support.h"
#include "bench/bench_vips.h"
#include "export/html_exporter.h"
#include "plugins/flipbook/flipbook_site.h"
#include "tools/cli_session.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vips/vips.h>

using folivo::bench::Fail;

namespace {

constexpr char kBench[] = "html_export_bench";
constexpr int kThreads = 2;
constexpr int kPhotoWidth = 4000, kPhotoHeight = 3000;
constexpr int kPageHeight = 800;
constexpr int kQuality = 85;

qint64 FolderBytes(const QString& folder) {
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        total += QFileInfo(it.next()).size();
    }
    return total;
}

// An album of one photo a page, opened in session (a new one each run: a cold image cache).
void FillAlbum(folivo::album::TAlbumManager& album, const QStringList& files) {
    album.NewAlbum();
    while (album.PageCount() < files.size()) {
        album.InsertPage(album.PageCount() - 1);
    }
    for (int i = 0; i < files.size(); ++i) {
        folivo::album::TImageRdItem item(nullptr);
        // The photo across the whole page width at its 4 : 3 on the 629 x 800 page (the item
        // box in ten-thousandths of the page), so that its area is the size the peer makes.
        item.Left = 0;
        item.Top = 2000;
        item.Width = 10000;
        item.Height = 5897;
        item.SetFileNameDirect(files[i]);
        album.Pages(i)->AddCopy(item);
    }
}

struct TOurs {
    folivo::tools::TCliSession session{QString::fromLatin1(kBench)};
    std::unique_ptr<folivo::exporting::THtmlExporterAdapter> host;
    folivo::flipbook::TFlipbookOptions options;
};

// A new session with the album and the export's options; not timed.
std::unique_ptr<TOurs> PrepareOurs(const QStringList& files, const QString& folder) {
    auto ours = std::make_unique<TOurs>();
    FillAlbum(ours->session.Album(), files);
    ours->host = std::make_unique<folivo::exporting::THtmlExporterAdapter>(ours->session.Album());
    ours->host->SetProgressSink([](const QString&, int) {});
    ours->options.OutputFolder = folder;
    ours->options.PageHeight = kPageHeight;
    ours->options.Quality = kQuality;
    return ours;
}

void WriteSite(TOurs& ours) {
    folivo::flipbook::TFlipbookWriter writer(*ours.host, ours.options);
    writer.Threads = kThreads;
    writer.ConfirmReplace = [](const QString&) { return true; };
    if (!writer.Write()) {
        Fail(kBench, "the export failed");
    }
}

QString PeerName(const QString& folder, int index, const char* size) {
    return QDir(folder).filePath(QStringLiteral("photo%1_%2.jpg").arg(index).arg(size));
}

// libvips: the photo decoded once at the 2x box (shrinking on load), kept in memory, written
// as the 2x JPEG and scaled from there to the 1x box for the 1x JPEG.
void PeerBothSizes(const QString& file, QSize one, const QString& out2x, const QString& out1x) {
    VipsImage* decoded = nullptr;
    if (vips_thumbnail(QFile::encodeName(file).constData(), &decoded, one.width() * 2, "height",
                       one.height() * 2, nullptr) != 0) {
        Fail(kBench, std::string("vips_thumbnail: ") + vips_error_buffer());
    }
    VipsImage* twice = vips_image_copy_memory(decoded);
    g_object_unref(decoded);
    VipsImage* once = nullptr;
    if (twice == nullptr ||
        vips_jpegsave(twice, QFile::encodeName(out2x).constData(), "Q", kQuality, nullptr) != 0 ||
        vips_thumbnail_image(twice, &once, one.width(), "height", one.height(), nullptr) != 0 ||
        vips_jpegsave(once, QFile::encodeName(out1x).constData(), "Q", kQuality, nullptr) != 0) {
        Fail(kBench, std::string("libvips: ") + vips_error_buffer());
    }
    g_object_unref(once);
    g_object_unref(twice);
}

// The peer's run: the photos in two halves on two threads.
void RunPeer(const QStringList& files, QSize one, const QString& folder) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = t; i < files.size(); i += kThreads) {
                PeerBothSizes(files[i], one, PeerName(folder, i, "2x"), PeerName(folder, i, "1x"));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// The bounding box of the pixels where the two pictures differ.
QRect DifferingArea(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    QRect area;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (p[col] != q[col]) {
                area |= QRect(col, row, 1, 1);
            }
        }
    }
    return area;
}

// PSNR of the photo's area of page (inset by a pixel, past the blended edge) against the
// photo scaled to that area.
double AreaPsnr(const QImage& page, QRect area, const QString& photo) {
    const QImage reference = folivo::bench::FullQualityScale(kBench, photo, area.size());
    const QRect inner(1, 1, area.width() - 2, area.height() - 2);
    return folivo::bench::Psnr(kBench, page.copy(inner.translated(area.topLeft())),
                               reference.copy(inner));
}

// Our quality: the first page's 1x and 2x pictures as written, the photo's area found by
// drawing the page (at 2x) with and without it.
double OursPsnr(TOurs& ours, const QString& site, const QString& photo) {
    const QStringList pictures = QDir(site + QStringLiteral("/pages"))
                                     .entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    const QStringList twice = pictures.filter(QStringLiteral("@2x"));
    QStringList once = pictures;
    for (const QString& name : twice) {
        once.removeAll(name);
    }
    if (once.isEmpty() || twice.isEmpty()) {
        Fail(kBench, "the web page has no page pictures");
    }
    const QImage page2x(site + QStringLiteral("/pages/") + twice.first());
    QImage with, without;
    ours.host->RenderPage(0, page2x.width(), page2x.height(), with);
    ours.session.Album().Pages(0)->ClearItems();
    ours.host->RenderPage(0, page2x.width(), page2x.height(), without);
    const QRect area2x = DifferingArea(with, without);
    const QRect area1x(area2x.topLeft() / 2, area2x.size() / 2);
    const QImage page1x(site + QStringLiteral("/pages/") + once.first());
    std::printf("our first page: photo at %d,%d %dx%d of %dx%d (2x)\n", area2x.x(), area2x.y(),
                area2x.width(), area2x.height(), page2x.width(), page2x.height());
    return (AreaPsnr(page2x, area2x, photo) + AreaPsnr(page1x, area1x, photo)) / 2;
}

// The peer's quality: its two JPEGs of the first photo against the reference of their size.
double PeerPsnr(const QString& folder, const QString& photo) {
    double sum = 0;
    for (const char* size : {"1x", "2x"}) {
        const QImage written = folivo::bench::LoadWithVips(kBench, PeerName(folder, 0, size));
        sum += folivo::bench::Psnr(kBench, written,
                                   folivo::bench::FullQualityScale(kBench, photo, written.size()));
    }
    return sum / 2;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    folivo::bench::StartVips(kBench, argv[0], 1);
    const int count = argc > 1 ? std::max(kThreads * 2, std::atoi(argv[1])) : 40;
    const int runs = folivo::bench::RunsArgument(argc, argv, 2, 5);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        Fail(kBench, "no temporary folder");
    }
    std::printf("making %d photos of %d x %d...\n", count, kPhotoWidth, kPhotoHeight);
    std::fflush(stdout);
    const QImage base = folivo::bench::SyntheticPhoto(kPhotoWidth, kPhotoHeight, 1);
    const QStringList files = folivo::bench::WriteStripedPhotos(dir.path(), base, count);
    const QSize one(folivo::flipbook::PageWidthFor(kPageHeight), kPageHeight);
    const QString site = dir.filePath(QStringLiteral("site"));
    const QString peerFolder = dir.filePath(QStringLiteral("vips"));
    QDir().mkpath(peerFolder);

    std::unique_ptr<TOurs> last;
    const auto ours = [&] {
        last.reset();
        last = PrepareOurs(files, site);
        folivo::bench::DropFromPageCache(kBench, files);
        const auto start = folivo::bench::TClock::now();
        WriteSite(*last);
        return folivo::bench::MsSince(start);
    };
    const auto peer = [&] {
        folivo::bench::DropFromPageCache(kBench, files);
        const auto start = folivo::bench::TClock::now();
        RunPeer(files, one, peerFolder);
        return folivo::bench::MsSince(start);
    };
    const auto [oursMs, peerMs] = folivo::bench::MedianTakingTurns(runs, ours, peer);
    const qint64 siteBytes = FolderBytes(site);
    std::printf("web page of %d pages at %d x %d and twice that, quality %d, %d threads a side, "
                "medians of %d runs; the folder: %.0f KB per page\n",
                count, one.width(), one.height(), kQuality, kThreads, runs,
                siteBytes / 1024.0 / count);
    const double peerPsnr = PeerPsnr(peerFolder, files.first());
    const double oursPsnr = OursPsnr(*last, site, files.first());
    folivo::bench::PrintComparisonWithQuality("export-html", oursMs, oursPsnr, "vips", peerMs,
                                              peerPsnr);
    last.reset();
    vips_shutdown();
    return 0;
}
