// One helper for tests that run a program and read what it printed: poppler's tools, the
// command-line tool, the editor and player programs, CUPS's commands.
//
//   const auto run = folivo::testing::RunChild("pdfinfo", {pdf});
//   ASSERT_TRUE(run.Finished) << run.Failure;   // RunChild has already failed the test
//   EXPECT_EQ(run.ExitCode, 0) << run.Err;
//
// A program that cannot be run is a failure of the test, said once and clearly: not found or
// not executable, ended by a signal (a crash), or still running at the time-out (then it is
// killed). A non-zero exit code is the caller's to judge: some programs are expected to
// refuse. Threading: the calling thread waits; no event loop is needed.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

namespace folivo::testing {

struct TChildOptions {
    // Empty: the test's own environment.
    QProcessEnvironment Environment;
    // True: standard error is read into Out with standard output, in the order written.
    bool MergeErr = false;
    // Empty: the test's own.
    QString WorkingDirectory;
    int TimeoutMs = 120000;
};

struct TChildRun {
    bool Finished = false; // started and ended by itself with an exit code
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
    std::string Failure; // why it did not finish; empty when it did

    QString Text() const { return QString::fromLocal8Bit(Out); }
};

TChildRun RunChild(const QString& program, const QStringList& args,
                   const TChildOptions& options = {});

} // namespace folivo::testing
