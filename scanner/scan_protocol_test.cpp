// The helper protocol's codec against frames written by hand, and the helper's sample
// conversion. Both ends read what the other sent as untrusted: every count and length is
// checked against the frame before anything is allocated.
#include "scanner/sane_source.h"
#include "scanner/scan_protocol.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace folivo::scanner;

namespace {

// The body of a frame (type byte first) from raw bytes.
QByteArray Body(TMessage type, const QByteArray& fields) {
    // Only the type byte and the fields, without the four length bytes that Finish puts in front,
    // so the result goes to a TFrameReader directly and not through a splitter.
    return QByteArray(1, static_cast<char>(type)) + fields;
}

// The lowest byte comes first whatever the machine's own order: 300 gives 2C 01 00 00. The cast to
// unsigned makes the shifts well defined for negative values, so -1 becomes four FF bytes.
QByteArray Le(std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    const char bytes[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF),
                           char(u >> 24)};
    return QByteArray(bytes, 4);
}

TEST(ScanProtocolTest, MessagesComeBackAsTheyWereWritten) {
    const QList<TScannerInfo> devices = {{"test:0", "Noname", "frontend-tester", "virtual"},
                                         {"genesys:libusb:001:004", "", "", ""}};
    TScanChoices choices;
    choices.Modes = {"Gray", "Color"};
    choices.Mode = "Color";
    choices.Resolutions = {75, 150, 300};
    choices.Resolution = 150;
    choices.Sources = {"Flatbed", "Automatic Document Feeder"};
    choices.Source = "Flatbed";

    TFrameWriter devicesFrame(TMessage::mtDevices);
    WriteDevices(devicesFrame, devices);
    TFrameWriter choicesFrame(TMessage::mtChoices);
    WriteChoices(choicesFrame, choices);
    TFrameWriter optionFrame(TMessage::mtSetOption);
    // One value of each kind follows the name: a flag, a number too large for one byte and a text.
    // The ü makes the name more than plain ASCII.
    optionFrame.Text("ü-option").Value(true).Value(300).Value(QStringLiteral("Gray"));

    // Fed in awkward pieces: frames are cut where they end, not where the reads end.
    QByteArray stream = devicesFrame.Finish() + choicesFrame.Finish() + optionFrame.Finish();
    TFrameSplitter splitter;
    std::vector<QByteArray> bodies;
    // Three bytes are fewer than a frame's length field, so even the length arrives in two reads.
    // The min keeps the last, shorter piece inside the stream.
    for (qsizetype at = 0; at < stream.size(); at += 3) {
        splitter.Feed(stream.constData() + at, std::min<qsizetype>(3, stream.size() - at));
        // Next is asked until it has nothing more, since it hands out one body at a time and gives
        // nothing while a frame is incomplete.
        while (auto body = splitter.Next())
            bodies.push_back(*body);
    }
    // This must stop the test when it fails, because the lines below index bodies 0 to 2.
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_FALSE(splitter.Damaged());

    TFrameReader d(bodies[0]);
    QList<TScannerInfo> readDevices;
    ASSERT_TRUE(ReadDevices(d, readDevices));
    ASSERT_EQ(readDevices.size(), 2);
    // The second device has only its identifier, so its caption is that identifier without
    // brackets or separators.
    EXPECT_EQ(readDevices[0].Caption(), "Noname frontend-tester, virtual (test:0)");
    EXPECT_EQ(readDevices[1].Caption(), "genesys:libusb:001:004");

    TFrameReader c(bodies[1]);
    TScanChoices readChoices;
    ASSERT_TRUE(ReadChoices(c, readChoices));
    EXPECT_EQ(readChoices.Modes, choices.Modes);
    EXPECT_EQ(readChoices.Resolutions, choices.Resolutions);
    EXPECT_EQ(readChoices.Source, choices.Source);

    // Fields carry no names, so they are read in the order they were written. AtEnd then shows
    // that the four reads used up the whole body.
    TFrameReader o(bodies[2]);
    EXPECT_EQ(o.Type(), TMessage::mtSetOption);
    EXPECT_EQ(o.Text(), QStringLiteral("ü-option"));
    EXPECT_EQ(o.Value(), QVariant(true));
    EXPECT_EQ(o.Value(), QVariant(300));
    EXPECT_EQ(o.Value(), QVariant(QStringLiteral("Gray")));
    EXPECT_TRUE(o.AtEnd());
}

TEST(ScanProtocolTest, HostileFramesAreRefusedBeforeAnythingIsAllocated) {
    struct Case {
        const char* what;
        QByteArray body;
    };
    // Most bodies are well formed up to one point. The device cut short has a count of 1 and two
    // empty texts, then ends; the leftover case is a valid empty list followed by one extra byte.
    const Case cases[] = {
        {"a list counting two billion devices", Body(TMessage::mtDevices, Le(0x7FFFFFFF))},
        {"a negative list", Body(TMessage::mtDevices, Le(-1))},
        {"a text longer than the frame", Body(TMessage::mtDevices, Le(1) + Le(1000) + "abc")},
        {"a negative text", Body(TMessage::mtDevices, Le(1) + Le(-5))},
        {"a device cut short", Body(TMessage::mtDevices, Le(1) + Le(0) + Le(0))},
        {"bytes left over", Body(TMessage::mtDevices, Le(0) + "x")},
        {"choices with a huge resolution list",
         Body(TMessage::mtChoices, Le(0) + Le(0) + Le(1 << 30))},
    };
    for (const Case& c : cases) {
        TFrameReader reader(c.body);
        QList<TScannerInfo> devices;
        TScanChoices choices;
        const bool read = reader.Type() == TMessage::mtDevices ? ReadDevices(reader, devices)
                                                               : ReadChoices(reader, choices);
        EXPECT_FALSE(read) << c.what;
        // A device that ran out of data may have left one entry behind, but a count of 2147483647
        // must not have sized the list.
        EXPECT_LE(devices.size(), 1) << c.what;
    }
    // A flag is 0 or 1, a value's kind one of three.
    EXPECT_FALSE([] {
        // The value Flag returns is ignored: a failed read is remembered by the reader and shows
        // in Ok.
        TFrameReader r(Body(TMessage::mtOptionSet, QByteArray(1, '\2')));
        r.Flag();
        return r.Ok();
    }());
    EXPECT_FALSE([] {
        // Le(0) is an empty option name, which reads well, so the failure can only come from 'x'
        // as the kind of the value.
        TFrameReader r(Body(TMessage::mtSetOption, Le(0) + "x"));
        r.Text();
        r.Value();
        return r.Ok();
    }());
    EXPECT_FALSE(TFrameReader(QByteArray()).Ok()) << "an empty frame has no type";
}

TEST(ScanProtocolTest, FrameLengthsAndPageHeadersOutOfBoundsAreDamage) {
    // Zero is refused because a body holds at least its type byte. The last length is one past the
    // limit.
    for (const std::int32_t length : {0, -1, kMaxFrameBytes + 1}) {
        TFrameSplitter splitter;
        const QByteArray data = Le(length) + "xxxx";
        splitter.Feed(data.constData(), data.size());
        EXPECT_FALSE(splitter.Next()) << length;
        // Next also gives nothing while it waits for more data, so only Damaged tells a bad length
        // from an unfinished frame.
        EXPECT_TRUE(splitter.Damaged()) << length;
    }
    struct Case {
        TPageHeader header;
        std::int64_t bytes;
    };
    // A good page takes width x height x channels bytes, 4 x 2 x 3 = 24, and 0 marks a header that
    // cannot be used. Line art counts a whole byte per pixel, 4 x 2 x 1 = 8. In the last case each
    // side is allowed by itself and only the product is too large.
    const Case cases[] = {
        {{4, 2, 1, false}, 8},
        {{4, 2, 3, false}, 24},
        {{4, 2, 1, true}, 8},
        {{4, 2, 3, true}, 0}, // line art is gray
        {{0, 2, 1, false}, 0},
        {{4, -2, 1, false}, 0},
        {{4, 2, 2, false}, 0},
        {{kMaxPageSide + 1, 1, 1, false}, 0},
        {{kMaxPageSide, kMaxPageSide, 3, false}, 0}, // beyond kMaxScanBytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.header.Bytes(), c.bytes)
            << c.header.Width << "x" << c.header.Height << "x" << c.header.Channels;
        TFrameWriter frame(TMessage::mtPageBegin);
        WritePageHeader(frame, c.header);
        TPageHeader read;
        // The first four bytes are the frame's length, which a splitter would have taken off; the
        // reader starts at the type byte.
        TFrameReader reader(frame.Finish().mid(4));
        // The bad headers are written like the good ones, so it is the reading side that has to
        // refuse them, exactly where Bytes gives 0.
        EXPECT_EQ(ReadPageHeader(reader, read), c.bytes > 0);
    }
}

TEST(ScanLineTest, SamplesBecomeEightBits) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> raw;
        int samples, depth;
        bool inverted;
        std::vector<std::uint8_t> expected;
    };
    // The low byte of 0x80FF is FF, so a conversion that took the wrong byte would give 255
    // instead of 0x80.
    std::uint16_t wide[3] = {0x0000, 0x80FF, 0xFFFF}; // the machine's byte order
    std::vector<std::uint8_t> wideBytes(6);
    std::memcpy(wideBytes.data(), wide, 6);
    // Bits are taken from the highest down: 10100000 with three samples reads 1, 0, 1 and the
    // other five bits are padding. With nine samples the ninth is the top bit of the second byte,
    // which is set and so comes out as 0.
    const Case cases[] = {
        {"8 bits", {0, 7, 255}, 3, 8, false, {0, 7, 255}},
        {"16 bits keep the high byte", wideBytes, 3, 16, false, {0, 0x80, 0xFF}},
        {"line art: a set bit is ink", {0b10100000}, 3, 1, true, {0, 255, 0}},
        {"1-bit colour: a set bit is light", {0b10100000}, 3, 1, false, {255, 0, 255}},
        {"bits run on into the next byte",
         {0x00, 0x80},
         9,
         1,
         true,
         {255, 255, 255, 255, 255, 255, 255, 255, 0}},
    };
    for (const Case& c : cases) {
        // No case expects 0x55, so a sample the conversion leaves unwritten makes the comparison
        // fail.
        std::vector<std::uint8_t> out(static_cast<std::size_t>(c.samples), 0x55);
        ScanLineTo8Bit(c.raw.data(), c.samples, c.depth, c.inverted, out.data());
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

} // namespace
