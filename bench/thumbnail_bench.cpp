// thumbnail_bench: what a file manager waits for when it shows an album's thumbnail. A
// 200-page album with a 12-megapixel photo on every page (the front cover included) is
// saved, then `folivo-thumbnailer -s 256 ALBUM OUT.png` runs as the file manager runs it: a
// whole process, start-up included. The peer is libvips' `vipsthumbnail --size 256` making
// the PNG of the cover's photo, run the same way (start-up included on both sides, each
// with its own default threads). Before every run of either side the album and the photos
// are dropped from the page cache, so each starts cold, and the two take turns; the figures
// are medians. What differs: ours opens the album, finds its cover and draws the cover page
// (background and the photo in its box); the peer makes the photo's thumbnail alone. The
// thumbnail is also held to its fixed limit of 300 ms.
//   thumbnail_bench [runs] [thumbnailer]   (default 7 runs, at least 5; the thumbnailer
//                                           beside it)
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/rd_page.h"
#include "bench/bench_support.h"
#include "resources/jpeg_codec.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kPages = 200;
constexpr int kDistinctPhotos = 8; // drawn once each, used in turn by the pages
constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000; // 12 megapixels

QStringList MakePhotos(const QTemporaryDir& dir) {
    QStringList files;
    const QImage base = folivo::bench::SyntheticPhoto(kPhotoWidth, kPhotoHeight, 3);
    for (int i = 0; i < kDistinctPhotos; ++i) {
        QImage image = base.copy();
        QPainter(&image).fillRect(0, i * 40, kPhotoWidth, 40, QColor::fromHsv(i * 40, 200, 200));
        files << dir.filePath(QStringLiteral("photo%1.jpeg").arg(i));
        folivo::resources::SaveJpeg(image, files.back(), 90);
    }
    return files;
}

QString SaveAlbum(const QTemporaryDir& dir, const QStringList& photos) {
    folivo::album::TAlbumManager album;
    album.NewAlbum();
    while (album.PageCount() < kPages)
        album.InsertPage(album.PageCount() - 1);
    for (int i = 0; i < kPages; ++i) {
        folivo::album::TImageRdItem item(nullptr);
        item.Left = 1000;
        item.Top = 1000;
        item.Width = 8000;
        item.Height = 6000;
        item.SetFileNameDirect(photos[i % photos.size()]);
        album.Pages(i)->AddCopy(item);
    }
    const QString path = dir.filePath(QStringLiteral("album.fvl"));
    album.SaveToFile(path);
    return path;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = folivo::bench::RunsArgument(argc, argv, 1, 7);
    const QString thumbnailer =
        argc > 2 ? QString::fromLocal8Bit(argv[2])
                 : QCoreApplication::applicationDirPath() + QStringLiteral("/folivo-thumbnailer");
    if (!QFileInfo(thumbnailer).isExecutable())
        folivo::bench::Fail("thumbnail_bench", "no thumbnailer at " + thumbnailer.toStdString());
    const QString vips = folivo::bench::RequirePeer(
        "thumbnail_bench", QStringLiteral("vipsthumbnail"), "libvips-tools");
    QTemporaryDir dir;
    std::printf("making a %d-page album of %d x %d photos...\n", kPages, kPhotoWidth, kPhotoHeight);
    std::fflush(stdout);
    const QStringList photos = MakePhotos(dir);
    const QString album = SaveAlbum(dir, photos);
    const QString out = dir.filePath(QStringLiteral("cover.png"));
    const QString peerOut = dir.filePath(QStringLiteral("vips-cover.png"));
    const auto drop = [&] {
        folivo::bench::DropFromPageCache("thumbnail_bench", QStringList(photos) << album);
    };
    const auto [ours, peer] = folivo::bench::MedianMsTakingTurns(
        runs,
        [&] {
            folivo::bench::TimeCommands("thumbnail_bench",
                                        {{thumbnailer, {"-s", "256", album, out}}});
        },
        [&] {
            // The cover's photo: the first page's.
            folivo::bench::TimeCommands("thumbnail_bench",
                                        {{vips, {"--size", "256", "-o", peerOut, photos[0]}}});
        },
        drop);
    std::printf("album %lld bytes, thumbnail %lld bytes, vipsthumbnail's %lld bytes, median of "
                "%d runs, start-up included on both sides\n",
                static_cast<long long>(QFileInfo(album).size()),
                static_cast<long long>(QFileInfo(out).size()),
                static_cast<long long>(QFileInfo(peerOut).size()), runs);
    folivo::bench::PrintComparison("thumbnail", ours, "vipsthumbnail", peer, "ms");
    folivo::bench::PrintComparison("thumbnail-limit", ours, "limit", 300, "ms");
    return 0;
}
