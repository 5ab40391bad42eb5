/*
 * Turns a format and its arguments into one text in a single pass from left to right, and gives up
 * with nothing at the first placeholder that does not fit, so a half-made text is never returned.
 * FormatText copies plain characters itself; for a placeholder it reads index, minus sign, width
 * and precision, then checks the argument's type, converts it and pads the result. One counter
 * names the next argument for values and for "*" alike, so the order of reading decides which
 * argument each one gets.
 */
#include "lang/format_message.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace folivo::lang {
namespace {

// Widths and precisions beyond this come from a broken or hostile text, not a message: the
// format is refused rather than padded out. A text may still repeat a placeholder many times
// ("%0:1000s" over and over), so the whole result is held to kMaxFormattedLength as well.
constexpr int kMaxWidth = 1000;

// Looks at the type the variant holds, not at what it could convert to: toLongLong would quietly
// turn the text "x" into 0.
bool IsIntegerArg(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Integers are welcome too, so "%f" with 3 gives "3.00".
bool IsFloatArg(const QVariant& v) {
    const int id = v.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float || IsIntegerArg(v);
}

bool IsTextArg(const QVariant& v) {
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar ||
           id == QMetaType::Char;
}

// Never shortens: a width of -1 (none given) or one below the text's length returns the text as it
// is.
QString Pad(QString text, int width, bool left) {
    if (width > text.size()) {
        const QString fill(width - text.size(), QLatin1Char(' '));
        text = left ? text + fill : fill + text;
    }
    return text;
}

// The C locale makes the result the same on each system: 1234567.891 with two decimals gives
// "1,234,567.89".
QString Grouped(double value, int decimals) {
    QLocale c(QLocale::C);
    c.setNumberOptions(QLocale::DefaultNumberOptions); // keep group separators
    return c.toString(value, 'f', decimals);
}

} // namespace

std::optional<QString> FormatText(const QString& format, const QVariantList& args) {
    QString out;
    out.reserve(format.size() + 16);
    int next = 0; // next argument when a placeholder names no index
    const int n = format.size();
    // Reads a decimal number or "*" (from the arguments) at i; -1 when there is none.
    auto readNumber = [&](int& i, int& value) -> bool {
        // Returning true with -1 means the field is absent; returning false refuses the whole
        // format.
        value = -1;
        if (i < n && format[i] == QLatin1Char('*')) {
            if (next >= args.size() || !IsIntegerArg(args[next]))
                return false;
            value = args[next++].toInt();
            // Only the upper end is checked. A negative width pads nothing, and a negative
            // precision counts as none given.
            if (value > kMaxWidth)
                return false;
            ++i;
            return true;
        }
        if (i < n && format[i].isDigit()) {
            value = 0;
            while (i < n && format[i].isDigit()) {
                value = value * 10 + format[i].digitValue();
                // Tested after each digit, so the value stays far below the int limit however long
                // the run of digits is.
                if (value > kMaxWidth)
                    return false;
                ++i;
            }
        }
        return true;
    };

    for (int i = 0; i < n; ++i) {
        const QChar ch = format[i];
        if (ch != QLatin1Char('%')) {
            if (out.size() >= kMaxFormattedLength)
                return std::nullopt;
            out += ch;
            continue;
        }
        if (++i >= n)
            return std::nullopt;
        if (format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        // Optional argument index "N:".
        int j = i;
        // Reads ahead with j and moves i only when a colon follows; in "%5d" the 5 is read again
        // as the width. The bound stops the number at seven significant digits, before it could
        // overflow.
        int number = 0;
        while (j < n && format[j].isDigit() && number <= 100000)
            number = number * 10 + format[j++].digitValue();
        if (j > i && j < n && format[j] == QLatin1Char(':')) {
            // Also moves the counter for what follows: after "%1:s" a plain "%s" takes argument 2.
            next = number;
            i = j + 1;
        }
        bool left = false;
        if (i < n && format[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = -1, precision = -1;
        // Width comes before precision, so "%*.*f" uses up width, precision and value in that
        // order.
        if (!readNumber(i, width))
            return std::nullopt;
        if (i < n && format[i] == QLatin1Char('.')) {
            ++i;
            if (!readNumber(i, precision))
                return std::nullopt;
        }
        if (i >= n || next >= args.size())
            return std::nullopt;
        const QVariant& arg = args[next++];
        const QChar type = format[i].toLower();
        QString text;
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            if (!IsIntegerArg(arg))
                return std::nullopt;
            const qlonglong v = arg.toLongLong();
            // The magnitude in unsigned arithmetic: -v overflows for the smallest qlonglong.
            text = QString::number(v < 0 ? 0 - qulonglong(v) : qulonglong(v));
            // Zeros go in before the sign, so the precision counts digits only: "%.3d" with -7
            // gives "-007".
            if (precision > text.size())
                text = QString(precision - text.size(), QLatin1Char('0')) + text;
            if (v < 0)
                text.prepend(QLatin1Char('-'));
            break;
        }
        case 'x':
        case 'p': {
            if (!IsIntegerArg(arg))
                return std::nullopt;
            text = QString::number(arg.toULongLong(), 16).toUpper();
            // For p the precision is ignored, and eight is a minimum: longer values keep all their
            // digits.
            const int digits = type == QLatin1Char('p') ? 8 : precision;
            if (digits > text.size())
                text = QString(digits - text.size(), QLatin1Char('0')) + text;
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            if (!IsFloatArg(arg))
                return std::nullopt;
            // Qt's 'E' counts digits after the point while the placeholder counts all of them,
            // hence the minus one: "%.3e" with 1234.5 gives "1.23E+03". Precisions are capped at
            // 18.
            const double v = arg.toDouble();
            if (type == QLatin1Char('e'))
                text = QString::number(v, 'E', precision < 0 ? 15 : qMin(precision, 18) - 1);
            else if (type == QLatin1Char('f'))
                text = QString::number(v, 'f', precision < 0 ? 2 : qMin(precision, 18));
            else if (type == QLatin1Char('g'))
                text = QString::number(v, 'g', precision < 0 ? 15 : qMin(precision, 18));
            else
                text =
                    Grouped(v, type == QLatin1Char('m') || precision < 0 ? 2 : qMin(precision, 18));
            break;
        }
        case 's': {
            if (!IsTextArg(arg))
                return std::nullopt;
            text = arg.toString();
            // Cut before padding, so "%5.2s" with "abc" gives three spaces and "ab".
            if (precision >= 0 && precision < text.size())
                text.truncate(precision);
            break;
        }
        default:
            return std::nullopt;
        }
        // Measured before Pad builds the text: with 65,000 units in place, a width of 1000 would
        // make 66,000 and is refused.
        if (out.size() + std::max<qsizetype>(text.size(), width) > kMaxFormattedLength)
            return std::nullopt;
        out += Pad(text, width, left);
    }
    return out;
}

} // namespace folivo::lang
