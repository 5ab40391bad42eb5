// The scanner helper's side of scanning: SANE (libsane, started with sane_init) behind a
// source of devices and an open device that scans batches of pages. Only `folivo-scan` links
// this; the editor reaches it through the helper's messages (scan_protocol.h).
//
// A batch is one page from a flatbed, or every page the document feeder holds. Each page
// arrives complete as 8-bit rows (gray, colour or 1-bit line art as gray) through the sink,
// in order, before the next page is scanned; the batch ends when the feeder is empty, the
// device reports an error (jam, device gone), the sink asks to cancel, or the sink refuses a
// page.
//
// Cancel ends the page in progress at once with sane_cancel. Backends that read on a thread
// of their own (sanei_thread) kill that thread asynchronously then, wherever it is; caught
// inside the C library's message lookup, it leaves that lock held and every later lookup in
// the process waits forever. That is why this runs in a process of its own, which the editor
// ends after a cancelled batch.
//
// Threading: one thread for everything here; SANE is process-wide (sane_init on Start,
// sane_exit when the started source is freed), so SANE_CONFIG_DIR must be set before Start.
#pragma once

#include "scanner/scan_protocol.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <sane/sane.h>
#include <vector>

namespace folivo::scanner {

// One scanned page as it goes to the editor.
struct TScanPage {
    TPageHeader Header;
    std::vector<std::uint8_t> Rows; // Header.Bytes() bytes
};

class IPageSink {
public:
    virtual ~IPageSink() = default;
    // A scanned page; false stops the batch (seStopped).
    virtual bool Page(const TScanPage& page) = 0;
    // Page (from 1) in progress and how much of it has arrived (0..100, or -1 when the
    // device does not know the page's length).
    virtual void Progress(int page, int percent) = 0;
    // True once the batch is to end (asked after every read from the device).
    virtual bool Cancelled() = 0;
};

class TSaneDevice {
public:
    explicit TSaneDevice(SANE_Handle handle) : m_handle(handle) {}
    ~TSaneDevice();
    TSaneDevice(const TSaneDevice&) = delete;
    TSaneDevice& operator=(const TSaneDevice&) = delete;

    TScanChoices Choices() const;
    // Any option by its name (texts, integers, flags); false when the device has no such
    // option or refuses the value.
    bool SetOption(const QString& name, const QVariant& value);
    // Scans one batch into sink; never raises for what the device reports.
    TScanOutcome Scan(IPageSink& sink);

private:
    // The option's number, or -1 when the device has no active option of that name.
    int FindOption(const char* name, const SANE_Option_Descriptor** descriptor = nullptr) const;
    QString StringValue(int option) const;
    void ResolutionChoices(TScanChoices& choices) const;
    bool ReadPage(IPageSink& sink, int pageNumber, TScanPage& page, TScanOutcome& outcome);

    SANE_Handle m_handle;
};

class TSaneSource {
public:
    TSaneSource() = default;
    ~TSaneSource();
    TSaneSource(const TSaneSource&) = delete;
    TSaneSource& operator=(const TSaneSource&) = delete;

    // Starts SANE; false when it does not start.
    bool Start();
    // The attached devices (after Start); may take seconds while backends search.
    QList<TScannerInfo> Devices();
    // Opens a device by name; nullptr with SANE's words in error when it does not open.
    std::unique_ptr<TSaneDevice> Open(const QString& name, QString& error);

private:
    bool m_started = false;
};

// Raw SANE samples of one line (depth 1, 8 or 16 bits; 16-bit samples in the machine's byte
// order; 1-bit samples packed from the high bit) as samples of 8 bits each. A set 1-bit
// sample is full intensity, or black when inverted (line art, where 1 is ink).
void ScanLineTo8Bit(const std::uint8_t* src, int samples, int depth, bool inverted,
                    std::uint8_t* dst);

} // namespace folivo::scanner
