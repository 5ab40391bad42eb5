/*
 * Checks the calendar, the date-time text and the conversions between value kinds, mostly from
 * tables that state the expected results outright. Day numbers and civil dates are tested in both
 * directions, at chosen dates and then day by day over whole 400-year cycles. Refused input counts
 * as a result too: such cases expect an exception or, for date-times that cannot be shown, empty
 * text.
 */
#include "leafdb/leaf_value.h"
#include "leafdb/test_support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace folivo::leafdb {
namespace {

// Puts a date into one string that can be compared and printed; month and day are not padded, so
// March 1 of year 0 reads 0-3-1.
std::string Text(const TCivilDate& c) {
    return std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day);
}

TEST(LeafValue, DayNumbersOfCivilDates) {
    const struct {
        TCivilDate date;
        int64_t dayNumber;
    } cases[] = {
        {{1, 1, 1}, 1},
        {{1899, 12, 30}, kDateTimeEpochDay},
        {{1970, 1, 1}, kUnixEpochDay},
        {{9999, 12, 31}, kLastDayNumber},
        {{1900, 2, 28}, 693654}, // 1900 is no leap year: March follows February 28
        {{1900, 3, 1}, 693655},
        {{2000, 2, 29}, 730179},
        {{2000, 3, 1}, 730180},
        {{2004, 2, 29}, 731640},
        {{2004, 3, 1}, 731641},
        // Before year 1: year 0 is a leap year, and eras before it count backwards.
        {{0, 12, 31}, 0},
        {{0, 3, 1}, -305},
        {{0, 2, 29}, -306},
        {{0, 1, 1}, -365},
        {{-1, 12, 31}, -366},
        {{-1, 3, 1}, -671},
        {{-400, 3, 1}, -305 - 146097},
        {{-400, 2, 29}, -306 - 146097},
    };
    // The rows for year -400 lie exactly one cycle of 146097 days before those for year 0, which
    // pins down the rounding of eras below zero.
    for (const auto& c : cases) {
        EXPECT_EQ(DayNumber(c.date), c.dayNumber) << Text(c.date);
        EXPECT_EQ(Text(CivilDate(c.dayNumber)), Text(c.date)) << c.dayNumber;
    }
}

// Every day of 1600 years around year 0 follows the one before, and 388 of them are
// February 29 (97 in each 400 years).
TEST(LeafValue, CalendarRunsWithoutGapsAcrossEras) {
    const int64_t first = DayNumber({-800, 1, 1});
    const int64_t last = DayNumber({799, 12, 31});
    TCivilDate before = CivilDate(first);
    int leapDays = before.month == 2 && before.day == 29;
    for (int64_t day = first + 1; day <= last; ++day) {
        const TCivilDate c = CivilDate(day);
        // Within a month only the day may move, by exactly one. A new month must begin on day 1,
        // and a new year is accepted only from December 31 to January 1.
        const bool nextDay =
            c.year == before.year && c.month == before.month && c.day == before.day + 1;
        const bool nextMonth =
            c.day == 1 &&
            ((c.year == before.year && c.month == before.month + 1) ||
             (c.year == before.year + 1 && c.month == 1 && before.month == 12 && before.day == 31));
        // ASSERT ends the test at the first break; the loop covers some 584,000 days, and one
        // wrong rule could otherwise fail on a great many of them.
        ASSERT_TRUE(nextDay || nextMonth) << Text(before) << " then " << Text(c);
        ASSERT_EQ(DayNumber(c), day) << Text(c);
        leapDays += c.month == 2 && c.day == 29;
        before = c;
    }
    EXPECT_EQ(Text(before), "799-12-31");
    EXPECT_EQ(leapDays, 4 * 97);
}

TEST(LeafValue, DateTimeTextBothWays) {
    const struct {
        const char* text;
        TDateTime value;
        TFieldType type;
        const char* shown; // FormatDateTime's text when it differs from text
    } cases[] = {
        {"1899-12-30 00:00:00", 0.0, TFieldType::ftDateTime, nullptr},
        {"1899-12-29 18:00:00", -0.25, TFieldType::ftDateTime, nullptr},
        {"1900-03-01", 61.0, TFieldType::ftDate, nullptr},
        {"1970-01-01", 25569.0, TFieldType::ftDate, nullptr},
        {"2000-02-29", 36585.0, TFieldType::ftDate, nullptr},
        {"2004-03-01T12:00", 38047.5, TFieldType::ftDateTime, "2004-03-01 12:00:00"},
        {" 2024-02-29 13:45:10 ", 45351 + (13 * 3600 + 45 * 60 + 10) / 86400.0,
         TFieldType::ftDateTime, "2024-02-29 13:45:10"},
        {"0001-01-01", 1.0 - kDateTimeEpochDay, TFieldType::ftDate, nullptr},
        {"9999-12-31 23:59:59", 2958465 + 86399 / 86400.0, TFieldType::ftDateTime, nullptr},
        {"06:30", 0.270833333333333, TFieldType::ftTime, "06:30:00"},
    };
    // The tolerance of 1e-9 days is about 0.09 ms, well below the whole seconds in the texts. The
    // time of day counts forwards even before 1899-12-30: 18:00 on the 29th is -1 + 0.75 = -0.25.
    for (const auto& c : cases) {
        EXPECT_NEAR(ParseDateTime(c.text), c.value, 1e-9) << c.text;
        EXPECT_EQ(FormatDateTime(c.type, c.value), c.shown ? c.shown : c.text) << c.text;
    }
    // Half a millisecond before midnight is shown as the next day, not as 24:00:00.
    EXPECT_EQ(FormatDateTime(TFieldType::ftDateTime, 1 - 0.4 / kMsPerDay), "1899-12-31 00:00:00");
    // Before year 1 a date can be stored and shown, though not typed.
    EXPECT_EQ(FormatDateTime(TFieldType::ftDate, -static_cast<double>(kDateTimeEpochDay)),
              "0000-12-31");
    EXPECT_EQ(FormatDateTime(TFieldType::ftDate, -305.0 - kDateTimeEpochDay), "0000-03-01");
    // One day past either end of the accepted range, and NaN, which compares false with every
    // bound and so needs a range test that fails on false.
    for (const double bad : {std::nan(""), kMaxDateTimeDays + 1, -kMaxDateTimeDays - 1})
        EXPECT_EQ(FormatDateTime(TFieldType::ftDateTime, bad), "") << bad;
    // Among these are year 0, an hour without minutes, and hour 24, minute 60 and second 60, each
    // one past its last value.
    for (const char* bad : {"", "2024-13-01", "0000-12-31", "2024-01-01X", "2024-01-01 12", "24:00",
                            "12:60", "12:00:60", "noon"})
        EXPECT_LEAFDB_ERROR(ParseDateTime(bad),
                            "'" + std::string(bad) + "' is not a valid date and time");
}

TEST(LeafValue, SplitDateTimeIntoStoredParts) {
    const struct {
        TDateTime value;
        int64_t dayNumber, ms;
    } cases[] = {
        {0.0, kDateTimeEpochDay, 0},
        {-0.25, kDateTimeEpochDay - 1, 18 * 3600000},
        {36526.5, 730120, kMsPerDay / 2},
        {1 - 0.4 / kMsPerDay, kDateTimeEpochDay, kMsPerDay}, // rounding reaches midnight
    };
    // Whole days are rounded down, not towards zero: -0.25 becomes day -1 plus 0.75, or 64,800,000
    // ms. In the last case 86,399,999.6 ms round up to a full day while the day number stays put.
    for (const auto& c : cases) {
        const TDayAndTime split = SplitDateTime(c.value);
        EXPECT_EQ(split.dayNumber, c.dayNumber) << c.value;
        EXPECT_EQ(split.ms, c.ms) << c.value;
    }
}

// Each kind of value converted to each other kind; nullopt where the conversion is refused.
TEST(LeafValue, ConversionsBetweenKinds) {
    const struct {
        TLeafValue value;
        std::string text;
        std::optional<int64_t> integer;
        std::optional<double> real;
        std::optional<bool> boolean;
    } cases[] = {
        {TLeafValue{}, "", 0, 0.0, false},
        {int64_t{-42}, "-42", -42, -42.0, true},
        {int64_t{0}, "0", 0, 0.0, false},
        {2.5, "2.5", 3, 2.5, true},
        {-2.5, "-2.5", -3, -2.5, true},
        {0.1, "0.1", 0, 0.1, true},
        {1e19, "1e+19", std::nullopt, 1e19, true},
        {std::numeric_limits<double>::infinity(), "inf", std::nullopt,
         std::numeric_limits<double>::infinity(), true},
        {true, "True", 1, 1.0, true},
        {false, "False", 0, 0.0, false},
        {std::string(" 17\t"), " 17\t", 17, 17.0, std::nullopt},
        {std::string("1.5e3"), "1.5e3", std::nullopt, 1500.0, std::nullopt},
        {std::string(" fALSE "), " fALSE ", std::nullopt, std::nullopt, false},
        {std::string("99999999999999999999"), "99999999999999999999", std::nullopt, 1e20,
         std::nullopt},
        {std::string("1e999"), "1e999", std::nullopt, std::nullopt, std::nullopt},
        {std::string("12abc"), "12abc", std::nullopt, std::nullopt, std::nullopt},
        {std::string(), "", std::nullopt, std::nullopt, std::nullopt},
    };
    // Halves round away from zero (2.5 to 3, -2.5 to -3), and 0.1 is true although its integer is
    // 0. Null and empty text differ: null converts to 0 and false, while empty text is refused by
    // all three conversions.
    for (const auto& c : cases) {
        SCOPED_TRACE("value shown as '" + c.text + "'");
        EXPECT_EQ(ToText(c.value), c.text);
        // This asks whether a result is expected, not what it is: an expected 0 or false still
        // takes the first branch.
        if (c.integer)
            EXPECT_EQ(ToInteger(c.value), *c.integer);
        else
            EXPECT_THROW(ToInteger(c.value), LeafDBException);
        if (c.real)
            EXPECT_EQ(ToFloat(c.value), *c.real);
        else
            EXPECT_THROW(ToFloat(c.value), LeafDBException);
        if (c.boolean)
            EXPECT_EQ(ToBoolean(c.value), *c.boolean);
        else
            EXPECT_THROW(ToBoolean(c.value), LeafDBException);
    }
    // The largest 64-bit integer is about 9.22e18, so 1e19 has no integer value.
    EXPECT_LEAFDB_ERROR(ToInteger(1e19), "'1e+19' is not a valid integer value");
    EXPECT_LEAFDB_ERROR(ToInteger(std::string("x")), "'x' is not a valid integer value");
    EXPECT_LEAFDB_ERROR(ToFloat(std::string("x")), "'x' is not a valid floating point value");
    EXPECT_LEAFDB_ERROR(ToBoolean(std::string("yes")), "'yes' is not a valid boolean value");
    // Text is read as a date-time, any other value is one already.
    EXPECT_EQ(ToDateTime(std::string("2000-01-01 12:00")), 36526.5);
    EXPECT_EQ(ToDateTime(int64_t{36526}), 36526.0);
    EXPECT_EQ(ToDateTime(TLeafValue{}), 0.0);
}

} // namespace
} // namespace folivo::leafdb
