// A stand-in for folivo-scan that speaks the helper protocol honestly up to one page, then
// misbehaves as FOLIVO_FAKE_SCAN says: "stall" (sends half of the second page, then nothing
// more, and hears no cancel), "crash" (dies after half of the second page), "garbage" (a
// frame length no helper may send), "overrun" (more rows than the page announced). Tests
// only; never shipped.
#include "scanner/scan_protocol.h"

#include <QByteArray>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

using namespace folivo::scanner;

namespace {

void Put(const QByteArray& data) {
    for (qsizetype at = 0; at < data.size();) {
        const ssize_t n = write(STDOUT_FILENO, data.constData() + at, data.size() - at);
        if (n <= 0)
            std::_Exit(0);
        at += n;
    }
}

void Send(const TFrameWriter& frame) {
    Put(frame.Finish());
}

// The next request's body; ends the program with its input.
QByteArray Next() {
    static TFrameSplitter splitter;
    for (;;) {
        if (auto frame = splitter.Next())
            return *frame;
        char buffer[4096];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0 || splitter.Damaged())
            std::_Exit(0);
        splitter.Feed(buffer, n);
    }
}

[[noreturn]] void Stall() {
    for (;;)
        pause();
}

const TPageHeader kHeader{4, 2, 1, false};

void SendPageBegin() {
    TFrameWriter begin(TMessage::mtPageBegin);
    WritePageHeader(begin, kHeader);
    Send(begin);
}

void SendRows(std::int64_t bytes) {
    const QByteArray rows(static_cast<qsizetype>(bytes), '\x80');
    Send(TFrameWriter(TMessage::mtPageData).Bytes(rows.constData(), rows.size()));
}

void SendPage(std::int32_t rowsExtra) {
    SendPageBegin();
    SendRows(kHeader.Bytes() + rowsExtra);
    Send(TFrameWriter(TMessage::mtPageEnd));
}

void Batch(const QByteArray& mode) {
    Send(TFrameWriter(TMessage::mtProgress).Int(1).Int(0));
    SendPage(0);
    if (TFrameReader(Next()).Type() != TMessage::mtContinue)
        return;
    Send(TFrameWriter(TMessage::mtProgress).Int(2).Int(10));
    if (mode == "crash" || mode == "stall") {
        SendPageBegin();
        SendRows(kHeader.Bytes() / 2);
        Send(TFrameWriter(TMessage::mtProgress).Int(2).Int(50));
    }
    if (mode == "crash")
        std::abort();
    if (mode == "garbage")
        Put(QByteArray("\xff\xff\xff\x7f garbage", 12));
    if (mode == "overrun")
        SendPage(1);
    Stall();
}

} // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    const QByteArray mode = qgetenv("FOLIVO_FAKE_SCAN");
    for (;;) {
        TFrameReader request(Next());
        switch (request.Type()) {
        case TMessage::mtHello: {
            TFrameWriter answer(TMessage::mtHello);
            WriteHello(answer);
            Send(answer.Flag(true));
            break;
        }
        case TMessage::mtListDevices: {
            TFrameWriter answer(TMessage::mtDevices);
            WriteDevices(answer, {TScannerInfo{"fake:0", "Fake", "Scanner", "stand-in"}});
            Send(answer);
            break;
        }
        case TMessage::mtOpen:
            Send(TFrameWriter(TMessage::mtOpened));
            break;
        case TMessage::mtGetChoices: {
            TFrameWriter answer(TMessage::mtChoices);
            WriteChoices(answer, TScanChoices());
            Send(answer);
            break;
        }
        case TMessage::mtSetOption:
            Send(TFrameWriter(TMessage::mtOptionSet).Flag(true));
            break;
        case TMessage::mtStart:
            Batch(mode);
            break;
        default:
            break;
        }
    }
}
