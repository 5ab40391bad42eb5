// picture_bench: how fast pictures reach the screen, side by side with libvips.
//
//   prefetch       Prefetch of six pages holding eight 12 MP photos at a 600 x 763 page,
//                  until every scaled copy is ready, against libvips in this process
//                  (vips_thumbnail to the same exact sizes, pixels made in memory), both on
//                  one thread: the cache decodes and scales on the user-interface thread,
//                  libvips runs with concurrency 1. The photos are dropped from the page
//                  cache before every run of either side, and the two take turns. Beside
//                  each time, the PSNR of the first picture made against the photo decoded
//                  whole and scaled with Lanczos-3 by libvips (ours averages areas after a
//                  reduced decode; libvips shrinks on load and reduces with Lanczos-3).
//   make           folivo-cli make with 1,000 photos of 12 MP (two threads read the headers)
//                  against two vipsheader processes reading 500 of the headers each. Each
//                  side's start-up, a run with one picture, is subtracted from its figure;
//                  the count is large enough for the rest to stand out of the start-ups.
//                  The photos are dropped from the page cache before every run.
//   browse-memory  peak memory while paging through an album of 100 photos of 12 MP with the
//                  page size of a 1600 x 1000 window, against a 400 MB limit.
//
// The photos are made in the set-up (eight distinct pictures, linked under more names where
// more are needed). Run it from a Release build, where folivo-cli sits beside it:
//   picture_bench [runs]      (default 5, at least 5)
#include "album/album_manager.h"
#include "album/rd_page.h"
#include "bench/bench_support.h"
#include "bench/bench_vips.h"
#include "pages/image_cache.h"
#include "resources/file_image_manager.h"
#include "resources/jpeg_codec.h"
#include "resources/source_registration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <sys/resource.h>
#ifdef FOLIVO_BENCH_VIPS
#include <vips/vips.h>
#endif

using namespace folivo;

namespace {

using folivo::bench::Fail;
using folivo::bench::Median;

constexpr int kPhotoWidth = 4000, kPhotoHeight = 3000;
constexpr int kThreads = 2;
constexpr int kMakePictures = 1000;

double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

#ifdef FOLIVO_BENCH_VIPS
// The peer of one prefetch: each request made by libvips at its exact size, in memory.
double VipsPrefetchMs(const std::vector<pages::TCacheInfo>& requests) {
    const auto start = folivo::bench::TClock::now();
    for (const pages::TCacheInfo& request : requests) {
        VipsImage* out = nullptr;
        if (vips_thumbnail(request.FileName.toLocal8Bit().constData(), &out, request.Width,
                           "height", request.Height, "size", VIPS_SIZE_FORCE, nullptr) != 0) {
            Fail("picture_bench", std::string("vips_thumbnail: ") + vips_error_buffer());
        }
        size_t bytes = 0;
        void* pixels = vips_image_write_to_memory(out, &bytes);
        if (pixels == nullptr || out->Xsize != request.Width || out->Ysize != request.Height) {
            Fail("picture_bench", "libvips made no " + std::to_string(request.Width) + " x " +
                                      std::to_string(request.Height) + " picture");
        }
        g_free(pixels);
        g_object_unref(out);
    }
    return folivo::bench::MsSince(start);
}
#endif

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
#ifdef FOLIVO_BENCH_VIPS
    if (VIPS_INIT(argv[0]) != 0) {
        Fail("picture_bench", "libvips does not start");
    }
    vips_concurrency_set(1);
    vips_cache_set_max(0); // every run decodes again, as a new image cache does
#endif
    const int runs = folivo::bench::RunsArgument(argc, argv, 1, 5);
    const QString bin = QCoreApplication::applicationDirPath();
    resources::TFileImageManager images(bin + QStringLiteral("/decoders"));
    std::optional<resources::TImageSourceRegistration> imageSource(std::in_place, &images);

    QTemporaryDir dir;
    if (!dir.isValid()) {
        Fail("picture_bench", "no temporary folder");
    }
    std::printf("making 8 photos of %d x %d ...\n", kPhotoWidth, kPhotoHeight);
    std::fflush(stdout);
    QStringList photos;
    for (int i = 0; i < 8; ++i) {
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
        resources::SaveJpeg(folivo::bench::SyntheticPhoto(kPhotoWidth, kPhotoHeight, 100 + i), path,
                            90);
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

    // ---- browse-memory (first, so that no peer's memory counts) ----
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
    const std::vector<pages::TCacheInfo> requests = pages::TImageCache::Requests(six, 600, 763);
    const auto drop = [&] { folivo::bench::DropFromPageCache("picture_bench", photos); };
    std::vector<double> ours, theirs;
    std::optional<pages::TImageCache> lastCache;
    for (int r = 0; r < runs; ++r) {
        lastCache.reset();
        pages::TImageCache& cache = lastCache.emplace();
        drop();
        const auto start = folivo::bench::TClock::now();
        cache.Prefetch(six, 600, 763);
        cache.WaitForWorker();
        ours.push_back(folivo::bench::MsSince(start));
        for (const pages::TCacheInfo& request : requests) {
            if (!cache.HasScaledCopy(request.FileName, request.Width, request.Height)) {
                Fail("picture_bench", "the prefetch made no " + std::to_string(request.Width) +
                                          " x " + std::to_string(request.Height) + " copy");
            }
        }
#ifdef FOLIVO_BENCH_VIPS
        drop();
        theirs.push_back(VipsPrefetchMs(requests));
#endif
    }
    const pages::TCacheInfo& first = requests.front();
    const QSize firstSize(first.Width, first.Height);
    const QImage reference =
        folivo::bench::FullQualityScale("picture_bench", first.FileName, firstSize);
    const double oursPsnr = folivo::bench::Psnr(
        "picture_bench", lastCache->GetImage(first.FileName, first.Width, first.Height), reference);
    const double vipsPsnr = folivo::bench::Psnr(
        "picture_bench", folivo::bench::VipsThumbnail("picture_bench", first.FileName, firstSize),
        reference);
    lastCache.reset();
    std::printf("prefetch: %zu pictures at", requests.size());
    for (const pages::TCacheInfo& request : requests) {
        std::printf(" %dx%d", request.Width, request.Height);
    }
    std::printf(", medians of %d runs\n", runs);
    const double prefetchOurs = Median(ours), prefetchVips = Median(theirs);

    // ---- make ----
    const QStringList many = Names(QStringLiteral("many"), kMakePictures);
    const QString cli = bin + QStringLiteral("/folivo-cli");
    const QString vipsheader =
        folivo::bench::RequirePeer("picture_bench", QStringLiteral("vipsheader"), "libvips-tools");
    auto Make = [&](const QString& name, const QStringList& pictures) {
        return std::vector<folivo::bench::TCommand>{
            {cli, QStringList{QStringLiteral("make"), dir.filePath(name)} + pictures}};
    };
    auto Headers = [&](const QStringList& pictures) {
        std::vector<folivo::bench::TCommand> commands;
        for (const QStringList& part : folivo::bench::SplitList(pictures, kThreads)) {
            commands.push_back({vipsheader, part});
        }
        return commands;
    };
    const QStringList one{many.first()};
    std::vector<double> oursStart, theirsStart;
    ours.clear();
    theirs.clear();
    for (int r = 0; r < runs; ++r) {
        drop();
        oursStart.push_back(
            folivo::bench::TimeCommands("picture_bench", Make(QStringLiteral("one.fvl"), one)));
        drop();
        ours.push_back(
            folivo::bench::TimeCommands("picture_bench", Make(QStringLiteral("many.fvl"), many)));
        drop();
        theirsStart.push_back(folivo::bench::TimeCommands("picture_bench", Headers(one + one)));
        drop();
        theirs.push_back(folivo::bench::TimeCommands("picture_bench", Headers(many)));
    }
    std::printf("make: %d pictures; folivo-cli %.1f ms less %.1f ms start-up, %d vipsheader "
                "processes %.1f ms less %.1f ms start-up\n",
                kMakePictures, Median(ours), Median(oursStart), kThreads, Median(theirs),
                Median(theirsStart));
    const double makeOurs = Median(ours) - Median(oursStart);
    const double makeVips = Median(theirs) - Median(theirsStart);

#ifdef FOLIVO_BENCH_VIPS
    folivo::bench::PrintComparisonWithQuality("prefetch", prefetchOurs, oursPsnr, "libvips",
                                              prefetchVips, vipsPsnr);
#else
    Fail("picture_bench", "built without libvips (libvips-dev): prefetch has no peer");
#endif
    folivo::bench::PrintComparison("make", makeOurs, "vipsheader", makeVips, "ms");
    folivo::bench::PrintComparison("browse-memory", peak, "limit", 400.0, "MB");
    imageSource.reset();
#ifdef FOLIVO_BENCH_VIPS
    vips_shutdown();
#endif
    return 0;
}
