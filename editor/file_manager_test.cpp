/*
 * Checks the document's state changes without windows or real albums. A fake UI gives prepared
 * answers and records questions, while the fixture's handlers write each call into a log and
 * return switchable results. Most checks compare the whole log or question list, so an extra call,
 * a missing one or a wrong order fails the test. The handlers touch no files, so a test that needs
 * a file on disk creates it itself.
 */
#include "editor/file_manager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace folivo::editor;
using TAnswer = IFileManagerUi::TAnswer;

namespace {

// The defaults refuse: Cancel, no, and empty file names. Open dialogs are not recorded in Asked,
// while save dialogs are, together with the proposed name and extension.
class FakeUi : public IFileManagerUi {
public:
    TAnswer SaveAnswer = TAnswer::Cancel;
    bool YesNoAnswer = false;
    QString OpenName, SaveName;
    QStringList Asked;

    TAnswer AskYesNoCancel(const QString& text) override {
        Asked << text;
        return SaveAnswer;
    }
    bool AskYesNo(const QString& text) override {
        Asked << text;
        return YesNoAnswer;
    }
    QString AskOpenFileName(const QString&, const QString&) override { return OpenName; }
    QString AskSaveFileName(const QString&, const QString& ext, const QString& proposed) override {
        Asked << "save dialog: " + proposed + " " + ext;
        return SaveName;
    }
    bool ShowQuickWizard(folivo::album::TQuickWizardInfo&) override { return false; }
};

class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.OnTitleChange = [&](TFileManager*, const QString& t) { titles << t; };
        // The comma operator appends to the log first and then returns the value on its right.
        files.OnNewDocument = [&](TFileManager*) { return log << "new", true; };
        // closeOk, like openOk and saveOk below, is read through a reference at call time, so a
        // test can change the result after SetUp.
        files.OnCloseDocument = [&](TFileManager*) { return log << "close", closeOk; };
        files.OnOpenDocument = [&](TFileManager*, const QString& f) {
            return log << "open " + QFileInfo(f).fileName(), openOk;
        };
        files.OnSaveDocument = [&](TFileManager*, const QString& f) {
            return log << "save " + QFileInfo(f).fileName(), saveOk;
        };
    }
    // Creates an empty file, which is enough for Save: it looks only at whether the file exists
    // before going to the handler.
    QString Existing(const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return f.fileName();
    }
    QTemporaryDir dir;
    FakeUi ui;
    // Declared after ui, whose address it takes.
    TFileManager files{&ui};
    QStringList log, titles;
    bool closeOk = true, openOk = true, saveOk = true;
};

TEST_F(FileManagerTest, NewDocumentIsUntitledAndTheTitleFollowsModified) {
    ASSERT_TRUE(files.NewDocument());
    EXPECT_EQ(files.FileName(), "New Album");
    EXPECT_TRUE(files.IsNew());
    files.SetModified(true);
    files.SetModified(true); // unchanged: no second report
    // Closing the (empty) previous document reports its reset first.
    EXPECT_EQ(titles, QStringList({"", "New Album", "New Album *"}));
}

TEST_F(FileManagerTest, TheSaveQuestionOnClose) {
    struct Case {
        TAnswer answer;
        bool saveOk;
        bool closes;
        QStringList log;
    };
    for (const Case& c :
         {Case{TAnswer::Cancel, true, false, {}}, Case{TAnswer::No, true, true, {"close"}},
          Case{TAnswer::Yes, false, false, {"save a.fvl"}},
          Case{TAnswer::Yes, true, true, {"save a.fvl", "close"}}}) {
        const QString file = Existing("a.fvl");
        // A case that did not close leaves a.fvl open, so the next round's OpenFile asks whether
        // to open it again.
        ui.YesNoAnswer = true; // reopening the same file: yes
        ASSERT_TRUE(files.OpenFile(file));
        files.SetModified(true);
        // Drops the entries made by opening, so the comparisons below see CanClose alone.
        log.clear();
        ui.Asked.clear();
        ui.SaveAnswer = c.answer;
        saveOk = c.saveOk;
        EXPECT_EQ(files.CanClose(), c.closes);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(ui.Asked,
                  QStringList({"File '" + file + "' had been modified, do you want to save it?"}));
        EXPECT_EQ(files.Modified(), !c.closes); // a failed save stays modified
        saveOk = true;
        // Otherwise the next round's OpenFile would find a modified document and ask the save
        // question with this round's answer.
        files.SetModified(false);
    }
}

TEST_F(FileManagerTest, OpeningTheOpenFileAgainAsksInAnyLetterCase) {
    const QString file = Existing("Album.fvl");
    ASSERT_TRUE(files.OpenFile(file));
    log.clear();
    ui.YesNoAnswer = false;
    // The names are compared as text, so no file in capitals has to exist. Answering no stops
    // before the close handler, which keeps the log empty.
    EXPECT_FALSE(files.OpenFile(dir.path() + "/ALBUM.FVL"));
    EXPECT_EQ(ui.Asked, QStringList({"This file already opened, do you want to open it anyway?"}));
    EXPECT_TRUE(log.isEmpty());
    ui.YesNoAnswer = true;
    EXPECT_TRUE(files.OpenFile(file));
    EXPECT_EQ(log, QStringList({"close", "open Album.fvl"}));
}

TEST_F(FileManagerTest, AFailedOpenLeavesANewAlbum) {
    openOk = false;
    EXPECT_FALSE(files.OpenFile(Existing("broken.fvl")));
    // The first "close" makes room for the file; the second comes from NewDocument, which closes
    // again before making the new album.
    EXPECT_EQ(log, QStringList({"close", "open broken.fvl", "close", "new"}));
    EXPECT_EQ(files.FileName(), "New Album");
    EXPECT_TRUE(files.IsNew());
}

TEST_F(FileManagerTest, SavingANewDocumentAsksForANameEvenWhenTheUntitledFileExists) {
    // Makes the relative name "New Album" point at the file created next. Save would then find an
    // existing file, and only the new flag sends it to the dialog.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    Existing("New Album");
    ASSERT_TRUE(files.NewDocument());
    ui.SaveName = dir.filePath("mine.fvl");
    ASSERT_TRUE(files.Save());
    EXPECT_EQ(ui.Asked, QStringList({"save dialog: New Album *.fvl"}));
    EXPECT_EQ(files.FileName(), dir.filePath("mine.fvl"));
    EXPECT_FALSE(files.IsNew());

    // A later save of an existing file goes straight to the handler; cancel keeps all.
    Existing("mine.fvl");
    files.SetModified(true);
    ui.Asked.clear();
    ASSERT_TRUE(files.Save());
    EXPECT_TRUE(ui.Asked.isEmpty());
    EXPECT_FALSE(files.Modified());
    // An empty name is how the dialog reports that the user cancelled.
    ui.SaveName.clear();
    EXPECT_FALSE(files.SaveAs());
    EXPECT_EQ(files.FileName(), dir.filePath("mine.fvl"));
}

} // namespace
