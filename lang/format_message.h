// printf-like formatting of message texts, as translated texts use it.
//
// A placeholder is "%" [index ":"] ["-"] [width] ["." precision] type, where width and
// precision may be "*" (taken from the arguments) and type is one of
//   d u   integer (precision = minimum digits)     x  integer in upper-case hexadecimal
//   e f g n m   floating point (n: with thousands separators, m: two decimals)
//   s     text (precision = maximum characters)     p  integer as eight hexadecimal digits
// and "%%" is a literal percent sign. Arguments are matched by type: an integer placeholder
// needs an integer argument, a text placeholder a text. Extra arguments are ignored.
#pragma once

#include <QString>
#include <QVariantList>
#include <optional>

namespace folivo::lang {

// The longest text FormatText makes, in UTF-16 units: a message, not a book.
inline constexpr qsizetype kMaxFormattedLength = 64 * 1024;

// The formatted text, or nothing when the format does not fit the arguments (too few
// arguments, a type mismatch, an unknown placeholder), when a width or precision is above
// 1,000, or when the text would grow past kMaxFormattedLength.
std::optional<QString> FormatText(const QString& format, const QVariantList& args);

} // namespace folivo::lang
