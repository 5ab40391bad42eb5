// pixmend_bench: what the user of the enhance window waits for on a 24-megapixel photo.
//
// ok-to-screen: from the operation's OK (its result computed) to the result painted in the
// window: the undo entry is made, the change is reported, the picture is shown and the view
// repainted. The snapshot is written on its own thread; the peer is what the user would wait
// for if the snapshot were written first at zlib level 9: zlib's own compress2 at level 9 of
// the same snapshot bytes, in process.
// snapshot-write: our snapshot writer (bitmap file bytes to a zlib stream in a file) against
// zlib's compress2 at the same level over the same bytes, writing its result to a file too.
// undo: from Undo to the previous picture painted (read, inflate, decode, show), against
// zlib's uncompress of the same file read whole.
//
// Measure in a Release build:
//   cmake --build build-bench --target pixmend_bench && build-bench/bin/pixmend_bench [runs]
#include "bench/bench_support.h"
#include "enhance/pixel_access.h"
#include "enhance/pixmend_window.h"
#include "shell/messages.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <zlib.h>

using folivo::bench::MedianMs;
using folivo::bench::PrintComparison;
using namespace folivo::enhance;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000; // 24 megapixels

double Compress2Ms(int runs, const QByteArray& bytes, int level, const QString& fileName) {
    return MedianMs(runs, [&] {
        uLongf size = compressBound(uLong(bytes.size()));
        QByteArray out(qsizetype(size) + 8, Qt::Uninitialized);
        compress2(reinterpret_cast<Bytef*>(out.data() + 8), &size,
                  reinterpret_cast<const Bytef*>(bytes.constData()), uLong(bytes.size()), level);
        QFile file(fileName);
        file.open(QIODevice::WriteOnly);
        file.write(out.constData(), qint64(size) + 8);
    });
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    folivo::shell::THeadlessAnswers answers;
    QTemporaryDir program;

    const QImage photo = folivo::bench::SyntheticPhoto(kWidth, kHeight, 7);
    const QImage result = photo.mirrored(true, false).convertToFormat(QImage::Format_BGR888);
    TMainForm form(nullptr, program.path());
    form.resize(1280, 900);
    form.show();
    form.SetSourceImage(program.filePath("photo.jpg"), photo);
    TImageManager& image = form.ImageManager();
    const TImageOperation operation{
        QStringLiteral("Flip"),
        [&](QWidget*, const QImage&, const TProgressCallback&) -> std::optional<QImage> {
            return result;
        }};

    std::vector<double> okToScreen, undoTimes;
    for (int i = 0; i < runs; ++i) {
        image.UndoList().WaitForWrites();
        auto start = folivo::bench::TClock::now();
        image.RunOperation(operation, &form);
        form.UpdateActions();
        image.View()->repaint();
        okToScreen.push_back(folivo::bench::MsSince(start));

        image.UndoList().WaitForWrites();
        start = folivo::bench::TClock::now();
        image.Undo();
        form.UpdateActions();
        image.View()->repaint();
        undoTimes.push_back(folivo::bench::MsSince(start));
    }
    image.UndoList().WaitForWrites();

    const QByteArray snapshot = EncodeBitmapFile(result);
    const QString ours = program.filePath("ours.tmp");
    const double writeOurs = MedianMs(runs, [&] { WriteSnapshot(ours, snapshot); });
    const double writeZlib = Compress2Ms(runs, snapshot, kSnapshotLevel, program.filePath("z.tmp"));
    const double level9 = Compress2Ms(1, snapshot, 9, program.filePath("z9.tmp"));
    const double readZlib = MedianMs(runs, [&] {
        QFile file(ours);
        file.open(QIODevice::ReadOnly);
        const QByteArray all = file.readAll();
        QByteArray out(snapshot.size(), Qt::Uninitialized);
        uLongf size = uLongf(out.size());
        uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                   reinterpret_cast<const Bytef*>(all.constData() + 8), uLong(all.size() - 8));
    });
    std::printf("photo %d x %d, snapshot %.1f MB, written %.1f MB at level %d\n", kWidth, kHeight,
                snapshot.size() / 1e6, QFile(ours).size() / 1e6, kSnapshotLevel);
    PrintComparison("ok-to-screen", folivo::bench::Median(okToScreen), "compress2-level9", level9,
                    "ms");
    PrintComparison("snapshot-write", writeOurs, "compress2", writeZlib, "ms");
    PrintComparison("undo", folivo::bench::Median(undoTimes), "uncompress", readZlib, "ms");
    return 0;
}
