// The messages between the editor and its scanner helper `folivo-scan`, and the scanner
// facts both sides share. The helper is the only process that loads libsane: a backend that
// hangs, crashes or dies holding a C library lock takes the helper with it, never the editor.
//
// The editor starts the helper with pipes for its standard input and output and sends
// requests; the helper answers each one, and during a batch sends progress, pages and the
// batch's end on its own. Closing the helper's input ends it.
//
// Framing, both ways: a 4-byte little-endian length N (1..kMaxFrameBytes), then N bytes: one
// byte of message type, then the fields. Integers are 4-byte little-endian two's complement;
// a flag is one byte, 0 or 1; a text is an integer byte count and that many bytes of UTF-8; a
// list is an integer count and that many entries. Every count is checked against what the
// frame still holds before anything is allocated, and a frame must be used to its last byte:
// anything else is a damaged message, after which the peer is no longer listened to.
//
//   editor -> helper                       helper -> editor
//   mtHello      magic, version            mtHello      magic, version, flag: SANE started
//   mtListDevices                          mtDevices    list of (name, vendor, model, type)
//   mtOpen       name                      mtOpened     (or mtError)
//   mtGetChoices                           mtChoices    TScanChoices (see WriteChoices)
//   mtSetOption  name, value (see below)   mtOptionSet  flag: accepted
//   mtStart                                mtProgress   page, percent   (any number)
//                                          mtPageBegin  width, height, channels, flag: line art
//                                          mtPageData   rows of 8-bit samples (a part)
//                                          mtPageEnd
//   mtContinue   flag: scan on (after each mtPageEnd; mtSetOption may come before it)
//                                          mtBatchEnd   end, pages, detail
//   mtCancel     (during a batch)          mtError      code, detail (a request refused)
//   mtClose      (the device; no answer)
//
// After mtPageEnd the helper waits for mtContinue (or mtCancel) before the next page: the
// feeder does not run ahead of the pages the editor has saved, and a page the editor refuses
// ends the batch there.
// An option value is one byte of kind ('s' text, 'i' integer, 'b' flag) and the value.
// Pages travel as they are saved: rows of width * channels bytes (gray, or red, green, blue),
// top to bottom, in parts of at most kPageChunkBytes; line art is gray rows of 0 and 255.
// Thread: any; the codec keeps no state beyond its objects.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace folivo::scanner {

inline constexpr char kHelloMagic[] = "FolivoScan";
inline constexpr std::int32_t kProtocolVersion = 1;
// The largest frame either side sends or accepts: a part of a page and some slack.
inline constexpr std::int32_t kMaxFrameBytes = 4 << 20;
inline constexpr std::int32_t kPageChunkBytes = 1 << 20;
// The largest page a device may send, in bytes of raw or 8-bit samples: beyond it the page is
// refused as damaged instead of filling the memory.
inline constexpr std::int64_t kMaxScanBytes = std::int64_t(1) << 30;
// The widest and tallest page in pixels.
inline constexpr std::int32_t kMaxPageSide = 1 << 20;

enum class TMessage : std::uint8_t {
    mtHello = 1,
    mtListDevices,
    mtDevices,
    mtOpen,
    mtOpened,
    mtGetChoices,
    mtChoices,
    mtSetOption,
    mtOptionSet,
    mtStart,
    mtProgress,
    mtPageBegin,
    mtPageData,
    mtPageEnd,
    mtBatchEnd,
    mtCancel,
    mtError,
    mtContinue,
    mtClose,
};

// The request the helper refused (mtError), with SANE's words as detail.
enum class TScanError : std::int32_t {
    erOpen = 1,   // the device did not open
    erNotOpen,    // a device request before mtOpen succeeded
    erUnexpected, // a request out of order
};

struct TScannerInfo {
    QString Name; // what mtOpen takes ("test:0", "genesys:libusb:001:004")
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

enum class TScanEnd : std::int32_t {
    seDone,        // the flatbed page, or the feeder ran empty after at least one page
    seNoDocuments, // the feeder was empty at the first page
    seJammed,      // the feeder jammed
    seCancelled,   // Cancel was called
    seStopped,     // the sink refused a page
    seFailed,      // any other error of the device; Detail says which
    // The editor's own ends, never sent by the helper:
    seStalled, // the scanner sent nothing for the stall time
    seLost     // the helper ended, crashed or sent damaged messages
};

struct TScanOutcome {
    TScanEnd End = TScanEnd::seDone;
    int Pages = 0;  // pages handed to the sink
    QString Detail; // the device's own words for seFailed
};

// A page as the helper sends it (mtPageBegin).
struct TPageHeader {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Channels = 1; // 1 gray, 3 red-green-blue
    bool LineArt = false;      // gray rows of 0 and 255, to be kept as 1-bit
    // Bytes of the page's rows; 0 for a header this protocol does not allow.
    std::int64_t Bytes() const;
};

// Builds one frame: the type, the fields, then Finish().
class TFrameWriter {
public:
    explicit TFrameWriter(TMessage type);
    TFrameWriter& Int(std::int32_t value);
    TFrameWriter& Flag(bool value);
    TFrameWriter& Text(const QString& text);
    TFrameWriter& Bytes(const char* data, std::int32_t length);
    TFrameWriter& Value(const QVariant& value);
    // The whole frame with its length in front.
    QByteArray Finish() const;

private:
    QByteArray m_data;
};

// Reads the fields of one received frame; every read checks what is left, and a failed read
// makes every later one fail (Ok() false) with zero values.
class TFrameReader {
public:
    // body: the frame without its length, type byte first.
    explicit TFrameReader(QByteArray body);
    TMessage Type() const { return m_type; }
    std::int32_t Int();
    bool Flag();
    QString Text();
    QByteArray Bytes();
    QVariant Value();
    // A list's count, no more than the frame could hold at minEntryBytes each.
    std::int32_t Count(int minEntryBytes);
    // All fields read and nothing left over.
    bool AtEnd() const { return m_ok && m_at == m_body.size(); }
    bool Ok() const { return m_ok; }

private:
    const char* Take(std::int64_t length);

    QByteArray m_body;
    TMessage m_type{};
    std::int64_t m_at = 1;
    bool m_ok = true;
};

// Cuts a byte stream into frames. Feed what arrived, then take frames until none is whole.
class TFrameSplitter {
public:
    void Feed(const char* data, std::int64_t length);
    // The next whole frame's body (type byte first); nothing when none is whole yet or the
    // stream is damaged (Damaged()).
    std::optional<QByteArray> Next();
    bool Damaged() const { return m_damaged; }

private:
    QByteArray m_buffer;
    std::int64_t m_at = 0;
    bool m_damaged = false;
};

// The fields of the messages that carry more than a few: written and read here only.
void WriteDevices(TFrameWriter& frame, const QList<TScannerInfo>& devices);
bool ReadDevices(TFrameReader& frame, QList<TScannerInfo>& devices);
void WriteChoices(TFrameWriter& frame, const TScanChoices& choices);
bool ReadChoices(TFrameReader& frame, TScanChoices& choices);
void WritePageHeader(TFrameWriter& frame, const TPageHeader& page);
bool ReadPageHeader(TFrameReader& frame, TPageHeader& page);
void WriteHello(TFrameWriter& frame);
// True when the magic and version are ours.
bool ReadHello(TFrameReader& frame);

} // namespace folivo::scanner
