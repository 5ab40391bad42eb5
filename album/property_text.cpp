/*
 * Writes and reads properties as lines made of a name, "=" and the Base64 form of the value's
 * UTF-8 text. The Append functions build the text, SplitPropertyText cuts it into lines, and the
 * Read functions look a name up in those lines. Numbers, colors and booleans travel as text
 * through the same two text functions. A missing property reads as empty text, which the integer
 * readers turn into an exception and the boolean reader into false.
 */
#include "album/property_text.h"

#include "album/album_types.h"
#include "lang/xlm_system.h"

#include <array>

namespace folivo::album {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of a Base64 character, -1 for "=" and -2 for anything outside the alphabet.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return c == '=' ? -1 : -2;
}

[[noreturn]] void RaiseNotInteger(const QString& text) {
    throw AlbumManagerException(folivo::lang::XlmFormat(
        XLM_MSG("TRdItem", "InvalidInteger", "'%s' is not a valid integer value"), {text}));
}

} // namespace

QByteArray EncodeBase64(const QByteArray& bytes) {
    QByteArray out;
    // Each group of three bytes, full or not, takes four characters: 4 bytes give (4 + 2) / 3 * 4
    // = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        const qsizetype n = std::min<qsizetype>(3, bytes.size() - i);
        // Without the unsigned cast a byte of 0x80 or more could be sign-extended and spoil the
        // upper bits of the group.
        std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (n > 1) {
            group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        }
        if (n > 2) {
            group |= static_cast<std::uint8_t>(bytes[i + 2]);
        }
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        // One leftover byte fills two characters and two bytes fill three; "=" makes up the four,
        // so "A" becomes "QQ==".
        out += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[group & 63] : '=';
    }
    return out;
}

// Drops foreign characters first, then decodes groups of four until one is malformed, and keeps
// what came before it. An incomplete group at the end is ignored: "QUJDRA" gives "ABC".
QByteArray DecodeBase64Lenient(const QByteArray& text) {
    QByteArray clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (Base64Value(c) != -2) {
            clean += c;
        }
    }
    QByteArray out;
    out.reserve(clean.size() / 4 * 3);
    for (qsizetype i = 0; i + 4 <= clean.size(); i += 4) {
        std::array<int, 4> v{};
        for (int k = 0; k < 4; ++k) {
            v[k] = Base64Value(clean[i + k]);
        }
        // Padding may only close the last group: "xx==" or "xxx=".
        const bool last = i + 4 == clean.size();
        // The first byte needs both of these characters, so padding here leaves nothing to decode.
        if (v[0] < 0 || v[1] < 0) {
            break;
        }
        if (v[2] < 0 && (v[3] >= 0 || !last)) {
            break;
        }
        if (v[3] < 0 && !last) {
            break;
        }
        // For "QQ==" both values are 16, so this gives 64 | 1 = 65, the letter "A", and the
        // padding then ends the loop.
        out += static_cast<char>((v[0] << 2) | (v[1] >> 4));
        if (v[2] < 0) {
            break;
        }
        out += static_cast<char>(((v[1] & 15) << 4) | (v[2] >> 2));
        if (v[3] < 0) {
            break;
        }
        out += static_cast<char>(((v[2] & 3) << 6) | v[3]);
    }
    return out;
}

QStringList SplitPropertyText(const QString& text) {
    QString unified = text;
    // The pairs must go first; otherwise "\r\n" would turn into two line ends with an empty line
    // between them.
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = unified.split(QLatin1Char('\n'));
    // Only the empty piece behind the final line end is removed; empty lines further up stay.
    // Empty text gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// Base64 text holds no line ends, so a value of several lines still fits on one. The name is
// written as it is and must contain neither "=" nor a line end, or it cannot be found again.
void AppendTextProperty(QString& text, const QString& name, const QString& value) {
    text += name;
    text += QLatin1Char('=');
    text += QString::fromLatin1(EncodeBase64(value.toUtf8()));
    text += QLatin1Char('\r');
}

void AppendIntegerProperty(QString& text, const QString& name, int value) {
    AppendTextProperty(text, name, QString::number(value));
}

void AppendColorProperty(QString& text, const QString& name, int color) {
    AppendTextProperty(text, name, QString::number(color));
}

void AppendBooleanProperty(QString& text, const QString& name, bool value) {
    AppendTextProperty(text, name, value ? QStringLiteral("True") : QStringLiteral("False"));
}

// The first line with the name wins, and letter case counts. Cutting at the first "=" leaves any
// padding in the value.
QString ReadTextProperty(const QStringList& lines, const QString& name) {
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            continue;
        }
        if (QStringView(line).left(eq) == name) {
            return QString::fromUtf8(DecodeBase64Lenient(line.mid(eq + 1).toLatin1()));
        }
    }
    return QString();
}

int StrToInt(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Empty text fails to convert as well, so a missing integer property raises an exception
    // instead of reading as 0.
    if (!ok) {
        RaiseNotInteger(text);
    }
    return value;
}

int ReadIntegerProperty(const QStringList& lines, const QString& name) {
    return StrToInt(ReadTextProperty(lines, name));
}

int ReadIntegerProperty(const QStringList& lines, const QString& name, int min, int max) {
    const QString text = ReadTextProperty(lines, name);
    const int value = StrToInt(text);
    // Both limits are allowed values. A number outside them raises the same error as text that is
    // no number.
    if (value < min || value > max) {
        RaiseNotInteger(text);
    }
    return value;
}

int ReadColorProperty(const QStringList& lines, const QString& name) {
    return ReadIntegerProperty(lines, name);
}

bool ReadBooleanProperty(const QStringList& lines, const QString& name) {
    const QString text = ReadTextProperty(lines, name);
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    bool ok = false;
    // Other text counts as true only if it is a whole number other than zero: "-1" is true, while
    // "0", "yes" and a missing property are false.
    const qlonglong number = text.toLongLong(&ok, 10);
    return ok && number != 0;
}

} // namespace folivo::album
