// picture_bench: how fast pictures reach the screen, side by side with libvips' tools.
//
//   prefetch       Prefetch of six pages holding eight 12 MP photos at a 600 x 763 page,
//                  until every scaled copy is ready, against vipsthumbnail making the same
//                  eight thumbnails in one process.
//   make           folivo-cli make with 200 photos of 12 MP against vipsheader reading the
//                  same 200 headers in one process.
//   browse-memory  peak memory while paging through an album of 100 photos of 12 MP with the
//                  page size of a 1600 x 1000 window, against a 400 MB limit.
//
// The photos are made in the set-up (smooth colour fields with fine grain, like a photo;
// eight distinct pictures, linked under more names where more are needed). Run it in a
// Release build from the program folder's build:  build/bin/picture_bench
#include "album/album_manager.h"
#include "album/rd_page.h"
#include "pages/image_cache.h"
#include "resources/file_image_manager.h"
#include "resources/image_loader.h"
#include "resources/image_probe.h"
#include "resources/jpeg_codec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sys/resource.h>

using namespace folivo;

namespace {

constexpr int kPhotoWidth = 4000, kPhotoHeight = 3000;

QImage Photo(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0, 1);
    float fx[3], fy[3], ph[3];
    for (int c = 0; c < 3; ++c) {
        fx[c] = 2 + 6 * u(rng);
        fy[c] = 2 + 6 * u(rng);
        ph[c] = 6.28f * u(rng);
    }
    QImage img(kPhotoWidth, kPhotoHeight, QImage::Format_RGB888);
    std::normal_distribution<float> grain(0, 6);
    for (int y = 0; y < kPhotoHeight; ++y) {
        uchar* row = img.scanLine(y);
        const float v = float(y) / kPhotoHeight;
        for (int x = 0; x < kPhotoWidth; ++x) {
            const float h = float(x) / kPhotoWidth;
            for (int c = 0; c < 3; ++c) {
                const float base = 128 + 90 * std::sin(fx[c] * h + fy[c] * v * v + ph[c]) *
                                             std::cos(3 * v + c + ph[c] * h);
                row[3 * x + c] = static_cast<uchar>(std::clamp(base + grain(rng), 0.0f, 255.0f));
            }
        }
    }
    return img;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Runs a program and returns its wall time in ms, or -1 when it cannot be run.
double TimeProcess(const QString& program, const QStringList& args) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

void Line(const char* name, double ours, const char* peer, double theirs, const char* unit) {
    if (theirs <= 0)
        std::printf("%s: ours %.1f %s, %s not run\n", name, ours, unit, peer);
    else
        std::printf("%s: ours %.1f %s, %s %.1f %s, ratio %.2f\n", name, ours, unit, peer, theirs,
                    unit, ours / theirs);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString bin = QCoreApplication::applicationDirPath();
    resources::TFileImageManager images(bin + QStringLiteral("/decoders"));
    resources::SetImageSource(&images);

    QTemporaryDir dir;
    std::printf("making 8 photos of %d x %d ...\n", kPhotoWidth, kPhotoHeight);
    QStringList photos;
    for (int i = 0; i < 8; ++i) {
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
        resources::SaveJpeg(Photo(100 + i), path, 90);
        photos << path;
    }
    // More names for the same eight files: each name is its own picture to the cache.
    auto Names = [&](const QString& sub, int count) {
        QDir().mkpath(dir.filePath(sub));
        QStringList names;
        for (int i = 0; i < count; ++i) {
            const QString name =
                dir.filePath(sub + QStringLiteral("/p%1.jpg").arg(i, 3, 10, QChar('0')));
            QFile::link(photos[i % 8], name);
            names << name;
        }
        return names;
    };

    // ---- prefetch ----
    album::TAlbumManager album;
    album.NewAlbum();
    for (int i = 0; i < 6; ++i)
        album.InsertPage(album.PageCount() - 1);
    album::TPrefetchPages six{};
    for (int p = 0; p < 6; ++p) {
        six[p] = album.Pages(1 + p);
        six[p]->AddImageFile(photos[p], kPhotoWidth, kPhotoHeight, QStringLiteral("<$N>"));
    }
    six[0]->AddImageFile(photos[6], kPhotoWidth, kPhotoHeight, QStringLiteral("<$N>"));
    six[1]->AddImageFile(photos[7], kPhotoWidth, kPhotoHeight, QStringLiteral("<$N>"));
    std::vector<double> ours, vips;
    for (int r = 0; r < runs; ++r) {
        pages::TImageCache cache;
        QElapsedTimer t;
        t.start();
        cache.Prefetch(six, 600, 763);
        cache.WaitForWorker();
        ours.push_back(double(t.nsecsElapsed()) / 1e6);
        const QString out = dir.filePath(QStringLiteral("thumbs"));
        QDir().mkpath(out);
        vips.push_back(
            TimeProcess(QStringLiteral("vipsthumbnail"),
                        QStringList{QStringLiteral("--size"), QStringLiteral("600x763"),
                                    QStringLiteral("-o"), out + QStringLiteral("/%s.jpg")} +
                            photos));
    }
    const double prefetchOurs = Median(ours), prefetchVips = Median(vips);
    std::printf("prefetch: 8 photos, medians of %d runs\n", runs);

    // ---- make ----
    const QStringList many = Names(QStringLiteral("many"), 200);
    ours.clear();
    vips.clear();
    const QString cli = bin + QStringLiteral("/folivo-cli");
    for (int r = 0; r < runs; ++r) {
        ours.push_back(
            TimeProcess(cli, {QStringLiteral("make"), dir.filePath(QStringLiteral("many.fvl")),
                              dir.filePath(QStringLiteral("many"))}));
        vips.push_back(TimeProcess(QStringLiteral("vipsheader"), many));
    }
    const double makeOurs = Median(ours), makeVips = Median(vips);

    // ---- browse-memory ----
    const QStringList hundred = Names(QStringLiteral("hundred"), 100);
    double peak = 0;
    {
        album::TAlbumManager big;
        big.NewAlbum();
        for (int i = 0; i < 100; ++i)
            big.InsertPage(big.PageCount() - 1);
        for (int i = 0; i < 100; ++i)
            big.Pages(1 + i)->AddImageFile(hundred[i], kPhotoWidth, kPhotoHeight,
                                           QStringLiteral("<$N>"));
        // A 1600 x 1000 window shows two pages of about 740 x 941 (467 : 594 less margins).
        pages::TImageCache cache;
        for (int left = -1; left < big.PageCount(); left += 2) {
            album::TPrefetchPages around{};
            for (int k = 0; k < 6; ++k) {
                const int index = left - 2 + k;
                around[k] = index >= 0 && index < big.PageCount() ? big.Pages(index) : nullptr;
            }
            cache.Prefetch(around, 740, 941);
            cache.WaitForWorker();
            peak = std::max(peak, PeakRssMb());
        }
    }
    std::printf("browse-memory: 100 photos paged through at 740 x 941 pages\n");

    Line("prefetch", prefetchOurs, "vipsthumbnail", prefetchVips, "ms");
    Line("make", makeOurs, "vipsheader", makeVips, "ms");
    std::printf("browse-memory: ours %.1f MB, limit 400 MB, ratio %.2f\n", peak, peak / 400.0);
    resources::SetImageSource(nullptr);
    return 0;
}
