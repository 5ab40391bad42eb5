// What the benchmarks share: medians of runs that take turns with the peer's, timing, the
// comparison line (with a quality figure where the two sides scale pictures differently),
// peers that must be there, dropping files from the page cache so each run starts cold,
// child processes that must succeed, and the synthetic photos they measure with.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace folivo::bench {

using TClock = std::chrono::steady_clock;

// Milliseconds from start until now.
double MsSince(TClock::time_point start);

// The median (the mean of the middle two for an even count); 0 for no values.
double Median(std::vector<double> values);

// Times run() `runs` times and returns the median in milliseconds.
template <class TRun> double MedianMs(int runs, TRun&& run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = TClock::now();
        run();
        times.push_back(MsSince(start));
    }
    return Median(times);
}

// The fewest runs a comparison takes its medians of.
constexpr int kMinRuns = 5;

// The run count given as argv[index], else fallback; never fewer than kMinRuns.
int RunsArgument(int argc, char** argv, int index, int fallback);

// Medians of two sides that take turns (a, b, a, b, ...), so a busy moment of the machine falls
// on both alike: {median of a, median of b}. Each side returns the milliseconds its run took
// (so that it can leave out its own set-up, or subtract a peer's start-up measured beside it).
template <class TRunA, class TRunB>
std::pair<double, double> MedianTakingTurns(int runs, TRunA&& a, TRunB&& b) {
    std::vector<double> first, second;
    for (int i = 0; i < runs; ++i) {
        first.push_back(a());
        second.push_back(b());
    }
    return {Median(first), Median(second)};
}

// As MedianTakingTurns for sides timed whole; prepare() runs untimed before every run of
// either side (to drop the inputs from the page cache, say).
template <class TRunA, class TRunB, class TPrepare>
std::pair<double, double> MedianMsTakingTurns(int runs, TRunA&& a, TRunB&& b, TPrepare&& prepare) {
    const auto timed = [&prepare](auto& run) {
        prepare();
        const auto start = TClock::now();
        run();
        return MsSince(start);
    };
    return MedianTakingTurns(
        runs, [&] { return timed(a); }, [&] { return timed(b); });
}

template <class TRunA, class TRunB>
std::pair<double, double> MedianMsTakingTurns(int runs, TRunA&& a, TRunB&& b) {
    return MedianMsTakingTurns(runs, a, b, [] {});
}

// Writes the files' dirty pages to the disk and drops them from the page cache
// (posix_fadvise DONTNEED), so that the next run reads them from the disk as a first open
// does. A file that cannot be opened ends the benchmark through Fail.
void DropFromPageCache(const std::string& bench, const QStringList& files);

// The peer program's path: program itself when it is an absolute path that can be run, else
// program looked up on PATH. A missing peer ends the benchmark through Fail naming the
// Debian package, so that its comparison line is never silently left out.
QString RequirePeer(const std::string& bench, const QString& program, const std::string& package);

// The peak signal-to-noise ratio of image against reference in dB over the RGB channels (both
// converted to RGB888; 99 for identical pictures). Different sizes end the benchmark.
double Psnr(const std::string& bench, const QImage& image, const QImage& reference);

// The comparison line with each side's picture quality beside its time:
//   <comparison>: ours <ms> ms (psnr <dB> dB), <peer> <ms> ms (psnr <dB> dB), ratio <ours/peer>
void PrintComparisonWithQuality(const std::string& comparison, double ours, double oursPsnr,
                                const std::string& peer, double theirs, double theirsPsnr);

// The comparison line every benchmark ends with:
//   <comparison>: ours <value> <unit>, <peer> <value> <unit>, ratio <ours/peer>
void PrintComparison(const std::string& comparison, double ours, const std::string& peer,
                     double theirs, const std::string& unit, int decimals = 1);

// Prints "<bench>: <message>" to stderr and ends the program with exit code 1.
[[noreturn]] void Fail(const std::string& bench, const std::string& message);

// One child process: the program and its arguments.
struct TCommand {
    QString Program;
    QStringList Arguments;
};

// Starts the commands at once, waits for all, and returns the wall time in milliseconds.
// A command that cannot start, crashes or exits with a non-zero code ends the benchmark
// through Fail, with the command and its error output.
double TimeCommands(const std::string& bench, const std::vector<TCommand>& commands);

// A photo-like picture: smooth colour fields that differ with the seed, with fine grain, so
// that it compresses, decodes and scales like a camera's JPEG rather than flat colour.
QImage SyntheticPhoto(int width, int height, unsigned seed);

// count JPEG files photoNNN.jpeg (quality 90) in folder, each base with a stripe of its own
// colour, so every file differs while decoding, scaling and encoding them costs the same.
QStringList WriteStripedPhotos(const QString& folder, const QImage& base, int count);

// Splits a list into `parts` nearly equal runs, in order (for one peer process per core).
std::vector<QStringList> SplitList(const QStringList& list, int parts);

// The vipsthumbnail program, set to one thread per process, with one small JPEG per process
// (made from base in folder) for measuring its start-up. A missing vipsthumbnail ends the
// benchmark through Fail.
struct TVipsThumbnailPeer {
    QString Program;
    QStringList StartupPictures;
};
TVipsThumbnailPeer FindVipsThumbnail(const std::string& bench, const QString& folder,
                                     const QImage& base, int processes);

} // namespace folivo::bench
