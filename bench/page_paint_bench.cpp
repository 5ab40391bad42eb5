// page_paint_bench: rendering a page with twenty photos, as the page turn does it.
//
// A 1920 x 1080 book view shows a page of 818 x 1040 pixels holding twenty image items
// (photo-like 2400 x 1800 JPEGs). The pictures are prepared through the image cache first,
// as the album manager's prefetch does after every turn; then the page is bound and
// PaintToBitmap timed. A page turn renders two such pictures per phase, and a frame at
// 60 Hz lasts 16.7 ms: one PaintToBitmap must fit in a frame so that a turn spends its time
// in the animation's pauses, not in rendering.
//
// Measure in a Release build:
//   cmake -B build-bench -DCMAKE_BUILD_TYPE=Release && cmake --build build-bench --target
//   page_paint_bench QT_QPA_PLATFORM=offscreen build-bench/bin/page_paint_bench
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/rd_page.h"
#include "pages/image_cache.h"
#include "pages/page_container.h"
#include "pages/page_flipper.h"
#include "pages/page_services.h"
#include "pages/photo_page.h"
#include "resources/file_image_manager.h"
#include "resources/image_loader.h"
#include "resources/jpeg_codec.h"
#include "resources/test_pictures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kItems = 20;
constexpr int kRuns = 30;
constexpr double kFrameMs = 1000.0 / 60.0;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    using namespace folivo;
    resources::TFileImageManager images;
    resources::SetImageSource(&images);
    pages::PageServices().PlayLoopingSound = nullptr;
    pages::PageServices().StopSound = nullptr;

    QTemporaryDir dir;
    std::vector<QString> files;
    const QImage photo = resources::testing::PhotoLike(2400, 1800);
    for (int i = 0; i < kItems; ++i) {
        files.push_back(dir.filePath(QStringLiteral("photo%1.jpg").arg(i)));
        resources::SaveJpeg(photo, files.back(), 85);
    }

    int result = 0;
    {
        album::TAlbumManager manager;
        manager.SetImageCache(std::make_unique<pages::TImageCache>());
        auto* cache = static_cast<pages::TImageCache*>(manager.ImageCache());
        manager.NewAlbum();
        album::TRdPage* page = manager.Pages(1);
        // Five columns, four rows of pictures with a small gap.
        for (int i = 0; i < kItems; ++i) {
            album::TImageRdItem item(nullptr);
            item.Left = 500 + (i % 5) * 1820;
            item.Top = 400 + (i / 5) * 2300;
            item.Width = 1700;
            item.Height = 2150;
            item.Link = QStringLiteral("<$N>");
            item.SetFileNameDirect(files[i]);
            page->AddCopy(item);
        }

        pages::TPageContainer book(nullptr);
        book.resize(1920, 1080);
        book.LayoutPages();
        pages::TPhotoPage* view = book.LeftPage();
        std::printf("page view: %d x %d, %d image items of 2400 x 1800\n", view->width(),
                    view->height(), kItems);

        QElapsedTimer timer;
        timer.start();
        cache->Prefetch(album::TPrefetchPages{nullptr, nullptr, page, nullptr, nullptr, nullptr},
                        view->width(), view->height());
        cache->WaitForWorker();
        std::printf("prefetch of %d pictures: %.1f ms (%d decodes)\n", kItems,
                    double(timer.nsecsElapsed()) / 1e6, cache->DecodeCount());

        manager.SetLeftView(view);
        timer.restart();
        view->SetRdPage(page);
        std::printf("binding the page (views take their prepared copies): %.1f ms\n",
                    double(timer.nsecsElapsed()) / 1e6);

        const int decodesBefore = cache->DecodeCount();
        QImage bitmap;
        view->PaintToBitmap(bitmap); // warm-up: scaled background, fonts
        std::vector<double> runs;
        for (int i = 0; i < kRuns; ++i) {
            timer.restart();
            view->PaintToBitmap(bitmap);
            runs.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::vector<double> hidpi;
        for (int i = 0; i < kRuns; ++i) {
            timer.restart();
            view->PaintToBitmap(bitmap, 2.0);
            hidpi.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        const double ours = Median(runs);
        std::printf("PaintToBitmap: median %.2f ms, min %.2f ms over %d runs; at device pixel "
                    "ratio 2: median %.2f ms\n",
                    ours, *std::min_element(runs.begin(), runs.end()), kRuns, Median(hidpi));
        std::printf("decodes during painting: %d\n", cache->DecodeCount() - decodesBefore);
        if (cache->DecodeCount() != decodesBefore) {
            result = 1;
        }
        // One phase of a turn without its pauses: two pictures rendered, two frames drawn,
        // the final picture shown.
        pages::TPageFlipper2* flipper = book.Flipper();
        flipper->Sleep = nullptr;
        std::vector<double> phases;
        for (int i = 0; i < 10; ++i) {
            timer.restart();
            flipper->PrepareRight(view);
            flipper->TargetRight(view, false);
            flipper->FoldRightForward();
            flipper->EndFlip();
            phases.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("turn phase without its pauses (render old and new, %zu frames): median "
                    "%.2f ms; the pauses add at least %d ms\n",
                    flipper->FramePositions().size(), Median(phases),
                    int(flipper->FramePositions().size()) * 50);
        view->SetRdPage(nullptr);
        manager.SetLeftView(nullptr);
        std::printf("page-paint: ours %.2f ms, limit %.2f ms, ratio %.2f\n", ours, kFrameMs,
                    ours / kFrameMs);
    }
    resources::SetImageSource(nullptr);
    return result;
}
