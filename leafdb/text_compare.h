// Locale-aware text comparison for keys and names: the collation of the user's default
// locale (taken once from the environment, as setlocale(LC_ALL, "") would), over UTF-8
// text. Case-insensitive comparison folds case first, then collates.
#pragma once

#include <string>
#include <string_view>

namespace folivo::leafdb {

// Sign of a - b: -1, 0 or 1.
int CompareText(std::string_view a, std::string_view b, bool caseInsensitive);
// The text as the case-insensitive comparison sees it: CompareText(a, b, true) is 0 exactly
// when FoldedText(a) == FoldedText(b). For maps keyed without regard to case.
std::wstring FoldedText(std::string_view text);
// Number of characters (code points) in UTF-8 text.
size_t Utf8Length(std::string_view text);
// The first n characters of UTF-8 text.
std::string_view Utf8Prefix(std::string_view text, size_t n);
// Equality without regard to case under the user's locale (finding tables and fields).
inline bool SameNameLocale(std::string_view a, std::string_view b) {
    return CompareText(a, b, true) == 0;
}

} // namespace folivo::leafdb
