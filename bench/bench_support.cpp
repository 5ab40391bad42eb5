/*
 * Times work, runs outside programs, makes test pictures and prints results for the benchmark
 * programs. Durations come from one clock, TClock, as milliseconds in a double, and Median reduces
 * repeated runs to one figure for the print functions. Fail ends the process, so code after a
 * failed check can rely on what was checked and callers get no error value to test. Pictures are
 * computed from a seed and written as JPEG files, so no sample photos are needed.
 */
#include "bench/bench_support.h"

#include "resources/jpeg_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <random>
#include <unistd.h>

namespace folivo::bench {

double MsSince(TClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// Takes its own copy because sorting reorders the values. An even count averages the middle two:
// 4, 1, 3, 2 gives 2.5.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The floor applies to the fallback too. Text that is not a number reads as 0 and so becomes
// kMinRuns.
int RunsArgument(int argc, char** argv, int index, int fallback) {
    return std::max(kMinRuns, argc > index ? std::atoi(argv[index]) : fallback);
}

void DropFromPageCache(const std::string& bench, const QStringList& files) {
    for (const QString& file : files) {
        // A read-only descriptor is enough to flush and to give the advice, in which offset 0 and
        // length 0 cover the whole file.
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            Fail(bench, "cannot open " + file.toStdString() + " to drop it from the page cache");
        }
        // Dirty pages are not dropped: write them first.
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

QString RequirePeer(const std::string& bench, const QString& program, const std::string& package) {
    // An absolute path must itself be executable; anything else is searched for in PATH. Both
    // failures give an empty string, tested once below.
    const QString path = QFileInfo(program).isAbsolute()
                             ? (QFileInfo(program).isExecutable() ? program : QString())
                             : QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        Fail(bench, "the peer " + program.toStdString() + " is missing (Debian package " + package +
                        ", installed by scripts/deps.sh)");
    }
    return path;
}

double Psnr(const std::string& bench, const QImage& image, const QImage& reference) {
    if (image.size() != reference.size()) {
        Fail(bench, "the pictures compared for quality differ in size");
    }
    // One fixed format gives three bytes per pixel whatever the inputs held. Rows may be padded,
    // so each is fetched by its own scanLine.
    const QImage a = image.convertToFormat(QImage::Format_RGB888);
    const QImage b = reference.convertToFormat(QImage::Format_RGB888);
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < 3 * a.width(); ++x) {
            const double d = double(p[x]) - double(q[x]);
            squares += d * d;
        }
    }
    const double mse = squares / (3.0 * a.width() * a.height());
    // Identical pictures would divide by zero and get 99 instead. A difference of 1 in every byte
    // gives a mean of 1 and about 48.1 dB.
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

void PrintComparisonWithQuality(const std::string& comparison, double ours, double oursPsnr,
                                const std::string& peer, double theirs, double theirsPsnr) {
    std::printf("%s: ours %.0f ms (psnr %.1f dB), %s %.0f ms (psnr %.1f dB), ratio %.2f\n",
                comparison.c_str(), ours, oursPsnr, peer.c_str(), theirs, theirsPsnr,
                theirs > 0 ? ours / theirs : 0.0);
    std::fflush(stdout);
}

void PrintComparison(const std::string& comparison, double ours, const std::string& peer,
                     double theirs, const std::string& unit, int decimals) {
    // In a comparison of times, a ratio below 1 means ours took less. A peer figure of zero or
    // less, possible once start-up time is subtracted, prints 0.00.
    std::printf("%s: ours %.*f %s, %s %.*f %s, ratio %.2f\n", comparison.c_str(), decimals, ours,
                unit.c_str(), peer.c_str(), decimals, theirs, unit.c_str(),
                theirs > 0 ? ours / theirs : 0.0);
    std::fflush(stdout);
}

void Fail(const std::string& bench, const std::string& message) {
    // Flushing first keeps results already printed ahead of the error when both streams share one
    // output.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", bench.c_str(), message.c_str());
    std::exit(1);
}

// Starts every command before waiting for any, so they run side by side and the result is the wall
// time until the last wait ends. Process start-up is included; callers that don't want it subtract
// it.
double TimeCommands(const std::string& bench, const std::vector<TCommand>& commands) {
    std::vector<std::unique_ptr<QProcess>> processes;
    const auto start = TClock::now();
    for (const TCommand& command : commands) {
        // QProcess can be neither copied nor moved, so the vector holds pointers.
        auto process = std::make_unique<QProcess>();
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(command.Program, command.Arguments);
        processes.push_back(std::move(process));
    }
    for (size_t i = 0; i < processes.size(); ++i) {
        QProcess& process = *processes[i];
        const bool finished = process.waitForFinished(-1);
        if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            // A program that never started has no exit code or error output to report.
            const QString detail =
                process.error() == QProcess::FailedToStart
                    ? QStringLiteral("cannot be started")
                    : QStringLiteral("failed (exit code %1): %2")
                          .arg(process.exitCode())
                          .arg(QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
            Fail(bench, (commands[i].Program + QLatin1Char(' ') + detail).toStdString());
        }
    }
    return MsSince(start);
}

QImage SyntheticPhoto(int width, int height, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0, 1);
    float fx[3], fy[3], ph[3];
    for (int c = 0; c < 3; ++c) {
        fx[c] = 2 + 6 * u(rng);
        fy[c] = 2 + 6 * u(rng);
        ph[c] = 6.28f * u(rng);
    }
    QImage image(width, height, QImage::Format_RGB888);
    std::normal_distribution<float> grain(0, 6);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        const float v = float(y) / float(height);
        for (int x = 0; x < width; ++x) {
            const float h = float(x) / float(width);
            for (int c = 0; c < 3; ++c) {
                // The base stays within 38 and 218, but the normal noise has no bound, so the sum
                // is clamped before the cast to a byte.
                const float base = 128 + 90 * std::sin(fx[c] * h + fy[c] * v * v + ph[c]) *
                                             std::cos(3 * v + float(c) + ph[c] * h);
                row[3 * x + c] = static_cast<uchar>(std::clamp(base + grain(rng), 0.0f, 255.0f));
            }
        }
    }
    return image;
}

std::vector<QStringList> SplitList(const QStringList& list, int parts) {
    std::vector<QStringList> out(std::max(1, parts));
    const qsizetype n = list.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Keeps the order and makes neighbouring runs of nearly equal length: 5 entries in 2 parts
        // go to 0, 0, 0, 1, 1. With fewer entries than parts some lists stay empty and are removed
        // below, so the result can be shorter than asked.
        out[size_t(i * qsizetype(out.size()) / std::max<qsizetype>(n, 1))] << list[i];
    }
    out.erase(
        std::remove_if(out.begin(), out.end(), [](const QStringList& l) { return l.isEmpty(); }),
        out.end());
    return out;
}

QStringList WriteStripedPhotos(const QString& folder, const QImage& base, int count) {
    QStringList files;
    for (int i = 0; i < count; ++i) {
        QImage image = base.copy();
        // The temporary painter is destroyed at the end of this statement, so drawing has finished
        // before the image is saved.
        QPainter(&image).fillRect(0, i * 20, image.width(), 20,
                                  QColor::fromHsv(i * 7 % 360, 200, 200));
        const QString name =
            QDir(folder).filePath(QStringLiteral("photo%1.jpeg").arg(i, 3, 10, QLatin1Char('0')));
        folivo::resources::SaveJpeg(image, name, 90);
        files << name;
    }
    return files;
}

TVipsThumbnailPeer FindVipsThumbnail(const std::string& bench, const QString& folder,
                                     const QImage& base, int processes) {
    TVipsThumbnailPeer peer;
    peer.Program = RequirePeer(bench, QStringLiteral("vipsthumbnail"), "libvips-tools");
    // Child processes inherit this setting, so it must be made before the peer is started.
    qputenv("VIPS_CONCURRENCY", "1"); // one thread per process
    for (int i = 0; i < processes; ++i) {
        peer.StartupPictures << QDir(folder).filePath(QStringLiteral("small%1.jpeg").arg(i));
        folivo::resources::SaveJpeg(base.scaled(640, 480), peer.StartupPictures.back(), 90);
    }
    return peer;
}

} // namespace folivo::bench
