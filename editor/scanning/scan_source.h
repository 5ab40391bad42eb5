// Scanners, as the scanner import sees them: a source of devices (IScanSource) and an open
// device that scans batches of pages (IScanDevice). TScanHelperSource
// (scan_helper_source.h) drives them through the scanner helper process; tests may put any
// other source behind the interface. The facts both sides share (TScannerInfo,
// TScanChoices, TScanEnd, TScanOutcome) are the helper protocol's (scanner/scan_protocol.h).
//
// A batch is one page from a flatbed, or every page the document feeder holds. Each page
// arrives complete as one 8-bit image (gray, colour or 1-bit line art) through the sink, in
// order, before the next page is scanned; the batch ends when the feeder is empty, the
// device reports an error (jam, device gone), Cancel is called, the sink refuses a page, the
// scanner sends nothing for the stall time, or the helper is lost.
//
// Threading: Start, Devices, Open, Choices, Apply and SetOption on one thread at a time (the
// import calls Devices and Scan on a worker, the rest on the user-interface thread, never
// two at once; the sink may call SetOption between pages); Cancel from any thread while Scan
// runs.
#pragma once

#include "scanner/scan_protocol.h"

#include <QImage>
#include <QString>
#include <QVariant>
#include <memory>
#include <stdexcept>

namespace folivo::editor {

using scanner::TScanChoices;
using scanner::TScanEnd;
using scanner::TScannerInfo;
using scanner::TScanOutcome;

// Raised by the scanner layer; the message is the user-visible text.
class ScannerException : public std::runtime_error {
public:
    explicit ScannerException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

class IScanSink {
public:
    virtual ~IScanSink() = default;
    // A scanned page; false stops the batch (seStopped).
    virtual bool Page(const QImage& image) = 0;
    // Page (from 1) in progress and how much of it has arrived (0..100, or -1 when the
    // device does not know the page's length).
    virtual void Progress(int page, int percent) = 0;
};

class IScanDevice {
public:
    virtual ~IScanDevice() = default;
    virtual TScanChoices Choices() = 0;
    // Sets the chosen mode, resolution and source (empty or 0: left as it is); raises
    // ScannerException when the device refuses one.
    virtual void Apply(const TScanChoices& choices) = 0;
    // Any option by its name (texts, integers, flags); false when the device has no such
    // option or refuses the value.
    virtual bool SetOption(const QString& name, const QVariant& value) = 0;
    // Scans one batch into sink; never raises for what the device or the helper does. For
    // seStalled and seLost, Detail is the user-visible message.
    virtual TScanOutcome Scan(IScanSink& sink) = 0;
    // Ends the batch (seCancelled) at once; the page in progress is dropped.
    virtual void Cancel() = 0;
};

class IScanSource {
public:
    virtual ~IScanSource() = default;
    // Starts the scanner system; false when it is not installed or does not start.
    virtual bool Start() = 0;
    // The attached devices (after Start); may take seconds while backends search.
    virtual QList<TScannerInfo> Devices() = 0;
    // Opens a device by name; raises ScannerException with the reason.
    virtual std::unique_ptr<IScanDevice> Open(const QString& name) = 0;
};

} // namespace folivo::editor
