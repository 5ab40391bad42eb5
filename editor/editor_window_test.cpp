// The editor's main window driven offscreen through its actions and keys, the selection
// commands with the item text format, and the start-up loader.
#include "album/album_manager.h"
#include "album/album_properties.h"
#include "album/image_rd_item.h"
#include "album/rd_item.h"
#include "album/rd_page.h"
#include "album/text_rd_item.h"
#include "editor/album_dialogs.h"
#include "editor/editor_loader.h"
#include "editor/editor_window.h"
#include "editor/exports/exe_export_dialog.h"
#include "editor/file_manager.h"
#include "editor/printing/print_manager.h"
#include "editor/quick_wizard_dialog.h"
#include "editor/recent_file_manager.h"
#include "editor/selection_commands.h"
#include "editor/splash_window.h"
#include "lang/test_filter.h"
#include "lang/xlm_xml_filter.h"
#include "pages/multi_selector.h"
#include "pages/page_container.h"
#include "pages/photo_page.h"
#include "pages/photo_page_exception.h"
#include "resources/file_image_manager.h"
#include "resources/jpeg_codec.h"
#include "resources/source_registration.h"
#include "shell/messages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace folivo::editor;
using folivo::album::TAlbumManager;

namespace {

// Item text of one note, as another album would put it on the clipboard.
QString NoteItemText(const QString& text) {
    // Builds the note in a separate album and lets the item write itself, so the tests paste what
    // SaveToText really produces, not a hand-typed imitation. The returned string outlives that
    // album, which goes when the function returns.
    TAlbumManager other;
    other.NewAlbum();
    folivo::album::TRdItem* note = other.Pages(1)->AddNote(text, 1000, 1000, 3000, 2000, {}, 0);
    QString lines;
    note->SaveToText(lines);
    // The frame that the paste code looks for: an opening token, the property lines, a closing
    // token, each ended by a carriage return. Because the closing token ends its own line, several
    // results can simply be joined to form a clipboard with several items.
    return QStringLiteral("<<*\r") + lines + QStringLiteral("*>>\r");
}

// Gives a test its own window on an empty temporary folder, which also serves as the program
// folder. The window starts with an untitled album of four pages, opened at the front cover, where
// CurrentIndex is -1. Tests drive it through Act and Key, and replace dialogs by assigning to its
// hooks or to m_answers.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The clipboard is shared by the whole process, so item text left by an earlier test would
        // otherwise enable the paste commands here.
        QGuiApplication::clipboard()->clear();
        m_window = std::make_unique<TfrmMain>(m_dir.path());
        m_window->show();
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can rely
        // on an exposed window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Destroys the window while the temporary folder and the headless answers still exist.
    void TearDown() override { m_window.reset(); }

    // Callers use the result without checking it, so the name must be one the window knows. The
    // expectation prints a misspelt name first.
    QAction* Act(const char* name) {
        QAction* action = m_window->Action(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    bool Enabled(const char* name) {
        // The enabled state is worked out in UpdateActions, so it has to run before the state is
        // read. Otherwise the answer could describe an earlier page, selection or clipboard.
        m_window->UpdateActions();
        return Act(name)->isEnabled();
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Keys go to the book widget, not to the window, as they would while the user works on the
        // pages.
        QTest::keyClick(m_window->Book(), Qt::Key(key), modifiers);
    }
    TAlbumManager& Album() { return m_window->Album(); }

    // Stands in for the message boxes: Question and OpenFile supply answers, while Texts and
    // LastText return what was shown. It is declared before the window so that it is in place when
    // the window is built and outlives it.
    folivo::shell::THeadlessAnswers m_answers;
    QTemporaryDir m_dir;
    std::unique_ptr<TfrmMain> m_window;
};

// A full round trip: insert a page, paste two items, save, start afresh and open the file again.
// Page count, item order, title, recent list and status text must all agree at the end.
TEST_F(MainWindowTest, NewInsertPastSaveReopenKeepsTheItems) {
    Act("Act_NewAlbum")->trigger();
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Folivo - [New Album]"));
    // -1 is the closed book showing its front cover. One turn leads to 1, the first spread, and
    // further turns go up by two.
    EXPECT_EQ(Album().CurrentIndex(), -1);
    Key(Qt::Key_Space); // Space turns like PageDown
    ASSERT_EQ(Album().CurrentIndex(), 1);
    // Besides checking the state, this refreshes it: QAction ignores trigger() while it is
    // disabled, so the insertion below depends on an up-to-date action.
    ASSERT_TRUE(Enabled("Act_InsertPage_Left"));
    Act("Act_InsertPage_Left")->trigger();
    // One page more than the four of a new album. The star that the title now carries marks the
    // unsaved change.
    EXPECT_EQ(Album().PageCount(), 5);
    EXPECT_TRUE(m_window->windowTitle().endsWith(QStringLiteral(" *]")));

    // Two complete blocks in one text. Both must be pasted, in this order, since the reopened page
    // is later asked for "second" at index 1.
    QGuiApplication::clipboard()->setText(NoteItemText(QStringLiteral("first")) +
                                          NoteItemText(QStringLiteral("second")));
    EXPECT_TRUE(Enabled("Act_PasteItems_Left"));
    Key(Qt::Key_V, Qt::ControlModifier);
    folivo::album::TRdPage* left = m_window->LeftPage()->RdPage();
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(left->ItemCount(), 2);
    // Keep the index, not the pointer: the new and open commands below replace the album's pages,
    // after which the old page pointer must not be used.
    const int leftIndex = Album().IndexOf(left);

    const QString file = m_dir.filePath(QStringLiteral("trip.fvl"));
    // The album has no file yet, so saving asks for one. The hook answers with a fixed path in
    // place of a real dialog, which would wait for input.
    m_window->SaveFileDialog = [&](const QString&, const QString&) { return file; };
    Act("Act_SaveAlbum")->trigger();
    ASSERT_TRUE(QFile::exists(file))
        << m_answers.Texts(folivo::shell::TMessageKind::mkError).join('\n').toStdString();
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Folivo - [%1]").arg(file));

    // Going back to four pages first proves that the five pages seen after opening come from the
    // file and not from what was still in memory.
    Act("Act_NewAlbum")->trigger();
    EXPECT_EQ(Album().PageCount(), 4);
    m_window->OpenFileDialog = [&](const QString&) { return file; };
    Act("Act_OpenAlbum")->trigger();
    ASSERT_EQ(Album().PageCount(), 5);
    folivo::album::TRdPage* reopened = Album().Pages(leftIndex);
    ASSERT_EQ(reopened->ItemCount(), 2);
    auto* note = dynamic_cast<folivo::album::TTextRdItem*>(reopened->Items(1));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Text(), QStringLiteral("second"));
    // The same path has been both saved and opened, yet it is listed once.
    EXPECT_EQ(m_window->RecentFiles().Count(), 1);
    EXPECT_TRUE(m_window->StatusPanel(2)->text().endsWith(QStringLiteral("/ 5")));
}

TEST_F(MainWindowTest, FileDialogsStartWhereTheUserLastWorked) {
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("trips")));
    const QString file = m_dir.filePath(QStringLiteral("trips/coast.fvl"));
    const QString folder = QFileInfo(file).absolutePath();
    // Both dialogs append to this one list, so its order is the order of the dialogs: 0 is the
    // first save, 1 the open, 2 the save of the next album.
    QStringList starts;
    m_window->SaveFileDialog = [&](const QString&, const QString& proposed) {
        starts << proposed;
        // The first request gets a real path, which makes the trips folder the last one used. The
        // later request gets an empty string, which means cancelled.
        return starts.size() == 1 ? file : QString();
    };
    // The answer is given at this lower level, not through the window's OpenFileDialog hook,
    // because that hook is not told the start folder, which is what the test needs to see.
    m_answers.OpenFile = [&](const QString&, const QString& start) {
        starts << start;
        return QString();
    };
    // Untitled: the name is proposed with a full path, never in the program's folder.
    Act("Act_SaveAlbum")->trigger();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QFileInfo(starts[0]).isAbsolute()) << starts[0].toStdString();
    EXPECT_EQ(QFileInfo(starts[0]).fileName(), QStringLiteral("New Album"));
    EXPECT_NE(QFileInfo(starts[0]).absolutePath(), m_dir.path());
    // With the album saved, the open dialog starts in its folder ...
    Act("Act_OpenAlbum")->trigger();
    // value() gives an empty string if the dialog was not reached, so a missing call shows up as a
    // failed comparison instead of an index out of range.
    EXPECT_EQ(starts.value(1), folder);
    // ... and so does the next untitled album.
    Act("Act_NewAlbum")->trigger();
    Act("Act_SaveAlbum")->trigger();
    EXPECT_EQ(starts.value(2), QDir(folder).filePath(QStringLiteral("New Album")));
}

TEST_F(MainWindowTest, EnablingOnTheFrontCoverAndTheOddLastSpread) {
    // With item text on the clipboard, a disabled paste command below can only be due to the page
    // and not to a lack of something to paste.
    QGuiApplication::clipboard()->setText(NoteItemText(QStringLiteral("x")));
    ASSERT_EQ(Album().CurrentIndex(), -1);
    // On the front cover there is no left page, so the left commands are off. The cover itself is
    // on the right: it accepts items, but no page can be inserted before it and it cannot be
    // deleted.
    for (const char* name :
         {"Act_InsertPage_Left", "Act_DeletePage_Left", "Act_InsertNote_Left",
          "Act_InsertImage_Left", "Act_InsertShape_Left", "Act_PageProperties_Left",
          "Act_PasteItems_Left", "Act_InsertPage_Right", "Act_DeletePage_Right",
          "Act_FlipToPrevious"}) {
        EXPECT_FALSE(Enabled(name)) << name;
    }
    EXPECT_TRUE(Enabled("Act_InsertNote_Right"));
    EXPECT_TRUE(Enabled("Act_PasteItems_Right"));
    // Scanning is always there; an album with pages can be exported, printed and previewed.
    EXPECT_TRUE(Enabled("Act_ImportFromTwain"));
    for (const char* name :
         {"Act_ExportExe", "Act_ExportHtml", "Act_Print", "Act_PrintPreview", "Act_ExportPdf"}) {
        EXPECT_TRUE(Enabled(name)) << name;
    }

    // Five pages: the last inner page shows with the empty page opposite.
    Key(Qt::Key_PageDown);
    // Raises the count from four to five, which gives the inner pages an odd number and leaves the
    // last of them without a partner.
    Act("Act_InsertPage_Left")->trigger();
    ASSERT_EQ(Album().PageCount(), 5);
    Key(Qt::Key_End);
    Key(Qt::Key_PageUp);
    // Here 5 == 3 + 2: page 3 is on the left, and page 4 is the back cover, which is not shown
    // beside it. The right side is therefore empty and its commands must be off.
    ASSERT_EQ(Album().PageCount(), Album().CurrentIndex() + 2);
    for (const char* name : {"Act_InsertNote_Right", "Act_PasteItems_Right", "Act_DeletePage_Right",
                             "Act_PageProperties_Right"}) {
        EXPECT_FALSE(Enabled(name)) << name;
    }
    EXPECT_TRUE(Enabled("Act_InsertNote_Left"));
}

TEST_F(MainWindowTest, SelectableOffBlocksEditsButNotFlips) {
    Key(Qt::Key_PageDown);
    QGuiApplication::clipboard()->setText(NoteItemText(QStringLiteral("x")));
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(m_window->LeftPage()->RdPage()->ItemCount(), 1);
    // A pasted item is selected at once. The check matters because the next step has to show that
    // this selection is dropped.
    ASSERT_EQ(m_window->LeftPage()->Selection().Count(), 1);

    // The action is a toggle. Switching it off must also clear the current selection, or a
    // selected item would remain on a page that can no longer be edited.
    Act("Act_Selectable")->trigger();
    EXPECT_FALSE(Album().Selectable);
    EXPECT_EQ(m_window->LeftPage()->Selection().Count(), 0);
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_Delete);
    EXPECT_EQ(m_window->LeftPage()->RdPage()->ItemCount(), 1);
    EXPECT_FALSE(Enabled("Act_PasteItems_Left"));
    EXPECT_FALSE(Enabled("Act_InsertNote_Left"));
    // Turning pages is not an edit, so the book still moves from spread 1 to spread 3.
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Album().CurrentIndex(), 3);

    Act("Act_Selectable")->trigger();
    Key(Qt::Key_Home);
    EXPECT_EQ(Album().CurrentIndex(), -1);
}

// The desktop's keys: Ctrl+Q quits, Ctrl+Shift+S saves as, Ctrl+A is left to "select all".
// No two commands share a key, and none takes a key the window handles itself.
TEST_F(MainWindowTest, ShortcutsFollowTheDesktopAndCollideWithNothing) {
    // The expected keys are written out here rather than taken from the window, so a changed
    // shortcut fails with the name of its action.
    const struct {
        const char* Name;
        QKeyCombination Key;
    } keys[] = {
        {"Act_NewAlbum", Qt::CTRL | Qt::Key_N},
        {"Act_OpenAlbum", Qt::CTRL | Qt::Key_O},
        {"Act_SaveAlbum", Qt::CTRL | Qt::Key_S},
        {"Act_SaveAsAlbum", Qt::CTRL | Qt::SHIFT | Qt::Key_S},
        {"Act_QuickWizard", Qt::CTRL | Qt::SHIFT | Qt::Key_W},
        {"Act_Exit", Qt::CTRL | Qt::Key_Q},
        {"Act_Print", Qt::CTRL | Qt::Key_P},
        {"Act_HelpContents", Qt::CTRL | Qt::Key_H},
    };
    for (const auto& k : keys)
        EXPECT_EQ(Act(k.Name)->shortcut(), QKeySequence(k.Key)) << k.Name;

    // One map serves both rules. It starts with the keys that the window handles itself, then
    // takes in the shortcuts of the actions as they are visited, so either kind of clash is found
    // by the same lookup and reported with the earlier owner.
    QMap<QKeySequence, QString> taken;
    for (const QKeyCombination key :
         {Qt::CTRL | Qt::Key_A, Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_X, Qt::CTRL | Qt::Key_V,
          Qt::CTRL | Qt::SHIFT | Qt::Key_V, QKeyCombination(Qt::Key_Delete),
          QKeyCombination(Qt::Key_PageUp), QKeyCombination(Qt::Key_PageDown),
          QKeyCombination(Qt::Key_Space), QKeyCombination(Qt::Key_Home),
          QKeyCombination(Qt::Key_End), QKeyCombination(Qt::Key_Left),
          QKeyCombination(Qt::Key_Right)})
        taken.insert(QKeySequence(key), QStringLiteral("the window's own keys"));
    // Restricted to actions that belong directly to the window, which leaves out those created by
    // nested widgets for their own use.
    for (QAction* action : m_window->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        for (const QKeySequence& key : action->shortcuts()) {
            // The emptiness test has to come first, because key[0] may only be read when the
            // sequence holds a key.
            if (key.isEmpty() || key[0].key() == Qt::Key_unknown) // no shortcut
                continue;
            EXPECT_FALSE(taken.contains(key))
                << action->objectName().toStdString() << " takes "
                << key.toString().toStdString() << " of " << taken.value(key).toStdString();
            taken.insert(key, action->objectName());
        }
    }

    // The keys reach their commands (pressed only when the table holds: a wrong key could
    // open a dialog that waits for ever).
    ASSERT_FALSE(HasFailure());
    // Qt delivers shortcuts to the active window only, so without this the key presses below would
    // not reach the actions.
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    int asked = 0;
    m_window->SaveFileDialog = [&](const QString&, const QString&) {
        ++asked;
        // An empty name cancels the dialog, so the test sees that the command ran without a file
        // being written.
        return QString();
    };
    QTest::keyClick(m_window->Book(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(asked, 1) << "Ctrl+Shift+S saves as";
    // The album is unchanged at this point, so closing raises no question about saving.
    QTest::keyClick(m_window->Book(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(m_window->isVisible()) << "Ctrl+Q quits";
}

// Left and Right turn pages while nothing is selected; with a selection they stay the items'.
TEST_F(MainWindowTest, ArrowKeysTurnPagesWhileNoItemIsSelected) {
    Key(Qt::Key_Right);
    EXPECT_EQ(Album().CurrentIndex(), 1);
    Key(Qt::Key_Left);
    EXPECT_EQ(Album().CurrentIndex(), -1);
    Key(Qt::Key_Right);
    QGuiApplication::clipboard()->setText(NoteItemText(QStringLiteral("x")));
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(m_window->LeftPage()->Selection().Count(), 1);
    // One Right and two Lefts do not cancel out. If the keys turned pages, the book would go from
    // 1 to 3, back to 1 and on to -1, so staying at 1 shows that none of them did.
    Key(Qt::Key_Right);
    Key(Qt::Key_Left);
    Key(Qt::Key_Left);
    EXPECT_EQ(Album().CurrentIndex(), 1) << "a selected item keeps the arrows";
    // With the selection gone the arrows belong to the book again, which the plain Right below
    // confirms by moving from 1 to 3.
    m_window->LeftPage()->Selection().Clear();
    Key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(Album().CurrentIndex(), 1) << "Alt+Right is not the page key";
    Key(Qt::Key_Right);
    EXPECT_EQ(Album().CurrentIndex(), 3);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Album().CurrentIndex(), 1);
}

// Three ways of handling the clipboard are checked in turn: cutting fills it, copying nothing
// leaves it as it was, and starting a new album rescues the item still selected on the left page.
TEST_F(MainWindowTest, CutDeleteAndNewAlbumKeepTheLeftSelectionInTheClipboard) {
    Key(Qt::Key_PageDown);
    const QString item = NoteItemText(QStringLiteral("keep"));
    QGuiApplication::clipboard()->setText(item);
    Key(Qt::Key_V, Qt::ControlModifier);
    folivo::album::TRdPage* left = m_window->LeftPage()->RdPage();
    ASSERT_EQ(left->ItemCount(), 1);

    // Overwrites the text used for the paste. Item text found afterwards must have been put there
    // by the cut, not left over from this test's own setup.
    QGuiApplication::clipboard()->setText(QStringLiteral("unrelated"));
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(left->ItemCount(), 0);
    EXPECT_TRUE(IsItemText(QGuiApplication::clipboard()->text()));

    // Copy with nothing selected leaves the clipboard alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("unrelated"));
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("unrelated"));

    QGuiApplication::clipboard()->setText(item);
    Key(Qt::Key_V, Qt::ControlModifier);
    // The same precaution as before the cut: what is found after the new album must come from that
    // command.
    QGuiApplication::clipboard()->setText(QStringLiteral("unrelated"));
    // The paste has modified the album, so a new one first asks about saving. No discards the
    // changes and lets the command go on.
    m_answers.Question = [](const QString&) { return QMessageBox::No; };
    Act("Act_NewAlbum")->trigger();
    EXPECT_EQ(Album().CurrentIndex(), -1);
    EXPECT_TRUE(IsItemText(QGuiApplication::clipboard()->text()));
    // Recognition alone accepts an empty frame, so this also checks that a real item with a class
    // name was saved.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("CLASSNAME=")));
}

// A protected album is written out as a PDF in the clear only after a Yes: No leaves the
// export unstarted. (Its web book is protected with a password instead: flipbook_options_test.)
TEST_F(MainWindowTest, ProtectedAlbumAsksBeforeAnExportInTheClear) {
    // Counts how often an export gets as far as creating its print manager, which is how the test
    // tells a started export from one stopped by the question.
    int printManagers = 0;
    m_window->OnPrintManager = [&](TPrintManager& manager) {
        ++printManagers;
        // Returning false cancels the setup, so the test ends there and no PDF is written.
        manager.RunSetup = [](TPrintRequest&, int, int, bool) { return false; }; // cancelled
    };
    QStringList asked;
    m_answers.Question = [&](const QString& text) {
        asked << text;
        return QMessageBox::No;
    };
    Act("Act_ExportPdf")->trigger(); // an ordinary album: nothing asked
    EXPECT_EQ(printManagers, 1);
    EXPECT_TRUE(asked.isEmpty());

    Album().Properties().SetPassword(QStringLiteral("secret"));
    Act("Act_ExportPdf")->trigger();
    EXPECT_EQ(asked, QStringList({QStringLiteral("The PDF file will not be protected. Export anyway?")}));
    // Still one: answering No stops the command before a second print manager is made.
    EXPECT_EQ(printManagers, 1);
    m_answers.Question = [](const QString&) { return QMessageBox::Yes; };
    Act("Act_ExportPdf")->trigger();
    EXPECT_EQ(printManagers, 2);
}

// A picture of a protected album, or of an older one that carries only a password, is
// retouched with the enhance window's undo list in memory; an ordinary album's on disk.
TEST_F(MainWindowTest, RetouchingAPictureOfAProtectedAlbumAsksForUndoInMemory) {
    using folivo::enhance::TUndoStorage;
    QList<TUndoStorage> asked;
    // Replaces the enhance window by a recorder of the storage it was asked to use. Returning an
    // empty optional means there is no retouched picture, so the item keeps its file.
    m_window->Dialogs().Retouch = [&](QWidget*, const QString&, TUndoStorage undo) {
        asked << undo;
        return std::optional<QString>();
    };
    // A template that belongs to no page. AddCopy gives the page an item of its own, and that copy
    // is what the test works with. The picture file is not created, because the recorder does not
    // read it.
    folivo::album::TImageRdItem source(nullptr);
    source.Width = source.Height = 2000;
    source.SetFileNameDirect(m_dir.filePath(QStringLiteral("photo.jpg")));
    auto* item = static_cast<folivo::album::TImageRdItem*>(Album().Pages(1)->AddCopy(source));
    folivo::album::TCustomAlbumProperties& properties = Album().Properties();

    // The four calls go through no password, a set password, only a stored one, and none again.
    // The choice must be made afresh at each call: the last one has to return to files after two
    // in memory.
    item->ExecuteExtendFunction2(); // "Pixmend..."
    properties.SetPassword(QStringLiteral("secret"));
    item->ExecuteExtendFunction2();
    properties.SetPassword(QString());
    properties.SetStoredPassword(QStringLiteral("plain")); // as an earlier version wrote it
    item->ExecuteExtendFunction2();
    properties.SetStoredPassword(QString());
    item->ExecuteExtendFunction2();
    EXPECT_EQ(asked, (QList<TUndoStorage>{TUndoStorage::usFiles, TUndoStorage::usMemory,
                                          TUndoStorage::usMemory, TUndoStorage::usFiles}));
}

// Blocks are pasted one after another, not as a unit. The first stays, the second raises the
// error, and the third is not reached, so one item and one error box remain and the album counts
// as modified.
TEST_F(MainWindowTest, HostileClipboardTextGivesAnErrorBoxAndKeepsEarlierBlocks) {
    Key(Qt::Key_PageDown);
    folivo::album::TRdPage* left = m_window->LeftPage()->RdPage();
    // A good block, a block without a class name, then one that is never pasted.
    QGuiApplication::clipboard()->setText(NoteItemText(QStringLiteral("a")) +
                                          QStringLiteral("<<*\r*>>\r") +
                                          NoteItemText(QStringLiteral("b")));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(left->ItemCount(), 1);
    EXPECT_EQ(m_answers.Texts(folivo::shell::TMessageKind::mkError).size(), 1);
    EXPECT_TRUE(m_window->FileManager().Modified());
}

// One item block from property names and plain values.
QString ItemBlock(const QList<QPair<QString, QString>>& properties) {
    // Values are stored as Base64 of their UTF-8 form, so spaces, control characters or line ends
    // in a value cannot split the block. For example, WORDWRAP with the value 1 becomes
    // "WORDWRAP=MQ==".
    QString text = QStringLiteral("<<*\r");
    for (const auto& [name, value] : properties) {
        text += name + QLatin1Char('=') + QString::fromLatin1(value.toUtf8().toBase64()) +
                QLatin1Char('\r');
    }
    return text + QStringLiteral("*>>\r");
}

TEST_F(MainWindowTest, AbsurdPastedValuesAreShownOrRefusedWithoutHarm) {
    Key(Qt::Key_PageDown);
    folivo::pages::TPhotoPage* page = m_window->LeftPage();
    // The two ends of the 32-bit int range. Adding to the first or negating the second overflows
    // an int, so geometry and font code that computes with raw pasted values would be caught out
    // here.
    const QString huge = QStringLiteral("2147483647");
    const QString tiny = QStringLiteral("-2147483648");
    const QList<QList<QPair<QString, QString>>> blocks = {
        {{"CLASSNAME", "TShapeRdItem"},
         {"LEFT", tiny},
         {"TOP", tiny},
         {"WIDTH", huge},
         {"HEIGHT", huge},
         {"SHAPESTYLE", "7"},
         {"LINEWIDTH", huge},
         {"LINESTYLE", "200"}},
        {{"CLASSNAME", "TTextRdItem"},
         {"LEFT", "100"},
         {"TOP", "100"},
         {"WIDTH", "9000"},
         {"HEIGHT", "9000"},
         {"TEXT", QString(20000, QLatin1Char('W'))},
         {"FONTSIZE", huge},
         {"WORDWRAP", "1"}},
        {{"CLASSNAME", "TTextRdItem"}, {"WIDTH", "-50"}, {"HEIGHT", "0"}, {"FONTSIZE", tiny}},
        {{"CLASSNAME", "TImageRdItem"},
         {"LEFT", "0"},
         {"TOP", "0"},
         {"WIDTH", huge},
         {"HEIGHT", "10"},
         {"FILENAME", "/dev/zero"},
         {"MASK", "../../etc/passwd"}},
        {{"CLASSNAME", "TMediaRdItem"},
         {"WIDTH", "5000"},
         {"HEIGHT", "5000"},
         {"FILENAME", "/nonexistent/\x01.wav"}},
    };
    // Items that were accepted stay on the page, so later rounds also paint the earlier ones. The
    // count is therefore taken again at the start of every round.
    for (const auto& block : blocks) {
        const int before = page->RdPage()->ItemCount();
        QGuiApplication::clipboard()->setText(ItemBlock(block));
        Key(Qt::Key_V, Qt::ControlModifier);
        // Either pasted, or refused with one error box; never half an item.
        EXPECT_TRUE(page->RdPage()->ItemCount() == before + 1 ||
                    (page->RdPage()->ItemCount() == before &&
                     !m_answers.Texts(folivo::shell::TMessageKind::mkError).isEmpty()))
            << block.first().second.toStdString();
        // Draws the page twice by different routes, into a bitmap and through the window, since a
        // value that was accepted can still cause trouble when it is painted.
        QImage bitmap;
        page->PaintToBitmap(bitmap);
        EXPECT_FALSE(bitmap.isNull());
        m_window->grab();
        // The handles of what was pasted can be dragged without harm.
        if (page->Selection().Count() == 1) {
            // Presses inside the handle and drags to negative coordinates, which pushes the
            // resizing towards an inverted or empty size.
            folivo::pages::TSelecter* selecter = page->Selection().Get(0);
            selecter->HandleMouseDown(4, Qt::LeftButton, 2, 2);
            selecter->HandleMouseMove(4, Qt::LeftButton, -50, -50);
            selecter->HandleMouseUp(4, Qt::LeftButton, -50, -50);
        }
    }
}

TEST_F(MainWindowTest, FailedOpenLeavesANewAlbumAndDropsTheRecentEntry) {
    const QString bad = m_dir.filePath(QStringLiteral("broken.fvl"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an album at all");
    file.close();
    // A file that cannot be read must not leave a half-loaded album. The call reports false with
    // one error box, and the window falls back to a new album of four pages that does not carry
    // the bad file's name.
    EXPECT_FALSE(m_window->OpenAlbum(bad));
    EXPECT_EQ(m_answers.Texts(folivo::shell::TMessageKind::mkError).size(), 1);
    EXPECT_EQ(Album().PageCount(), 4);
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Folivo - [New Album]"));
    EXPECT_EQ(m_window->RecentFiles().Count(), 0);
}

// Every message and menu caption is looked up by its identifier; the export dialog follows the
// language too.
TEST_F(MainWindowTest, MessagesAndFlipCaptionsFollowTheLanguage) {
    // The filter lives on the stack while the language system holds a pointer to it, so it has to
    // be taken out again before the test ends. Messages are keyed by class and identifier,
    // captions by class, component and property.
    folivo::lang::testing::TestFilter french;
    french.Info.Language = "Français";
    french.Messages["TfrmMain/HelpErr"] = "Aide introuvable !";
    french.Messages["TfrmMain/Menu_PreviousPage"] = "Page &précédente";
    french.Messages["TMultiSelecter/MultiProperties"] = "Une seule à la fois !";
    french.Properties["TfrmExeExport/lblScreen/Caption"] = "Écran :";
    folivo::lang::TxlmSystem& system = folivo::lang::TxlmSystem::Instance();
    m_window->LanguageFilter().SetActive(false); // the window's own language files step aside
    system.SetFilter(&french);
    // Setting the filter does not by itself reach the captions of a window that is already open.
    // Its clients are told here, after the new filter is in place.
    system.NotifyClients();
    Act("Act_HelpContents")->trigger(); // no help in the program folder
    EXPECT_EQ(m_answers.LastText(folivo::shell::TMessageKind::mkWarning), "Aide introuvable !");
    EXPECT_EQ(Act("Act_FlipToPrevious")->text(), "Page &précédente");
    // EditSelected is called directly, so the exception reaches the test instead of becoming a
    // message box. The added failure covers the case where nothing is thrown.
    try {
        EditSelected(*m_window->LeftPage()); // nothing selected
        ADD_FAILURE() << "no error";
    } catch (const folivo::pages::PhotoPageException& e) {
        EXPECT_EQ(e.Message(), "Une seule à la fois !");
    }
    {
        // The dialog refers to the exporter, so the exporter is declared first and destroyed last.
        // Both are created after the switch, so the caption shows that a new dialog picks up the
        // current language.
        folivo::exporting::TExeExporter exporter(Album(), m_dir.filePath("a.fvl"));
        TfrmExeExport dialog(exporter, m_dir.filePath("config.ini"));
        EXPECT_EQ(dialog.findChild<QLabel*>("lblScreen")->text(), "Écran :");
    }
    // The filter is a local object, and without this the system would be left pointing at it for
    // the tests that follow.
    system.SetFilter(nullptr);
}

// The editor's album reads the wizard's pictures from their files: a damaged one gets no page.
TEST_F(MainWindowTest, WizardAlbumsSkipDamagedPictures) {
    folivo::resources::TFileImageManager images(m_dir.filePath("no-decoders"));
    // Declared after the manager it points to, and therefore destroyed before it.
    const folivo::resources::TImageSourceRegistration registration(&images);
    QImage photo(320, 240, QImage::Format_RGB888);
    photo.fill(Qt::darkGreen);
    const QString good = m_dir.filePath("good.jpg");
    folivo::resources::SaveJpeg(photo, good, 90);
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString cut = m_dir.filePath("cut.jpg");
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // FF DA is the JPEG marker that starts the scan data. Cutting right after it keeps the
    // headers, including the picture size, but none of the picture: with the marker at offset 600,
    // 602 bytes are written. Reading only the headers would not show the damage.
    out.write(bytes.left(bytes.indexOf(QByteArray("\xFF\xDA", 2)) + 2));
    out.close();
    folivo::album::TQuickWizardInfo info;
    // The damaged file is placed between two good ones, so the wizard has to skip it and carry on:
    // 1 cover + 2 pictures + 1 back cover = 4 pages.
    info.FileNames = {good, cut, good};
    Album().GenerateFromWizard(info);
    EXPECT_EQ(Album().PageCount(), 4) << "cover, two pictures, back cover";
}

TEST_F(MainWindowTest, QuickWizardMakesANewModifiedAlbumTitledWithTheName) {
    QImage photo(64, 48, QImage::Format_RGB888);
    photo.fill(Qt::darkGreen);
    const QString good = m_dir.filePath("IMG_2.jpg");
    folivo::resources::SaveJpeg(photo, good, 90);
    ASSERT_TRUE(Enabled("Act_QuickWizard"));
    // The wizard is modal, so the trigger below does not return until it closes. The steps are
    // queued beforehand and run inside the dialog's own event loop, where it is the active modal
    // widget.
    QTimer::singleShot(0, qApp, [&] {
        auto* wizard = qobject_cast<TfrmQuickWizard*>(QApplication::activeModalWidget());
        ASSERT_NE(wizard, nullptr);
        EXPECT_EQ(wizard->findChild<QLineEdit*>("edtAlbumName")->text(), "New Album");
        wizard->AddFiles({good});
        auto* name = wizard->findChild<QLineEdit*>("edtAlbumName");
        // The proposed name has to be cleared first, or the typed letters would be added to "New
        // Album".
        name->clear();
        QTest::keyClicks(name, "Trip"); // a name of the user's own checks the title box
        // Closes the wizard and thereby lets the trigger that is waiting outside return.
        wizard->findChild<QPushButton*>("btnFinish")->click();
    });
    Act("Act_QuickWizard")->trigger();
    EXPECT_EQ(Album().PageCount(), 4) << "cover, contents, one picture, back cover";
    EXPECT_EQ(Album().Pages(0)->ItemCount(), 1) << "the title on the cover";
    const TFileManager& files = m_window->FileManager();
    // The name typed in the wizard is only a proposal: the album counts as new and modified until
    // it is saved, although FileName already returns "Trip".
    EXPECT_TRUE(files.IsNew());
    EXPECT_TRUE(files.Modified());
    EXPECT_EQ(files.FileName(), "Trip");
    EXPECT_EQ(Album().Properties().Name, "Trip");
}

TEST(ItemText, TokensAndRecognition) {
    // Tabs, spaces, carriage returns and line feeds all separate tokens, and a run of them counts
    // as one separator, so no empty tokens appear.
    EXPECT_EQ(ItemTextTokens(QStringLiteral("\r\n <<*\tA=QQ==\r\r*>>  ")),
              (QStringList{"<<*", "A=QQ==", "*>>"}));
    // Recognition looks at the frame alone: the text must begin with the opening token and have a
    // closing one after it. An empty block passes, although pasting it fails later, while leading
    // text or swapped tokens are rejected.
    const struct {
        const char* Text;
        bool Paste;
    } cases[] = {{"<<*\r*>>\r", true}, {"<<*\rX=eA==\r*>>", true}, {"<<*", false},
                 {"*>>\r<<*", false},  {"hello <<* *>>", false},   {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsItemText(QString::fromLatin1(c.Text)), c.Paste) << c.Text;
    }
}

TEST_F(MainWindowTest, PasteIgnoresUnclosedBlocksAndOutsideLines) {
    Key(Qt::Key_PageDown);
    folivo::pages::TPhotoPage& page = *m_window->LeftPage();
    const QString note = NoteItemText(QStringLiteral("n"));
    // The result is the number of items pasted. The stray line in front is skipped and the last
    // block, which has a class name but no closing token, adds nothing, so just the complete note
    // counts.
    EXPECT_EQ(PasteItemText(page, QStringLiteral("stray line\r") + note +
                                      QStringLiteral("<<*\rCLASSNAME=VFRleHRSZEl0ZW0=\r")),
              1);
    EXPECT_EQ(page.RdPage()->ItemCount(), 1);
    // An empty block has no class name: the registry refuses it.
    EXPECT_ANY_THROW(PasteItemText(page, QStringLiteral("<<*\r*>>\r")));
    EXPECT_EQ(page.RdPage()->ItemCount(), 1);
}

TEST(AppLoader, ABadThemeFileStopsStartUpWithItsClassName) {
    folivo::shell::THeadlessAnswers answers;
    QTemporaryDir dir;
    // The loader takes its themes from this folder under the program folder, so one unreadable
    // file there is enough to make start-up fail.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("themes")));
    QFile bad(dir.filePath(QStringLiteral("themes/bad.fvt")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("garbage");
    bad.close();
    TAppLoader loader(dir.path());
    // The first argument is the program's own name, as on a command line. After the failure there
    // is no main window, and the error text begins with the exception's class name on a line of
    // its own.
    EXPECT_FALSE(loader.Run({QStringLiteral("Folivo")}));
    EXPECT_EQ(loader.MainWindow(), nullptr);
    EXPECT_TRUE(loader.LastError().startsWith(QStringLiteral("ThemeException:\r\n")))
        << loader.LastError().toStdString();
    EXPECT_EQ(answers.Texts(folivo::shell::TMessageKind::mkError).size(), 1);
}

TEST(AppLoader, StartsWithSplashTextsAndOpensTheArgument) {
    folivo::shell::THeadlessAnswers answers;
    QTemporaryDir dir;
    TAppLoader loader(dir.path());
    // A relative name is taken from the folder the editor starts in, and kept in full.
    const QString missing =
        QFileInfo(dir.filePath(QStringLiteral("missing.fvl"))).absoluteFilePath();
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const bool started = loader.Run({QStringLiteral("Folivo"), QStringLiteral("missing.fvl")});
    // The working folder belongs to the whole process, so it is restored before the assertions. A
    // failed one would otherwise return with the process still inside a folder about to be
    // removed.
    QDir::setCurrent(before);
    ASSERT_TRUE(started);
    ASSERT_NE(loader.MainWindow(), nullptr);
    // The splash window is gone once start-up is over. Its texts are kept by the loader, which is
    // why they can still be checked.
    EXPECT_EQ(loader.Splash(), nullptr);
    const QStringList texts = loader.SplashTexts();
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts.first(), QStringLiteral("Starting..."));
    EXPECT_EQ(texts[1], QStringLiteral("TRdItemClassManager: Loading TTextRdItem"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Loading Masks")));
    EXPECT_EQ(texts.last(), QStringLiteral("Ending..."));
    // A missing file does not stop start-up: it is reported once with its full path, and the
    // editor comes up with a new album of four pages.
    EXPECT_EQ(answers.Texts(folivo::shell::TMessageKind::mkError),
              QStringList{QStringLiteral("The file [%1] not exists!").arg(missing)});
    EXPECT_EQ(loader.MainWindow()->Album().PageCount(), 4);
}

} // namespace

// ---- Languages -----------------------------------------------------------------------------

#include "editor/flip_to_page_dialog.h"

#include <QDate>
#include <QMenu>
#include <QStatusBar>

namespace {

// Writes the smallest language file these tests need: the name listed in the menu, one action
// caption and one dialog title.
void WriteLanguage(const QString& path, const QString& name, const QString& newAlbum,
                   const QString& flipCaption) {
    QFile file(path);
    // ASSERT returns from this helper alone and not from the calling test, and it requires the
    // function to return void.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<?xml version=\"1.0\"?><XLMPack><General><Language _=\"%1\"/>"
                              "</General><TfrmMain><Act_NewAlbum Caption=\"%2\"/></TfrmMain>"
                              "<TfrmFlipToPage><self Caption=\"%3\"/></TfrmFlipToPage></XLMPack>")
                   .arg(name, newAlbum, flipCaption)
                   .toUtf8());
}

// Starts in German by argument, switches to Chinese from the menu, and then builds a second window
// on the same settings file to see which of the two choices was kept.
TEST(EditorLanguage, MenuListsTheLanguagesAndSwitchesOpenWindows) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("lang")));
    WriteLanguage(dir.filePath(QStringLiteral("lang/Folivo.DEU")), QStringLiteral("Deutsch"),
                  QStringLiteral("Neues Album"), QStringLiteral("Gehe zu Seite"));
    WriteLanguage(dir.filePath(QStringLiteral("lang/Folivo.CHS")), QStringLiteral("简体中文"),
                  QStringLiteral("新建相册"), QStringLiteral("转到页面"));
    const QString settings = dir.filePath(QStringLiteral("LangManager.ini"));
    // The new album is dated by the album model's clock, fixed here.
    folivo::album::SetTodayClock([] { return QDate(2024, 3, 5); });
    {
        // The last argument pairs the language requested at start-up with the settings file in
        // which a choice made from the menu is stored.
        folivo::editor::TfrmMain window(dir.path(), nullptr, {QStringLiteral("DEU"), settings});
        EXPECT_EQ(window.Action("Act_NewAlbum")->text(), "Neues Album");
        EXPECT_TRUE(window.Action("Act_Language0")->isVisible());
        // Chinese is first although it was written second, so the menu does not follow the order
        // in which the files were made. With two languages, the third menu entry exists but stays
        // hidden.
        EXPECT_EQ(window.Action("Act_Language0")->text(), QStringLiteral("简体中文"));
        EXPECT_TRUE(window.Action("Act_Language1")->isChecked());
        EXPECT_FALSE(window.Action("Act_Language2")->isVisible());
        // An open dialog follows the switch.
        folivo::editor::TfrmFlipToPage dialog(1, 9, &window);
        EXPECT_EQ(dialog.windowTitle(), "Gehe zu Seite");
        window.Action("Act_Language0")->trigger();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("转到页面"));
        EXPECT_EQ(window.Action("Act_NewAlbum")->text(), QStringLiteral("新建相册"));
        EXPECT_TRUE(window.Action("Act_Language0")->isChecked());
        // Qt's own buttons and the dates follow as well.
        EXPECT_EQ(QLocale().name(), "zh_CN");
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        // Formatted after the switch with the default locale, which is Chinese by now. The panels
        // are then searched for a text ending in this date, so the test does not depend on which
        // one shows it.
        const QString date = QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat);
        bool shown = false;
        for (QLabel* panel : window.statusBar()->findChildren<QLabel*>())
            shown = shown || panel->text().endsWith(date);
        EXPECT_TRUE(shown) << date.toStdString();
    }
    // The clock is global to the album model, so the fixed date must be taken back for the tests
    // that follow. By now the first window has been destroyed, and Qt's own button texts must be
    // English again.
    folivo::album::SetTodayClock({});
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    // The menu's choice is remembered; "--lang DEU" was not.
    folivo::editor::TfrmMain window(dir.path(), nullptr, {QString(), settings});
    EXPECT_EQ(window.LanguageFilter().GetLanguageIndex(), 0);
}

// The shipped English files: the way back to English from the menu, in the English a reader
// expects where a built-in caption reads oddly.
TEST(EditorLanguage, TheMenuLeadsBackToEnglish) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("lang")));
    for (const QString name : {QStringLiteral("Folivo.DEU"), QStringLiteral("Folivo.ENU")}) {
        // The macro must expand to a string literal, because it is joined with the slash at
        // compile time.
        ASSERT_TRUE(QFile::copy(QStringLiteral(FOLIVO_LANG_DIR "/") + name,
                                dir.filePath(QStringLiteral("lang/") + name)));
    }
    folivo::editor::TfrmMain window(dir.path(), nullptr,
                                    {QStringLiteral("DEU"), dir.filePath(QStringLiteral("l.ini"))});
    // Makes sure that the window really started in German, without which the return to English
    // would prove nothing.
    EXPECT_NE(window.Action("Act_NewAlbum")->text(), QStringLiteral("New Album"));
    QAction* english = nullptr;
    // Two files were copied, so entries 0 and 1 are the candidates. The entry is found by its
    // caption, which keeps the test free of the order in the menu.
    for (int i = 0; i < 2; ++i) {
        QAction* action = window.Action(QStringLiteral("Act_Language%1").arg(i));
        if (action != nullptr && action->text() == QLatin1String("English")) {
            english = action;
        }
    }
    ASSERT_NE(english, nullptr);
    english->trigger();
    EXPECT_EQ(window.Action("Act_NewAlbum")->text(), QStringLiteral("New Album"));
    folivo::album::TQuickWizardInfo info;
    // Created after the switch, so its buttons get their captions from the English file from the
    // start.
    folivo::editor::TfrmQuickWizard wizard(&window, info);
    QPushButton* back = wizard.findChild<QPushButton*>(QStringLiteral("btnBack"));
    QPushButton* next = wizard.findChild<QPushButton*>(QStringLiteral("btnNext"));
    ASSERT_TRUE(back != nullptr && next != nullptr);
    EXPECT_EQ(back->text(), QStringLiteral("Back"));
    EXPECT_EQ(next->text(), QStringLiteral("Next"));
}

TEST(EditorLanguage, WithoutLanguageFilesTheMenuIsHidden) {
    QTemporaryDir dir;
    folivo::editor::TfrmMain window(dir.path());
    // With no language folder at all, -1 stands for no language chosen, and the window keeps its
    // built-in captions.
    EXPECT_EQ(window.LanguageFilter().GetLanguageIndex(), -1);
    // A menu is shown or hidden in its parent through its menuAction, so that action is what has
    // to be checked rather than the menu widget, which is invisible anyway until it pops up.
    for (QMenu* menu : window.findChildren<QMenu*>())
        if (menu->objectName() == QLatin1String("Menu_Language"))
            EXPECT_FALSE(menu->menuAction()->isVisible());
}

} // namespace
