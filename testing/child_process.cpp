/*
 * Runs a program, collects its output and turns a run that does not finish into a test failure.
 * RunChild waits for the start and then for the end; if a wait fails, Why words the reason. An
 * unfinished run is reported through ADD_FAILURE, which does not stop the test, so the caller
 * still gets the TChildRun.
 */
#include "testing/child_process.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace folivo::testing {
namespace {

std::string Why(const QProcess& process, int timeoutMs) {
    switch (process.error()) {
    case QProcess::FailedToStart:
        return "did not start (not found or not executable): " +
               process.errorString().toStdString();
    case QProcess::Crashed:
        return "crashed (ended by a signal)";
    case QProcess::Timedout:
        return "was still running after " + std::to_string(timeoutMs) + " ms and was killed";
    default:
        return process.errorString().toStdString();
    }
}

} // namespace

TChildRun RunChild(const QString& program, const QStringList& args, const TChildOptions& options) {
    QProcess process;
    if (!options.Environment.isEmpty()) {
        process.setProcessEnvironment(options.Environment);
    }
    if (!options.WorkingDirectory.isEmpty()) {
        process.setWorkingDirectory(options.WorkingDirectory);
    }
    if (options.MergeErr) {
        process.setProcessChannelMode(QProcess::MergedChannels);
    }
    process.start(program, args);
    TChildRun run;
    // TimeoutMs applies to each wait separately, so a run can take nearly twice that.
    if (!process.waitForStarted(options.TimeoutMs)) {
        run.Failure = Why(process, options.TimeoutMs);
    } else if (!process.waitForFinished(options.TimeoutMs)) {
        // Read before kill(), which would itself set the error to Crashed and hide the time-out.
        run.Failure = Why(process, options.TimeoutMs);
        process.kill();
        process.waitForFinished(10000);
    } else if (process.exitStatus() != QProcess::NormalExit) {
        run.Failure = "crashed (ended by a signal)";
    } else {
        run.Finished = true;
        run.ExitCode = process.exitCode();
    }
    run.Out = process.readAllStandardOutput();
    // With merged channels everything is already in Out and Err stays empty.
    if (!options.MergeErr) {
        run.Err = process.readAllStandardError();
    }
    if (!run.Finished) {
        run.Failure =
            program.toStdString() + ' ' + args.join(' ').toStdString() + ": " + run.Failure;
        ADD_FAILURE() << run.Failure << "\n" << run.Out.toStdString() << run.Err.toStdString();
    }
    return run;
}

} // namespace folivo::testing
