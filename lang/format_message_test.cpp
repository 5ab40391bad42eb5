/*
 * Tests FormatText with a table of formats, arguments and expected texts, and with a separate test
 * of the length limits. Each table row runs as a test of its own through one shared body, where a
 * null expected text selects the check for a refusal. The limit test measures sizes just at and
 * just past each bound.
 */
#include "lang/format_message.h"

#include <gtest/gtest.h>
#include <limits>

using folivo::lang::FormatText;

namespace {

struct Case {
    const char* format;
    // The C++ type of each value matters, since FormatText matches by stored type: 5 is an integer
    // and fits no "%s".
    QVariantList args;
    const char* expected; // nullptr: the format does not fit the arguments
};

class FormatTextTest : public ::testing::TestWithParam<Case> {};

TEST_P(FormatTextTest, FormatsOrRefuses) {
    const Case& c = GetParam();
    // Formats are UTF-8 in the source, and toStdString gives UTF-8 back, so the row with umlauts
    // compares byte for byte.
    const auto result = FormatText(QString::fromUtf8(c.format), c.args);
    if (!c.expected) {
        // The streamed part runs only when the check fails, which is when there is a result to
        // dereference.
        EXPECT_FALSE(result.has_value()) << c.format << " gave " << result->toStdString();
    } else {
        // ASSERT leaves the test here, so the next line never dereferences an empty result.
        ASSERT_TRUE(result.has_value()) << c.format;
        EXPECT_EQ(result->toStdString(), c.expected);
    }
}

// Test names come from the row's position, because formats hold characters that a test name may
// not have. A row put in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTextTest,
    ::testing::Values(
        Case{"Index %d out of range!", {7}, "Index 7 out of range!"},
        Case{"The file [%s] not exists!",
             {QStringLiteral("/a/b.fvl")},
             "The file [/a/b.fvl] not exists!"},
        Case{"Initializing page %d ...", {qlonglong(12)}, "Initializing page 12 ..."},
        Case{"100%% done", {}, "100% done"}, Case{"%5d|%-5d|%.3d", {42, 42, 7}, "   42|42   |007"},
        Case{"%x %p", {255, 255}, "FF 000000FF"},
        Case{"%1:s %0:s", {QStringLiteral("b"), QStringLiteral("a")}, "a b"},
        Case{"%.2s", {QStringLiteral("abc")}, "ab"}, Case{"%f %.1f", {1.5, 2.26}, "1.50 2.3"},
        Case{"%*d", {4, 1}, "   1"}, Case{"Grüße %s", {QStringLiteral("ä")}, "Grüße ä"},
        Case{"extra args %d", {1, 2, 3}, "extra args 1"},
        // Refusals: the caller shows the text unformatted.
        Case{"%d", {QStringLiteral("x")}, nullptr}, Case{"%s", {5}, nullptr},
        Case{"%d %d", {1}, nullptr}, Case{"%q", {1}, nullptr}, Case{"trailing %", {}, nullptr},
        Case{"%999999999d", {1}, nullptr}, Case{"%f", {QStringLiteral("1.5")}, nullptr},
        // Hostile arguments: the smallest integer, widths that would take gigabytes.
        Case{"%d", {std::numeric_limits<qlonglong>::min()}, "-9223372036854775808"},
        Case{"%*d", {2000000000, 1}, nullptr}, Case{"%.*d", {2000000000, 1}, nullptr},
        Case{"%1001d", {1}, nullptr}, Case{"%.1001s", {QStringLiteral("a")}, nullptr},
        Case{"%*d", {1001, 1}, nullptr}),
    [](const ::testing::TestParamInfo<Case>& info) { return "Case" + std::to_string(info.index); });

// A language file may repeat a wide placeholder until the text takes gigabytes: widths and
// precisions stop at 1,000 and the whole text at kMaxFormattedLength.
TEST(FormatText, WidthsAndTheWholeTextHaveLimits) {
    using folivo::lang::kMaxFormattedLength;
    // Width and precision both at their limit: 1000 + 1 + 1000 = 2001. A refusal would show as
    // size 0 through value_or.
    EXPECT_EQ(FormatText("%1000d|%.1000d", {1, 1}).value_or("").size(), 2001);
    const QVariantList name = {QStringLiteral("a.fvl")};
    // 65,536 / 1000 is 65, so 65 repeats make 65,000 units and fit, while the 66th would pass the
    // limit.
    const qsizetype fits = kMaxFormattedLength / 1000;
    EXPECT_EQ(FormatText(QString("%0:1000s").repeated(fits), name).value_or("").size(),
              fits * 1000);
    EXPECT_FALSE(FormatText(QString("%0:1000s").repeated(fits + 1), name));
    // Here the length comes from the argument itself, as the precision of 1000 cuts nothing from
    // it.
    EXPECT_FALSE(FormatText(QString("%0:.1000s").repeated(kMaxFormattedLength / 5 + 1),
                            {QString(1000, 'x')}));
    EXPECT_EQ(FormatText(QString(kMaxFormattedLength, 'x'), {}).value_or("").size(),
              kMaxFormattedLength);
    EXPECT_FALSE(FormatText(QString(kMaxFormattedLength + 1, 'x'), {}));
}

} // namespace
