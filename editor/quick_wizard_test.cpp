// The quick wizard: its steps, the file list's commands, drops from the file manager, and
// the album it makes.
#include "album/album_manager.h"
#include "album/album_properties.h"
#include "album/folder_files.h"
#include "album/rd_page.h"
#include "album/text_rd_item.h"
#include "editor/dialogs_test_support.h"
#include "editor/file_lists.h"
#include "editor/properties/image_preview_panel.h"
#include "editor/quick_wizard_dialog.h"
#include "resources/jpeg_codec.h"

#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

namespace folivo::editor::testing {
namespace {

// Each test gets its own temporary folder, removed together with the fixture, and real files in
// it, because the previews and the album need pictures that can actually be read.
class QuickWizardTest : public DialogTest {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with a folder
    // that could not be created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // Returns the full path. A name such as "sub/p9.jpg" needs its folder to exist beforehand,
    // since nothing here creates it.
    QString Jpeg(const QString& name, QSize size = {64, 48}) {
        QImage photo(size, QImage::Format_RGB888);
        photo.fill(Qt::darkGreen);
        const QString file = m_dir.filePath(name);
        resources::SaveJpeg(photo, file, 85);
        return file;
    }
    QString Text(const QString& name) {
        QFile file(m_dir.filePath(name));
        // The ASSERT macros need a function that returns void, so this helper has to use EXPECT.
        // The file is closed when it goes out of scope.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        return file.fileName();
    }
    // Walks the rows from the top, so the result has list order whatever order the rows were
    // selected in.
    static QStringList Selected(QTreeWidget* list) {
        QStringList rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->isSelected())
                rows << list->topLevelItem(i)->text(0);
        return rows;
    }
    QTemporaryDir m_dir;
};

TEST_F(QuickWizardTest, StepsEnableBackAndForwardAndPreselectTheFirstTheme) {
    album::TQuickWizardInfo info;
    TfrmQuickWizard wizard(nullptr, info);
    auto* back = Child<QPushButton>(&wizard, "btnBack");
    auto* next = Child<QPushButton>(&wizard, "btnNext");
    EXPECT_EQ(wizard.Step(), 0);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    // Two clicks from step 0 reach step 2, the last one, where the forward button has to be
    // disabled.
    next->click();
    next->click();
    EXPECT_EQ(wizard.Step(), 2);
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    // Object names count from 1 and steps from 0, so "lblStep2" leads to step 1. It is also a jump
    // backwards without the back button.
    Child<QAbstractButton>(&wizard, "lblStep2")->click();
    EXPECT_EQ(wizard.Step(), 1);
    // The default theme is not installed here: the first one is chosen and previewed.
    EXPECT_EQ(wizard.ThemeList()->currentRow(), 0);
    EXPECT_TRUE(wizard.ThemePreview()->HasPicture());
    // Row 1 differs from the preselected row, so the id saved below can only come from this
    // selection.
    wizard.ThemeList()->setCurrentRow(1);
    wizard.SaveTo(info);
    EXPECT_EQ(info.ThemeId, m_themes.Theme(1).ID.toString(QUuid::WithBraces).toUpper());
}

// The title box is checked by a name of the user's own, never by the one given ("New Album"),
// and once the user sets it by hand it stays as set.
TEST_F(QuickWizardTest, TheTitleBoxFollowsANameOfTheUsersOwnUntilSetByHand) {
    album::TQuickWizardInfo info;
    info.AlbumFileName = "New Album";
    TfrmQuickWizard wizard(nullptr, info);
    wizard.show();
    wizard.SetStep(2);
    auto* name = Child<QLineEdit>(&wizard, "edtAlbumName");
    QCheckBox* title = wizard.TitleBox();
    EXPECT_FALSE(title->isChecked()) << "the given name is not put on the cover unasked";
    // The steps run in order on one wizard, each name replacing the last. Returning to "New Album"
    // after other names shows that the box follows the present text, and "Zoo" comes last because
    // the checks below need a checked box.
    const struct {
        const char* Typed;
        bool Checked;
    } steps[] = {{"Trip", true}, {"", false}, {"New Album", false}, {"  ", false}, {"Zoo", true}};
    for (const auto& step : steps) {
        // The text is changed by key presses because QLineEdit emits textEdited only for editing
        // by the user, not for setText.
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        QTest::keyClicks(name, QString::fromLatin1(step.Typed));
        EXPECT_EQ(title->isChecked(), step.Checked) << '"' << step.Typed << '"';
    }
    wizard.SaveTo(info);
    EXPECT_TRUE(info.TitleOnCover);
    Click(&wizard, "chkTitle");
    // "Zoos" is still a name of the user's own and would check the box again, had the click before
    // not taken over.
    QTest::keyClicks(name, "s");
    EXPECT_FALSE(title->isChecked()) << "the user's own choice stays";
    wizard.SaveTo(info);
    EXPECT_EQ(info.AlbumFileName, "Zoos");
    EXPECT_FALSE(info.TitleOnCover);
}

TEST_F(QuickWizardTest, MoveUpAndDownShiftTheSelectedBlockByOneRow) {
    // Select holds row numbers before the move. The single end rows cannot move at all. With rows
    // 0 and 2 moving up, A is held at the top while C still passes B, so blocked rows do not hold
    // back the others.
    const struct {
        bool Up;
        std::vector<int> Select;
        QStringList Rows;
        QStringList SelectedAfter;
    } cases[] = {
        {true, {0}, {"A", "B", "C", "D"}, {"A"}},
        {true, {1, 2}, {"B", "C", "A", "D"}, {"B", "C"}},
        {true, {0, 2}, {"A", "C", "B", "D"}, {"A", "C"}},
        {false, {3}, {"A", "B", "C", "D"}, {"D"}},
        {false, {0, 1}, {"C", "A", "B", "D"}, {"A", "B"}},
    };
    for (const auto& c : cases) {
        // Each case starts from a new wizard, so neither order nor selection carries over.
        album::TQuickWizardInfo info;
        info.FileNames = {"A", "B", "C", "D"};
        TfrmQuickWizard wizard(nullptr, info);
        wizard.show();
        for (int row : c.Select)
            wizard.FileList()->topLevelItem(row)->setSelected(true);
        Click(&wizard, c.Up ? "btnMoveUp" : "btnMoveDown");
        EXPECT_EQ(wizard.Files(), c.Rows) << c.Rows.join(',').toStdString();
        EXPECT_EQ(Selected(wizard.FileList()), c.SelectedAfter);
    }
}

TEST_F(QuickWizardTest, FoldersListTheirFilesInNaturalOrderAndRemoveDropsSelectedRows) {
    // Plain text order would put IMG_10 before IMG_2; natural order compares 2 with 10 as numbers.
    const QString img10 = Jpeg("IMG_10.jpg"), img2 = Jpeg("IMG_2.jpg"), note = Text("b.txt");
    // The empty subfolder is there to show that folders do not appear among the files.
    QDir(m_dir.path()).mkdir("sub");
    EXPECT_EQ(album::FolderFiles(m_dir.path()).join(";").toStdString(),
              QStringList({note, img2, img10}).join(";").toStdString());
    EXPECT_EQ(album::FolderFiles(m_dir.path(), {"*.jpg"}), (QStringList{img2, img10}));

    album::TQuickWizardInfo info;
    TfrmQuickWizard wizard(nullptr, info);
    wizard.show();
    // The blanks after the path must not keep the folder from being found.
    wizard.AddFolder(m_dir.path() + QStringLiteral("  "));
    EXPECT_EQ(wizard.Files(), (QStringList{note, img2, img10}));
    // Rows 0 and 2 are not adjacent, so removing the first must not shift which row the second one
    // means.
    wizard.FileList()->topLevelItem(0)->setSelected(true);
    wizard.FileList()->topLevelItem(2)->setSelected(true);
    Click(&wizard, "btnRemove");
    EXPECT_EQ(wizard.Files(), QStringList{img2});

    // Add File takes several files from the picture dialog, in its order.
    m_answers.OpenFile = [&](const QString&, const QString&) { return img10 + '\n' + note; };
    // The dialog's answer names IMG_10 before b.txt, against natural order, so the result shows
    // that the new rows are appended unsorted after the remaining one.
    Click(&wizard, "btnAddFile");
    EXPECT_EQ(wizard.Files(), (QStringList{img2, img10, note}));
}

TEST_F(QuickWizardTest, FilesAndFoldersDroppedFromTheFileManagerJoinTheList) {
    const QString sub = m_dir.filePath("sub");
    QDir(m_dir.path()).mkdir("sub");
    QTemporaryDir other;
    // p10 is written before p9, so the expected order cannot come from the order of creation.
    Jpeg("sub/p10.jpg");
    Jpeg("sub/p9.jpg");
    Text("sub/readme.txt");
    const QString single = Jpeg("single.jpg");
    album::TQuickWizardInfo info;
    TfrmQuickWizard wizard(nullptr, info);
    wizard.show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(single), QUrl::fromLocalFile(sub)});
    QWidget* viewport = wizard.FileList()->viewport();
    // The events go straight to the viewport because the wizard's event filter is installed there.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    // The folder's files take its place after the single file. readme.txt is left out, whereas
    // AddFolder in the test above keeps a text file.
    EXPECT_EQ(wizard.Files(), (QStringList{single, sub + "/p9.jpg", sub + "/p10.jpg"}));
}

TEST_F(QuickWizardTest, FinishWritesTheValuesBackAndCancelOnlyEmptiesTheList) {
    const QString photo = Jpeg("a.jpg");
    album::TQuickWizardInfo info;
    info.AlbumFileName = "New Album";
    info.GenerateContents = true;
    // The actions are handed over before ShowQuickWizard is called, because exec() does not return
    // until the dialog has been closed.
    OnModal([&](QDialog* d) {
        static_cast<TfrmQuickWizard*>(d)->AddFiles({photo});
        Click(d, "lblStep3");
        SetText(d, "edtAlbumName", "Holiday");
        // The box starts checked from info, so one click turns it off and the written value
        // differs from the one given.
        Child<QCheckBox>(d, "chkContents")->click();
        Click(d, "btnFinish");
    });
    ASSERT_TRUE(ShowQuickWizard(nullptr, info));
    EXPECT_EQ(info.FileNames, QStringList{photo});
    EXPECT_EQ(info.AlbumFileName, "Holiday");
    EXPECT_FALSE(info.GenerateContents);
    EXPECT_EQ(info.ThemeId, m_themes.Theme(0).ID.toString(QUuid::WithBraces).toUpper());

    // info still holds the accepted values of the first run, which makes it visible that
    // cancelling drops "Other" but empties the file list.
    OnModal([&](QDialog* d) {
        SetText(d, "edtAlbumName", "Other");
        Click(d, "btnCancel");
    });
    EXPECT_FALSE(ShowQuickWizard(nullptr, info));
    EXPECT_TRUE(info.FileNames.isEmpty());
    EXPECT_EQ(info.AlbumFileName, "Holiday");
}

TEST_F(QuickWizardTest, MadeAlbumSkipsNonPicturesAndTitlesTheCover) {
    // One album serves all three runs, so the page counts also show that each run replaces the
    // former pages instead of adding to them.
    album::TAlbumManager album;
    album.SetTheme(std::make_unique<resources::TTheme>());
    album::TQuickWizardInfo info;
    info.GenerateContents = true;
    info.AlbumFileName = "  Winter  ";
    // With no files to read, neither a fallback loader nor an owner window is needed.
    MakeWizardAlbum(album, info, nullptr, nullptr);
    EXPECT_EQ(album.PageCount(), 3) << "cover, contents, back cover";
    EXPECT_EQ(album.Pages(0)->ItemCount(), 0) << "no title unless asked";
    EXPECT_EQ(album.Properties().Name, "Winter") << "the name typed names the album";
    // A blank name leaves the default name and puts no title on the cover.
    info.AlbumFileName = " ";
    // The title is asked for this time, so only the blank name can keep it off the cover.
    info.TitleOnCover = true;
    MakeWizardAlbum(album, info, nullptr, nullptr);
    EXPECT_EQ(album.Properties().Name, album::TCustomAlbumProperties::kDefaultName);
    EXPECT_EQ(album.Pages(0)->ItemCount(), 0);

    // The text file stands between the pictures, so pages 2 and 3 show that it is skipped without
    // leaving a gap.
    info.FileNames = {Jpeg("a.jpg", {400, 300}), Text("b.txt"), Jpeg("c.jpg", {300, 400})};
    info.ThemeId = m_themes.Theme(1).ID.toString(QUuid::WithBraces).toUpper(); // blue cover
    info.AlbumFileName = "Summer by the sea";
    info.TitleOnCover = true;
    MakeWizardAlbum(album, info, nullptr, nullptr);
    // GenerateContents is still set from the first run: 1 cover, 1 contents page, 2 pictures and 1
    // back cover make 5.
    ASSERT_EQ(album.PageCount(), 5) << "cover, contents, two pictures, back cover";
    EXPECT_EQ(album.Pages(2)->Name, "a.jpg");
    EXPECT_EQ(album.Pages(3)->Name, "c.jpg");
    ASSERT_EQ(album.Pages(0)->ItemCount(), 1);
    // The cast gives null for an item of another kind, and the assertion after it stops the test
    // before the pointer is used.
    auto* title = dynamic_cast<album::TTextRdItem*>(album.Pages(0)->Items(0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Text(), "Summer by the sea");
    EXPECT_EQ(album.Properties().Name, "Summer by the sea");
    EXPECT_EQ(title->Font.Color, album::kWhite) << "white on the dark blue cover";
    EXPECT_GT(title->Font.Size, 8);
    // The tolerance of 1 leaves room for rounding when the width is halved.
    EXPECT_NEAR(title->Left + title->Width / 2, 5000, 1);
    EXPECT_LT(title->Top + title->Height, 5000);
}

} // namespace
} // namespace folivo::editor::testing
