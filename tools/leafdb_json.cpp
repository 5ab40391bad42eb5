/*
 * Turns JSON text into a tree of TJson values, appends strings and numbers to an output buffer as
 * JSON, and converts bytes to and from base64. The parser is a recursive descent over one string
 * view with a single shared position: the first character of a value picks the branch, and
 * containers call back into the value reader for their contents. Bad input ends in one exception
 * type, which for JSON text carries the offset reached. The writers check their input too, since
 * they may be handed bytes that are not UTF-8 or numbers that JSON cannot express.
 */
#include "tools/leafdb_json.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace folivo::tools {

namespace {

// Limits Value's recursion, so that deeply nested text ends in an exception and not in an
// exhausted stack. The outermost value has depth 0 and depth 64 still passes: 65 nested arrays
// with the innermost empty are read, a 66th is refused.
constexpr int kMaxDepth = 64;

// Reads one document: nothing rewinds m_pos, and the text is a view, so the caller's characters
// must outlive the parser. m_pos never passes m_text.size(); Word depends on that, because substr
// throws when it starts beyond the end.
class TParser {
public:
    explicit TParser(std::string_view text) : m_text(text) {}

    TJson Document() {
        TJson v = Value(0);
        SkipSpace();
        // Without this test "1 2" would be read as 1 and the rest silently dropped.
        if (m_pos != m_text.size())
            Fail("unexpected text after the value");
        return v;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw JsonException("JSON: " + what + " at offset " + std::to_string(m_pos));
    }

    void SkipSpace() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' ||
                                         m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
            ++m_pos;
    }

    // On a mismatch the white space before the character stays consumed but the character itself
    // does not, so a caller can try another one at the same place.
    bool Take(char c) {
        SkipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    void Expect(char c) {
        if (!Take(c))
            Fail(std::string("'") + c + "' expected");
    }

    // Compares at the exact position, without skipping space, and does not look at what follows
    // the word. "truex" therefore matches here and fails later, where a comma, a bracket or the
    // end of the text is expected.
    bool Word(std::string_view w) {
        if (m_text.substr(m_pos, w.size()) != w)
            return false;
        m_pos += w.size();
        return true;
    }

    TJson Value(int depth) {
        if (depth > kMaxDepth)
            Fail("nesting too deep");
        SkipSpace();
        if (m_pos >= m_text.size())
            Fail("value expected");
        const char c = m_text[m_pos];
        TJson v;
        if (c == '{') {
            ++m_pos;
            auto object = std::make_shared<TJsonObject>();
            // The empty object is handled before the loop, so that inside it a member is required
            // after each comma: {"a":1,} fails with "member name expected".
            if (!Take('}')) {
                do {
                    SkipSpace();
                    if (m_pos >= m_text.size() || m_text[m_pos] != '"')
                        Fail("member name expected");
                    std::string key = String();
                    Expect(':');
                    // Duplicate keys are all kept, in the order read. The key is moved from inside
                    // emplace_back, after the nested Value call has returned.
                    object->emplace_back(std::move(key), Value(depth + 1));
                } while (Take(','));
                Expect('}');
            }
            v.value = std::move(object);
        } else if (c == '[') {
            ++m_pos;
            auto array = std::make_shared<TJsonArray>();
            if (!Take(']')) {
                do
                    array->push_back(Value(depth + 1));
                while (Take(','));
                Expect(']');
            }
            v.value = std::move(array);
        } else if (c == '"') {
            v.value = String();
        } else if (Word("true")) {
            v.value = true;
        } else if (Word("false")) {
            v.value = false;
        } else if (Word("null")) {
            v.value = nullptr;
        } else {
            v = Number();
        }
        return v;
    }

    // Checks the JSON grammar by hand before converting, because strtoll and strtod accept more
    // than JSON does, such as "+1", "0x10" or "inf". Value sends every unrecognised first
    // character here, which is why missing digits are reported as "value expected".
    TJson Number() {
        const size_t start = m_pos;
        auto digits = [&] {
            const size_t from = m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9')
                ++m_pos;
            return m_pos - from;
        };
        if (m_pos < m_text.size() && m_text[m_pos] == '-')
            ++m_pos;
        const size_t intStart = m_pos;
        if (digits() == 0)
            Fail("value expected");
        // intStart lies after the sign, so "-01" is refused like "01", while "0" and "-0.5" pass.
        if (m_text[intStart] == '0' && m_pos - intStart > 1)
            Fail("leading zero in a number");
        bool integer = true;
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            ++m_pos;
            integer = false;
            if (digits() == 0)
                Fail("digits expected after '.'");
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            ++m_pos;
            integer = false;
            if (m_pos < m_text.size() && (m_text[m_pos] == '+' || m_text[m_pos] == '-'))
                ++m_pos;
            if (digits() == 0)
                Fail("digits expected in the exponent");
        }
        // The copy supplies the terminating zero that the C conversion functions need and a view
        // does not promise.
        const std::string text(m_text.substr(start, m_pos - start));
        TJson v;
        errno = 0;
        if (integer) {
            const long long i = std::strtoll(text.c_str(), nullptr, 10);
            // 9223372036854775807 stays an integer; 9223372036854775808 sets ERANGE and falls
            // through to strtod, which gives the nearest double. errno is cleared beforehand
            // because a successful strtoll leaves an old value in place.
            if (errno != ERANGE) {
                v.value = static_cast<int64_t>(i);
                return v;
            }
        }
        v.value = std::strtod(text.c_str(), nullptr);
        return v;
    }

    unsigned Hex4() {
        if (m_pos + 4 > m_text.size())
            Fail("bad \\u escape");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_pos++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<unsigned>(c - 'A' + 10);
            else
                Fail("bad \\u escape");
        }
        return v;
    }

    // Expects a code point that is not a surrogate; String has already joined or refused those.
    // U+00E9 takes the two-byte branch and gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
    static void PutUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // The caller must stand on the opening quote, which is skipped untested. Bytes from 0x80 up
    // are copied unchanged.
    std::string String() {
        ++m_pos; // the opening quote
        std::string out;
        for (;;) {
            if (m_pos >= m_text.size())
                Fail("unterminated string");
            const char c = m_text[m_pos++];
            if (c == '"')
                return out;
            // The cast matters where char is signed: bytes from 0x80 up would be negative and be
            // taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                Fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size())
                Fail("unterminated string");
            const char e = m_text[m_pos++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned cp = Hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    // The second half must follow directly, hence Word and not Take, which would
                    // let spaces in between.
                    if (!Word("\\u"))
                        Fail("lone surrogate");
                    const unsigned low = Hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        Fail("lone surrogate");
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) +
                    // 0x200 = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    Fail("lone surrogate");
                }
                PutUtf8(out, cp);
                break;
            }
            default:
                Fail("bad escape");
            }
        }
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Length of the valid UTF-8 sequence at text[i], or 0.
size_t Utf8Sequence(std::string_view text, size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t len = b < 0x80             ? 1
                 : (b & 0xE0) == 0xC0 ? 2
                 : (b & 0xF0) == 0xE0 ? 3
                 : (b & 0xF8) == 0xF0 ? 4
                                      : 0;
    // Lead bytes C0 and C1 could only start overlong forms of ASCII characters, so they are
    // refused before decoding.
    if (len == 0 || i + len > text.size() || (len == 2 && b < 0xC2))
        return 0;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    // E2 82 AC yields 2, then 0x82, then 0x20AC.
    uint32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (c & 0x3F);
    }
    // Refuses longer encodings than needed, encoded surrogates and values above the Unicode limit.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return len;
}

} // namespace

// With duplicate keys the first one wins. The pointer refers into the shared object and must not
// be used after that object is gone or has been changed.
const TJson* TJson::Member(std::string_view key) const {
    if (const TJsonObject* o = Object())
        for (const auto& [k, v] : *o)
            if (k == key)
                return &v;
    return nullptr;
}

TJson ParseJson(std::string_view text) {
    return TParser(text).Document();
}

void WriteJsonString(std::string& out, std::string_view text) {
    out += '"';
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else if (c >= 0x80) {
            // Valid sequences are copied whole. After an invalid byte the scan moves on by one
            // byte, so a cut-off E2 82 at the end yields two replacement characters.
            const size_t len = Utf8Sequence(text, i);
            if (len == 0) {
                out += "\\ufffd"; // not UTF-8: shown as the replacement character
                ++i;
                continue;
            }
            out.append(text.substr(i, len));
            i += len;
            continue;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
}

void WriteJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char text[32];
    // 17 significant digits let a double be read back exactly; 0.1 comes out as
    // 0.10000000000000001. A whole value such as 3.0 is written as "3", which ParseJson returns as
    // an integer.
    std::snprintf(text, sizeof text, "%.17g", value);
    out += text;
}

std::string Base64Encode(const std::vector<uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for an empty or one-byte vector.
    // The one or two bytes left over are padded below: the single byte 4D becomes "TQ==".
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        out += kBase64[v >> 18];
        out += kBase64[v >> 12 & 63];
        out += kBase64[v >> 6 & 63];
        out += kBase64[v & 63];
    }
    if (i + 1 == bytes.size()) {
        const uint32_t v = bytes[i] << 16;
        out += kBase64[v >> 18];
        out += kBase64[v >> 12 & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8;
        out += kBase64[v >> 18];
        out += kBase64[v >> 12 & 63];
        out += kBase64[v >> 6 & 63];
        out += '=';
    }
    return out;
}

std::vector<uint8_t> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0)
        throw JsonException("base64: length is not a multiple of 4");
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t v = 0;
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            int d;
            // Padding is accepted only as the third or fourth character of the last group. Once
            // one '=' was seen, the other branch refuses anything else, so "TQ=x" fails at offset
            // 3.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                d = 0;
                ++pad;
            } else {
                // strchr also finds the terminating zero of the alphabet, so a zero character has
                // to be excluded or it would count as digit 64.
                const char* p = pad == 0 && c != '\0' ? std::strchr(kBase64, c) : nullptr;
                if (!p)
                    throw JsonException("base64: bad character at offset " + std::to_string(i + k));
                d = static_cast<int>(p - kBase64);
            }
            v = v << 6 | static_cast<uint32_t>(d);
        }
        // A group holds 24 bits, and each '=' takes one byte off the result: "TQ==" gives the one
        // byte 4D.
        out.push_back(static_cast<uint8_t>(v >> 16));
        if (pad < 2)
            out.push_back(static_cast<uint8_t>(v >> 8));
        if (pad < 1)
            out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

} // namespace folivo::tools
