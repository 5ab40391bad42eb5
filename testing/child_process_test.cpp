// RunChild: a program that ran is reported with its exit code and both outputs; one that could
// not be run fails the test, saying which program and why.
#include "testing/child_process.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace folivo::testing {
namespace {

// The shell command gives each result its own value, so a mix-up of exit code, stdout and stderr
// would show.
TEST(RunChild, ReportsExitCodeAndOutputs) {
    const auto run = RunChild("sh", {"-c", "echo out; echo err >&2; exit 3"});
    EXPECT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_EQ(run.Out, "out\n");
    EXPECT_EQ(run.Err, "err\n");
    TChildOptions merged;
    merged.MergeErr = true;
    merged.WorkingDirectory = "/";
    // Both streams land in Out in the order written: the directory from pwd, then the line sent to
    // stderr.
    EXPECT_EQ(RunChild("sh", {"-c", "pwd; echo err >&2"}, merged).Out, "/\nerr\n");
}

TEST(RunChild, AProgramThatCannotRunFailsTheTestWithTheReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath("plain");
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close(); // not executable
    TChildOptions quick;
    // The sleep case below quotes this number in its reason, so the two must change together.
    quick.TimeoutMs = 300;
    const struct {
        QString Program;
        QStringList Args;
        const char* Reason;
    } cases[] = {
        {dir.filePath("no-such-program"), {}, "did not start (not found or not executable)"},
        {plain, {}, "did not start (not found or not executable)"},
        {"sh", {"-c", "kill -SEGV $$"}, "crashed (ended by a signal)"},
        {"sleep", {"30"}, "was still running after 300 ms and was killed"},
    };
    for (const auto& c : cases) {
        TChildRun run;
        // The macro catches the failure RunChild raises and requires exactly one non-fatal failure
        // whose text contains the reason. run is declared outside it so that its fields can be
        // checked afterwards.
        EXPECT_NONFATAL_FAILURE(run = RunChild(c.Program, c.Args, quick), c.Reason);
        EXPECT_FALSE(run.Finished) << c.Reason;
        EXPECT_EQ(run.ExitCode, -1) << c.Reason;
        // The program's name must be in Failure itself, which callers can read.
        EXPECT_NE(run.Failure.find(c.Program.toStdString()), std::string::npos) << run.Failure;
    }
}

} // namespace
} // namespace folivo::testing
