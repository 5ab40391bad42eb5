// The editor's end of the pipe to one scanner helper process (`folivo-scan`, see
// scanner/scan_protocol.h): starts it, sends it frames and hands over the frames it sends,
// each wait bounded by a timeout. Whatever the helper does (ends, crashes, writes garbage,
// floods, says nothing) shows here as "gone" or as a timeout, never as a crash or a wait
// without end.
//
// The process lives on a thread of this object's own, so that any one thread at a time may
// wait for frames while any other sends (the scan runs on a worker, Cancel comes from the
// user-interface thread).
#pragma once

#include "scanner/scan_protocol.h"

#include <QByteArray>
#include <QString>
#include <QThread>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

class QProcess;

namespace folivo::editor {

class TScanHelperProcess {
public:
    // Starts program (an absolute path; never looked up on PATH) with pipes on its
    // standard input and output; its standard error goes to ours.
    explicit TScanHelperProcess(const QString& program);
    // Closes the helper's input and gives it quitMs to end, then kills it.
    ~TScanHelperProcess();
    TScanHelperProcess(const TScanHelperProcess&) = delete;
    TScanHelperProcess& operator=(const TScanHelperProcess&) = delete;

    enum class TWait { twFrame, twTimeout, twInterrupted, twGone };
    // Any thread.
    void Send(const QByteArray& frame);
    // The next frame's body (type byte first), waiting up to timeoutMs. Frames that arrived
    // before the helper ended still come first; one thread at a time.
    TWait Next(QByteArray& frame, int timeoutMs);
    // Makes the Next in progress (or the next one) return twInterrupted at once; any thread.
    void Interrupt();
    // Closes the helper's input: it ends once it has read what was sent.
    void Close();
    // Ends the helper now; any thread.
    void Kill();
    // Why the helper is gone (for the log): its exit, a crash, a damaged message.
    QString Reason() const;
    bool Gone() const;

    // How long the destructor waits for a closed helper to end.
    static constexpr int kQuitMs = 3000;
    // The most that may wait unread: a page and a frame.
    static constexpr std::int64_t kMaxQueuedBytes = (std::int64_t(1) << 30) + (8 << 20);

private:
    void OnOutput();
    void SetGone(const QString& reason);

    QThread m_thread;
    QObject* m_context = nullptr; // lives on m_thread, owns m_process
    QProcess* m_process = nullptr;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_frames;
    std::int64_t m_queuedBytes = 0;
    bool m_gone = false;
    bool m_interrupted = false;
    QString m_reason;
    scanner::TFrameSplitter m_splitter; // used on m_thread only
};

} // namespace folivo::editor
