/*
 * Turns the fields of the helper's messages into length-prefixed frames and back, and cuts a
 * received byte stream into such frames. Outgoing data goes through TFrameWriter, whose Finish
 * sets the length; incoming data goes through TFrameSplitter, whose bodies a TFrameReader then
 * takes apart field by field. Failure is sticky in both receiving classes, so callers may read a
 * run of fields and check once at the end. The paired Write and Read functions below must keep the
 * same field order, since nothing in a frame names its fields.
 */
#include "scanner/scan_protocol.h"

#include <cstring>

namespace folivo::scanner {

namespace {

void PutInt(QByteArray& data, std::int32_t value) {
    // Shifting the unsigned form gives the same bytes on any machine: 300 (0x12C) becomes 2C 01 00
    // 00, and -1 becomes FF FF FF FF.
    const auto u = static_cast<std::uint32_t>(value);
    const char bytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                           static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
    data.append(bytes, 4);
}

std::int32_t GetInt(const char* p) {
    // Plain char may be signed; a byte of 0x80 or more would then spread its sign over the higher
    // bytes when widened.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                     std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
}

// The smallest a text or a list entry can be in a frame: its count.
constexpr int kTextBytes = 4;

} // namespace

QString TScannerInfo::Caption() const {
    // Trimming drops the joining space when vendor or model is empty.
    QString caption = (Vendor + QLatin1Char(' ') + Model).trimmed();
    if (!Type.isEmpty())
        caption += (caption.isEmpty() ? QString() : QStringLiteral(", ")) + Type;
    // Two scanners of one model differ only by their device names.
    return caption.isEmpty() ? Name : caption + QStringLiteral(" (") + Name + QLatin1Char(')');
}

std::int64_t TPageHeader::Bytes() const {
    // Checking the sides first keeps the product below within 64 bits: at most 2^20 * 2^20 * 3. A
    // 2480 x 3508 colour page gives 26,099,520 bytes.
    if (Width <= 0 || Width > kMaxPageSide || Height <= 0 || Height > kMaxPageSide ||
        (Channels != 1 && Channels != 3) || (LineArt && Channels != 1))
        return 0;
    const std::int64_t bytes = std::int64_t(Width) * Height * Channels;
    return bytes <= kMaxScanBytes ? bytes : 0;
}

// ---- writing -------------------------------------------------------------------------------

TFrameWriter::TFrameWriter(TMessage type) {
    PutInt(m_data, 0); // the length, filled in by Finish
    m_data.append(static_cast<char>(type));
}

TFrameWriter& TFrameWriter::Int(std::int32_t value) {
    PutInt(m_data, value);
    return *this;
}

TFrameWriter& TFrameWriter::Flag(bool value) {
    m_data.append(value ? '\1' : '\0');
    return *this;
}

TFrameWriter& TFrameWriter::Text(const QString& text) {
    // The count on the wire is of UTF-8 bytes, not of QString's UTF-16 units: "é" is one unit but
    // two bytes.
    const QByteArray utf8 = text.toUtf8();
    return Bytes(utf8.constData(), static_cast<std::int32_t>(utf8.size()));
}

TFrameWriter& TFrameWriter::Bytes(const char* data, std::int32_t length) {
    PutInt(m_data, length);
    m_data.append(data, length);
    return *this;
}

TFrameWriter& TFrameWriter::Value(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        m_data.append('b');
        return Flag(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        m_data.append('i');
        return Int(value.toInt());
    // Any other type travels as its text, so a double arrives as a string on the other side.
    default:
        m_data.append('s');
        return Text(value.toString());
    }
}

QByteArray TFrameWriter::Finish() const {
    QByteArray frame = m_data;
    // The length leaves out its own four bytes: a message with no fields has length 1 and takes 5
    // bytes in all.
    const auto length = static_cast<std::int32_t>(frame.size() - 4);
    QByteArray prefix;
    PutInt(prefix, length);
    std::memcpy(frame.data(), prefix.constData(), 4);
    return frame;
}

// ---- reading -------------------------------------------------------------------------------

TFrameReader::TFrameReader(QByteArray body) : m_body(std::move(body)) {
    // Without a type byte there is nothing to read, and m_at, which starts at 1, would already lie
    // past the end.
    if (m_body.isEmpty())
        m_ok = false;
    else
        m_type = static_cast<TMessage>(static_cast<unsigned char>(m_body[0]));
}

const char* TFrameReader::Take(std::int64_t length) {
    // Comparing with what is left, rather than adding length to m_at, also refuses a count that
    // runs past the body. The position stays put on failure, and the returned pointer points into
    // m_body.
    if (!m_ok || length < 0 || length > m_body.size() - m_at) {
        m_ok = false;
        return nullptr;
    }
    const char* p = m_body.constData() + m_at;
    m_at += length;
    return p;
}

std::int32_t TFrameReader::Int() {
    const char* p = Take(4);
    return p ? GetInt(p) : 0;
}

bool TFrameReader::Flag() {
    const char* p = Take(1);
    // Any byte other than 0 or 1 marks the whole frame as damaged instead of counting as true.
    if (p != nullptr && *p != 0 && *p != 1)
        m_ok = false;
    return m_ok && p != nullptr && *p == 1;
}

QByteArray TFrameReader::Bytes() {
    const std::int32_t length = Int();
    // If the count itself could not be read, length is 0 but m_ok is already false, so Take still
    // fails.
    const char* p = Take(length);
    return p ? QByteArray(p, length) : QByteArray();
}

QString TFrameReader::Text() {
    return QString::fromUtf8(Bytes());
}

QVariant TFrameReader::Value() {
    const char* kind = Take(1);
    if (kind == nullptr)
        return {};
    switch (*kind) {
    case 'b':
        return Flag();
    case 'i':
        return Int();
    case 's':
        return Text();
    default:
        m_ok = false;
        return {};
    }
}

std::int32_t TFrameReader::Count(int minEntryBytes) {
    const std::int32_t count = Int();
    // Multiplied in 64 bits so that a huge count cannot wrap. With 100 bytes left and 16 per
    // entry, 6 entries (96) pass and 7 (112) fail; the 0 returned then keeps the caller's loop
    // from running.
    if (count < 0 || std::int64_t(count) * minEntryBytes > m_body.size() - m_at)
        m_ok = false;
    return m_ok ? count : 0;
}

// ---- splitting -----------------------------------------------------------------------------

void TFrameSplitter::Feed(const char* data, std::int64_t length) {
    if (m_damaged || length <= 0)
        return;
    // What was taken goes before the buffer grows, so it never holds more than a frame and
    // what arrived with it.
    if (m_at > 0) {
        m_buffer.remove(0, m_at);
        m_at = 0;
    }
    m_buffer.append(data, length);
}

std::optional<QByteArray> TFrameSplitter::Next() {
    if (m_damaged || m_buffer.size() - m_at < 4)
        return std::nullopt;
    const std::int32_t length = GetInt(m_buffer.constData() + m_at);
    // A length of 0 would leave no room for the type byte. After a bad length the next frame's
    // start cannot be found, so the damage is final and Feed ignores further data.
    if (length < 1 || length > kMaxFrameBytes) {
        m_damaged = true;
        m_buffer.clear();
        m_at = 0;
        return std::nullopt;
    }
    // m_at has not moved yet, so the next call reads the same length again once more data has
    // arrived.
    if (m_buffer.size() - m_at - 4 < length)
        return std::nullopt;
    // A copy, so the body stays valid when Feed later removes these bytes from the buffer.
    QByteArray body = m_buffer.mid(m_at + 4, length);
    m_at += 4 + length;
    return body;
}

// ---- the larger messages -------------------------------------------------------------------

void WriteDevices(TFrameWriter& frame, const QList<TScannerInfo>& devices) {
    frame.Int(static_cast<std::int32_t>(devices.size()));
    for (const TScannerInfo& d : devices)
        frame.Text(d.Name).Text(d.Vendor).Text(d.Model).Text(d.Type);
}

bool ReadDevices(TFrameReader& frame, QList<TScannerInfo>& devices) {
    devices.clear();
    // Four texts per device, each at least its 4-byte count, make 16 bytes the smallest entry.
    const std::int32_t count = frame.Count(4 * kTextBytes);
    for (std::int32_t i = 0; i < count && frame.Ok(); ++i) {
        TScannerInfo d;
        d.Name = frame.Text();
        d.Vendor = frame.Text();
        d.Model = frame.Text();
        d.Type = frame.Text();
        devices << d;
    }
    // On false the list may hold entries from before the damage, or one with empty texts, so it is
    // usable only on true.
    return frame.AtEnd();
}

namespace {

void WriteTexts(TFrameWriter& frame, const QStringList& texts) {
    frame.Int(static_cast<std::int32_t>(texts.size()));
    for (const QString& text : texts)
        frame.Text(text);
}

QStringList ReadTexts(TFrameReader& frame) {
    QStringList texts;
    const std::int32_t count = frame.Count(kTextBytes);
    for (std::int32_t i = 0; i < count && frame.Ok(); ++i)
        texts << frame.Text();
    return texts;
}

} // namespace

void WriteChoices(TFrameWriter& frame, const TScanChoices& choices) {
    WriteTexts(frame, choices.Modes);
    frame.Text(choices.Mode);
    frame.Int(static_cast<std::int32_t>(choices.Resolutions.size()));
    for (int dpi : choices.Resolutions)
        frame.Int(dpi);
    frame.Int(choices.Resolution);
    WriteTexts(frame, choices.Sources);
    frame.Text(choices.Source);
}

bool ReadChoices(TFrameReader& frame, TScanChoices& choices) {
    choices = TScanChoices();
    choices.Modes = ReadTexts(frame);
    choices.Mode = frame.Text();
    // A resolution is a bare integer, hence 4 bytes per entry.
    const std::int32_t count = frame.Count(4);
    for (std::int32_t i = 0; i < count && frame.Ok(); ++i)
        choices.Resolutions << frame.Int();
    choices.Resolution = frame.Int();
    choices.Sources = ReadTexts(frame);
    choices.Source = frame.Text();
    return frame.AtEnd();
}

void WritePageHeader(TFrameWriter& frame, const TPageHeader& page) {
    frame.Int(page.Width).Int(page.Height).Int(page.Channels).Flag(page.LineArt);
}

bool ReadPageHeader(TFrameReader& frame, TPageHeader& page) {
    page.Width = frame.Int();
    page.Height = frame.Int();
    page.Channels = frame.Int();
    page.LineArt = frame.Flag();
    // Bytes() is 0 for sizes or channel counts out of range, so a header that reads well can still
    // be refused here.
    return frame.AtEnd() && page.Bytes() > 0;
}

void WriteHello(TFrameWriter& frame) {
    frame.Text(QString::fromLatin1(kHelloMagic)).Int(kProtocolVersion);
}

bool ReadHello(TFrameReader& frame) {
    const QString magic = frame.Text();
    const std::int32_t version = frame.Int();
    // Asks for Ok() rather than AtEnd() because the helper's hello carries a flag after the
    // version, which is left for the caller to read.
    return frame.Ok() && magic == QLatin1String(kHelloMagic) && version == kProtocolVersion;
}

} // namespace folivo::scanner
