/*
 * Runs a child process on a thread of its own and turns its output into a queue of frames. Calls
 * from other threads are posted to m_context, so m_process and m_splitter are used only on
 * m_thread. OnOutput fills the queue there and Next empties it on the caller's thread, with
 * m_mutex and m_changed between them. Once m_gone is set it stays set, and no more output is
 * queued.
 */
#include "editor/scanning/scan_helper_process.h"

#include <QProcess>
#include <algorithm>
#include <chrono>

namespace folivo::editor {

TScanHelperProcess::TScanHelperProcess(const QString& program) {
    m_thread.setObjectName(QStringLiteral("scan helper"));
    m_thread.start();
    m_context = new QObject;
    // Work invoked on m_context runs on m_thread from here on, and the QProcess must be created
    // there for its signals to be handled there.
    m_context->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        m_context,
        [this, program] {
            m_process = new QProcess(m_context);
            m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QObject::connect(m_process, &QProcess::readyReadStandardOutput, m_context,
                             [this] { OnOutput(); });
            QObject::connect(
                m_process, &QProcess::finished, m_context,
                [this](int code, QProcess::ExitStatus status) {
                    OnOutput(); // what it wrote before it ended comes first
                    SetGone(status == QProcess::CrashExit
                                ? QStringLiteral("the scanner helper crashed")
                                : QStringLiteral("the scanner helper ended (%1)").arg(code));
                });
            QObject::connect(m_process, &QProcess::errorOccurred, m_context,
                             [this](QProcess::ProcessError error) {
                                 // A process that fails to start never emits finished, so this is
                                 // the one place that can wake a waiting Next.
                                 if (error == QProcess::FailedToStart)
                                     SetGone(QStringLiteral("the scanner helper did not start: ") +
                                             m_process->errorString());
                             });
            m_process->start(program, {}, QIODevice::ReadWrite | QIODevice::Unbuffered);
        },
        Qt::BlockingQueuedConnection);
}

TScanHelperProcess::~TScanHelperProcess() {
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            // Blocking, and posted behind earlier Sends, so those are handed to the process first.
            // The two waits can take 2 * 3000 ms together.
            if (m_process->state() != QProcess::NotRunning) {
                m_process->closeWriteChannel();
                if (!m_process->waitForFinished(kQuitMs)) {
                    m_process->kill();
                    m_process->waitForFinished(kQuitMs);
                }
            }
            // Deletes m_process too, as its child, while their thread still runs.
            delete m_context;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void TScanHelperProcess::Send(const QByteArray& frame) {
    QMetaObject::invokeMethod(
        m_context,
        [this, frame] {
            // Written while it still starts too: QProcess keeps it until the pipe is there.
            if (m_process->state() != QProcess::NotRunning)
                m_process->write(frame);
        },
        Qt::QueuedConnection);
}

void TScanHelperProcess::Close() {
    QMetaObject::invokeMethod(
        m_context, [this] { m_process->closeWriteChannel(); }, Qt::QueuedConnection);
}

void TScanHelperProcess::Kill() {
    // Set before the kill, because the first reason wins: otherwise the finished handler would
    // report a crash.
    SetGone(QStringLiteral("the scanner helper was stopped"));
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            if (m_process->state() != QProcess::NotRunning) {
                m_process->kill();
                m_process->waitForFinished(kQuitMs);
            }
        },
        Qt::BlockingQueuedConnection);
}

void TScanHelperProcess::OnOutput() {
    const QByteArray data = m_process->readAllStandardOutput();
    std::lock_guard lock(m_mutex);
    // Output after the end was recorded is read from the pipe but dropped.
    if (m_gone)
        return;
    m_splitter.Feed(data.constData(), data.size());
    while (auto frame = m_splitter.Next()) {
        m_queuedBytes += frame->size();
        m_frames.push_back(std::move(*frame));
    }
    if (m_splitter.Damaged() || m_queuedBytes > kMaxQueuedBytes) {
        // Nothing it says can be trusted any more: it is not listened to again.
        m_gone = true;
        m_reason = QStringLiteral("the scanner helper sent a damaged message");
        m_frames.clear();
        m_process->kill();
    }
    m_changed.notify_all();
}

void TScanHelperProcess::SetGone(const QString& reason) {
    std::lock_guard lock(m_mutex);
    if (!m_gone) {
        m_gone = true;
        m_reason = reason;
    }
    m_changed.notify_all();
}

// Frames come before twGone, and twGone before twInterrupted. An interrupt that meets a queued
// frame stays pending for a later call, while twGone repeats on each call once the queue is empty.
// A negative timeout counts as 0 and only polls.
TScanHelperProcess::TWait TScanHelperProcess::Next(QByteArray& frame, int timeoutMs) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                       [this] { return !m_frames.empty() || m_gone || m_interrupted; });
    if (!m_frames.empty()) {
        frame = std::move(m_frames.front());
        m_frames.pop_front();
        m_queuedBytes -= frame.size();
        return TWait::twFrame;
    }
    if (m_gone)
        return TWait::twGone;
    if (m_interrupted) {
        m_interrupted = false;
        return TWait::twInterrupted;
    }
    return TWait::twTimeout;
}

void TScanHelperProcess::Interrupt() {
    std::lock_guard lock(m_mutex);
    // A flag, not a count: several interrupts before the next wait end only one wait.
    m_interrupted = true;
    m_changed.notify_all();
}

QString TScanHelperProcess::Reason() const {
    std::lock_guard lock(m_mutex);
    return m_reason;
}

bool TScanHelperProcess::Gone() const {
    std::lock_guard lock(m_mutex);
    return m_gone;
}

} // namespace folivo::editor
