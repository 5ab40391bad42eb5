/*
 * Offers scanners through a separate helper process, so that a stall or crash there becomes a
 * ScannerException or a scan outcome here. TScanHelperSource launches the helper, checks its hello
 * and keeps the link, which it shares with the devices it opens. Before a batch, each call is one
 * request and one answer; Scan then reads a stream of frames until the batch ends. A helper serves
 * one batch at most: Scan retires its link, and the source launches a new helper when it next
 * needs one.
 */
#include "editor/scanning/scan_helper_source.h"

#include "editor/scanning/scan_helper_process.h"
#include "lang/xlm_messages.h"
#include "lang/xlm_system.h"

#include <QCoreApplication>
#include <QDebug>
#include <atomic>
#include <chrono>
#include <cstring>

namespace folivo::editor {

using scanner::TFrameReader;
using scanner::TFrameWriter;
using scanner::TMessage;
using TWait = TScanHelperProcess::TWait;

namespace {

QString StalledText(int seconds) {
    return lang::XlmFormat(XLM_MSG("TScanHelperSource", "Stalled",
                                   "The scanner sent nothing for %d seconds: scanning stopped."),
                           {seconds});
}

QString LostText() {
    return lang::XlmMessage(
        XLM_MSG("TScanHelperSource", "HelperLost", "The scanner program stopped unexpectedly."));
}

} // namespace

// One helper process and its stall time: requests and their answers.
class THelperLink {
public:
    // Constructing the link already starts the process; a failed start shows at the first Request.
    THelperLink(const QString& program, int stallSeconds, int cancelMs)
        : m_process(program), m_stallSeconds(stallSeconds), m_cancelMs(cancelMs) {}

    TScanHelperProcess& Process() { return m_process; }
    int StallSeconds() const { return m_stallSeconds; }
    int StallMs() const { return m_stallSeconds * 1000; }
    int CancelMs() const { return m_cancelMs; }
    void Send(const TFrameWriter& frame) { m_process.Send(frame.Finish()); }

    // Sends request and returns the answer, which is of type expected or an mtError; raises
    // ScannerException when the helper stalls, is lost or answers anything else.
    TFrameReader Request(const TFrameWriter& request, TMessage expected) {
        // After a batch or a failure no answer is to be expected, so the call fails at once
        // instead of waiting out the stall time.
        if (m_spent)
            throw ScannerException(LostText());
        Send(request);
        QByteArray frame;
        for (;;) {
            const TWait wait = m_process.Next(frame, StallMs());
            // An interrupt is meant for Scan. One left over from a Cancel outside a batch is used
            // up here, and the wait starts again at its full length.
            if (wait == TWait::twInterrupted)
                continue;
            if (wait == TWait::twTimeout) {
                Abandon("no answer");
                throw ScannerException(StalledText(m_stallSeconds));
            }
            if (wait == TWait::twGone)
                Fail(LostText());
            break;
        }
        TFrameReader answer(frame);
        // An mtError is passed on because it can be an ordinary answer, such as a device that does
        // not open. Each caller decides whether it is fatal.
        if (answer.Type() != expected && answer.Type() != TMessage::mtError)
            Fail(LostText());
        return answer;
    }
    // Ends the helper for good, with the reason in the log (why, else the process's own).
    void Abandon(const char* why = nullptr) {
        // A helper that ended by itself keeps its own reason for the log; Kill is needed only for
        // one still running.
        if (!m_process.Gone())
            m_process.Kill();
        m_spent = true;
        qWarning("folivo-scan: %s", why ? why : qPrintable(m_process.Reason()));
    }
    [[noreturn]] void Fail(const QString& message) {
        Abandon();
        throw ScannerException(message);
    }
    // Not to be asked again: it scanned, or failed.
    bool Spent() const { return m_spent || m_process.Gone(); }
    // Does not wait for the process to end; that is left to the destructor of m_process, when the
    // last owner lets go of the link. Until then Gone may still be false, which is why Spent looks
    // at m_spent as well.
    void Retire() {
        m_spent = true;
        m_process.Close();
    }

private:
    TScanHelperProcess m_process;
    int m_stallSeconds;
    int m_cancelMs;
    bool m_spent = false;
};

namespace {

// A device opened in a helper. Its batch's frames are checked as they come: a page's rows
// may not exceed what its header announced, nor come outside a page.
class TScanHelperDevice : public IScanDevice {
public:
    explicit TScanHelperDevice(std::shared_ptr<THelperLink> link) : m_link(std::move(link)) {}
    ~TScanHelperDevice() override {
        // A helper that is still usable stays with the source for another Open, so it is told that
        // this device is finished with. A spent one gets no more requests.
        if (!m_link->Spent())
            m_link->Send(TFrameWriter(TMessage::mtClose));
    }

    TScanChoices Choices() override;
    void Apply(const TScanChoices& choices) override;
    bool SetOption(const QString& name, const QVariant& value) override;
    TScanOutcome Scan(IScanSink& sink) override;
    void Cancel() override;

private:
    // One frame of the batch; true when the batch has ended (outcome set).
    bool Take(const QByteArray& frame, IScanSink& sink, TScanOutcome& outcome);
    bool TakePage(TFrameReader& frame, IScanSink& sink);
    // The wait for the next frame; 0 or less when a cancelled helper is out of time.
    int WaitMs() const;

    // Shared with the source, so the helper stays alive for this device even when the source is
    // freed or has moved on to a new one.
    std::shared_ptr<THelperLink> m_link;
    std::atomic<bool> m_cancelled{false};
    // Raw clock ticks, since Cancel writes this on another thread while Scan reads it.
    std::atomic<std::chrono::steady_clock::rep> m_cancelledAt{0};
    bool m_stopped = false; // the sink refused a page
    // Complete pages given to the sink, counting one it refused.
    int m_pages = 0;
    bool m_inPage = false;
    scanner::TPageHeader m_header;
    QByteArray m_rows;
};

TScanChoices TScanHelperDevice::Choices() {
    TFrameReader answer =
        m_link->Request(TFrameWriter(TMessage::mtGetChoices), TMessage::mtChoices);
    TScanChoices choices;
    // An mtError is fatal here too. Fail does not return, so choices is complete whenever it is
    // handed back.
    if (answer.Type() != TMessage::mtChoices || !scanner::ReadChoices(answer, choices))
        m_link->Fail(LostText());
    return choices;
}

void TScanHelperDevice::Apply(const TScanChoices& choices) {
    // The mode first: it may change which resolutions and sources the device offers.
    const std::pair<const char*, QVariant> settings[] = {
        {"mode", choices.Mode.isEmpty() ? QVariant() : QVariant(choices.Mode)},
        {"resolution", choices.Resolution > 0 ? QVariant(choices.Resolution) : QVariant()},
        {"source", choices.Source.isEmpty() ? QVariant() : QVariant(choices.Source)}};
    // An invalid QVariant marks a setting to leave alone: with Mode "Gray", Resolution 0 and an
    // empty Source, one request is sent. When a setting is refused, those before it stay applied.
    for (const auto& [name, value] : settings) {
        if (value.isValid() && !SetOption(QString::fromLatin1(name), value))
            throw ScannerException(lang::XlmFormat(XLM_MSG("TScanHelperSource", "SettingRefused",
                                                           "The scanner refused the setting %s!"),
                                                   {value.toString()}));
    }
}

bool TScanHelperDevice::SetOption(const QString& name, const QVariant& value) {
    TFrameReader answer = m_link->Request(
        TFrameWriter(TMessage::mtSetOption).Text(name).Value(value), TMessage::mtOptionSet);
    if (answer.Type() == TMessage::mtError)
        return false; // no device open
    const bool accepted = answer.Flag();
    if (!answer.AtEnd())
        m_link->Fail(LostText());
    return accepted;
}

void TScanHelperDevice::Cancel() {
    // The time is stored before the flag, because WaitMs reads it as soon as it sees the flag. The
    // other way round it could read 0 and find the time long used up. Calling Cancel again
    // restarts the clock.
    m_cancelledAt = std::chrono::steady_clock::now().time_since_epoch().count();
    m_cancelled = true;
    m_link->Send(TFrameWriter(TMessage::mtCancel));
    // Wakes Scan from a wait that may have the whole stall time to run, so that it measures the
    // shorter cancel time instead.
    m_link->Process().Interrupt();
}

int TScanHelperDevice::WaitMs() const {
    if (!m_cancelled)
        return m_link->StallMs();
    const auto since = std::chrono::steady_clock::now() -
                       std::chrono::steady_clock::time_point(
                           std::chrono::steady_clock::duration(m_cancelledAt.load()));
    const auto left = std::chrono::milliseconds(m_link->CancelMs()) -
                      std::chrono::duration_cast<std::chrono::milliseconds>(since);
    // With 5000 ms to cancel, 2000 ms already gone and a stall time of 30000 ms, this gives 3000;
    // after 6000 ms it gives -1000, which Scan takes as out of time.
    return static_cast<int>(std::min<std::int64_t>(left.count(), m_link->StallMs()));
}

TScanOutcome TScanHelperDevice::Scan(IScanSink& sink) {
    TScanOutcome outcome;
    // Also the result of a second Scan on the same device, since the first one retired the link.
    if (m_link->Spent()) {
        outcome.End = TScanEnd::seLost;
        outcome.Detail = LostText();
        return outcome;
    }
    m_link->Send(TFrameWriter(TMessage::mtStart));
    for (bool ended = false; !ended;) {
        const int waitMs = WaitMs();
        QByteArray frame;
        // Once the cancel time is up the queue is not even looked at. Next would still hand out
        // queued frames, and a helper that keeps sending could drag out a cancelled batch.
        const TWait wait = waitMs > 0 ? m_link->Process().Next(frame, waitMs) : TWait::twTimeout;
        switch (wait) {
        case TWait::twInterrupted:
            break;
        // A wait can end with cancel time left, when the stall time is the shorter one or the
        // cancel came just as the wait ran out. With a stall time of 1 s and 3 s to cancel, the
        // first wait ends with 2 s left, and the loop waits again.
        case TWait::twTimeout:
            // A cancelled helper out of time is only killed; any other has stalled.
            if (m_cancelled && WaitMs() > 0)
                break;
            m_link->Abandon(m_cancelled ? "no answer to a cancel" : "no answer");
            outcome.End = m_cancelled ? TScanEnd::seCancelled : TScanEnd::seStalled;
            outcome.Detail = m_cancelled ? QString() : StalledText(m_link->StallSeconds());
            ended = true;
            break;
        case TWait::twGone:
            m_link->Abandon();
            outcome.End = TScanEnd::seLost;
            outcome.Detail = LostText();
            ended = true;
            break;
        case TWait::twFrame:
            ended = Take(frame, sink, outcome);
            break;
        }
    }
    outcome.Pages = m_pages;
    // A cancel makes the device report all sorts of errors, or none at all; it was the
    // user's. A batch that ended before the cancel reached it stays done.
    if (m_cancelled && outcome.End != TScanEnd::seDone) {
        // Covers seLost as well, so a helper that dies after a cancel is not reported as an error.
        outcome.End = TScanEnd::seCancelled;
        outcome.Detail.clear();
    } else if (m_stopped && outcome.End == TScanEnd::seStopped) {
        outcome.Detail.clear();
    }
    m_link->Retire();
    return outcome;
}

// Sorts a frame into batch end, progress or page data. A frame that does not fit ends the batch as
// seLost, which overwrites whatever was already put into outcome.
bool TScanHelperDevice::Take(const QByteArray& frame, IScanSink& sink, TScanOutcome& outcome) {
    TFrameReader reader(frame);
    bool fine = false;
    if (reader.Type() == TMessage::mtBatchEnd) {
        const std::int32_t end = reader.Int();
        reader.Int(); // the helper's count of pages; ours is what the sink got
        outcome.Detail = reader.Text();
        // A batch may not end in the middle of a page, and the number must lie within the enum's
        // range before its cast value is used.
        fine = reader.AtEnd() && !m_inPage && end >= static_cast<int>(TScanEnd::seDone) &&
               end <= static_cast<int>(TScanEnd::seFailed);
        outcome.End = static_cast<TScanEnd>(end);
        if (fine)
            return true;
    } else if (reader.Type() == TMessage::mtProgress) {
        const std::int32_t page = reader.Int();
        const std::int32_t percent = reader.Int();
        // Progress may concern only the page after the finished ones: with 2 pages done, page 3 is
        // accepted and page 4 is not.
        fine =
            reader.AtEnd() && page >= 1 && page <= m_pages + 1 && percent >= -1 && percent <= 100;
        if (fine)
            sink.Progress(page, percent);
    } else {
        fine = TakePage(reader, sink);
    }
    if (fine)
        return false;
    m_link->Abandon("a message out of place or damaged");
    outcome.End = TScanEnd::seLost;
    outcome.Detail = LostText();
    return true;
}

// A frame of a page; false when it breaks the protocol.
bool TScanHelperDevice::TakePage(TFrameReader& frame, IScanSink& sink) {
    switch (frame.Type()) {
    case TMessage::mtPageBegin:
        if (m_inPage || !scanner::ReadPageHeader(frame, m_header))
            return false;
        m_inPage = true;
        m_rows.clear();
        return true;
    case TMessage::mtPageData: {
        const QByteArray part = frame.Bytes();
        // Checked before appending, so m_rows never outgrows the announced size: with 8 bytes
        // announced and 5 received, a part of 4 is refused.
        if (!m_inPage || !frame.AtEnd() || m_rows.size() + part.size() > m_header.Bytes())
            return false;
        m_rows.append(part);
        return true;
    }
    case TMessage::mtPageEnd: {
        // A page that ends short of its announced size is refused as well, so no partly filled
        // image reaches the sink.
        if (!m_inPage || !frame.AtEnd() || m_rows.size() != m_header.Bytes())
            return false;
        m_inPage = false;
        const QImage image = ScanPageImage(m_header, m_rows);
        // The image has its own copy, so the raw rows need not take up memory while the sink
        // works.
        m_rows.clear();
        if (image.isNull())
            return false;
        ++m_pages;
        const bool more = sink.Page(image);
        m_stopped = !more;
        // Each page given to the sink is answered, with false after a refusal or a cancel. A
        // refusal does not leave the loop in Scan: the helper still has to send its mtBatchEnd,
        // which brings the outcome.
        m_link->Send(TFrameWriter(TMessage::mtContinue).Flag(more && !m_cancelled));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// ---- the source ----------------------------------------------------------------------------

QString ScanHelperProgram() {
    // An absolute path beside the running program; the application object must exist by then.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/folivo-scan");
}

int ScanStallSeconds() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("FOLIVO_SCAN_STALL_SECONDS", &ok);
    // Unset, not a number or outside 1 to 3600 gives 30; so "0" and "4000" both mean 30 seconds.
    return ok && seconds >= 1 && seconds <= 3600 ? seconds : 30;
}

// The limits keep every wait positive, and the stall time in milliseconds, at most 3600000, within
// an int.
TScanHelperSource::TScanHelperSource(QString program, int stallSeconds, int cancelMs)
    : m_program(std::move(program)), m_stallSeconds(std::clamp(stallSeconds, 1, 3600)),
      m_cancelMs(std::max(cancelMs, 1)) {}

TScanHelperSource::~TScanHelperSource() = default;

// Gives null when the helper does not answer, answers with a wrong or damaged hello, or reports
// that it could not start. In the last case the link is freed on return, and its destructor may
// wait for the process to end.
std::shared_ptr<THelperLink> TScanHelperSource::Launch() {
    auto link = std::make_shared<THelperLink>(m_program, m_stallSeconds, m_cancelMs);
    TFrameWriter hello(TMessage::mtHello);
    scanner::WriteHello(hello);
    try {
        TFrameReader answer = link->Request(hello, TMessage::mtHello);
        const bool ours = answer.Type() == TMessage::mtHello && scanner::ReadHello(answer);
        const bool started = answer.Flag();
        if (!ours || !answer.AtEnd()) {
            link->Abandon();
            return nullptr;
        }
        return started ? link : nullptr;
    } catch (const ScannerException&) {
        return nullptr; // no helper, or one that does not answer
    }
}

bool TScanHelperSource::Start() {
    if (!m_helper || m_helper->Spent())
        m_helper = Launch();
    return m_helper != nullptr;
}

// Replaces a helper used up by a batch or a failure, so Devices and Open work again after a scan
// without another Start. Unlike Start, it raises when the launch fails.
std::shared_ptr<THelperLink> TScanHelperSource::Helper() {
    if (!m_helper || m_helper->Spent())
        m_helper = Launch();
    if (!m_helper)
        throw ScannerException(LostText());
    return m_helper;
}

QList<TScannerInfo> TScanHelperSource::Devices() {
    std::shared_ptr<THelperLink> helper = Helper();
    TFrameReader answer =
        helper->Request(TFrameWriter(TMessage::mtListDevices), TMessage::mtDevices);
    QList<TScannerInfo> devices;
    if (answer.Type() != TMessage::mtDevices || !scanner::ReadDevices(answer, devices))
        helper->Fail(LostText());
    return devices;
}

std::unique_ptr<IScanDevice> TScanHelperSource::Open(const QString& name) {
    std::shared_ptr<THelperLink> helper = Helper();
    TFrameReader answer =
        helper->Request(TFrameWriter(TMessage::mtOpen).Text(name), TMessage::mtOpened);
    // An mtOpened with bytes left over falls through and is rejected by the type check below.
    if (answer.Type() == TMessage::mtOpened && answer.AtEnd())
        return std::make_unique<TScanHelperDevice>(helper);
    // The fields are read before the type is checked, because AtEnd can only hold once they are
    // consumed. A proper mtError leaves the helper running, so another Open can use it.
    answer.Int(); // the error's code: an open that failed, whatever the reason
    const QString detail = answer.Text();
    if (answer.Type() != TMessage::mtError || !answer.AtEnd())
        helper->Fail(LostText());
    throw ScannerException(lang::XlmFormat(
        XLM_MSG("TScanHelperSource", "CanNotOpen", "Can not open the scanner %s: %s"),
        {name, detail}));
}

QImage ScanPageImage(const scanner::TPageHeader& header, const QByteArray& rows) {
    // The size must match exactly, since the copy below reads Height full rows without further
    // checks.
    if (header.Bytes() <= 0 || rows.size() != header.Bytes())
        return {};
    QImage image(header.Width, header.Height,
                 header.Channels == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    if (image.isNull())
        return {};
    const std::size_t stride = static_cast<std::size_t>(header.Width) * header.Channels;
    // Copied row by row because QImage pads its lines to 4 bytes: a gray page 5 pixels wide has 5
    // bytes per row in rows but 8 in the image, and a single copy would shift each line.
    for (int y = 0; y < header.Height; ++y)
        std::memcpy(image.scanLine(y), rows.constData() + y * stride, stride);
    // Line art arrives with 8 bits per sample like the rest; a plain threshold makes it 1-bit
    // without a dither pattern.
    if (header.LineArt)
        return image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    return image;
}

} // namespace folivo::editor
