// What the benchmarks share: medians, timing, the comparison line, child processes that must
// succeed, and the synthetic photos they measure with.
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

// Medians of two runs that take turns (a, b, a, b, ...), so a busy moment of the machine falls
// on both sides alike: {median of a, median of b}.
template <class TRunA, class TRunB>
std::pair<double, double> MedianMsTakingTurns(int runs, TRunA&& a, TRunB&& b) {
    std::vector<double> first, second;
    for (int i = 0; i < runs; ++i) {
        auto start = TClock::now();
        a();
        first.push_back(MsSince(start));
        start = TClock::now();
        b();
        second.push_back(MsSince(start));
    }
    return {Median(first), Median(second)};
}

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
// (made from base in folder) for measuring its start-up; an empty Program when it is not
// installed (the benchmark then says so and makes no comparison).
struct TVipsThumbnailPeer {
    QString Program;
    QStringList StartupPictures;
};
TVipsThumbnailPeer FindVipsThumbnail(const QString& folder, const QImage& base, int processes);

} // namespace folivo::bench
