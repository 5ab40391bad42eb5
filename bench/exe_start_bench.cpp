// exe_start_bench: how much later a portable exported album is on screen than the system
// program of the same album, and how much larger it is.
//
//   exe_start_bench [runs]        (from the build's bin/, beside folivo-cli and the templates)
//
// The sample album is exported twice by folivo-cli (--runtime system and portable). Each run
// starts a program with the offscreen platform and FOLIVO_QUIT_AFTER_START=1 (its window
// shown and one turn of the message loop) and times it to its exit. Before every run of
// either side both program files are dropped from the page cache. Cold: the portable program
// gets a new, empty cache folder (XDG_CACHE_HOME), so it unpacks its runtime as on its first
// start on a computer; warm: the folder it unpacked into before. The sides take turns.
//
//   exe-start-cold: ours <portable> ms, limit <system + 1500> ms, ratio R
//   exe-start-warm: ours <portable> ms, limit <system + 300> ms, ratio R
//   exe-size-added: ours <portable - system> MB, limit 30 MB, ratio R
#include "bench/bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace folivo::bench;

namespace {

const std::string kBench = "exe_start_bench";

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = RunsArgument(argc, argv, 1, 5);
    const QString bin = QCoreApplication::applicationDirPath();
    const QString cli = bin + QStringLiteral("/folivo-cli");
    QTemporaryDir dir;
    const QString album = dir.filePath(QStringLiteral("sample.fvl"));
    const QString system = dir.filePath(QStringLiteral("system"));
    const QString portable = dir.filePath(QStringLiteral("portable"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimeCommands(kBench, {{cli, {QStringLiteral("sample"), album}}});
    TimeCommands(kBench, {{cli, {QStringLiteral("export-exe"), album, QStringLiteral("-o"), system,
                                 QStringLiteral("--runtime"), QStringLiteral("system")}}});
    TimeCommands(kBench, {{cli, {QStringLiteral("export-exe"), album, QStringLiteral("-o"),
                                 portable, QStringLiteral("--runtime"), QStringLiteral("portable")}}});
    qputenv("FOLIVO_QUIT_AFTER_START", "1");

    int caches = 0;
    const auto newCache = [&] {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(
                                      QStringLiteral("cache-%1").arg(++caches))));
    };
    const auto drop = [&] { DropFromPageCache(kBench, {system, portable}); };
    const auto runSystem = [&] { return TimeCommands(kBench, {{system, {}}}); };
    const auto runPortable = [&] { return TimeCommands(kBench, {{portable, {}}}); };

    const auto [coldPortable, coldSystem] = MedianMsTakingTurns(
        runs, runPortable, runSystem, [&] {
            newCache();
            drop();
        });
    newCache();
    runPortable(); // unpacked once: the later starts
    const auto [warmPortable, warmSystem] = MedianMsTakingTurns(runs, runPortable, runSystem, drop);

    const double added = double(QFileInfo(portable).size() - QFileInfo(system).size()) / 1e6;
    std::printf("system program: cold %.0f ms, warm %.0f ms (medians of %d)\n", coldSystem,
                warmSystem, runs);
    PrintComparison("exe-start-cold", coldPortable, "limit", coldSystem + 1500, "ms", 0);
    PrintComparison("exe-start-warm", warmPortable, "limit", warmSystem + 300, "ms", 0);
    PrintComparison("exe-size-added", added, "limit", 30, "MB", 1);
    return 0;
}
