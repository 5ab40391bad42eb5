// Field values outside any table: the value variant, its conversions, and the calendar every
// stored date goes through.
//
// Day numbers are proleptic Gregorian: 0001-01-01 is day 1, and the days before it go on
// backwards through year 0 (a leap year) into negative years, so day 0 is 0000-12-31. A
// ftDate field stores a day number; a TDateTime counts days from 1899-12-30 with the time of
// day as the fraction, and a ftDateTime field stores it as milliseconds from the start of
// day 0.
//
// Conversions between value kinds throw LeafDBException with the engine's messages ("'%s' is
// not a valid integer value", "... floating point value", "... boolean value", "... date and
// time"); a null value converts to 0, false or empty text.
#pragma once

#include "leafdb/format.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace folivo::leafdb {

// A key or result value: none (null), integer, floating point, Boolean or text.
using TLeafValue = std::variant<std::monostate, int64_t, double, bool, std::string>;

// Days since 1899-12-30 with the time of day as fraction (the date-time of field access).
using TDateTime = double;

constexpr int64_t kDateTimeEpochDay = 693594; // 1899-12-30, TDateTime 0
constexpr int64_t kUnixEpochDay = 719163;     // 1970-01-01
constexpr int64_t kLastDayNumber = 3652059;   // 9999-12-31
constexpr int64_t kMsPerDay = 86400000;
// Date-times further than this many days from 1899-12-30 are refused: far past year 9999
// either way, yet every day number they reach still fits the 32 bits of a ftDate field.
constexpr double kMaxDateTimeDays = 3.0e6;

struct TCivilDate {
    int64_t year = 1;
    unsigned month = 1; // 1..12
    unsigned day = 1;   // 1..31
    bool operator==(const TCivilDate&) const = default;
};

// The day number of a valid civil date, and back; both exact for any year.
int64_t DayNumber(const TCivilDate& date);
TCivilDate CivilDate(int64_t dayNumber);

// A date-time as whole days and milliseconds into the day. The milliseconds are rounded and
// may reach kMsPerDay: callers that show the time carry that into the next day themselves.
struct TDayAndTime {
    int64_t dayNumber = 0;
    int64_t ms = 0;
};
bool IsValidDateTime(TDateTime t);
TDayAndTime SplitDateTime(TDateTime t);

// "YYYY-MM-DD" (years 1 to 9999), "HH:MM[:SS]" or both separated by a space or "T".
TDateTime ParseDateTime(std::string_view text);
// ftDate: "YYYY-MM-DD"; ftTime: "HH:MM:SS"; any other type both, separated by a space.
// Empty text for a date-time that IsValidDateTime refuses.
std::string FormatDateTime(TFieldType type, TDateTime t);

// Spaces and tabs at either end removed (value text and name lists are read that way).
std::string Trimmed(std::string_view text);
int64_t ParseInteger(std::string_view text);
double ParseFloat(std::string_view text);
// "True" or "False" without regard to case.
bool ParseBoolean(std::string_view text);
// Fifteen significant digits: what a double holds exactly, without noise digits.
std::string FormatFloat(double v);
const char* BooleanText(bool v);

bool IsNull(const TLeafValue& v);
std::string ToText(const TLeafValue& v);
// Floating values are rounded; beyond the 64-bit range they are refused.
int64_t ToInteger(const TLeafValue& v);
double ToFloat(const TLeafValue& v);
bool ToBoolean(const TLeafValue& v);
// Text is parsed as a date-time; numbers are already one.
TDateTime ToDateTime(const TLeafValue& v);

} // namespace folivo::leafdb
