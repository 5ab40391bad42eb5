/*
 * Checks the names given to exceptions and the guard around a failed start, reading the error box
 * through THeadlessAnswers instead of a screen.
 */
#include "leafdb/leafdb_error.h"
#include "resources/theme.h"
#include "shell/app_shell.h"
#include "shell/messages.h"

#include <gtest/gtest.h>
#include <new>

using namespace folivo::shell;

TEST(ExceptionClassName, ProjectClassesByNameDerivedBeforeBaseOthersAsException) {
    EXPECT_EQ(ExceptionClassName(folivo::resources::ThemeException("x")), "ThemeException");
    EXPECT_EQ(ExceptionClassName(folivo::leafdb::EEncryptException("x")), "EEncryptException");
    EXPECT_EQ(ExceptionClassName(folivo::leafdb::LeafDBException("x")), "LeafDBException");
    EXPECT_EQ(ExceptionClassName(std::runtime_error("x")), "Exception");
    EXPECT_EQ(ExceptionClassName(std::bad_alloc()), "Exception");
}

namespace {
// RunGuarded is protected in TAppShell; the using declaration lets the test call it.
class TShell : public TAppShell {
public:
    using TAppShell::RunGuarded;
};
} // namespace

TEST(AppShell, AFailedStartIsAbandonedShownAndKept) {
    // Created before the shell is used, so it is in place when the error box is raised.
    THeadlessAnswers answers;
    TShell shell;
    bool abandoned = false;
    EXPECT_TRUE(shell.RunGuarded([] {}, [&] { abandoned = true; }));
    EXPECT_FALSE(abandoned);
    EXPECT_TRUE(shell.LastError().isEmpty());

    // abandoned is still false from the first run, so only this call can set it.
    EXPECT_FALSE(shell.RunGuarded([] { throw folivo::resources::ThemeException("Bad theme!"); },
                                  [&] { abandoned = true; }));
    EXPECT_TRUE(abandoned);
    EXPECT_EQ(shell.LastError(), "ThemeException:\r\nBad theme!");
    // Comparing the whole list also proves that just one error box was shown.
    EXPECT_EQ(answers.Texts(TMessageKind::mkError), QStringList{shell.LastError()});
}
