// export_bench: the executable export of an album of 100 photos of 12 MP at OptimizeLevel 3
// and quality 75, against vipsthumbnail making the same 492 x 626 JPEGs from the same files in
// one run. Measure in a Release build:
//   cmake -B build-bench -DCMAKE_BUILD_TYPE=Release && build-bench/bin/export_bench [COUNT]
// With TEMPLATE and OUT (export_bench 100 bin/FVPlayer.tpl album100) the program is also made
// from the real player and kept, to time how fast the player opens it.
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/rd_page.h"
#include "editor/exe_exporter.h"
#include "resources/file_image_manager.h"
#include "resources/image_loader.h"
#include "resources/jpeg_codec.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// A photo-like 4000 x 3000 picture: gradients and noise, so the JPEG has real detail.
QImage Photo(int seed) {
    QImage image(4000, 3000, QImage::Format_RGB888);
    QRandomGenerator rng(seed);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(rng.generate() & 31);
            row[3 * x] = uchar((x * 255 / 4000 + seed * 13 + n) & 0xFF);
            row[3 * x + 1] = uchar((y * 255 / 3000 + n) & 0xFF);
            row[3 * x + 2] = uchar(((x + y) * 255 / 7000 + seed * 7) & 0xFF);
        }
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "export_bench: no temporary folder\n");
        return 1;
    }
    std::printf("making %d photos of 4000 x 3000...\n", count);
    std::fflush(stdout);
    QStringList files;
    const QImage base = Photo(1);
    for (int i = 0; i < count; ++i) {
        // One picture drawn, each file made different by a stripe, so the work is the same.
        QImage image = base.copy();
        QPainter(&image).fillRect(0, i * 20, 4000, 20, QColor::fromHsv(i * 7 % 360, 200, 200));
        const QString name =
            dir.filePath(QStringLiteral("photo%1.jpeg").arg(i, 3, 10, QLatin1Char('0')));
        folivo::resources::SaveJpeg(image, name, 90);
        files << name;
    }

    folivo::resources::TFileImageManager images;
    folivo::resources::SetImageSource(&images);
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
    QString tpl = dir.filePath(QStringLiteral("FVPlayer.tpl"));
    {
        QFile t(tpl);
        t.open(QIODevice::WriteOnly);
        t.write(QByteArray(1 << 20, 'P'));
    }
    folivo::editor::TExeExporter exporter(album, QStringLiteral("bench.fvl"));
    exporter.SetTemplateFile(tpl);
    folivo::editor::ExportOptions options;
    options.OptimizeLevel = 3;
    options.ImageQuality = 75;
    QElapsedTimer timer;
    timer.start();
    exporter.ExportTo(dir.filePath(QStringLiteral("album")), options);
    const qint64 ours = timer.elapsed();
    if (argc > 3) {
        exporter.SetTemplateFile(QString::fromLocal8Bit(argv[2]));
        exporter.ExportTo(QString::fromLocal8Bit(argv[3]), options);
    }
    std::printf("export of %d photos: %lld ms, %lld bytes\n", count, static_cast<long long>(ours),
                static_cast<long long>(QFileInfo(dir.filePath(QStringLiteral("album"))).size()));
    album.Clear();
    folivo::resources::SetImageSource(nullptr);

    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        std::printf("vipsthumbnail not found: no comparison\n");
        std::printf("export: ours %lld ms\n", static_cast<long long>(ours));
        return 0;
    }
    QProcess process;
    process.setWorkingDirectory(dir.path());
    timer.restart();
    process.start(vips, QStringList{QStringLiteral("--size"), QStringLiteral("492x626"),
                                    QStringLiteral("-o"), QStringLiteral("%s.jpg[Q=75]")} +
                            files);
    process.waitForFinished(-1);
    const qint64 peer = timer.elapsed();
    if (process.exitCode() != 0) {
        std::fprintf(stderr, "vipsthumbnail failed: %s\n",
                     process.readAllStandardError().constData());
        return 1;
    }
    std::printf("export: ours %lld ms, vipsthumbnail %lld ms, ratio %.2f\n",
                static_cast<long long>(ours), static_cast<long long>(peer),
                peer > 0 ? double(ours) / double(peer) : 0.0);
    return 0;
}
