// page_paint_bench: the page pictures a page-turn phase renders.
//
// A phase renders two pictures before its frames: the page the flipper covers as it stands
// (PrepareRight: the old page) and, after the view is bound to the next spread's page, that
// page (TargetRight: the new page). The figure is the two renders and the binding between
// them. A 1920 x 1080 book view shows pages of 818 x 1040 pixels;
// the old page and the new page each hold twenty image items (photo-like 2400 x 1800 JPEGs,
// a different photo on each page). The pictures of both pages are prepared through the image
// cache first, as the album manager's prefetch does after every turn. Then the two renders of
// a phase and the binding are timed together, as the flipper runs them, against one frame at 60 Hz
// (16.7 ms): the renders delay the first frame of the phase.
//
// Measure in a Release build:
//   cmake --build build-bench --target page_paint_bench && build-bench/bin/page_paint_bench
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/rd_page.h"
#include "bench/bench_support.h"
#include "pages/image_cache.h"
#include "pages/page_container.h"
#include "pages/page_flipper.h"
#include "pages/page_services.h"
#include "pages/photo_page.h"
#include "resources/file_image_manager.h"
#include "resources/jpeg_codec.h"
#include "resources/source_registration.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

using folivo::bench::Median;
using folivo::bench::MsSince;
using folivo::bench::TClock;

namespace {

constexpr int kItems = 20;
constexpr int kRuns = 30;
constexpr double kFrameMs = 1000.0 / 60.0;

// Five columns, four rows of pictures with a small gap, each from its own file.
void FillPage(folivo::album::TRdPage* page, const QImage& photo, const QString& folder,
              const QString& prefix) {
    for (int i = 0; i < kItems; ++i) {
        const QString file = folder + QStringLiteral("/%1%2.jpg").arg(prefix).arg(i);
        folivo::resources::SaveJpeg(photo, file, 85);
        folivo::album::TImageRdItem item(nullptr);
        item.Left = 500 + (i % 5) * 1820;
        item.Top = 400 + (i / 5) * 2300;
        item.Width = 1700;
        item.Height = 2150;
        item.Link = QStringLiteral("<$N>");
        item.SetFileNameDirect(file);
        page->AddCopy(item);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    using namespace folivo;
    resources::TFileImageManager images;
    const resources::TImageSourceRegistration imageSource(&images);
    pages::PageServices().PlayLoopingSound = nullptr;
    pages::PageServices().StopSound = nullptr;

    QTemporaryDir dir;
    if (!dir.isValid()) {
        bench::Fail("page_paint_bench", "no temporary folder");
    }
    int result = 0;
    {
        album::TAlbumManager manager;
        manager.SetImageCache(std::make_unique<pages::TImageCache>());
        auto* cache = static_cast<pages::TImageCache*>(manager.ImageCache());
        manager.NewAlbum();
        // A forward turn from the spread 1/2 to 3/4: the right view goes from page 2 to 4.
        while (manager.PageCount() < 6) {
            manager.InsertPage(manager.PageCount() - 1);
        }
        album::TRdPage* oldPage = manager.Pages(2);
        album::TRdPage* newPage = manager.Pages(4);
        FillPage(oldPage, bench::SyntheticPhoto(2400, 1800, 1), dir.path(), QStringLiteral("a"));
        FillPage(newPage, bench::SyntheticPhoto(2400, 1800, 2), dir.path(), QStringLiteral("b"));

        pages::TPageContainer book(nullptr);
        book.resize(1920, 1080);
        book.LayoutPages();
        pages::TPhotoPage* view = book.RightPage();
        std::printf("page view: %d x %d; old and new page: %d image items of 2400 x 1800 each\n",
                    view->width(), view->height(), kItems);

        auto start = TClock::now();
        cache->Prefetch(album::TPrefetchPages{nullptr, oldPage, nullptr, newPage, nullptr, nullptr},
                        view->width(), view->height());
        cache->WaitForWorker();
        std::printf("prefetch of %d pictures: %.1f ms (%d decodes)\n", 2 * kItems, MsSince(start),
                    cache->DecodeCount());

        manager.SetRightView(view);
        auto Bind = [&](album::TRdPage* page) {
            view->SetRdPage(nullptr);
            view->SetRdPage(page);
        };
        Bind(oldPage);
        const int decodesBefore = cache->DecodeCount();
        QImage bitmap;
        view->PaintToBitmap(bitmap); // warm-up: scaled background, fonts
        Bind(newPage);
        view->PaintToBitmap(bitmap);

        // Each page alone.
        std::vector<double> oldRuns, newRuns;
        for (int i = 0; i < kRuns; ++i) {
            Bind(oldPage);
            start = TClock::now();
            view->PaintToBitmap(bitmap);
            oldRuns.push_back(MsSince(start));
            Bind(newPage);
            start = TClock::now();
            view->PaintToBitmap(bitmap);
            newRuns.push_back(MsSince(start));
        }
        std::printf("PaintToBitmap medians of %d runs: old page %.2f ms, new page %.2f ms\n", kRuns,
                    Median(oldRuns), Median(newRuns));

        // The renders of one phase as the flipper runs them: PrepareRight on the old page,
        // the view bound to the new page, TargetRight; all three are timed. Binding the old
        // page back before each run is not (the phase starts with it bound).
        pages::TPageFlipper2* flipper = book.Flipper();
        flipper->Sleep = nullptr;
        std::vector<double> phases, binds, frames;
        for (int i = 0; i < kRuns; ++i) {
            Bind(oldPage);
            start = TClock::now();
            flipper->PrepareRight(view);
            double ms = MsSince(start);
            start = TClock::now();
            Bind(newPage);
            const double bind = MsSince(start);
            binds.push_back(bind);
            start = TClock::now();
            flipper->TargetRight(view, false);
            phases.push_back(ms + bind + MsSince(start));
            start = TClock::now();
            flipper->FoldRightForward();
            frames.push_back(MsSince(start));
            flipper->EndFlip();
        }
        const double ours = Median(phases);
        std::printf("phase renders with the binding between them: median %.2f ms, of which "
                    "binding the new page: %.2f ms; the phase's %zu frames without their pauses: "
                    "%.2f ms (the pauses add at least %d ms)\n",
                    ours, Median(binds), flipper->FramePositions().size(), Median(frames),
                    int(flipper->FramePositions().size()) * 50);
        // Last, as it asks for larger pictures: the new page at device pixel ratio 2.
        std::vector<double> hidpi;
        Bind(newPage);
        for (int i = 0; i < kRuns; ++i) {
            start = TClock::now();
            view->PaintToBitmap(bitmap, 2.0);
            hidpi.push_back(MsSince(start));
        }
        std::printf("the new page at device pixel ratio 2: median %.2f ms\n", Median(hidpi));
        std::printf("decodes during painting: %d\n", cache->DecodeCount() - decodesBefore);
        if (cache->DecodeCount() != decodesBefore) {
            result = 1;
        }
        view->SetRdPage(nullptr);
        manager.SetRightView(nullptr);
        bench::PrintComparison("page-paint", ours, "limit", kFrameMs, "ms", 2);
    }
    return result;
}
