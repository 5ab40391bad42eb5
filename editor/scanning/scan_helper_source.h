// The editor's scanners, through the scanner helper `folivo-scan` of the program folder
// (scanner/scan_protocol.h): the only process that loads libsane. TScanHelperSource starts
// one helper and asks it for devices; each opened device scans through that helper.
//
// A helper scans one batch and is then let go: a cancelled page may have left a lock held
// inside it (see scanner/sane_source.h). The next request starts a fresh one. Every wait for
// the helper ends: a helper that sends nothing for the stall time is killed (a request then
// raises, a batch ends with seStalled), one that ends, crashes or writes what the protocol
// does not allow is a message (seLost), and one that does not end a cancelled batch within
// kCancelMs is killed. Pages handed to the sink before stay handed over.
//
// Threading as in scan_source.h.
#pragma once

#include "editor/scanning/scan_source.h"

#include <memory>

namespace folivo::editor {

// <program folder>/folivo-scan: the only helper the editor starts.
QString ScanHelperProgram();
// How long a scanner may send nothing before it counts as stalled: FOLIVO_SCAN_STALL_SECONDS
// (1 to 3600) when set, else 30.
int ScanStallSeconds();

class THelperLink;

class TScanHelperSource : public IScanSource {
public:
    // cancelMs: how long a cancelled batch may take to end before its helper is killed.
    explicit TScanHelperSource(QString program = ScanHelperProgram(),
                               int stallSeconds = ScanStallSeconds(), int cancelMs = kCancelMs);
    ~TScanHelperSource() override;

    bool Start() override;
    QList<TScannerInfo> Devices() override;
    std::unique_ptr<IScanDevice> Open(const QString& name) override;

    static constexpr int kCancelMs = 3000;

private:
    // The running helper, or a fresh one; raises ScannerException when none answers.
    std::shared_ptr<THelperLink> Helper();
    // A new helper after its greeting; nullptr when it does not answer or SANE did not start.
    std::shared_ptr<THelperLink> Launch();

    QString m_program;
    int m_stallSeconds;
    int m_cancelMs;
    std::shared_ptr<THelperLink> m_helper;
};

// A page as the helper sent it (rows of header.Bytes() bytes): Format_Grayscale8,
// Format_RGB888, or Format_Mono for line art; null when no memory is left.
QImage ScanPageImage(const scanner::TPageHeader& header, const QByteArray& rows);

} // namespace folivo::editor
