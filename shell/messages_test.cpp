/*
 * Exercises the headless scopes and the filter conversion without showing a box. The scope tests
 * script a local THeadlessAnswers, make the public calls and read back its Records; the filter
 * tests compare converted strings, once with a language filter installed. The second test relies
 * on a scope that outlives it, kept by the test main.
 */
#include "lang/test_filter.h"
#include "lang/xlm_messages.h"
#include "shell/messages.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace folivo::shell;

TEST(HeadlessAnswers, RecordsEveryCallAndAnswersFromItsScript) {
    THeadlessAnswers answers;
    QStringList asked;
    answers.Question = [&](const QString& text) {
        asked << text;
        // Tells the two questions apart by text: "save changes?" gets Cancel, "delete page?" gets
        // Yes.
        return text.contains("save") ? QMessageBox::Cancel : QMessageBox::Yes;
    };
    answers.SaveFile = [](const QString&, const QString& start) { return start + ".bmp"; };
    answers.UrlOpener = [](const QUrl&) { return false; };

    ShowError("disk full");
    ShowWarning("careful");
    EXPECT_EQ(
        AskQuestion("save changes?", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
        QMessageBox::Cancel);
    EXPECT_TRUE(AskYesNo("delete page?"));
    EXPECT_EQ(AskSaveFileName("Bitmap|*.bmp||", "/tmp/x"), "/tmp/x.bmp");
    EXPECT_TRUE(AskOpenFileName("All|*.*||", "/tmp").isEmpty()) << "unscripted: cancelled";
    EXPECT_FALSE(OpenUrl(QUrl("https://example.org/")));

    EXPECT_EQ(asked, QStringList({"save changes?", "delete page?"}));
    EXPECT_EQ(answers.Texts(TMessageKind::mkError), QStringList{"disk full"});
    EXPECT_EQ(answers.LastText(TMessageKind::mkWarning), "careful");
    EXPECT_EQ(answers.LastText(TMessageKind::mkOpenUrl), "https://example.org/");
    EXPECT_EQ(answers.Texts(TMessageKind::mkSaveFile), QStringList{"Bitmap|*.bmp||"});
    // One error, one warning, two questions, one save, one open and one address make seven; the
    // unscripted open is recorded too.
    EXPECT_EQ(answers.Records.size(), 7);
}

TEST(HeadlessAnswers, InnermostScopeAnswersAndTheOuterOneReturns) {
    THeadlessAnswers* const outer = THeadlessAnswers::Current();
    ASSERT_NE(outer, nullptr) << "the test main keeps one for the whole run";
    {
        THeadlessAnswers inner;
        inner.Question = [](const QString&) { return QMessageBox::Yes; };
        EXPECT_TRUE(AskYesNo("inner?"));
        EXPECT_EQ(inner.Records.size(), 1);
    }
    EXPECT_EQ(THeadlessAnswers::Current(), outer);
    // Unscripted, a question gets its default button: No for a yes/no question.
    EXPECT_FALSE(AskYesNo("outer?"));
    EXPECT_EQ(AskQuestion("keep?", QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes),
              QMessageBox::Yes);
    // The outer scope's last question is this one; "inner?" went to the inner scope's Records and
    // vanished with it.
    EXPECT_EQ(outer->LastText(TMessageKind::mkQuestion), "keep?");
}

TEST(ToQtFilter, RewritesPipeFilters) {
    EXPECT_EQ(ToQtFilter("Folivo File (*.fvl)|*.fvl|All Files (*.*)|*.*||"),
              "Folivo File (*.fvl);;All Files (*.*)");
    // Covers a bracket without a space before it and a trailing semicolon, neither of which
    // reaches the result.
    EXPECT_EQ(ToQtFilter("All Images(*.jpg;)|*.jpg;|All Files|*.*||"),
              "All Images (*.jpg);;All Files (*.*)");
    EXPECT_EQ(ToQtFilter("Pictures|*.png;*.bmp"), "Pictures (*.png *.bmp)");
}

// Registered file type names are shown in the user's language; the patterns stay.
TEST(ToQtFilter, ShowsRegisteredNamesInTheLanguage) {
    [[maybe_unused]] const auto& name = XLM_MSG("TFileDialog", "TestPictures", "Test Pictures");
    folivo::lang::testing::TestFilter german;
    // The key is section and identifier, whereas ToQtFilter finds the message by its English text.
    german.Messages["TFileDialog/TestPictures"] = "Testbilder";
    folivo::lang::TxlmSystem& system = folivo::lang::TxlmSystem::Instance();
    ASSERT_EQ(system.Filter(), nullptr);
    system.SetFilter(&german);
    EXPECT_EQ(ToQtFilter("Test Pictures (*.t)|*.t|Other|*.*||"), "Testbilder (*.t);;Other (*.*)");
    // german is a local, so it is taken out of the system before it is destroyed.
    system.SetFilter(nullptr);
}
