// enhance_bench: resizing a 24-megapixel photo-like picture to 50 % with Mitchell, the way
// the enhance window's resize does it, side by side with the resamplers users know.
//
//   resize          our resampler in process against ImageMagick (Debian's build, which
//                   keeps 16 bits a channel: the Q16 build, named imagemagick-q16 in the
//                   line; Debian 12 packages no 8-bit build):
//                   `/usr/bin/convert-im6.q16 IN.mpc -filter Mitchell -resize 50% null:`
//                   minus `convert-im6.q16 IN.mpc null:` run just before it (an .mpc file is
//                   mapped, so reading costs almost nothing and the difference is the resize
//                   without the start-up).
//   resize-vips     against libvips' vips_resize (kernel mitchell) in this process on the
//                   same pixels in memory, written to memory; without libvips' headers at
//                   build time, against `vips resize IN.v OUT.v 0.5 --kernel mitchell` (a .v
//                   file is mapped), start-up included.
//   operation-wait  from OK in the resize dialog to the result shown in the window, undo
//                   snapshot written, driven through the image manager offscreen; limit 1 s.
//
// Both sides use as many threads as the machine has cores (ImageMagick through
// MAGICK_THREAD_LIMIT, libvips through its concurrency). Each comparison takes turns with
// its peer run by run; every figure is the median of `runs` runs (default 5, at least 5).
// Measure in a Release build:
//   cmake --build build-bench --target enhance_bench && build-bench/bin/enhance_bench [runs]
#include "bench/bench_support.h"
#include "enhance/pixmend_window.h"
#include "enhance/resample.h"
#include "shell/messages.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <thread>

#ifdef FOLIVO_BENCH_VIPS
#include <vips/vips.h>
#endif

using folivo::bench::PrintComparison;
using folivo::bench::TClock;
using namespace folivo::enhance;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000; // 24 megapixels

// The peer: Debian's ImageMagick 6, the 16-bit build, called by its own name (a `convert`
// elsewhere on PATH may be another program).
constexpr char kMagick[] = "/usr/bin/convert-im6.q16";

double CommandMs(const QString& program, const QStringList& arguments) {
    return folivo::bench::TimeCommands("enhance_bench", {{program, arguments}});
}

// The picture as an .mpc file for ImageMagick; returns its path.
QString WriteMpc(const QImage& photo, const QTemporaryDir& dir) {
    const QString ppm = dir.filePath("in.ppm"), mpc = dir.filePath("in.mpc");
    if (!photo.save(ppm, "PPM"))
        folivo::bench::Fail("enhance_bench", "cannot write " + ppm.toStdString());
    folivo::bench::TimeCommands("enhance_bench", {{kMagick, {ppm, mpc}}});
    return mpc;
}

// One ImageMagick resize less one read of the same file.
double ImageMagickMs(const QString& mpc) {
    const double read = CommandMs(kMagick, {mpc, "null:"});
    return CommandMs(kMagick, {mpc, "-filter", "Mitchell", "-resize", "50%", "null:"}) - read;
}

#ifdef FOLIVO_BENCH_VIPS
// libvips in this process on the same pixels in memory, written to memory.
void VipsResize(const QImage& rgb) {
    VipsImage* in = vips_image_new_from_memory(rgb.constBits(), size_t(rgb.sizeInBytes()),
                                               rgb.width(), rgb.height(), 3, VIPS_FORMAT_UCHAR);
    VipsImage* out = nullptr;
    if (in == nullptr || vips_resize(in, &out, 0.5, "kernel", VIPS_KERNEL_MITCHELL, nullptr) != 0)
        folivo::bench::Fail("enhance_bench", std::string("vips_resize: ") + vips_error_buffer());
    size_t bytes = 0;
    void* pixels = vips_image_write_to_memory(out, &bytes);
    if (pixels == nullptr)
        folivo::bench::Fail("enhance_bench", vips_error_buffer());
    g_free(pixels);
    g_object_unref(out);
    g_object_unref(in);
}
#else
double VipsCommandMs(const QString& v, const QTemporaryDir& dir) {
    return CommandMs("vips", {"resize", v, dir.filePath("out.v"), "0.5", "--kernel", "mitchell"});
}
#endif

// OK pressed in the resize dialog at 50 % until the result is painted and its undo snapshot
// is on disk; each run is undone before the next.
double OperationWaitMs(int runs, const QImage& photo, const QTemporaryDir& dir) {
    TMainForm form(nullptr, dir.path());
    form.resize(1280, 900);
    form.show();
    form.SetSourceImage(dir.filePath("photo.jpg"), photo);
    TImageManager& image = form.ImageManager();
    image.UndoList().WaitForWrites();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        TClock::time_point start;
        QTimer::singleShot(0, [&start] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (dialog == nullptr)
                folivo::bench::Fail("enhance_bench", "the resize dialog did not open");
            dialog->findChild<QLineEdit*>("edtWidthPercent")->setText("50");
            start = TClock::now();
            dialog->findChild<QPushButton*>("btnOk")->click();
        });
        form.Action("Act_Resize")->trigger();
        form.UpdateActions();
        image.View()->repaint();
        image.UndoList().WaitForWrites();
        times.push_back(folivo::bench::MsSince(start));
        if (image.WorkingImage().size() != QSize(kWidth / 2, kHeight / 2)) {
            const auto* answers = folivo::shell::THeadlessAnswers::Current();
            const QString shown = answers != nullptr && !answers->Records.isEmpty()
                                      ? answers->Records.last().Text
                                      : QString();
            folivo::bench::Fail("enhance_bench",
                                "the resize did not happen " + shown.toStdString());
        }
        image.Undo();
    }
    return folivo::bench::Median(times);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = folivo::bench::RunsArgument(argc, argv, 1, 5);
    folivo::bench::RequirePeer("enhance_bench", kMagick, "imagemagick-6.q16");
    const int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    qputenv("MAGICK_THREAD_LIMIT", QByteArray::number(threads));
#ifdef FOLIVO_BENCH_VIPS
    if (VIPS_INIT(argv[0]) != 0)
        folivo::bench::Fail("enhance_bench", "libvips does not start");
    vips_concurrency_set(threads);
    vips_cache_set_max(0); // every run resizes again
#endif
    folivo::shell::THeadlessAnswers answers;
    QTemporaryDir dir;

    const QImage photo =
        folivo::bench::SyntheticPhoto(kWidth, kHeight, 11).convertToFormat(QImage::Format_BGR888);
    const auto resize = [&] {
        Resampler(photo, kWidth / 2, kHeight / 2, MitchellFilter, kResizeSupport, {},
                  TResampleMode::rmFast, threads);
    };
    const auto timed = [&] {
        const auto start = TClock::now();
        resize();
        return folivo::bench::MsSince(start);
    };
#ifdef FOLIVO_BENCH_VIPS
    const QImage rgb = photo.convertToFormat(QImage::Format_RGB888);
    const auto [ours, vips] =
        folivo::bench::MedianMsTakingTurns(runs, resize, [&] { VipsResize(rgb); });
#else
    folivo::bench::RequirePeer("enhance_bench", "vips", "libvips-tools");
    const QString v = dir.filePath("in.v");
    photo.save(dir.filePath("in.ppm"), "PPM");
    folivo::bench::TimeCommands("enhance_bench", {{"vips", {"copy", dir.filePath("in.ppm"), v}}});
    const auto [ours, vips] =
        folivo::bench::MedianTakingTurns(runs, timed, [&] { return VipsCommandMs(v, dir); });
#endif
    const QString mpc = WriteMpc(photo, dir);
    const auto [oursAgain, magick] =
        folivo::bench::MedianTakingTurns(runs, timed, [&] { return ImageMagickMs(mpc); });
    const double wait = OperationWaitMs(runs, photo, dir);
    std::printf("photo %d x %d to 50 %% with Mitchell, %d threads, median of %d runs\n", kWidth,
                kHeight, threads, runs);
    PrintComparison("resize", oursAgain, "imagemagick-q16", magick, "ms");
    PrintComparison("resize-vips", ours, "vips", vips, "ms");
    PrintComparison("operation-wait", wait, "limit", 1000, "ms");
#ifdef FOLIVO_BENCH_VIPS
    vips_shutdown();
#endif
    return 0;
}
