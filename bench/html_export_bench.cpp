// html_export_bench: the flip-book web page of a 40-page album with one 12 MP photo on every
// page, against the limit vipsthumbnail sets for the same 40 photos at the page's 1x and 2x
// size (629 x 800 and 1258 x 1600 boxes) at the same JPEG quality.
//
// Both sides use two threads: the export renders pages on the calling thread while a worker
// scales and encodes; the peer runs two vipsthumbnail processes on the two halves of the
// list with VIPS_CONCURRENCY=1, once per size. The peer's start-up (the same processes
// making one small thumbnail each) is measured and subtracted. Each figure is the median of
// several runs. What differs: the export also draws each page (theme background, the
// photo fitted into its item), writes index.html, its CSS and JavaScript, and moves the
// folder into place; the peer writes one JPEG per photo and size.
//
//   html_export_bench [pages] [runs]     defaults: 40 pages, 3 runs
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/rd_page.h"
#include "bench/bench_support.h"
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

using folivo::bench::Fail;

namespace {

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

std::vector<folivo::bench::TCommand> PeerCommands(const QString& vips, const QStringList& files,
                                                  QSize box, const QString& suffix) {
    std::vector<folivo::bench::TCommand> commands;
    for (const QStringList& half : folivo::bench::SplitList(files, kThreads)) {
        commands.push_back(
            {vips, QStringList{QStringLiteral("--size"),
                               QStringLiteral("%1x%2").arg(box.width()).arg(box.height()),
                               QStringLiteral("-o"),
                               QStringLiteral("%s") + suffix +
                                   QStringLiteral(".jpg[Q=%1]").arg(kQuality)} +
                       half});
    }
    return commands;
}

// Both sizes, one after the other, each on two processes.
double TimePeer(const QString& vips, const QStringList& files, QSize one) {
    return folivo::bench::TimeCommands("html_export_bench",
                                       PeerCommands(vips, files, one, QStringLiteral("_1x"))) +
           folivo::bench::TimeCommands("html_export_bench",
                                       PeerCommands(vips, files, one * 2, QStringLiteral("_2x")));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(kThreads * 2, std::atoi(argv[1])) : 40;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        Fail("html_export_bench", "no temporary folder");
    }
    std::printf("making %d photos of %d x %d...\n", count, kPhotoWidth, kPhotoHeight);
    std::fflush(stdout);
    const QImage base = folivo::bench::SyntheticPhoto(kPhotoWidth, kPhotoHeight, 1);
    const QStringList files = folivo::bench::WriteStripedPhotos(dir.path(), base, count);

    // ---- ours ----
    const QSize one(folivo::flipbook::PageWidthFor(kPageHeight), kPageHeight);
    double ours = 0;
    qint64 siteBytes = 0;
    {
        folivo::tools::TCliSession session(QStringLiteral("html_export_bench"));
        folivo::album::TAlbumManager& album = session.Album();
        album.NewAlbum();
        while (album.PageCount() < count) {
            album.InsertPage(album.PageCount() - 1);
        }
        for (int i = 0; i < count; ++i) {
            folivo::album::TImageRdItem item(nullptr);
            item.Left = 500;
            item.Top = 1500;
            item.Width = 9000; // the photo across the page, fitted by the page view
            item.Height = 7000;
            item.SetFileNameDirect(files[i]);
            album.Pages(i)->AddCopy(item);
        }
        folivo::exporting::THtmlExporterAdapter host(album);
        host.SetProgressSink([](const QString&, int) {});
        folivo::flipbook::TFlipbookOptions options;
        options.OutputFolder = dir.filePath(QStringLiteral("site"));
        options.PageHeight = kPageHeight;
        options.Quality = kQuality;
        ours = folivo::bench::MedianMs(runs, [&] {
            folivo::flipbook::TFlipbookWriter writer(host, options);
            writer.Threads = kThreads;
            writer.ConfirmReplace = [](const QString&) { return true; };
            if (!writer.Write()) {
                Fail("html_export_bench", "the export did not run");
            }
        });
        siteBytes = FolderBytes(options.OutputFolder);
    }
    std::printf("web page of %d pages at %d x %d and twice that, quality %d: median %.0f ms of "
                "%d runs, %d threads; the folder: %lld bytes, %.0f KB per page\n",
                count, one.width(), one.height(), kQuality, ours, runs, kThreads,
                static_cast<long long>(siteBytes), siteBytes / 1024.0 / count);
    std::fflush(stdout);

    // ---- vipsthumbnail ----
    const auto [vips, small] = folivo::bench::FindVipsThumbnail(dir.path(), base, kThreads);
    if (vips.isEmpty()) {
        std::printf("export-html: ours %.0f ms, limit not measured\n", ours);
        return 0;
    }
    std::vector<double> startups, totals;
    for (int r = 0; r < runs; ++r) {
        startups.push_back(TimePeer(vips, small, QSize(100, 100)));
        totals.push_back(TimePeer(vips, files, one));
    }
    const double startup = folivo::bench::Median(startups);
    const double peer = folivo::bench::Median(totals) - startup;
    std::printf("vipsthumbnail, %d processes per size: median %.0f ms, less %.0f ms start-up\n",
                kThreads, folivo::bench::Median(totals), startup);
    std::printf("export-html folder: %.0f KB per page\n", siteBytes / 1024.0 / count);
    folivo::bench::PrintComparison("export-html", ours, "limit", peer, "ms", 0);
    return 0;
}
