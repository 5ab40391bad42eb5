// export_bench: the executable export of an album of 100 photos of 12 MP at OptimizeLevel 3
// and quality 75, with the real player template, against vipsthumbnail making the same
// 492 x 626 JPEGs at quality 75 from the same files.
//
// Both sides use two threads: the exporter two workers, the peer two vipsthumbnail processes
// on the two halves of the list, each with VIPS_CONCURRENCY=1. The peer's start-up (two
// processes making one small thumbnail each) is measured beside every run and subtracted.
// Before every run of either side the photos are dropped from the page cache, and the two
// take turns; each figure is the median of at least 5 runs. The exporter also writes the
// album and the player into one file; the peer writes one JPEG per photo. No quality figure:
// the pictures sit inside the program's album, not as files to compare.
//
//   export_bench [count] [runs] [template] [out]
//     defaults: 100 photos, 5 runs, FVPlayer.tpl beside this program; with OUT the program
//     made in the last run is kept, to time how fast the player opens it.
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/rd_page.h"
#include "bench/bench_support.h"
#include "export/exe_exporter.h"
#include "resources/file_image_manager.h"
#include "resources/jpeg_codec.h"
#include "resources/source_registration.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

using folivo::bench::Fail;

namespace {

constexpr int kThreads = 2;
constexpr int kPhotoWidth = 4000, kPhotoHeight = 3000;

std::vector<folivo::bench::TCommand> PeerCommands(const QString& vips, const QStringList& files) {
    std::vector<folivo::bench::TCommand> commands;
    for (const QStringList& half : folivo::bench::SplitList(files, kThreads)) {
        commands.push_back(
            {vips, QStringList{QStringLiteral("--size"), QStringLiteral("492x626"),
                               QStringLiteral("-o"), QStringLiteral("%s.jpg[Q=75]")} +
                       half});
    }
    return commands;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(kThreads, std::atoi(argv[1])) : 100;
    const int runs = folivo::bench::RunsArgument(argc, argv, 2, 5);
    const QString tpl =
        argc > 3 ? QString::fromLocal8Bit(argv[3])
                 : QCoreApplication::applicationDirPath() + QStringLiteral("/FVPlayer.tpl");
    const QString keep = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    if (!QFileInfo(tpl).isFile()) {
        Fail("export_bench", "no player template " + tpl.toStdString() +
                                 " (build the FVPlayer target, or name the template)");
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        Fail("export_bench", "no temporary folder");
    }
    std::printf("making %d photos of %d x %d...\n", count, kPhotoWidth, kPhotoHeight);
    std::fflush(stdout);
    const QImage base = folivo::bench::SyntheticPhoto(kPhotoWidth, kPhotoHeight, 1);
    const QStringList files = folivo::bench::WriteStripedPhotos(dir.path(), base, count);

    // ---- ours ----
    folivo::resources::TFileImageManager images;
    std::optional<folivo::resources::TImageSourceRegistration> imageSource(std::in_place, &images);
    folivo::album::TAlbumManager album;
    album.NewAlbum();
    while (album.PageCount() < count + 2) {
        album.InsertPage(album.PageCount() - 1);
    }
    for (int i = 0; i < count; ++i) {
        folivo::album::TImageRdItem item(nullptr);
        item.Width = 10000; // the whole page: fitted into 492 x 626
        item.Height = 10000;
        item.SetFileNameDirect(files[i]);
        album.Pages(i + 1)->AddCopy(item);
    }
    folivo::exporting::TExeExporter exporter(album, QStringLiteral("bench.fvl"));
    exporter.SetTemplateFile(tpl);
    exporter.SetThreadCount(kThreads);
    folivo::exporting::ExportOptions options;
    options.OptimizeLevel = 3;
    options.ImageQuality = 75;
    const QString out = keep.isEmpty() ? dir.filePath(QStringLiteral("album")) : keep;
    const auto [vips, small] =
        folivo::bench::FindVipsThumbnail("export_bench", dir.path(), base, kThreads);
    const auto startCommands = PeerCommands(vips, small);
    const auto peerCommands = PeerCommands(vips, files);
    const auto drop = [&] { folivo::bench::DropFromPageCache("export_bench", files); };
    const auto ours = [&] {
        QFile::remove(out);
        drop();
        const auto start = folivo::bench::TClock::now();
        exporter.ExportTo(out, options);
        return folivo::bench::MsSince(start);
    };
    const auto peer = [&] {
        const double startup = folivo::bench::TimeCommands("export_bench", startCommands);
        drop();
        return folivo::bench::TimeCommands("export_bench", peerCommands) - startup;
    };
    const auto [oursMs, peerMs] = folivo::bench::MedianTakingTurns(runs, ours, peer);
    std::printf("export of %d photos with %s (%lld bytes): median %.0f ms of %d runs, "
                "%d threads; the program: %lld bytes; vipsthumbnail, %d processes: median "
                "%.0f ms less start-up\n",
                count, qPrintable(QFileInfo(tpl).fileName()),
                static_cast<long long>(QFileInfo(tpl).size()), oursMs, runs, kThreads,
                static_cast<long long>(QFileInfo(out).size()), kThreads, peerMs);
    album.Clear();
    imageSource.reset();
    for (const QString& file : files) {
        if (!QFileInfo::exists(QFileInfo(file).path() + QLatin1Char('/') +
                               QFileInfo(file).completeBaseName() + QStringLiteral(".jpg"))) {
            Fail("export_bench", "vipsthumbnail made no " + file.toStdString() + " thumbnail");
        }
    }
    folivo::bench::PrintComparison("export", oursMs, "vipsthumbnail", peerMs, "ms", 0);
    return 0;
}
