/*
 * Drives a scanner through the SANE library and turns its raw data into whole pages of 8-bit gray
 * or RGB rows. TSaneSource starts the library, lists devices and opens one as a TSaneDevice, whose
 * Scan loops over pages; ReadPage collects a page's frames through ReadFrame, and a TPageAssembler
 * cuts the byte stream into lines and stores them. Finished pages, progress and the question
 * whether to cancel all go through the caller's IPageSink. Start must succeed before devices can
 * be listed or opened, and an opened device must be gone before its source is destroyed.
 */
#include "scanner/sane_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sane/saneopts.h>

namespace folivo::scanner {

namespace {

QString StatusText(SANE_Status status) {
    return QString::fromUtf8(sane_strstatus(status));
}

// A feeder scans until it runs empty; anything else (flatbed, transparency unit) scans one
// page. Backends name their feeders "ADF", "ADF Duplex", "Automatic Document Feeder" and
// the like.
bool IsFeeder(const QString& source) {
    return source.contains(QLatin1String("ADF"), Qt::CaseInsensitive) ||
           source.contains(QLatin1String("Feeder"), Qt::CaseInsensitive) ||
           source.contains(QLatin1String("Duplex"), Qt::CaseInsensitive);
}

// The resolutions offered for a range: the usual steps that the range and its quantisation
// allow, or its ends when none does.
QList<int> ResolutionsInRange(double min, double max, double quant) {
    QList<int> values;
    for (int dpi : {50, 75, 100, 150, 200, 240, 300, 400, 600, 1200, 2400, 4800}) {
        if (dpi < min || dpi > max)
            continue;
        // Steps count from min, not from zero: with min 50 and quant 100, 150 passes and 100 does
        // not. A quant of 0 means no steps, and the small tolerance absorbs rounding in
        // fixed-point values.
        if (quant > 0 && std::fmod(dpi - min, quant) > 1e-6)
            continue;
        values << dpi;
    }
    if (values.isEmpty()) {
        // For a range of 10 to 40 no usual step fits, and the result is 10 and 40. Rounding min up
        // and cutting max down keeps fractions from leading outside the range.
        values << static_cast<int>(std::ceil(min));
        if (static_cast<int>(max) > values.front())
            values << static_cast<int>(max);
    }
    return values;
}

// fkChannel covers the red, green and blue frames alike; m_channel says which colour the current
// one carries.
enum class TFrameKind { fkGray, fkRgb, fkChannel };

// Collects the frames of one page: each line of raw samples is turned into 8-bit samples as
// it completes (so a 16-bit page never sits in memory twice), into gray or RGB rows.
// Sizes are checked before anything is allocated; a frame that overruns what its header
// announced, or a header this reader cannot take, makes the page damaged.
class TPageAssembler {
public:
    // False when the header cannot be taken; the page is then given up.
    bool BeginFrame(const SANE_Parameters& p);
    // False when the page grows beyond kMaxScanBytes.
    bool Add(const std::uint8_t* data, std::size_t length);
    bool EndFrame();
    // 0..100 over all frames of the page, -1 while the length is unknown.
    int Percent() const;
    // Moves the page into page; false when it has no rows.
    bool Take(TScanPage& page);

private:
    bool StoreLine();

    // Header of the current frame; replaced by each BeginFrame.
    SANE_Parameters m_p{};
    TFrameKind m_kind = TFrameKind::fkGray;
    int m_channel = 0; // for fkChannel: 0 red, 1 green, 2 blue
    int m_frames = 0;  // frames begun
    int m_width = 0;   // of the page (the first frame)
    int m_outChannels = 1;
    bool m_lineArt = false;
    std::size_t m_rawLine = 0; // bytes of samples in a raw line (bytes_per_line may pad)
    // One raw line with its padding, bytes_per_line long. It lives across calls of Add because a
    // read may end in the middle of a line.
    std::vector<std::uint8_t> m_line;
    std::size_t m_lineFill = 0;
    int m_frameRows = 0; // rows of the current frame so far
    int m_rows = 0;      // rows of the page
    // Raw bytes received over all frames, including padding and lines that are dropped, so an
    // endless stream is stopped as well.
    std::int64_t m_rawBytes = 0;
    std::vector<std::uint8_t> m_out; // m_rows rows of m_width * m_outChannels bytes
    // The current line after conversion to 8 bits, one byte per sample.
    std::vector<std::uint8_t> m_converted;
};

bool TPageAssembler::BeginFrame(const SANE_Parameters& p) {
    const bool first = m_frames == 0;
    TFrameKind kind;
    switch (p.format) {
    case SANE_FRAME_GRAY:
        kind = TFrameKind::fkGray;
        break;
    case SANE_FRAME_RGB:
        kind = TFrameKind::fkRgb;
        break;
    case SANE_FRAME_RED:
    case SANE_FRAME_GREEN:
    case SANE_FRAME_BLUE:
        kind = TFrameKind::fkChannel;
        break;
    default:
        return false;
    }
    // lines is -1 when the device does not know the length in advance, as with a hand scanner. The
    // upper limits of 1048576 keep the products below within 64 bits, and the frame count stops a
    // device that never announces its last frame.
    if ((p.depth != 1 && p.depth != 8 && p.depth != 16) || p.pixels_per_line <= 0 ||
        p.pixels_per_line > (1 << 20) || p.lines < -1 || p.lines > (1 << 20) || m_frames >= 3)
        return false;
    // Only single-channel frames make a page of several frames, one for each colour.
    if (!first && (kind != TFrameKind::fkChannel || m_kind != TFrameKind::fkChannel ||
                   p.pixels_per_line != m_width))
        return false;
    const int channels = kind == TFrameKind::fkRgb ? 3 : 1;
    // Rounded up to whole bytes: 2550 one-bit pixels need (2550 + 7) / 8 = 319 bytes, the last one
    // partly used.
    m_rawLine = (static_cast<std::size_t>(p.pixels_per_line) * channels * p.depth + 7) / 8;
    if (p.bytes_per_line < 0 || static_cast<std::size_t>(p.bytes_per_line) < m_rawLine ||
        p.bytes_per_line > (1 << 26))
        return false;
    if (p.lines > 0 && std::int64_t(p.lines) * p.bytes_per_line > kMaxScanBytes)
        return false;
    m_p = p;
    m_kind = kind;
    // Has a meaning only for fkChannel; gray and RGB frames also get 2 here, but StoreLine does
    // not look at it for them.
    m_channel = p.format == SANE_FRAME_RED ? 0 : p.format == SANE_FRAME_GREEN ? 1 : 2;
    if (first) {
        m_width = p.pixels_per_line;
        // A page that starts with a colour frame is laid out as RGB at once; the bytes of the
        // other two colours stay 0 until their frames arrive.
        m_outChannels = kind == TFrameKind::fkGray ? 1 : 3;
        m_lineArt = kind == TFrameKind::fkGray && p.depth == 1;
        if (p.lines > 0) {
            // Checked apart from the raw size, because one-bit samples take a whole byte each in
            // the output.
            const std::int64_t out = std::int64_t(p.lines) * m_width * m_outChannels;
            if (out > kMaxScanBytes)
                return false;
            // Reserved up front so that adding line after line does not copy the page again and
            // again.
            m_out.reserve(static_cast<std::size_t>(out));
        }
    }
    // Never empty, since bytes_per_line is at least m_rawLine and that is at least 1; the loop in
    // Add relies on this to move forward.
    m_line.assign(static_cast<std::size_t>(p.bytes_per_line), 0);
    m_converted.assign(static_cast<std::size_t>(p.pixels_per_line) * channels, 0);
    // Back to the top of the page: the next colour frame fills in the rows the first one created.
    m_lineFill = 0;
    m_frameRows = 0;
    ++m_frames;
    return true;
}

bool TPageAssembler::Add(const std::uint8_t* data, std::size_t length) {
    m_rawBytes += static_cast<std::int64_t>(length);
    if (m_rawBytes > kMaxScanBytes)
        return false;
    while (length > 0) {
        // Takes what is left of the current line at most. With lines of 300 bytes, 250 already
        // there and 100 arriving, 50 complete the line and the other 50 begin the next.
        const std::size_t take = std::min(length, m_line.size() - m_lineFill);
        std::memcpy(m_line.data() + m_lineFill, data, take);
        m_lineFill += take;
        data += take;
        length -= take;
        if (m_lineFill == m_line.size()) {
            m_lineFill = 0;
            // Lines beyond the announced count are dropped, never stored.
            if ((m_p.lines < 0 || m_frameRows < m_p.lines) && !StoreLine())
                return false;
        }
    }
    return true;
}

// Converts the complete line in m_line and writes it to row m_frameRows of the page. The first
// frame adds a row for each line; later colour frames reuse these rows and add new ones only if
// they run longer.
bool TPageAssembler::StoreLine() {
    const int channels = m_kind == TFrameKind::fkRgb ? 3 : 1;
    // The count comes from the page width, so padding at the end of the raw line is left out.
    // Inversion is limited to one-bit gray, where a set bit means black.
    ScanLineTo8Bit(m_line.data(), m_width * channels, m_p.depth,
                   m_kind == TFrameKind::fkGray && m_p.depth == 1, m_converted.data());
    const std::size_t stride = static_cast<std::size_t>(m_width) * m_outChannels;
    if (m_frameRows >= m_rows) {
        // Line art grows eightfold here: the raw limit alone does not bound it.
        if (static_cast<std::int64_t>(m_out.size() + stride) > kMaxScanBytes)
            return false;
        m_out.resize(m_out.size() + stride, 0);
        ++m_rows;
    }
    // Fetched after the resize, which may have moved the storage.
    std::uint8_t* row = m_out.data() + m_frameRows * stride;
    if (m_kind == TFrameKind::fkChannel) {
        // Writes one colour of each pixel and leaves its neighbours alone: green of pixel 2 goes
        // to byte 2 * 3 + 1 = 7.
        for (int x = 0; x < m_width; ++x)
            row[x * 3 + m_channel] = m_converted[x];
    } else {
        // For gray and RGB frames the converted line is exactly one stride long.
        std::memcpy(row, m_converted.data(), stride);
    }
    ++m_frameRows;
    return true;
}

bool TPageAssembler::EndFrame() {
    // A part line at the end carries no whole row; a page with fewer rows than announced
    // (a feeder that ran short) keeps the rows it got.
    return m_frameRows > 0;
}

int TPageAssembler::Percent() const {
    if (m_p.lines <= 0)
        return -1;
    // A page in single colours is expected to take three frames, each a third of the way.
    const int frames = m_kind == TFrameKind::fkChannel ? 3 : 1;
    const int done = std::min(m_frameRows * 100 / m_p.lines, 100);
    // Halfway through the second of three frames this gives (100 + 50) / 3 = 50.
    return std::min(((m_frames - 1) * 100 + done) / frames, 100);
}

// The header is filled in even on failure, so page is valid only when true is returned. The rows
// are moved out, which makes an assembler good for one page.
bool TPageAssembler::Take(TScanPage& page) {
    page.Header = TPageHeader{m_width, m_rows, m_outChannels, m_lineArt};
    if (m_rows <= 0 || page.Header.Bytes() != static_cast<std::int64_t>(m_out.size()))
        return false;
    page.Rows = std::move(m_out);
    m_out.clear();
    return true;
}

// Empty when the option has no list of strings or cannot be set, so a fixed value is not offered
// as a choice. The list ends with a null pointer.
QStringList StringChoices(const SANE_Option_Descriptor& d) {
    QStringList list;
    if (d.type == SANE_TYPE_STRING && d.constraint_type == SANE_CONSTRAINT_STRING_LIST &&
        SANE_OPTION_IS_SETTABLE(d.cap))
        for (const SANE_String_Const* s = d.constraint.string_list; s && *s; ++s)
            list << QString::fromUtf8(*s);
    return list;
}

// Statuses without an ending of their own count as failed, among them the SANE_STATUS_INVAL that
// ReadFrame sets for data it cannot take.
TScanEnd EndOf(SANE_Status status) {
    switch (status) {
    case SANE_STATUS_NO_DOCS:
        return TScanEnd::seNoDocuments;
    case SANE_STATUS_JAMMED:
        return TScanEnd::seJammed;
    case SANE_STATUS_CANCELLED:
        return TScanEnd::seCancelled;
    default:
        return TScanEnd::seFailed;
    }
}

// One frame from sane_start to the end of its data. False with the device's status when it
// failed or the sink cancelled (SANE_STATUS_CANCELLED); a frame this reader cannot take ends
// with SANE_STATUS_INVAL.
bool ReadFrame(SANE_Handle handle, IPageSink& sink, int pageNumber, TPageAssembler& page,
               SANE_Parameters& p, SANE_Status& status) {
    status = sane_start(handle);
    if (status != SANE_STATUS_GOOD)
        return false;
    status = sane_get_parameters(handle, &p);
    if (status != SANE_STATUS_GOOD)
        return false;
    // Set ahead for the return just below, where the device itself reported no error.
    status = SANE_STATUS_INVAL;
    if (!page.BeginFrame(p))
        return false;
    std::vector<SANE_Byte> buffer(64 * 1024);
    for (;;) {
        // Asked before each read, so a cancel takes effect once the read in progress returns.
        if (sink.Cancelled()) {
            status = SANE_STATUS_CANCELLED;
            return false;
        }
        SANE_Int length = 0;
        status = sane_read(handle, buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
        // The regular end of a frame, not an error.
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD)
            return false;
        // The length is checked before the cast, which would turn a negative number into a huge
        // one. A length of 0 is allowed and adds nothing.
        if (length < 0 || length > static_cast<SANE_Int>(buffer.size()) ||
            !page.Add(buffer.data(), static_cast<std::size_t>(length))) {
            status = SANE_STATUS_INVAL;
            return false;
        }
        // Reported even when the percentage stands still or is -1, so the sink hears from every
        // successful read.
        sink.Progress(pageNumber, page.Percent());
    }
    // A frame that ended without one complete row counts as unusable.
    status = page.EndFrame() ? SANE_STATUS_GOOD : SANE_STATUS_INVAL;
    return status == SANE_STATUS_GOOD;
}

} // namespace

// The device owns its handle; closing it here ends its use for good.
TSaneDevice::~TSaneDevice() {
    sane_close(m_handle);
}

// Returns the option's number, or -1 when it is missing or inactive at the moment. The number and
// descriptor are looked up anew by each caller, since setting one option may switch others on or
// off. On -1 the descriptor is left untouched.
int TSaneDevice::FindOption(const char* name, const SANE_Option_Descriptor** descriptor) const {
    // Option 0 holds the number of options and has no name to match. A null descriptor marks the
    // end.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
        if (d == nullptr)
            return -1;
        if (d->name != nullptr && std::strcmp(d->name, name) == 0) {
            if (!SANE_OPTION_IS_ACTIVE(d->cap))
                return -1;
            if (descriptor != nullptr)
                *descriptor = d;
            return i;
        }
    }
}

QString TSaneDevice::StringValue(int option) const {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, option);
    if (d == nullptr || d->type != SANE_TYPE_STRING || d->size <= 0)
        return {};
    // One byte more than the option's size, so the text ends in a zero even if the backend fills
    // all of its space.
    std::vector<char> buffer(static_cast<std::size_t>(d->size) + 1, '\0');
    if (sane_control_option(m_handle, option, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) !=
        SANE_STATUS_GOOD)
        return {};
    return QString::fromUtf8(buffer.data());
}

void TSaneDevice::ResolutionChoices(TScanChoices& choices) const {
    const SANE_Option_Descriptor* d = nullptr;
    const int option = FindOption(SANE_NAME_SCAN_RESOLUTION, &d);
    // The size check admits a single word only; an array of values would overrun current below.
    if (option < 0 || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) ||
        d->size != sizeof(SANE_Word))
        return;
    // Fixed-point words carry 16 fraction bits: 300 dpi arrives as 19660800 and has to be divided
    // by 65536.
    const auto toDpi = [d](SANE_Word w) {
        return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : static_cast<double>(w);
    };
    SANE_Word current = 0;
    if (sane_control_option(m_handle, option, SANE_ACTION_GET_VALUE, &current, nullptr) ==
        SANE_STATUS_GOOD)
        choices.Resolution = static_cast<int>(std::lround(toDpi(current)));
    // A resolution that can be read but not set is reported as the current value, without a list
    // of choices.
    if (!SANE_OPTION_IS_SETTABLE(d->cap))
        return;
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list != nullptr) {
        // The first word is the count and the values follow it: {3, 75, 150, 300} is read from
        // index 1 to 3. The clamp bounds the loop if the count is negative or very large.
        const SANE_Word count = std::clamp<SANE_Word>(d->constraint.word_list[0], 0, 1000);
        for (SANE_Word i = 1; i <= count; ++i)
            choices.Resolutions << static_cast<int>(std::lround(toDpi(d->constraint.word_list[i])));
    } else if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range != nullptr) {
        const SANE_Range& r = *d->constraint.range;
        choices.Resolutions = ResolutionsInRange(toDpi(r.min), toDpi(r.max), toDpi(r.quant));
    }
    // The current value may lie between the usual steps, such as 360 dpi, and must still be in the
    // list to be shown as selected.
    if (choices.Resolution > 0 && !choices.Resolutions.contains(choices.Resolution))
        choices.Resolutions << choices.Resolution;
    // Sorting comes first because std::unique removes only neighbouring duplicates, which rounding
    // to whole dpi can produce.
    std::sort(choices.Resolutions.begin(), choices.Resolutions.end());
    choices.Resolutions.erase(std::unique(choices.Resolutions.begin(), choices.Resolutions.end()),
                              choices.Resolutions.end());
}

// A missing or inactive option leaves its list and current value as they were constructed.
TScanChoices TSaneDevice::Choices() const {
    TScanChoices choices;
    const SANE_Option_Descriptor* d = nullptr;
    int option = FindOption(SANE_NAME_SCAN_MODE, &d);
    if (option >= 0) {
        choices.Modes = StringChoices(*d);
        choices.Mode = StringValue(option);
    }
    option = FindOption(SANE_NAME_SCAN_SOURCE, &d);
    if (option >= 0) {
        choices.Sources = StringChoices(*d);
        choices.Source = StringValue(option);
    }
    ResolutionChoices(choices);
    return choices;
}

bool TSaneDevice::SetOption(const QString& name, const QVariant& value) {
    const SANE_Option_Descriptor* d = nullptr;
    const QByteArray key = name.toUtf8();
    const int option = FindOption(key.constData(), &d);
    if (option < 0 || !SANE_OPTION_IS_SETTABLE(d->cap))
        return false;
    SANE_Int info = 0;
    // Stays in place for option types that neither branch handles, so these return false.
    SANE_Status status = SANE_STATUS_INVAL;
    if (d->type == SANE_TYPE_STRING) {
        const QByteArray text = value.toString().toUtf8();
        // Counted in UTF-8 bytes with room for the closing zero: an option of size 8 takes at most
        // 7 bytes.
        if (d->size <= 0 || text.size() >= d->size)
            return false;
        // The full size is passed, zero-filled, because the backend may read all of it; the zeros
        // also end the text.
        std::vector<char> buffer(static_cast<std::size_t>(d->size), '\0');
        std::memcpy(buffer.data(), text.constData(), static_cast<std::size_t>(text.size()));
        status = sane_control_option(m_handle, option, SANE_ACTION_SET_VALUE, buffer.data(), &info);
    } else if ((d->type == SANE_TYPE_BOOL || d->type == SANE_TYPE_INT ||
                d->type == SANE_TYPE_FIXED) &&
               d->size == sizeof(SANE_Word)) {
        // One word carries all three types: booleans become SANE_TRUE or SANE_FALSE, and
        // fixed-point values are scaled by SANE_FIX.
        SANE_Word word = d->type == SANE_TYPE_BOOL    ? (value.toBool() ? SANE_TRUE : SANE_FALSE)
                         : d->type == SANE_TYPE_FIXED ? SANE_FIX(value.toDouble())
                                                      : value.toInt();
        status = sane_control_option(m_handle, option, SANE_ACTION_SET_VALUE, &word, &info);
    }
    return status == SANE_STATUS_GOOD;
}

// Fills page and returns true, or sets the ending and its text in outcome and returns false. The
// assembler lives for one page, so nothing carries over from a failed one.
bool TSaneDevice::ReadPage(IPageSink& sink, int pageNumber, TScanPage& page,
                           TScanOutcome& outcome) {
    TPageAssembler assembler;
    SANE_Parameters p{};
    // Gray and RGB pages come in one frame, pages in single colours in up to three; last_frame
    // tells when to stop. A fourth frame is refused by BeginFrame, which ends the loop through
    // ReadFrame.
    do {
        SANE_Status status = SANE_STATUS_GOOD;
        if (!ReadFrame(m_handle, sink, pageNumber, assembler, p, status)) {
            outcome.Detail = StatusText(status);
            outcome.End = EndOf(status);
            return false;
        }
    } while (!p.last_frame);
    if (!assembler.Take(page)) {
        outcome.End = TScanEnd::seFailed;
        outcome.Detail = StatusText(SANE_STATUS_NO_MEM);
        return false;
    }
    return true;
}

TScanOutcome TSaneDevice::Scan(IPageSink& sink) {
    const int source = FindOption(SANE_NAME_SCAN_SOURCE);
    // Decided once before the first page; without a source option the device is treated as
    // scanning single pages.
    const bool feeder = source >= 0 && IsFeeder(StringValue(source));
    TScanOutcome outcome;
    for (;;) {
        if (sink.Cancelled()) {
            outcome.End = TScanEnd::seCancelled;
            break;
        }
        // Announces the page before sane_start, which may take a while to return.
        sink.Progress(outcome.Pages + 1, 0);
        TScanPage page;
        if (!ReadPage(sink, outcome.Pages + 1, page, outcome)) {
            // A feeder that runs empty after its pages ends the batch as it should.
            if (outcome.End == TScanEnd::seNoDocuments && outcome.Pages > 0) {
                outcome.End = TScanEnd::seDone;
                outcome.Detail.clear();
            }
            break;
        }
        // Counted before the sink is asked, so a page after which the sink stops the batch is
        // included.
        ++outcome.Pages;
        if (!sink.Page(page)) {
            outcome.End = TScanEnd::seStopped;
            break;
        }
        if (!feeder)
            break;
    }
    // A cancel makes the device report all sorts of errors; it was the user's.
    if (sink.Cancelled() && outcome.End != TScanEnd::seDone && outcome.End != TScanEnd::seStopped) {
        outcome.End = TScanEnd::seCancelled;
        outcome.Detail.clear();
    }
    sane_cancel(m_handle); // ends the batch, and the page in progress, in every case
    return outcome;
}

// sane_exit runs only after a successful sane_init. It also closes handles that are still open, so
// TSaneDevice objects have to be destroyed before this.
TSaneSource::~TSaneSource() {
    if (m_started)
        sane_exit();
}

// Calling it again after a success does nothing; after a failure it tries once more.
bool TSaneSource::Start() {
    if (!m_started) {
        SANE_Int version = 0;
        m_started = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    return m_started;
}

QList<TScannerInfo> TSaneSource::Devices() {
    QList<TScannerInfo> devices;
    if (!m_started)
        return devices;
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for devices on the network too, not just local ones.
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || list == nullptr)
        return devices;
    for (int i = 0; list[i] != nullptr; ++i) {
        const SANE_Device& d = *list[i];
        // Copies the text, because the list belongs to the library and lasts only until the next
        // query or sane_exit. Null strings become empty ones.
        const auto text = [](const char* s) { return s ? QString::fromUtf8(s) : QString(); };
        devices << TScannerInfo{text(d.name), text(d.vendor), text(d.model), text(d.type)};
    }
    return devices;
}

// Returns null with the reason in error when the library is not started or the device does not
// open. On success the handle passes to the new TSaneDevice, which closes it.
std::unique_ptr<TSaneDevice> TSaneSource::Open(const QString& name, QString& error) {
    SANE_Handle handle = nullptr;
    const SANE_Status status =
        m_started ? sane_open(name.toUtf8().constData(), &handle) : SANE_STATUS_INVAL;
    if (status != SANE_STATUS_GOOD || handle == nullptr) {
        error = StatusText(status);
        return nullptr;
    }
    return std::make_unique<TSaneDevice>(handle);
}

// src must hold all samples at the given depth and dst one byte for each. inverted matters for
// one-bit data only.
void ScanLineTo8Bit(const std::uint8_t* src, int samples, int depth, bool inverted,
                    std::uint8_t* dst) {
    if (depth == 8) {
        std::memcpy(dst, src, static_cast<std::size_t>(samples));
    } else if (depth == 16) {
        for (int i = 0; i < samples; ++i) {
            std::uint16_t v;
            std::memcpy(&v, src + 2 * i, 2); // the machine's byte order
            // Keeps the high byte: 0x1234 becomes 0x12.
            dst[i] = static_cast<std::uint8_t>(v >> 8);
        }
    } else {
        const std::uint8_t on = inverted ? 0 : 255;
        // Bits are read from the highest down: 0xA0 has bits 0 and 2 set, so with inverted the
        // first samples are 0, 255, 0, 255.
        for (int i = 0; i < samples; ++i)
            dst[i] = (src[i >> 3] >> (7 - (i & 7))) & 1 ? on : static_cast<std::uint8_t>(~on);
    }
}

} // namespace folivo::scanner
