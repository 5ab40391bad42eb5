// Scanners, as the scanner import sees them: a source of devices (IScanSource) and an open
// device that scans batches of pages (IScanDevice). TSaneSource drives them through SANE
// (libsane, started with sane_init); tests may put any other source behind the interface.
//
// A batch is one page from a flatbed, or every page the document feeder holds. Each page
// arrives complete as one 8-bit image (gray, colour or 1-bit line art) through the sink, in
// order, before the next page is scanned; the batch ends when the feeder is empty, the
// device reports an error (jam, device gone), Cancel is called, or the sink refuses a page.
//
// Threading: Start, Devices, Open, Choices, Apply and SetOption on one thread at a time (the
// import calls Devices and Scan on a worker, the rest on the user-interface thread, never
// two at once); Cancel from any thread while Scan runs. SANE is process-wide: sane_init runs
// on the first Start of any TSaneSource and sane_exit when the last one started is freed,
// so SANE_CONFIG_DIR must be set before the first Start.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace folivo::editor {

// Raised by the scanner layer; the message is the user-visible text.
class ScannerException : public std::runtime_error {
public:
    explicit ScannerException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

struct TScannerInfo {
    QString Name; // what Open takes ("test:0", "genesys:libusb:001:004")
    QString Vendor;
    QString Model;
    QString Type;
    // "Vendor Model, type (name)" as the source list shows it.
    QString Caption() const;
};

// The choices of the scan options dialog, read from the device's options. An empty list
// means the device has no such option (or only one value); the current values are what the
// device would scan with.
struct TScanChoices {
    QStringList Modes;
    QString Mode;
    QList<int> Resolutions; // dots per inch, ascending
    int Resolution = 0;
    QStringList Sources;
    QString Source;
};

enum class TScanEnd {
    seDone,        // the flatbed page, or the feeder ran empty after at least one page
    seNoDocuments, // the feeder was empty at the first page
    seJammed,      // the feeder jammed
    seCancelled,   // Cancel was called
    seStopped,     // the sink refused a page
    seFailed       // any other error of the device; Detail says which
};

struct TScanOutcome {
    TScanEnd End = TScanEnd::seDone;
    int Pages = 0;  // pages handed to the sink
    QString Detail; // the device's own words for seFailed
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
    // Any option by its name (strings, integers, booleans); false when the device has no
    // such option or refuses the value.
    virtual bool SetOption(const QString& name, const QVariant& value) = 0;
    // Scans one batch into sink; never raises for what the device reports.
    virtual TScanOutcome Scan(IScanSink& sink) = 0;
    // Ends the batch (seCancelled) before its next page; the page in progress is dropped.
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

class TSaneSource : public IScanSource {
public:
    TSaneSource() = default;
    ~TSaneSource() override;
    TSaneSource(const TSaneSource&) = delete;
    TSaneSource& operator=(const TSaneSource&) = delete;

    bool Start() override;
    QList<TScannerInfo> Devices() override;
    std::unique_ptr<IScanDevice> Open(const QString& name) override;

private:
    bool m_started = false;
};

// The largest page a device may send, in bytes of its raw data: beyond it the page is
// refused as damaged instead of filling the memory.
inline constexpr std::int64_t kMaxScanBytes = std::int64_t(1) << 30;

// Raw SANE samples of one line (depth 1, 8 or 16 bits; 16-bit samples in the machine's byte
// order; 1-bit samples packed from the high bit) as samples of 8 bits each. A set 1-bit
// sample is full intensity, or black when inverted (line art, where 1 is ink).
void ScanLineTo8Bit(const std::uint8_t* src, int samples, int depth, bool inverted,
                    std::uint8_t* dst);

} // namespace folivo::editor
