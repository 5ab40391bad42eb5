// folivo-scan: the scanner helper the editor starts from its own program folder and drives
// over its standard input and output (scan_protocol.h). It is the only program that loads
// libsane, so a backend that hangs, crashes or leaves a lock held ends here, and the editor
// only sees a helper that stops answering.
//
// The protocol's pipes are taken off file descriptors 0 and 1 at once, which then read
// /dev/null and write to the standard error: a backend that prints or reads there cannot
// damage the messages. A reader thread takes the requests off the pipe, so that a cancel is
// seen while the main thread scans; everything SANE is called on the main thread.
#include "scanner/sane_source.h"
#include "scanner/scan_protocol.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <link.h>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace folivo::scanner;

namespace {

// Takes fd's pipe off it: the pipe gets a new descriptor (returned), fd gets replacement.
int TakeOver(int fd, int replacement) {
    const int kept = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (kept < 0 || dup2(replacement, fd) < 0)
        return -1;
    return kept;
}

class TOutput {
public:
    explicit TOutput(int fd) : m_fd(fd) {}
    // False once the editor is gone.
    bool Send(const TFrameWriter& frame) {
        const QByteArray data = frame.Finish();
        const char* p = data.constData();
        qsizetype left = data.size();
        while (left > 0 && !m_broken) {
            const ssize_t n = write(m_fd, p, static_cast<std::size_t>(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                m_broken = true;
            else
                p += n, left -= n;
        }
        return !m_broken;
    }
    bool Broken() const { return m_broken; }

private:
    int m_fd;
    bool m_broken = false;
};

// The requests as they arrive. A cancel is also noted at once for the batch it follows:
// both threads count the starts in the order they came, so a cancel never reaches a later
// batch than the one it was sent for.
class TRequests {
public:
    void Read(int fd) {
        TFrameSplitter splitter;
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            splitter.Feed(buffer, n);
            while (auto frame = splitter.Next()) {
                const auto type = static_cast<TMessage>(static_cast<unsigned char>((*frame)[0]));
                if (type == TMessage::mtStart)
                    ++m_startsRead;
                else if (type == TMessage::mtCancel)
                    m_cancelledBatch = m_startsRead.load();
                std::lock_guard lock(m_mutex);
                m_frames.push_back(std::move(*frame));
                m_ready.notify_one();
            }
            if (splitter.Damaged())
                break;
        }
        // The editor closed the pipe or wrote garbage: whatever runs ends.
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_ready.notify_one();
    }
    // The next request; nothing once the pipe is closed and every request taken.
    std::optional<QByteArray> Next() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_frames.empty() || m_closed; });
        if (m_frames.empty())
            return std::nullopt;
        QByteArray frame = std::move(m_frames.front());
        m_frames.pop_front();
        return frame;
    }
    bool Cancelled(int batch) const { return m_closed || m_cancelledBatch == batch; }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<QByteArray> m_frames;
    std::atomic<bool> m_closed{false};
    std::atomic<int> m_startsRead{0};
    std::atomic<int> m_cancelledBatch{-1};
};

// A batch's pages and progress on their way to the editor.
class TBatchSink : public IPageSink {
public:
    // awaitContinue: the editor's answer to a page sent, false to end the batch.
    TBatchSink(TOutput& out, const TRequests& requests, int batch,
               std::function<bool()> awaitContinue)
        : m_out(out), m_requests(requests), m_batch(batch),
          m_awaitContinue(std::move(awaitContinue)) {}

    bool Page(const TScanPage& page) override {
        TFrameWriter begin(TMessage::mtPageBegin);
        WritePageHeader(begin, page.Header);
        m_out.Send(begin);
        const auto* rows = reinterpret_cast<const char*>(page.Rows.data());
        for (std::size_t at = 0; at < page.Rows.size() && !m_out.Broken();) {
            const auto part = static_cast<std::int32_t>(
                std::min<std::size_t>(page.Rows.size() - at, kPageChunkBytes));
            m_out.Send(TFrameWriter(TMessage::mtPageData).Bytes(rows + at, part));
            at += static_cast<std::size_t>(part);
        }
        return m_out.Send(TFrameWriter(TMessage::mtPageEnd)) && m_awaitContinue();
    }
    // Sent when it changes, and at least once a second while data arrives: the editor takes
    // a helper that says nothing for long for a stalled scanner.
    void Progress(int page, int percent) override {
        const auto now = std::chrono::steady_clock::now();
        if (page == m_page && percent == m_percent && now - m_sent < std::chrono::seconds(1))
            return;
        m_page = page;
        m_percent = percent;
        m_sent = now;
        m_out.Send(TFrameWriter(TMessage::mtProgress).Int(page).Int(percent));
    }
    bool Cancelled() override { return m_out.Broken() || m_requests.Cancelled(m_batch); }

private:
    TOutput& m_out;
    const TRequests& m_requests;
    int m_batch;
    std::function<bool()> m_awaitContinue;
    int m_page = 0;
    int m_percent = 0;
    std::chrono::steady_clock::time_point m_sent{};
};

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds only: keeps the backends libsane loaded mapped past sane_exit, so that a
// leak report names the backend (scripts/lsan.supp knows the test backend's) instead of an
// unknown module.
void PinBackends() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "/sane/libsane-"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
void PinBackends() {}
#endif

class THelper {
public:
    THelper(TOutput& out, TRequests& requests) : m_out(out), m_requests(requests) {}
    // Serves requests until the pipe closes; the process's exit code.
    int Run();

private:
    bool Serve(TFrameReader& request);
    bool SetOption(TFrameReader& request);
    bool AwaitContinue();
    bool Refuse(TScanError error, const QString& detail = {}) {
        return m_out.Send(
            TFrameWriter(TMessage::mtError).Int(static_cast<std::int32_t>(error)).Text(detail));
    }

    TOutput& m_out;
    TRequests& m_requests;
    TSaneSource m_sane;
    std::unique_ptr<TSaneDevice> m_device;
    int m_batches = 0;
};

int THelper::Run() {
    std::optional<QByteArray> frame = m_requests.Next();
    if (!frame)
        return 0;
    TFrameReader hello(*frame);
    if (hello.Type() != TMessage::mtHello || !ReadHello(hello) || !hello.AtEnd())
        return 2; // not the editor this helper was built with
    TFrameWriter answer(TMessage::mtHello);
    WriteHello(answer);
    answer.Flag(m_sane.Start());
    if (!m_out.Send(answer))
        return 0;
    while ((frame = m_requests.Next())) {
        TFrameReader request(*frame);
        if (!Serve(request))
            break;
    }
    m_device.reset();
    PinBackends();
    return 0;
}

// False when the helper is to end.
bool THelper::Serve(TFrameReader& request) {
    switch (request.Type()) {
    case TMessage::mtListDevices: {
        TFrameWriter answer(TMessage::mtDevices);
        WriteDevices(answer, m_sane.Devices());
        return m_out.Send(answer);
    }
    case TMessage::mtOpen: {
        const QString name = request.Text();
        if (!request.AtEnd())
            return false;
        m_device.reset();
        QString error;
        m_device = m_sane.Open(name, error);
        return m_device ? m_out.Send(TFrameWriter(TMessage::mtOpened))
                        : Refuse(TScanError::erOpen, error);
    }
    case TMessage::mtGetChoices: {
        if (!m_device)
            return Refuse(TScanError::erNotOpen);
        TFrameWriter answer(TMessage::mtChoices);
        WriteChoices(answer, m_device->Choices());
        return m_out.Send(answer);
    }
    case TMessage::mtSetOption:
        return SetOption(request);
    case TMessage::mtClose:
        m_device.reset();
        return true;
    case TMessage::mtStart: {
        const int batch = ++m_batches;
        if (!m_device)
            return Refuse(TScanError::erNotOpen);
        TBatchSink sink(m_out, m_requests, batch, [this] { return AwaitContinue(); });
        const TScanOutcome outcome = m_device->Scan(sink);
        return m_out.Send(TFrameWriter(TMessage::mtBatchEnd)
                              .Int(static_cast<std::int32_t>(outcome.End))
                              .Int(outcome.Pages)
                              .Text(outcome.Detail));
    }
    case TMessage::mtCancel:
        return true; // for a batch that has ended meanwhile
    default:
        return Refuse(TScanError::erUnexpected);
    }
}

bool THelper::SetOption(TFrameReader& request) {
    const QString name = request.Text();
    const QVariant value = request.Value();
    if (!request.AtEnd())
        return false;
    if (!m_device)
        return Refuse(TScanError::erNotOpen);
    return m_out.Send(TFrameWriter(TMessage::mtOptionSet).Flag(m_device->SetOption(name, value)));
}

// Between two pages of a batch: options may change, then the editor says whether to go on.
bool THelper::AwaitContinue() {
    while (std::optional<QByteArray> frame = m_requests.Next()) {
        TFrameReader request(*frame);
        switch (request.Type()) {
        case TMessage::mtContinue: {
            const bool more = request.Flag();
            return request.AtEnd() && more;
        }
        case TMessage::mtSetOption:
            if (!SetOption(request))
                return false;
            break;
        case TMessage::mtCancel:
            return false;
        default:
            Refuse(TScanError::erUnexpected);
            return false;
        }
    }
    return false;
}

} // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int in = null < 0 ? -1 : TakeOver(STDIN_FILENO, null);
    const int out = TakeOver(STDOUT_FILENO, STDERR_FILENO);
    if (in < 0 || out < 0)
        return 1;
    TOutput output(out);
    // The reader is detached and may outlive main (its pipe ends with the process): what it
    // fills is never freed.
    static auto* requests = new TRequests;
    std::thread([in] { requests->Read(in); }).detach();
    THelper helper(output, *requests);
    return helper.Run();
}
