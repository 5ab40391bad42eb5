/*
 * Orders UTF-8 text by turning it into wide strings, lower-cased on request, and collating those.
 * Comparison and folding share one decoder and one locale handle, so a map keyed by folded text
 * agrees with the comparison. The length and prefix helpers need no decoding: they count the bytes
 * that start a character.
 */
#include "leafdb/text_compare.h"

#include <clocale>
#include <cwchar>
#include <cwctype>
#include <locale.h>

namespace folivo::leafdb {

namespace {

locale_t UserLocale() {
    // Built on the first call and reused from then on, so later changes to the environment do not
    // alter the order of keys.
    static const locale_t locale = [] {
        locale_t l = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
        if (!l)
            l = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!l)
            l = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return l;
    }();
    return locale;
}

// Decodes UTF-8; a byte that does not start a valid sequence stands for itself in the
// U+DC80.. range, so different byte strings never decode to the same text.
std::wstring Decode(std::string_view text, bool fold, locale_t locale) {
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        char32_t cp = 0;
        size_t len = 0;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            // Example: C3 A9 gives 3 here, then 3 << 6 | 0x29 = 0xE9 in the loop below.
            cp = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            len = 4;
        }
        // len is 0 for a stray continuation byte or an impossible lead byte. The size test keeps
        // the loop inside the text when a sequence is cut short.
        bool ok = len > 0 && i + len <= text.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                ok = false;
            else
                cp = cp << 6 | (c & 0x3F);
        }
        if (ok && (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            // Only one byte is consumed, so decoding resumes at the next. A cut-off E2 82 becomes
            // U+DCE2, U+DC82.
            cp = 0xDC00 + b;
            len = 1;
        }
        wchar_t w = static_cast<wchar_t>(cp);
        if (fold)
            w = static_cast<wchar_t>(towlower_l(static_cast<wint_t>(w), locale));
        out.push_back(w);
        i += len;
    }
    return out;
}

} // namespace

int CompareText(std::string_view a, std::string_view b, bool caseInsensitive) {
    const locale_t locale = UserLocale();
    const std::wstring wa = Decode(a, caseInsensitive, locale);
    const std::wstring wb = Decode(b, caseInsensitive, locale);
    int r = locale ? wcscoll_l(wa.c_str(), wb.c_str(), locale) : wa.compare(wb);
    // wcscoll_l also stops at a NUL, so texts that differ only after one are told apart here.
    if (r == 0 && wa != wb)
        r = wa.compare(wb); // the collation ties distinct texts: fall back to code points
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

std::wstring FoldedText(std::string_view text) {
    return Decode(text, true, UserLocale());
}

size_t Utf8Length(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

// Cuts only where a character starts. For "aéb" and n = 2 the third start is at byte 3, so the
// first three bytes are returned. The view points into the caller's text; a large n returns it
// whole.
std::string_view Utf8Prefix(std::string_view text, size_t n) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == n)
                return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

} // namespace folivo::leafdb
