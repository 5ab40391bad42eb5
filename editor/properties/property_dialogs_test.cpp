/*
 * Drives the property dialogs the way a user would, by object name, typed text and clicks, and
 * then checks the album model. For modal dialogs a test first hands OnModal a callback and then
 * makes the call that opens the dialog; the callback has to close the dialog, because the call
 * returns only after that. The album tests share a fixture that joins an album to the real dialogs
 * and counts its change reports, while the last two tests need no album and work on the preview
 * widgets directly. File choices and warning texts go through m_answers, so no system dialog has
 * to be operated.
 */
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/media_rd_item.h"
#include "album/shape_rd_item.h"
#include "album/text_rd_item.h"
#include "editor/album_dialogs.h"
#include "editor/dialogs_test_support.h"
#include "editor/properties/album_properties_dialog.h"
#include "editor/properties/album_statistics_dialog.h"
#include "editor/properties/image_preview_dialog.h"
#include "editor/properties/image_preview_panel.h"
#include "editor/properties/link_tab.h"
#include "editor/properties/shape_properties_dialog.h"
#include "shell/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWheelEvent>

namespace folivo::editor {
namespace {

using album::TAlbumManager;
using testing::DialogTest;

// An album of four pages with the editor's dialogs attached and a change counter.
class AlbumDialogTest : public DialogTest {
protected:
    // The order matters: the pages must exist before the loop can reach them, and the counter is
    // attached after NewAlbum() so that creating the album is not counted. Each page gets its own
    // copy of the handler, so changes reported by a page and by the album end up in the same
    // counter.
    void SetUp() override {
        DialogTest::SetUp();
        m_album.SetDialogs(&m_dialogs);
        m_album.NewAlbum();
        m_album.OnChange = [this](album::TAlbumObject*) { ++m_changes; };
        for (int i = 0; i < m_album.PageCount(); ++i)
            m_album.Pages(i)->OnChange = m_album.OnChange;
    }
    // m_dialogs is declared after m_album and therefore destroyed first. Detaching it here keeps
    // the album from being left with a pointer to a destroyed object.
    void TearDown() override {
        m_album.SetDialogs(nullptr);
        DialogTest::TearDown();
    }
    // The index counts from 0, so 1 is the second tab and 2 the third.
    static void ShowTab(QWidget* dialog, int index) {
        Child<QTabWidget>(dialog, "pgc1")->setCurrentIndex(index);
    }

    TAlbumManager m_album;
    TAlbumDialogs m_dialogs{nullptr};
    int m_changes = 0;
};

// Opens the dialog and presses OK without editing, so each row shows what confirming alone does to
// a stored id. An unknown or unreadable id is replaced by the first theme's, a lower-case id comes
// back in upper case, and an empty id stays empty.
TEST_F(AlbumDialogTest, ThemeIdPicksTheListEntryAndOkStoresIt) {
    const QString autumn = "{11111111-2222-3333-4444-555555555555}";
    const QString winter = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
    struct Case {
        QString stored;
        int shown;
        QString saved;
    };
    const Case cases[] = {
        {"{99999999-9999-9999-9999-999999999999}", 0, autumn}, // not installed: first theme
        {winter.toLower(), 1, winter},                         // compared as GUIDs
        {"", -1, ""},                                          // empty: nothing selected
        {"not a guid", 0, autumn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        m_album.Properties().ThemeId = c.stored;
        // currentIndex() never returns -2, so a callback that did not run fails the check below,
        // even in the row that expects -1.
        int shown = -2;
        OnModal([&](QDialog* d) {
            shown = Child<QComboBox>(d, "cbo2_1")->currentIndex();
            Click(d, "btnOk");
        });
        EXPECT_TRUE(m_album.EditAlbumProperties());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(m_album.Properties().ThemeId, c.saved);
    }
}

// Uses a form that is shown but not run modally, so the preview can be checked after each step
// without closing it.
TEST_F(AlbumDialogTest, ThemePreviewFollowsTheSelection) {
    m_album.Properties().ThemeId = m_themes.Theme(0).ID.toString(QUuid::WithBraces);
    album::TCustomAlbumProperties& properties = m_album.Properties();
    TfrmAlbumProperties form(properties, nullptr);
    form.show();
    EXPECT_TRUE(form.ThemePreview()->HasPicture());
    // Index 1 is the second installed theme. Changing the selection alone must load its cover,
    // which the last entry of Loaded proves.
    Child<QComboBox>(&form, "cbo2_1")->setCurrentIndex(1);
    EXPECT_EQ(m_themes.Loaded.last(), "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE} FCover");

    QUrl opened;
    shell::THeadlessAnswers answers;
    // Records the address instead of starting a browser, and returns true to report that opening
    // worked. It has to be in place before the button is clicked.
    answers.UrlOpener = [&](const QUrl& url) {
        opened = url;
        return true;
    };
    ShowTab(&form, 1);
    Click(&form, "btn2_1");
    EXPECT_EQ(opened, QUrl(TfrmAlbumProperties::ThemesAddress()));
    EXPECT_TRUE(opened.isValid());
}

// The password box has three outcomes on OK: left alone it keeps the password, emptied it removes
// it, and new text replaces it.
TEST_F(AlbumDialogTest, PasswordBoxKeepsClearsOrReplaces) {
    struct Case {
        const char* name;
        std::function<void(QDialog*)> edit;
        bool hasPassword;
        const char* opens;
    };
    const Case cases[] = {
        {"untouched", [](QDialog*) {}, true, "secret"},
        {"cleared", [](QDialog* d) { Child<QLineEdit>(d, "edt3_4")->clear(); }, false, ""},
        {"replaced", [](QDialog* d) { SetText(d, "edt3_4", "other"); }, true, "other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts again from the same password, because the row before may have removed
        // or replaced it.
        m_album.Properties().SetPassword("secret");
        // Taken before the dialog opens, to compare both with the text in the box and with what is
        // stored after OK.
        const QString digest = m_album.Properties().StoredPassword();
        QString shown;
        OnModal([&](QDialog* d) {
            ShowTab(d, 2);
            shown = Child<QLineEdit>(d, "edt3_4")->text();
            c.edit(d);
            Click(d, "btnOk");
        });
        EXPECT_TRUE(m_album.EditAlbumProperties());
        // The box must show some text, so that an existing password can be told from none, but
        // neither the digest nor the password itself may appear in it.
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_NE(shown, digest); // the box never holds the stored digest
        EXPECT_FALSE(shown.contains("secret"));
        EXPECT_EQ(m_album.Properties().HasPassword(), c.hasPassword);
        if (c.hasPassword) {
            EXPECT_TRUE(m_album.Properties().CheckPassword(c.opens));
        }
        // The text the box shows must not be stored as a new password when nobody edited it, so
        // the digest has to stay exactly the same.
        if (QString(c.name) == "untouched") {
            EXPECT_EQ(m_album.Properties().StoredPassword(), digest);
        }
    }
}

// Runs the same edits twice, first ended with Escape and then with OK. The first run proves that
// nothing reaches the album early, and the second that each edited field arrives.
TEST_F(AlbumDialogTest, AlbumPropertiesOkWritesEveryFieldAndCancelNone) {
    QTemporaryDir dir;
    const QString picture = dir.filePath("back.jpg");
    // Opening for writing creates an empty file, and the temporary QFile closes it again at the
    // end of the statement.
    QFile(picture).open(QIODevice::WriteOnly);
    QString reported;
    m_album.Properties().OnBackgroundImageChange = [&](album::TCustomAlbumProperties*,
                                                       const QString& name) { reported = name; };
    // Answers the file question that the background button in fill() raises, so that click puts
    // the path of the picture into the form.
    m_answers.OpenFile = [&](const QString&, const QString&) { return picture; };

    // Shared by both runs, so the cancelled one drops exactly the edits that the confirmed one
    // stores.
    const auto fill = [&](QDialog* d) {
        SetText(d, "edt1_1", "Holiday");
        Child<QPlainTextEdit>(d, "mmo1_1")->setPlainText("Two weeks\nby the sea");
        ShowTab(d, 2);
        Child<QCheckBox>(d, "chk3_1")->setChecked(false);
        Child<QCheckBox>(d, "chk3_2")->setChecked(false);
        SetText(d, "edt3_2", "/music/song.mp3");
        Click(d, "btn3_5"); // background picture through the picture open dialog
    };
    OnModal([&](QDialog* d) {
        fill(d);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_FALSE(m_album.EditAlbumProperties());
    EXPECT_EQ(m_album.Properties().Name, album::TCustomAlbumProperties::kDefaultName);
    EXPECT_TRUE(m_album.Properties().EnableFlip);
    EXPECT_TRUE(m_album.Properties().BgndImage().isEmpty());
    // Counted before the second run, since the confirmed edits may raise the counter.
    EXPECT_EQ(m_changes, 0);

    OnModal([&](QDialog* d) {
        fill(d);
        Click(d, "btnOk");
    });
    EXPECT_TRUE(m_album.EditAlbumProperties());
    const album::TCustomAlbumProperties& p = m_album.Properties();
    EXPECT_EQ(p.Name, "Holiday");
    EXPECT_EQ(p.Note, "Two weeks\nby the sea");
    EXPECT_FALSE(p.EnableFlip);
    EXPECT_FALSE(p.ShowImgViewerBtn);
    EXPECT_EQ(p.BgndMusic, "/music/song.mp3");
    EXPECT_EQ(p.BgndImage(), picture);
    EXPECT_EQ(reported, picture); // through the setter, so the book view follows
    // The password box was left empty on an album without a password, and OK must not turn that
    // into a password.
    EXPECT_FALSE(p.HasPassword());
}

// Checks the link text in both directions: which radio button a stored link selects, and what the
// tab writes back. The lower-case page mark is accepted but saved in upper case, and an unknown
// mark such as "<$X>" falls back to "<$N>", losing the text after it.
TEST_F(AlbumDialogTest, LinkTabFillsFromTheLinkAndStoresTypedPagesUnchanged) {
    struct Case {
        QString link;
        const char* chosen;
        QString saved;
    };
    const Case cases[] = {
        {"<$P>5", "rdo2_2", "<$P>5"},
        {"<$p>7", "rdo2_2", "<$P>7"},
        {"<$U>https://example.org/a", "rdo2_3", "<$U>https://example.org/a"},
        {"<$N>", "rdo2_1", "<$N>"},
        {"<$X>odd", "rdo2_1", "<$N>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        TLinkTab tab(nullptr);
        tab.SetLink(c.link);
        EXPECT_TRUE(tab.findChild<QRadioButton*>(c.chosen)->isChecked());
        EXPECT_EQ(tab.Link(), c.saved);
        // A box can be edited only while its own radio button is chosen. For "<$N>" neither is, so
        // both boxes must be read-only.
        EXPECT_EQ(tab.PageBox()->isReadOnly(), !tab.PageButton()->isChecked());
        EXPECT_EQ(tab.UrlBox()->isReadOnly(), !tab.UrlButton()->isChecked());
    }

    // A page link typed as text goes in as typed, through a real media dialog.
    album::TMediaPropertiesInfo info{"/sounds/a.wav", "<$N>"};
    OnModal([&](QDialog* d) {
        ShowTab(d, 1);
        // The media item starts with "<$N>", so the page box is locked until the page button is
        // clicked; the same box is checked again after the click.
        EXPECT_TRUE(Child<QLineEdit>(d, "edt2_1")->isReadOnly());
        Click(d, "rdo2_2");
        EXPECT_FALSE(Child<QLineEdit>(d, "edt2_1")->isReadOnly());
        SetText(d, "edt2_1", "seven");
        Click(d, "btnOk");
    });
    EXPECT_TRUE(m_dialogs.EditMediaProperties(info));
    // "seven" is not a number, yet it is stored behind the page mark: the tab does not check page
    // numbers.
    EXPECT_EQ(info.Link, "<$P>seven");
    // The file was not edited, so confirming a changed link must hand back the original path.
    EXPECT_EQ(info.FileName, "/sounds/a.wav");
}

// Covers a refused OK and an accepted one within a single opening of the dialog. The first click
// has to leave it open with a warning, otherwise the rest of the callback would work on a closed
// form.
TEST_F(AlbumDialogTest, ShapeWithBadLineWidthStaysOpenThenAddsTheItem) {
    album::TRdPage* page = m_album.Pages(1);
    OnModal([&](QDialog* d) {
        Click(d, "spb1_3"); // Ellipse
        // The unit makes the text unusable as an integer, so "2px" is refused although it begins
        // with a digit.
        SetText(d, "edt1_1", "2px");
        Click(d, "btnOk");
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(m_answers.Texts(shell::TMessageKind::mkWarning),
                  QStringList{"Line width not an correct numeric!"});
        // A widget has keyboard focus only while its window is active. Where the test window is
        // not activated, the second half of the condition lets the check pass.
        EXPECT_TRUE(Child<QLineEdit>(d, "edt1_1")->hasFocus() || !d->isActiveWindow());
        SetText(d, "edt1_1", "4");
        Click(d, "btnOk");
    });
    // Opens the dialog and returns after the second OK in the callback above. The new item must
    // carry the ellipse and the corrected width 4.
    album::TRdItem* item = page->AddNewShape();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(page->ItemCount(), 1);
    const auto* shape = dynamic_cast<album::TShapeRdItem*>(item);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->ShapeStyle, album::ssEllipse);
    EXPECT_EQ(shape->LineWidth, 4);
    EXPECT_EQ(shape->Link, "<$N>");
}

// Checks that values come through the form unchanged, and that the mouse wheel moves the strip of
// style buttons sideways.
TEST_F(AlbumDialogTest, ShapeDialogKeepsLineStyleAndScrollsByTheWheel) {
    album::TShapePropertiesInfo info{album::ssRLLine, 255, 3, 2, "<$N>"};
    TfrmShapeProperties form(info, nullptr);
    form.show();
    // Object names count from 1 and styles from 0, so "spb1_8" is style 7, the RL line. Buttons 9
    // and 10 are the disabled spares.
    EXPECT_TRUE(Child<QAbstractButton>(&form, "spb1_8")->isChecked());
    EXPECT_FALSE(Child<QAbstractButton>(&form, "spb1_9")->isEnabled());
    EXPECT_FALSE(Child<QAbstractButton>(&form, "spb1_10")->isEnabled());
    QScrollBar* bar = form.StylePanel()->horizontalScrollBar();
    // The strip must be wider than its view, because setValue() stops at the maximum and a range
    // that is too short would spoil the distance measured below.
    ASSERT_GT(bar->maximum(), 30);
    bar->setValue(0);
    // One wheel notch is 120 units, so -240 means two notches towards the user. The form computes
    // -240 / 120 = -2 and subtracts it, which moves the bar from 0 to two wheel steps.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -2 * 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to the viewport because the form's event filter is installed there.
    QApplication::sendEvent(form.StylePanel()->viewport(), &wheel);
    EXPECT_EQ(bar->value(), 2 * TfrmShapeProperties::kWheelStep);
    const album::TShapePropertiesInfo out = form.Info();
    // The line style has no control in the form, so it can only survive through the copy of the
    // info that the form keeps.
    EXPECT_EQ(out.LineStyle, 2);
    EXPECT_EQ(out.LineColor, 255);
    EXPECT_EQ(out.ShapeStyle, album::ssRLLine);
}

// Page numbers count from 0, so an album of four pages accepts 0 to 3. The entries 4, "three" and
// -1 are each refused with a warning and leave the dialog open; then 3 is accepted.
TEST_F(AlbumDialogTest, FlipToPageShowsTheRangeAndRefusesBadNumbers) {
    ASSERT_EQ(m_album.PageCount(), 4);
    QString range;
    OnModal([&](QDialog* d) {
        // The range label is found by how its text begins. Its text is copied out here because the
        // label belongs to the dialog.
        for (QLabel* label : d->findChildren<QLabel*>())
            if (label->text().startsWith("From"))
                range = label->text();
        SetText(d, "edt1_1", "4");
        Click(d, "btnOk");
        EXPECT_TRUE(d->isVisible());
        SetText(d, "edt1_1", "three");
        Click(d, "btnOk");
        EXPECT_TRUE(d->isVisible());
        SetText(d, "edt1_1", "-1");
        Click(d, "btnOk");
        EXPECT_TRUE(d->isVisible());
        SetText(d, "edt1_1", "3");
        Click(d, "btnOk");
    });
    EXPECT_TRUE(m_album.FlipToPageNo());
    EXPECT_EQ(range, "From 0 To 3");
    // The warnings are compared in order: 4 is past the end, "three" is no number, and -1 is a
    // number but below the range, so it gets the range message again.
    EXPECT_EQ(m_answers.Texts(shell::TMessageKind::mkWarning),
              QStringList({"Page No not in the page range!", "Page No not a correct numeric!",
                           "Page No not in the page range!"}));
    EXPECT_EQ(m_album.CurrentIndex(), 3);

    OnModal([](QDialog* d) { Click(d, "btnCancel"); });
    EXPECT_FALSE(m_album.FlipToPageNo());
    // The page reached by the accepted entry must still be current after the cancelled attempt.
    EXPECT_EQ(m_album.CurrentIndex(), 3);
}

// Types into each dialog and leaves it with Escape. Each run must report failure, and at the end
// no item, name or change report may have come out of any of them.
TEST_F(AlbumDialogTest, CancelledDialogsChangeNothing) {
    album::TRdPage* page = m_album.Pages(2);
    const QString name = page->Name;
    // run turns the different results, a new item or a bool, into one bool that is true when the
    // dialog was accepted.
    struct Case {
        const char* name;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"image", [&] { return page->AddNewImage() != nullptr; }},
        {"note", [&] { return page->AddNewNote() != nullptr; }},
        {"shape", [&] { return page->AddNewShape() != nullptr; }},
        {"page", [&] { return m_album.EditPageProperties(m_album.CurrentIndex() + 1); }},
        {"album", [&] { return m_album.EditAlbumProperties(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One callback serves all five dialogs, so the boxes are looked up without being required.
        // In the page dialog "edt1_1" is the read-only index and is skipped, while "edt1_2" is the
        // name.
        OnModal([](QDialog* d) {
            // Typing into the first box must not leak into the model either.
            if (auto* edit = d->findChild<QLineEdit*>("edt1_1"); edit && !edit->isReadOnly())
                edit->setText("typed");
            if (auto* edit = d->findChild<QLineEdit*>("edt1_2"))
                edit->setText("typed");
            QTest::keyClick(d, Qt::Key_Escape);
        });
        EXPECT_FALSE(c.run());
    }
    EXPECT_EQ(page->ItemCount(), 0);
    EXPECT_EQ(page->Name, name);
    EXPECT_EQ(m_album.Properties().Name, album::TCustomAlbumProperties::kDefaultName);
    EXPECT_EQ(m_changes, 0);
}

// Follows a page edit from the form to the model, including the background picture picked through
// the "..." button.
TEST_F(AlbumDialogTest, PagePropertiesShowIndexAndTakeNameAndBackground) {
    m_album.ShowPages(1);
    QTemporaryDir dir;
    const QString picture = dir.filePath("paper.jpg");
    QFile(picture).open(QIODevice::WriteOnly);
    // The check on the filter runs inside the answer, so it also pins down what the picture dialog
    // passes on when it asks for a file.
    m_answers.OpenFile = [&](const QString& filter, const QString&) {
        EXPECT_EQ(filter, "All Images(*.jpg;)|*.jpg;|All Files|*.*||");
        return picture;
    };
    QString index;
    OnModal([&](QDialog* d) {
        index = Child<QLineEdit>(d, "edt1_1")->text();
        EXPECT_TRUE(Child<QLineEdit>(d, "edt1_1")->isReadOnly());
        SetText(d, "edt1_2", "Beach");
        Click(d, "btn1_1");
        Click(d, "btnOk");
    });
    EXPECT_TRUE(m_album.EditPageProperties(2));
    EXPECT_EQ(index, "2");
    EXPECT_EQ(m_album.Pages(2)->Name, "Beach");
    EXPECT_EQ(m_album.Pages(2)->Background, picture);
    // Name and background both changed, but one OK must be reported as one change.
    EXPECT_EQ(m_changes, 1);
}

// Takes the image dialog through an unknown mask, a retouch that works, one that fails and a
// missing file, and then opens it again with a known mask.
TEST_F(AlbumDialogTest, ImageDialogMasksPreviewAndRetouch) {
    QTemporaryDir dir;
    const QString first = dir.filePath("a.jpg");
    const QString second = dir.filePath("b.jpg");
    QFile(first).open(QIODevice::WriteOnly);
    QFile(second).open(QIODevice::WriteOnly);
    // The album's pictures are retouched with the undo list in memory, here as from the item.
    m_dialogs.SetAlbum(&m_album);
    m_album.Properties().SetStoredPassword(QStringLiteral("plain"));
    // Stands in for the retouch program: the first file comes back under the second name, and
    // anything else throws. The two clicks on "btn1_2" below thus take the success path and then
    // the failure path.
    m_dialogs.Retouch = [&](QWidget* owner, const QString& file,
                            enhance::TUndoStorage undo) -> std::optional<QString> {
        EXPECT_NE(owner, nullptr); // the image dialog owns the enhance window
        EXPECT_EQ(undo, enhance::TUndoStorage::usMemory);
        if (file == first)
            return second;
        throw std::runtime_error("Pixmend not installed yet!");
    };

    // "Nowhere" is not among the masks, which is what brings about the empty selection checked
    // below.
    album::TImagePropertiesInfo info{first, "<$N>", "Nowhere"};
    QStringList masks;
    OnModal([&](QDialog* d) {
        auto* combo = Child<QComboBox>(d, "cbo1_1");
        for (int i = 0; i < combo->count(); ++i)
            masks << combo->itemText(i);
        EXPECT_EQ(combo->currentIndex(), -1); // unknown mask: nothing selected
        EXPECT_TRUE(d->findChild<TImagePreviewPanel*>("pnl1_1")->HasPicture());
        Click(d, "btn1_2"); // Pixmend: saved under the second name
        EXPECT_EQ(Child<QLineEdit>(d, "edt1_1")->text(), second);
        Click(d, "btn1_2"); // second.jpg: the loader refuses, the dialog stays open
        EXPECT_TRUE(d->isVisible());
        SetText(d, "edt1_1", dir.filePath("missing.jpg"));
        // The preview must follow the text as it is edited: a path with no file behind it clears
        // the picture, without any OK.
        EXPECT_FALSE(d->findChild<TImagePreviewPanel*>("pnl1_1")->HasPicture());
        SetText(d, "edt1_1", second);
        Click(d, "btnOk");
    });
    EXPECT_TRUE(m_dialogs.EditImageProperties(info));
    EXPECT_EQ(masks, QStringList({"", "Heart", "Oval"}));
    // The exception from the second retouch must reach the user as exactly one error message and
    // must not escape from the dialog.
    EXPECT_EQ(m_answers.Texts(shell::TMessageKind::mkError),
              QStringList{"Pixmend not installed yet!"});
    EXPECT_EQ(info.FileName, second);
    EXPECT_EQ(info.Mask, ""); // the unknown mask is dropped

    // Reuses the info from the first run. The list is "", "Heart", "Oval", so "Oval" has to be
    // preselected, and index 1 then changes it to "Heart".
    info.Mask = "Oval";
    OnModal([&](QDialog* d) {
        auto* combo = Child<QComboBox>(d, "cbo1_1");
        EXPECT_EQ(combo->currentText(), "Oval");
        combo->setCurrentIndex(1);
        Click(d, "btnOk");
    });
    EXPECT_TRUE(m_dialogs.EditImageProperties(info));
    EXPECT_EQ(info.Mask, "Heart");
    // Undoes the SetAlbum() above, so the dialogs no longer refer to this album when the fixture
    // is taken down.
    m_dialogs.SetAlbum(nullptr);
}

// Escape is sent to the memo and not to the dialog, since the memo has the focus while a user
// types. It must still cancel the whole dialog, and the draft must not become a note.
TEST_F(AlbumDialogTest, NoteDialogAddsTheNoteAndEscapeInTheMemoCancels) {
    album::TRdPage* page = m_album.Pages(1);
    OnModal([](QDialog* d) {
        auto* memo = Child<QPlainTextEdit>(d, "mmo1_1");
        memo->setFocus();
        QTest::keyClicks(memo, "draft");
        QTest::keyClick(memo, Qt::Key_Escape);
    });
    // The first opening ends in Escape, so no item may be returned. The count of 1 at the end of
    // the test confirms that only the second opening added a note.
    EXPECT_EQ(page->AddNewNote(), nullptr);

    OnModal([](QDialog* d) {
        auto* memo = Child<QPlainTextEdit>(d, "mmo1_1");
        memo->setPlainText("Hello\nthere");
        Child<QCheckBox>(d, "chk1_1")->setChecked(false);
        Child<QCheckBox>(d, "chk1_2")->setChecked(false);
        Click(d, "btnOk");
    });
    album::TRdItem* item = page->AddNewNote();
    ASSERT_NE(item, nullptr);
    const auto* note = dynamic_cast<album::TTextRdItem*>(item);
    EXPECT_EQ(note->Text(), "Hello\nthere");
    EXPECT_FALSE(note->Transparent);
    EXPECT_FALSE(note->WordWrap);
    EXPECT_EQ(page->ItemCount(), 1);
}

// Inserts through the album instead of a page: "btn1_1" fetches the path from the OpenFile answer,
// and OK must create an image item with that path.
TEST_F(AlbumDialogTest, ImageInsertAddsThePictureChosenInTheDialog) {
    QTemporaryDir dir;
    const QString picture = dir.filePath("sea.jpg");
    QFile(picture).open(QIODevice::WriteOnly);
    m_answers.OpenFile = [&](const QString&, const QString&) { return picture; };
    OnModal([](QDialog* d) {
        Click(d, "btn1_1");
        Click(d, "btnOk");
    });
    album::TRdItem* item = m_album.InsertImage(m_album.CurrentIndex() + 1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(dynamic_cast<album::TImageRdItem*>(item)->FileName(), picture);
}

// The optional result keeps a typed password apart from a cancelled question: OK gives the text,
// Cancel gives no value at all.
TEST_F(AlbumDialogTest, PasswordQuestionReturnsTheTypedText) {
    OnModal([](QDialog* d) {
        EXPECT_EQ(Child<QLineEdit>(d, "edt1_1")->echoMode(), QLineEdit::Password);
        SetText(d, "edt1_1", "open sesame");
        Click(d, "btnOk");
    });
    EXPECT_EQ(m_dialogs.AskAlbumPassword(), std::optional<QString>("open sesame"));
    OnModal([](QDialog* d) { Click(d, "btnCancel"); });
    EXPECT_EQ(m_dialogs.AskAlbumPassword(), std::nullopt);
}

// Page 1 gets a note, an image and a media item, and page 2 another note. That makes two notes,
// one image and no shapes; the media item must not raise any of these counts.
TEST_F(AlbumDialogTest, StatisticsCountNotesImagesAndShapesButNotMedia) {
    album::TRdPage* page = m_album.Pages(1);
    page->AddNote("a", 0, 0, 100, 100, "<$N>", 0);
    m_album.Pages(2)->AddNote("b", 0, 0, 100, 100, "<$N>", 0);
    page->AddImageFile("x.jpg", 10, 10, "<$N>");
    const album::TMediaRdItem media(page);
    page->AddCopy(media);
    // Makes sure the media item really is on the page, since otherwise its absence from the counts
    // would prove nothing.
    ASSERT_EQ(page->ItemCount(), 3);
    const TAlbumStatistics s = CountAlbum(m_album);
    EXPECT_EQ(s.Name, album::TCustomAlbumProperties::kDefaultName);
    EXPECT_EQ(s.PageCount, 4);
    EXPECT_EQ(s.NoteCount, 2);
    EXPECT_EQ(s.ImageCount, 1);
    EXPECT_EQ(s.ShapeCount, 0);

    QStringList shown;
    // The label texts are collected while the dialog is open, because the labels belong to it.
    OnModal([&](QDialog* d) {
        for (QLabel* label : d->findChild<QGroupBox*>("grp1")->findChildren<QLabel*>())
            shown << label->text();
        Click(d, "btnClose");
    });
    m_dialogs.ShowAlbumStatistics(m_album);
    EXPECT_TRUE(shown.contains("Note Count:"));
    // Of the counts checked above only the notes give 2; the others are 4, 1 and 0.
    EXPECT_TRUE(shown.contains("2"));
}

TEST_F(DialogTest, PreviewPanelFitsThePictureInsideTheMarginOnTheCheckerboard) {
    TImagePreviewPanel panel(nullptr);
    // The frame takes one pixel on each side, which leaves 260 x 160 for the contents.
    panel.setFixedSize(262, 162);
    QImage picture(120, 60, QImage::Format_RGB888);
    picture.fill(Qt::red);
    panel.SetPicture(picture);
    panel.show();
    const QImage shot = panel.grab().toImage();
    const QRect inside = panel.contentsRect(); // 1-pixel frame
    // 2:1 picture in (260 - 14) x (160 - 14): 246 x 123, centred vertically.
    EXPECT_EQ(panel.Composed().size(), QSize(246, 123));
    // Skips the margin of 7 and half of the spare height: (146 - 123) / 2 gives 11, so the picture
    // starts 18 pixels below the top of the contents.
    const int top = inside.y() + 7 + (146 - 123) / 2;
    EXPECT_EQ(shot.pixelColor(inside.x() + 7, top + 5), QColor(Qt::red));
    // One pixel further left lies in the margin, so a picture drawn too wide or shifted would show
    // up here.
    EXPECT_NE(shot.pixelColor(inside.x() + 6, top + 5), QColor(Qt::red));
    // Checkerboard: silver where both square indexes are even or both odd.
    EXPECT_EQ(shot.pixelColor(inside.x() + 2, inside.y() + 2), QColor(192, 192, 192));
    // Eight pixels to the right is the next square in the same row, so one index is odd and the
    // other even, which makes it white.
    EXPECT_EQ(shot.pixelColor(inside.x() + 2 + 8, inside.y() + 2), QColor(Qt::white));

    panel.SetMask("Heart"); // black left half: the checkerboard shows through
    const QImage masked = panel.Composed();
    // The composed picture is 246 wide, so x = 5 lies in the masked left half and x = 200 in the
    // right half, which stays visible.
    EXPECT_NE(masked.pixelColor(5, 60), QColor(Qt::red));
    EXPECT_EQ(masked.pixelColor(200, 60), QColor(Qt::red));
    panel.SetMask("Unknown"); // an unusable mask: the picture shows uncut
    EXPECT_EQ(panel.Composed().pixelColor(5, 60), QColor(Qt::red));
}

// The preview has to show the start file at once and then follow the selection, clearing when the
// selected file does not exist.
TEST_F(DialogTest, PictureOpenDialogPreviewsTheSelectedFile) {
    QTemporaryDir dir;
    const QString picture = dir.filePath("sun.jpg");
    QFile(picture).open(QIODevice::WriteOnly);
    TImagePreviewDialog dialog(nullptr);
    EXPECT_TRUE(dialog.nameFilters().constFirst().startsWith("All Images (*.jpg)"));
    dialog.SetStartFile(picture);
    // open() returns at once, unlike exec(), so the checks can run while the dialog is on screen.
    // The reject() at the end closes it.
    dialog.open();
    EXPECT_TRUE(dialog.Preview()->HasPicture());
    EXPECT_TRUE(dialog.Preview()->isVisible());
    // Emitting the signal by hand takes the place of a user selecting another file in the list.
    emit dialog.currentChanged(dir.filePath("none.jpg"));
    EXPECT_FALSE(dialog.Preview()->HasPicture());
    emit dialog.currentChanged(picture);
    EXPECT_TRUE(dialog.Preview()->HasPicture());
    dialog.reject();
}

} // namespace
} // namespace folivo::editor
