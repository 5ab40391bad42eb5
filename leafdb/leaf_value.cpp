/*
 * Converts dates, numbers, booleans and TLeafValue variants to and from text. Text for a date goes
 * through ParseDateTime to DayNumber, and the way back runs from FormatDateTime through
 * SplitDateTime to CivilDate. The To functions choose by the type a variant holds and hand strings
 * to the matching parser, while a null becomes empty text, zero or false. Text that does not parse
 * raises LeafDBException quoting the input as given, before trimming. The functions keep no state
 * between calls.
 */
#include "leafdb/leaf_value.h"

#include "leafdb/leafdb_error.h"
#include "leafdb/leafdb_file_io.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace folivo::leafdb {

namespace {

// Merges the call operators of several lambdas into one overload set, so that std::visit picks the
// lambda whose parameter type is the one the variant holds.
template <typename... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
// clang before 17 does not deduce aggregate template arguments without a guide.
template <typename... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// The civil arithmetic runs on eras of 400 years (146097 days) counted from 0000-03-01, so
// that the leap day falls at the end of each counted year.
constexpr int64_t kDaysPerEra = 146097;
constexpr int64_t kMarch1Year0FromUnixEpoch = 719468;

// Division rounding towards minus infinity: eras before year 0 must not fold onto era 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    // C++ division truncates towards zero, so a negative a is first lowered by b - 1: -1 over 400
    // becomes -400 / 400 = -1, and -400 gives -799 / 400 = -1 as well. b must be positive.
    return (a >= 0 ? a : a - (b - 1)) / b;
}

[[noreturn]] void NotADateTime(std::string_view text) {
    throw LeafDBException(FormatMessage("'%s' is not a valid date and time", std::string(text)));
}

// "HH:MM[:SS]" filling the whole text; false otherwise.
bool ParseTimeOfDay(const std::string& text, int& h, int& mi, int& s) {
    // %n stores how much has been read and is not counted in the result. "10:20" sets end to 5 and
    // leaves s as the caller set it; "10:20:" also stops at 5 but is 6 long, so it fails. Ranges
    // are left to the caller.
    int end = 0;
    const int got = std::sscanf(text.c_str(), "%d:%d%n:%d%n", &h, &mi, &end, &s, &end);
    return got >= 2 && static_cast<size_t>(end) == text.size();
}

} // namespace

// For 2000-01-01 the counted year is 1999, so era 4 and year 399 of it. January is month 10 from
// March, giving doy 306 and doe 146037, which is 10957 days after 1970-01-01.
int64_t DayNumber(const TCivilDate& date) {
    const int64_t y = date.year - (date.month <= 2);
    const int64_t era = FloorDiv(y, 400);
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned m = date.month;
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 0 for March, 31
    // for April, 61 for May.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + date.day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * kDaysPerEra + static_cast<int64_t>(doe) - kMarch1Year0FromUnixEpoch +
           kUnixEpochDay;
}

// The inverse of DayNumber, using the same eras and March-based months.
TCivilDate CivilDate(int64_t dayNumber) {
    const int64_t z = dayNumber - kUnixEpochDay + kMarch1Year0FromUnixEpoch;
    const int64_t era = FloorDiv(z, kDaysPerEra);
    const auto doe = static_cast<unsigned>(z - era * kDaysPerEra);
    // Takes the leap days out before dividing by 365. On the last day of an era, doe 146096, this
    // is (146096 - 100 + 4 - 1) / 365 = 399; without the final term it would be 400, a year
    // outside the era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    TCivilDate date;
    date.day = doy - (153 * mp + 2) / 5 + 1;
    date.month = mp < 10 ? mp + 3 : mp - 9;
    date.year = static_cast<int64_t>(yoe) + era * 400 + (date.month <= 2);
    return date;
}

bool IsValidDateTime(TDateTime t) {
    return std::isfinite(t) && std::fabs(t) <= kMaxDateTimeDays;
}

// Expects a finite value in range, which FormatDateTime checks first. Rounding down keeps the time
// part positive before day zero: -1.25 is day -2 plus 0.75, or 18:00. Rounding can make ms a whole
// day, and the caller has to carry that.
TDayAndTime SplitDateTime(TDateTime t) {
    const double day = std::floor(t);
    TDayAndTime split;
    split.dayNumber = static_cast<int64_t>(day) + kDateTimeEpochDay;
    split.ms = static_cast<int64_t>(std::llround((t - day) * kMsPerDay));
    return split;
}

// Accepts a date, a date and a time separated by a space or T, or a time alone, which counts from
// day zero. "2024-02-29 13:45:10" leaves " 13:45:10" after the date, adding 49510 / 86400 of a
// day.
TDateTime ParseDateTime(std::string_view text) {
    const std::string t = Trimmed(text);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, n = 0;
    bool ok = false;
    double days = 0;
    if (std::sscanf(t.c_str(), "%d-%d-%d%n", &y, &mo, &d, &n) == 3 && y >= 1 && y <= 9999 &&
        mo >= 1 && mo <= 12 && d >= 1 && d <= 31) {
        days = static_cast<double>(
            DayNumber({y, static_cast<unsigned>(mo), static_cast<unsigned>(d)}) -
            kDateTimeEpochDay);
        const std::string rest = t.substr(static_cast<size_t>(n));
        ok = rest.empty() ||
             ((rest[0] == ' ' || rest[0] == 'T') && ParseTimeOfDay(rest.substr(1), h, mi, s));
    } else {
        // Also reached by a date with a part out of range, such as "2024-13-01", which then fails
        // as a time.
        ok = ParseTimeOfDay(t, h, mi, s);
    }
    if (!ok || h < 0 || h >= 24 || mi < 0 || mi >= 60 || s < 0 || s >= 60)
        NotADateTime(text);
    return days + (h * 3600 + mi * 60 + s) / 86400.0;
}

std::string FormatDateTime(TFieldType type, TDateTime t) {
    if (!IsValidDateTime(t))
        return {};
    TDayAndTime split = SplitDateTime(t);
    // A time within half a millisecond of midnight rounds up to a full day. Without the carry it
    // would print as 24:00:00 on the old date.
    if (split.ms >= kMsPerDay) {
        split.ms -= kMsPerDay;
        ++split.dayNumber;
    }
    const TCivilDate c = CivilDate(split.dayNumber);
    char date[32], time[16];
    std::snprintf(date, sizeof date, "%04lld-%02u-%02u", static_cast<long long>(c.year), c.month,
                  c.day);
    // Parts of a second are dropped, not rounded. Whole seconds still survive, because
    // SplitDateTime has already rounded the fraction to milliseconds.
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", static_cast<int>(split.ms / 3600000),
                  static_cast<int>(split.ms / 60000 % 60), static_cast<int>(split.ms / 1000 % 60));
    if (type == TFieldType::ftDate)
        return date;
    if (type == TFieldType::ftTime)
        return time;
    return std::string(date) + " " + time;
}

// Strips spaces and tabs but no line breaks; blank text becomes empty, which the number parsers
// refuse.
std::string Trimmed(std::string_view text) {
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t'))
        ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
        --b;
    return std::string(text.substr(a, b - a));
}

int64_t ParseInteger(std::string_view text) {
    const std::string t = Trimmed(text);
    const char* begin = t.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number. The end check refuses trailing text such as "12a".
    errno = 0;
    const long long v = std::strtoll(begin, &end, 10);
    if (t.empty() || end != begin + t.size() || errno == ERANGE)
        throw LeafDBException(
            FormatMessage("'%s' is not a valid integer value", std::string(text)));
    return v;
}

double ParseFloat(std::string_view text) {
    const std::string t = Trimmed(text);
    const char* begin = t.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // strtod accepts "inf" and "nan" and returns infinity on overflow; the finite check refuses
    // all three.
    if (t.empty() || end != begin + t.size() || !std::isfinite(v))
        throw LeafDBException(
            FormatMessage("'%s' is not a valid floating point value", std::string(text)));
    return v;
}

bool ParseBoolean(std::string_view text) {
    const std::string t = Trimmed(text);
    if (SameNameAscii(t, "True"))
        return true;
    if (SameNameAscii(t, "False"))
        return false;
    throw LeafDBException(FormatMessage("'%s' is not a valid boolean value", std::string(text)));
}

std::string FormatFloat(double v) {
    char text[64];
    // Fifteen digits keep 0.1 as "0.1", at a price: 0.1 + 0.2 prints as "0.3", so the text need
    // not convert back to the same double.
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

const char* BooleanText(bool v) {
    return v ? "True" : "False";
}

bool IsNull(const TLeafValue& v) {
    return std::holds_alternative<std::monostate>(v);
}

// A null and an empty string give the same text; IsNull tells them apart.
std::string ToText(const TLeafValue& v) {
    return std::visit(Overloaded{[](std::monostate) { return std::string(); },
                                 [](int64_t i) { return std::to_string(i); },
                                 [](double d) { return FormatFloat(d); },
                                 [](bool b) { return std::string(BooleanText(b)); },
                                 [](const std::string& s) { return s; }},
                      v);
}

int64_t ToInteger(const TLeafValue& v) {
    return std::visit(
        Overloaded{[](std::monostate) -> int64_t { return 0; }, [](int64_t i) { return i; },
                   [](double d) -> int64_t {
                       // 9.2e18 lies just below the int64_t maximum of about 9.22e18, so the
                       // llround that follows cannot overflow. It rounds halves away from zero:
                       // 2.5 gives 3 and -2.5 gives -3.
                       if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
                           throw LeafDBException(
                               FormatMessage("'%s' is not a valid integer value", FormatFloat(d)));
                       return std::llround(d);
                   },
                   [](bool b) -> int64_t { return b ? 1 : 0; },
                   [](const std::string& s) { return ParseInteger(s); }},
        v);
}

double ToFloat(const TLeafValue& v) {
    return std::visit(Overloaded{[](std::monostate) { return 0.0; },
                                 [](int64_t i) { return static_cast<double>(i); },
                                 [](double d) { return d; }, [](bool b) { return b ? 1.0 : 0.0; },
                                 [](const std::string& s) { return ParseFloat(s); }},
                      v);
}

bool ToBoolean(const TLeafValue& v) {
    return std::visit(Overloaded{[](std::monostate) { return false; },
                                 [](int64_t i) { return i != 0; }, [](double d) { return d != 0; },
                                 [](bool b) { return b; },
                                 [](const std::string& s) { return ParseBoolean(s); }},
                      v);
}

TDateTime ToDateTime(const TLeafValue& v) {
    // Strings must take the date parser, as ParseFloat would refuse "2000-01-01". Other values are
    // taken as a count of days, so the integer 36526 is that same date.
    if (const auto* s = std::get_if<std::string>(&v))
        return ParseDateTime(*s);
    return ToFloat(v);
}

} // namespace folivo::leafdb
