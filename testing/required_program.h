// For tests that need a program from outside (a browser, a CUPS-PDF queue, poppler's tools).
//
//   FOLIVO_NEED_PROGRAM(!chromium.isEmpty(), "chromium");
//
// Under scripts/test and CI (FOLIVO_REQUIRE_PROGRAMS set, or CI=true) a missing program fails
// the test with its name: that machine lacks an install step of scripts/deps.sh, and a skip
// would hide it. A developer's own run of a few tests skips instead, and says why. Use it in a
// test body or SetUp (it returns from the function).
#pragma once

#include <QtGlobal>
#include <gtest/gtest.h>

namespace folivo::testing {

inline bool ProgramsRequired() {
    return qEnvironmentVariableIsSet("FOLIVO_REQUIRE_PROGRAMS") ||
           qEnvironmentVariable("CI") == QLatin1String("true");
}

} // namespace folivo::testing

#define FOLIVO_NEED_PROGRAM(available, what)                                                       \
    do {                                                                                           \
        if (!(available)) {                                                                        \
            if (::folivo::testing::ProgramsRequired())                                             \
                FAIL() << what << " is missing; scripts/deps.sh installs it";                      \
            else                                                                                   \
                GTEST_SKIP() << what << " is missing: this test is skipped";                       \
        }                                                                                          \
    } while (0)
