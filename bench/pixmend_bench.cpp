// pixmend_bench: what the user of the enhance window waits for on a 24-megapixel photo.
//
// ok-to-screen: from the operation's OK (its result computed) to the result painted in the
// window: the undo entry is made, the change is reported, the picture is shown and the view
// repainted. The snapshot is written on its own thread; the peer is what the user would wait
// for if the snapshot were written first, at the level the snapshots are written at (1):
// zlib's own compress2 of the same snapshot bytes, in process, its result written to a file.
// snapshot-write: our snapshot writer (bitmap file bytes to a zlib stream in a file) against
// the same compress2 at the same level over the same bytes, writing its result to a file too.
// undo: from Undo to the previous picture painted (read, inflate, decode, show), against
// zlib's uncompress of the same file read whole.
//
// Every comparison takes turns with its peer run by run (ours, zlib, ours, zlib, ...) and
// reports the medians; the snapshot files are in the page cache on both sides.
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

using folivo::bench::PrintComparison;
using namespace folivo::enhance;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000; // 24 megapixels

// The snapshot bytes deflated by compress2 at level, written to fileName.
void Compress2ToFile(const QByteArray& bytes, int level, const QString& fileName) {
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size) + 8, Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data() + 8), &size,
              reinterpret_cast<const Bytef*>(bytes.constData()), uLong(bytes.size()), level);
    QFile file(fileName);
    file.open(QIODevice::WriteOnly);
    file.write(out.constData(), qint64(size) + 8);
}

// The file read whole and inflated by uncompress into a buffer of the snapshot's size.
void UncompressFile(const QString& fileName, qsizetype snapshotSize) {
    QFile file(fileName);
    file.open(QIODevice::ReadOnly);
    const QByteArray all = file.readAll();
    QByteArray out(snapshotSize, Qt::Uninitialized);
    uLongf size = uLongf(out.size());
    uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
               reinterpret_cast<const Bytef*>(all.constData() + 8), uLong(all.size() - 8));
}

template <class TRun> double TimeMs(TRun&& run) {
    const auto start = folivo::bench::TClock::now();
    run();
    return folivo::bench::MsSince(start);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = folivo::bench::RunsArgument(argc, argv, 1, 5);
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

    const QByteArray snapshot = EncodeBitmapFile(result);
    const QString ours = program.filePath("ours.tmp");
    const QString zlibFile = program.filePath("z.tmp");
    WriteSnapshot(ours, snapshot); // the file undo's peer reads; ours reads its own
    // Each run: OK to screen, then the snapshot written first; undo, then uncompress.
    std::vector<double> okToScreen, okPeer, undoTimes, undoPeer;
    for (int i = 0; i < runs; ++i) {
        image.UndoList().WaitForWrites();
        okToScreen.push_back(TimeMs([&] {
            image.RunOperation(operation, &form);
            form.UpdateActions();
            image.View()->repaint();
        }));
        image.UndoList().WaitForWrites();
        okPeer.push_back(TimeMs([&] { Compress2ToFile(snapshot, kSnapshotLevel, zlibFile); }));
        undoTimes.push_back(TimeMs([&] {
            image.Undo();
            form.UpdateActions();
            image.View()->repaint();
        }));
        undoPeer.push_back(TimeMs([&] { UncompressFile(ours, snapshot.size()); }));
    }
    image.UndoList().WaitForWrites();
    const auto [writeOurs, writeZlib] = folivo::bench::MedianMsTakingTurns(
        runs, [&] { WriteSnapshot(ours, snapshot); },
        [&] { Compress2ToFile(snapshot, kSnapshotLevel, zlibFile); });
    std::printf("photo %d x %d, snapshot %.1f MB, written %.1f MB at level %d\n", kWidth, kHeight,
                snapshot.size() / 1e6, QFile(ours).size() / 1e6, kSnapshotLevel);
    using folivo::bench::Median;
    PrintComparison("ok-to-screen", Median(okToScreen), "compress2-level1", Median(okPeer), "ms");
    PrintComparison("snapshot-write", writeOurs, "compress2-level1", writeZlib, "ms");
    PrintComparison("undo", Median(undoTimes), "uncompress", Median(undoPeer), "ms");
    return 0;
}
