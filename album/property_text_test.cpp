/*
 * Checks the property text format in both directions. Text built by the Append functions is split
 * and read back, and hand-made lines exercise the lenient parts: odd Base64, duplicate names,
 * empty or missing values. Integer reading is the strict part, where unusable values must raise
 * AlbumManagerException.
 */
#include "album/album_types.h"
#include "album/property_text.h"

#include <gtest/gtest.h>

namespace folivo::album {
namespace {

TEST(PropertyTextTest, Base64RoundTripsAndWritesOneCrPerLine) {
    QString text;
    AppendTextProperty(text, "TEXT", QString::fromUtf8("Grüße\nzwei Zeilen"));
    AppendIntegerProperty(text, "LEFT", -800);
    AppendBooleanProperty(text, "WORDWRAP", true);
    // The count of CR equals the number of properties only because Base64 output contains no CR of
    // its own.
    EXPECT_EQ(text.count('\r'), 3);
    // The first value contains a LF. Encoding hides it, so the splitter cannot cut that value in
    // two.
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_TRUE(text.contains("LEFT=LTgwMA==\r"));
    EXPECT_TRUE(text.contains("WORDWRAP=VHJ1ZQ==\r")); // "True"
    const QStringList lines = SplitPropertyText(text);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(ReadTextProperty(lines, "TEXT"), QString::fromUtf8("Grüße\nzwei Zeilen"));
    EXPECT_EQ(ReadIntegerProperty(lines, "LEFT"), -800);
    EXPECT_TRUE(ReadBooleanProperty(lines, "WORDWRAP"));
}

TEST(PropertyTextTest, LenientBase64Decoding) {
    struct Case {
        QByteArray input, decoded;
    } cases[] = {
        {"SGVsbG8=", "Hello"},
        {"SGVs\nbG8 =", "Hello"}, // stray characters are dropped
        {"SGVs!!bG8=", "Hello"},
        {"SGVsbG8", "Hel"}, // incomplete last group: what decoded before it
        {"SG=sbG8=", ""},   // padding inside a group: stops before it
        {"SGVs====bG8=", "Hel"},
        {"====", ""},
        {"", ""},
        {"*&^%", ""},
    };
    // Seven characters such as "SGVsbG8" hold one whole group of four, giving three bytes, and a
    // rest of three that is discarded.
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeBase64Lenient(c.input), c.decoded) << c.input.toStdString();
    }
    // Lengths 0 to 3 cover no padding, two "=", one "=" and a full group. The last array gives its
    // length explicitly because the zero byte would otherwise end it early.
    for (const QByteArray& bytes : {QByteArray(""), QByteArray("a"), QByteArray("ab"),
                                    QByteArray("abc"), QByteArray("\xff\x00\x10", 3)}) {
        EXPECT_EQ(DecodeBase64Lenient(EncodeBase64(bytes)), bytes);
        EXPECT_EQ(EncodeBase64(bytes), bytes.toBase64());
    }
}

TEST(PropertyTextTest, ReadingRules) {
    const QStringList lines = {
        "no equals sign here",
        "LEFT=" + QString::fromLatin1(QByteArray("12").toBase64()),
        "LEFT=" + QString::fromLatin1(QByteArray("99").toBase64()), // duplicate: first wins
        "LINK=",                                                    // empty value
        "left=" + QString::fromLatin1(QByteArray("5").toBase64()),  // names compare exactly
        "BIG=" + QString::fromLatin1(QByteArray("99999999999").toBase64()),
        "WORD=" + QString::fromLatin1(QByteArray("abc").toBase64()),
        "B1=" + QString::fromLatin1(QByteArray("tRuE").toBase64()),
        "B2=" + QString::fromLatin1(QByteArray("-1").toBase64()),
        "B3=" + QString::fromLatin1(QByteArray("0").toBase64()),
        "B4=" + QString::fromLatin1(QByteArray("yes").toBase64()),
    };
    EXPECT_EQ(ReadIntegerProperty(lines, "LEFT"), 12);
    EXPECT_EQ(ReadTextProperty(lines, "LINK"), "");
    EXPECT_EQ(ReadTextProperty(lines, "MISSING"), "");
    EXPECT_TRUE(ReadBooleanProperty(lines, "B1"));
    EXPECT_TRUE(ReadBooleanProperty(lines, "B2"));
    EXPECT_FALSE(ReadBooleanProperty(lines, "B3"));
    EXPECT_FALSE(ReadBooleanProperty(lines, "B4"));
    EXPECT_FALSE(ReadBooleanProperty(lines, "MISSING"));
    EXPECT_EQ(ReadIntegerProperty(lines, "LEFT", 0, 255), 12);

    // No line, a number beyond 2147483647, letters and an empty value must all fail with the same
    // message.
    for (const char* bad : {"MISSING", "BIG", "WORD", "LINK"}) {
        try {
            ReadIntegerProperty(lines, bad);
            ADD_FAILURE() << bad << " converted";
        } catch (const AlbumManagerException& e) {
            EXPECT_TRUE(e.Message().endsWith("is not a valid integer value")) << bad;
        }
    }
    // 256 converts as an integer but lies one above the allowed maximum, so only the range check
    // can reject it.
    const QStringList byteLines = {"S=" + QString::fromLatin1(QByteArray("256").toBase64())};
    EXPECT_THROW(ReadIntegerProperty(byteLines, "S", 0, 255), AlbumManagerException);
}

} // namespace
} // namespace folivo::album
