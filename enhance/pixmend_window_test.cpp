/*
 * Drives the enhance window as a user would, by triggering its actions, and checks the picture,
 * the undo list, the captions, the title and the files written. The fixture answers file dialogs,
 * questions and save options from its own fields, so a test sets those fields before it triggers
 * an action. TestFlip gives the tests an operation that needs no dialog, and Operate runs it. The
 * messages shown are recorded, and the tests count them to prove that nothing more was asked or
 * reported. The last test checks the tool images without a window.
 */
#include "enhance/pixel_access.h"
#include "enhance/pixmend_window.h"
#include "enhance/progress_panel.h"
#include "enhance/tool_images.h"
#include "enhance/window_test_support.h"
#include "resources/jpeg_codec.h"
#include "shell/messages.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

namespace folivo::enhance {
namespace {

using shell::TMessageKind;

using fixtures::Pattern;

// Stands in for the operations: mirrors the picture through the pixel access layer and
// reports half-way progress, which it records as the status bar showed it.
TImageOperation TestFlip(TMainForm* form, QList<int>* seen = nullptr) {
    // Both pointers are used while the operation runs, so form and seen must outlive it. A null
    // seen skips the recording.
    return {QStringLiteral("Flip"),
            [form, seen](QWidget*, const QImage& source,
                         const TProgressCallback& progress) -> std::optional<QImage> {
                progress(0, 100, 50);
                if (seen != nullptr)
                    *seen << form->ProgressPanel()->Bar()->value();
                // Begins as a copy of source, so the picture handed in keeps its pixels.
                QImage picture = source;
                TBMPInterface1 io(picture, true, nullptr, pf24bit, picture);
                // Copies whole pixels of 3 bytes from the far end of the row: at width 12, column
                // 0 takes bytes 33 to 35, which are column 11.
                for (int r = 0; r < io.Height(); ++r)
                    for (int i = 0; i < io.Width(); ++i)
                        std::memcpy(io.WRow(r) + 3 * i, io.Row(r) + 3 * (io.Width() - 1 - i), 3);
                io.Release();
                return picture;
            }};
}

// Drops the accelerator marks so that tests can compare the plain words.
QString Caption(QAction* action) {
    return action->text().remove(QLatin1Char('&'));
}

class MainFormTest : public testing::Test {
protected:
    // The handlers read the fields when a question comes up, not now, so a test can change its
    // answers between two commands.
    MainFormTest() : m_form(nullptr, m_program.path()) {
        m_answers.SaveFile = [this](const QString&, const QString& start) {
            // Keeps only the file name of the proposal, because the folder is a new temporary one
            // in each run.
            m_proposed << QFileInfo(start).fileName();
            // Names are used up in order, one for each dialog; an exhausted list answers with an
            // empty name.
            return m_saveAs.isEmpty() ? QString() : m_saveAs.takeFirst();
        };
        m_answers.OpenFile = [this](const QString&, const QString&) { return m_openName; };
        m_answers.Question = [this](const QString&) { return m_answer; };
        m_form.FileManager().AskSaveOptions = [this](TSaveOptions& options) {
            options = m_options;
            return true;
        };
    }

    // Goes to the image manager directly and not through an action, so nothing refreshes the
    // actions unless it is done here.
    void Operate() {
        ASSERT_TRUE(m_form.ImageManager().RunOperation(TestFlip(&m_form), &m_form));
        m_form.UpdateActions();
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // Collects all errors since the fixture was made, so tests compare running totals, not the
    // errors of a single step.
    QStringList Errors() const { return m_answers.Texts(TMessageKind::mkError); }
    bool Enabled(const char* action) { return m_form.Action(action)->isEnabled(); }

    // Members are built in this order and destroyed in reverse: the answers and both folders exist
    // before the window and outlast it.
    shell::THeadlessAnswers m_answers;
    QTemporaryDir m_program;
    QTemporaryDir m_dir;
    TMainForm m_form;
    QStringList m_saveAs;
    QStringList m_proposed;
    QString m_openName;
    QMessageBox::StandardButton m_answer = QMessageBox::No;
    TSaveOptions m_options;
    QByteArray m_opened;
};

// Covers the state before and after the hand-over. Undo is off although a picture is open, since
// the first state has nothing before it. The name comes back even though the result is false.
TEST_F(MainFormTest, HostImageNeverSavedGivesBackTheNameAndOnlySaveAs) {
    EXPECT_EQ(m_form.windowTitle(), "Pixmend");
    EXPECT_TRUE(Enabled("Act_FileOpen"));
    EXPECT_FALSE(Enabled("Act_FileSaveAs")); // nothing open
    ASSERT_TRUE(m_form.SetSourceImage(Path("photo.bmp"), Pattern(20, 10)));
    EXPECT_EQ(m_form.windowTitle(), "Pixmend - [" + Path("photo.bmp") + "]");
    EXPECT_EQ(m_form.ImageManager().WorkingImage(), Pattern(20, 10));
    for (const char* name : {"Act_FileOpen", "Act_FileSave", "Act_Revert", "Act_Undo", "Act_Redo"})
        EXPECT_FALSE(Enabled(name)) << name;
    for (const char* name : {"Act_FileSaveAs", "Act_Exit", "Act_Resize", "Act_Rotate", "Act_Flip",
                             "Act_Deformation", "Act_ScrollTool", "Act_CropTool"})
        EXPECT_TRUE(Enabled(name)) << name;
    EXPECT_TRUE(m_form.Action("Act_ScrollTool")->isChecked());
    QString name;
    EXPECT_FALSE(m_form.GetSavedImage(name));
    EXPECT_EQ(name, Path("photo.bmp"));
}

// Saves one host picture under two names in two formats. The second proposal starts from the name
// of the first save, not from the name the host gave.
TEST_F(MainFormTest, SavingTwiceReturnsTheSecondNameAndTheTitleFollows) {
    m_form.SetSourceImage(Path("photo.bmp"), Pattern(20, 10));
    Operate();
    // The star stands for unsaved changes and goes away with the save below.
    EXPECT_EQ(m_form.windowTitle(), "Pixmend - [" + Path("photo.bmp") + " *]");
    m_saveAs = {Path("one.jpg"), Path("two.bmp")};
    m_form.Action("Act_FileSaveAs")->trigger();
    EXPECT_EQ(m_form.windowTitle(), "Pixmend - [" + Path("one.jpg") + "]");
    m_options = {false, 100};
    m_form.Action("Act_FileSaveAs")->trigger();
    EXPECT_EQ(m_proposed, (QStringList{"photo.jpg", "one.bmp"})); // the extension changed
    QString name;
    EXPECT_TRUE(m_form.GetSavedImage(name));
    EXPECT_EQ(name, Path("two.bmp"));
    EXPECT_EQ(resources::DecodeJpegFile(Path("one.jpg")).size(), QSize(20, 10));
    // 54 bytes of headers, then 10 rows of 20 * 3 = 60 bytes; 60 is a multiple of 4, so the rows
    // need no padding and the file has 654 bytes.
    EXPECT_EQ(QFileInfo(Path("two.bmp")).size(), 54 + 20 * 3 * 10);
    EXPECT_EQ(m_form.ImageManager().SourceKind(), skHostImage); // save as keeps the kind
    EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(MainFormTest, SaveWritesTheFormatOfTheSource) {
    const QImage picture = Pattern(16, 8);
    // Written at quality 90 while the window saves at 75, so the comparison below also shows that
    // the file was encoded anew.
    resources::SaveJpeg(picture, Path("a.jpg"), 90);
    QFile bmp(Path("b.bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::WriteOnly));
    bmp.write(EncodeBitmapFile(picture));
    bmp.close();
    const struct {
        const char* File;
        TSourceKind Kind;
        QByteArray Magic;
    } cases[] = {{"a.jpg", skJpegFile, "\xFF\xD8"}, {"b.bmp", skBitmapFile, "BM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        m_openName = Path(c.File);
        // Read before the window opens the file, because saving overwrites it and the expected
        // bytes are derived from the original content.
        QFile opened(m_openName);
        ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
        m_opened = opened.readAll();
        m_form.Action("Act_FileOpen")->trigger();
        ASSERT_EQ(m_form.ImageManager().SourceKind(), c.Kind);
        Operate();
        m_form.Action("Act_FileSave")->trigger();
        EXPECT_FALSE(m_form.FileManager().Modified());
        QFile saved(Path(c.File));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        EXPECT_TRUE(bytes.startsWith(c.Magic));
        // The picture as opened, mirrored, written at quality 75 or as a 24-bit bitmap.
        const QImage expected = (c.Kind == skJpegFile ? resources::DecodeJpeg(m_opened) : picture)
                                    .mirrored(true, false);
        // Compares whole files, which works because the same encoder gets the same pixels and
        // quality on both sides.
        EXPECT_EQ(bytes, c.Kind == skJpegFile ? resources::EncodeJpeg(expected, 75)
                                              : EncodeBitmapFile(expected));
    }
    EXPECT_TRUE(m_proposed.isEmpty()); // no save-as dialog
    EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(MainFormTest, UndoRedoCaptionsAndRedoGoneAfterANewOperation) {
    m_form.SetSourceImage(Path("photo.bmp"), Pattern(12, 6));
    EXPECT_EQ(Caption(m_form.Action("Act_Undo")), "Undo");
    Operate();
    EXPECT_EQ(Caption(m_form.Action("Act_Undo")), "Undo [Flip]");
    EXPECT_EQ(Caption(m_form.Action("Act_Redo")), "Redo");
    m_form.Action("Act_Undo")->trigger();
    EXPECT_EQ(m_form.ImageManager().WorkingImage(), Pattern(12, 6));
    EXPECT_FALSE(Enabled("Act_Undo"));
    EXPECT_EQ(Caption(m_form.Action("Act_Undo")), "Undo");
    EXPECT_EQ(Caption(m_form.Action("Act_Redo")), "Redo [Flip]");
    Operate();
    EXPECT_FALSE(Enabled("Act_Redo"));
    // The opened picture and the new flip. The undone flip was dropped when the second one was
    // added; had it stayed, there would be 3.
    EXPECT_EQ(m_form.ImageManager().UndoList().Count(), 2);
    // Snapshots may still be on their way to the disk, so the folder is counted only after the
    // writes have ended.
    m_form.ImageManager().UndoList().WaitForWrites();
    EXPECT_EQ(QDir(m_form.ImageManager().UndoList().FolderPath())
                  .entryList({"~Undo*.tmp"}, QDir::Files)
                  .size(),
              2);
}

// The refusal has to stop the command before anything is closed: the flip, the modified mark and
// the name in its old spelling all survive. The exact list of questions also shows that saving was
// never brought up.
TEST_F(MainFormTest, OpeningTheOpenFileAgainAsksAndNoKeepsEverything) {
    resources::SaveJpeg(Pattern(8, 8), Path("a.jpg"), 90);
    m_openName = Path("a.jpg");
    m_form.Action("Act_FileOpen")->trigger();
    Operate();
    m_openName = Path("A.JPG"); // the same name, compared without case
    m_answer = QMessageBox::No;
    m_form.Action("Act_FileOpen")->trigger();
    EXPECT_EQ(m_answers.Texts(TMessageKind::mkQuestion),
              QStringList{"The file already opened, do you want to open it anyway?"});
    EXPECT_TRUE(m_form.FileManager().Modified());
    EXPECT_EQ(m_form.ImageManager().UndoList().Count(), 2);
    EXPECT_EQ(m_form.FileManager().FileName(), Path("a.jpg"));
}

// The undo list starts over with the reloaded file as its single state, so the flip cannot be
// brought back by Undo. Just one question is asked, the one about saving.
TEST_F(MainFormTest, RevertGoesBackToTheFileOnDisk) {
    QFile bmp(Path("b.bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::WriteOnly));
    bmp.write(EncodeBitmapFile(Pattern(10, 5)));
    bmp.close();
    m_openName = bmp.fileName();
    m_form.Action("Act_FileOpen")->trigger();
    Operate();
    m_answer = QMessageBox::No; // do not save the flipped picture
    m_form.Action("Act_Revert")->trigger();
    EXPECT_EQ(m_form.ImageManager().WorkingImage(), Pattern(10, 5));
    EXPECT_FALSE(m_form.FileManager().Modified());
    EXPECT_EQ(m_form.ImageManager().UndoList().Count(), 1);
    EXPECT_EQ(m_form.windowTitle(), "Pixmend - [" + bmp.fileName() + "]");
    EXPECT_EQ(m_answers.Texts(TMessageKind::mkQuestion).size(), 1);
}

TEST_F(MainFormTest, CancelOnCloseKeepsTheWindowAndThePicture) {
    m_form.SetSourceImage(Path("photo.bmp"), Pattern(12, 6));
    // The window has to be visible, because QDialog passes a close on to reject only then.
    m_form.show();
    Operate();
    const QImage shown = m_form.ImageManager().WorkingImage();
    m_answer = QMessageBox::Cancel;
    m_form.Action("Act_Exit")->trigger();
    EXPECT_TRUE(m_form.isVisible());
    EXPECT_EQ(m_answers.Texts(TMessageKind::mkQuestion),
              QStringList{"File \"" + Path("photo.bmp") +
                          "\" had been modified, do you want to save it?"});
    EXPECT_EQ(m_form.ImageManager().WorkingImage(), shown);
    EXPECT_TRUE(m_form.FileManager().Modified());
    // No closes without saving.
    m_answer = QMessageBox::No;
    m_form.Action("Act_Exit")->trigger();
    EXPECT_FALSE(m_form.isVisible());
    // Closing also clears the picture, so the window keeps nothing after the user declined to
    // save.
    EXPECT_TRUE(m_form.ImageManager().IsEmpty());
    QString name;
    EXPECT_FALSE(m_form.GetSavedImage(name));
}

TEST_F(MainFormTest, FailuresShowAnErrorAndChangeNothing) {
    m_form.SetSourceImage(Path("photo.bmp"), Pattern(12, 6));
    Operate();
    // A snapshot deleted behind the window's back: undo fails and changes nothing.
    TBitmapUndoManager& undo = m_form.ImageManager().UndoList();
    // The snapshot must be on the disk before it can be removed.
    undo.WaitForWrites();
    // State 0 is the picture before the flip, the one Undo has to read; the current state is 1 and
    // must stay 1 when the reading fails.
    ASSERT_TRUE(QFile::remove(undo.Info(0).FileName));
    const QImage shown = m_form.ImageManager().WorkingImage();
    m_form.Action("Act_Undo")->trigger();
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].startsWith("Cannot open file")) << Errors()[0].toStdString();
    EXPECT_EQ(undo.Current(), 1);
    EXPECT_EQ(m_form.ImageManager().WorkingImage(), shown);
    EXPECT_EQ(Caption(m_form.Action("Act_Undo")), "Undo [Flip]");

    // A folder that cannot be written: the error shows and the picture stays modified.
    m_saveAs = {Path("photo.bmp/inside/x.jpg")};
    // Opening for writing creates an empty file, and the temporary QFile closes it at once.
    QFile(Path("photo.bmp")).open(QIODevice::WriteOnly); // a file, so no folder under it
    m_form.Action("Act_FileSaveAs")->trigger();
    EXPECT_EQ(Errors().size(), 2);
    EXPECT_TRUE(m_form.FileManager().Modified());
    EXPECT_TRUE(m_form.windowTitle().endsWith(" *]"));
    QString name;
    EXPECT_FALSE(m_form.GetSavedImage(name));

    // A cancelled operation adds nothing.
    QTimer::singleShot(0, [] {
        QApplication::activeModalWidget()->findChild<QPushButton*>("btnCancel")->click();
    });
    m_form.Action("Act_Rotate")->trigger();
    EXPECT_EQ(Errors().size(), 2);
    EXPECT_EQ(undo.Count(), 2);
    EXPECT_EQ(m_form.ProgressPanel()->Bar()->maximum(), 0);
}

// Feeds files that are cut short, empty or claim absurd sizes through the normal Open command.
// Each must leave the window without a picture and add exactly one error.
TEST_F(MainFormTest, DamagedAndHostileFilesAreRefusedInTheErrorBox) {
    const QByteArray good = resources::EncodeJpeg(Pattern(64, 64), 90);
    // A frame header claiming 65535 x 65535 pixels.
    QByteArray huge = good;
    const qsizetype sof = huge.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    // After the two marker bytes come two of length and one of precision, so the height is at 5
    // and 6 and the width at 7 and 8. The assertion above keeps a missing marker, position -1,
    // from being used as an index.
    huge[sof + 5] = huge[sof + 6] = huge[sof + 7] = huge[sof + 8] = char(0xFF);
    const QByteArray bitmap = EncodeBitmapFile(Pattern(16, 16));
    // Bitmaps go to the project's reader: one cut short and one claiming 2^30 x 2^31 pixels.
    QByteArray hugeBitmap = bitmap;
    // Width and height follow the 14-byte file header and the 4-byte size field of the information
    // header, at offsets 18 and 22.
    qToLittleEndian<qint32>(1 << 30, hugeBitmap.data() + 18);
    qToLittleEndian<quint32>(0x80000000u, hugeBitmap.data() + 22);
    const struct {
        const char* Name;
        QByteArray Bytes;
    } files[] = {
        {"cut.jpg", good.left(good.size() / 3)},
        {"huge.jpg", huge},
        {"marker.jpg", QByteArray("\xFF\xD8\xFF")},
        {"empty.jpeg", QByteArray()},
        {"cut.bmp", bitmap.left(100)},
        {"huge.bmp", hugeBitmap},
    };
    for (qsizetype i = 0; i < qsizetype(std::size(files)); ++i) {
        SCOPED_TRACE(files[i].Name);
        QFile file(Path(files[i].Name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(files[i].Bytes);
        file.close();
        m_openName = file.fileName();
        m_form.Action("Act_FileOpen")->trigger();
        EXPECT_TRUE(m_form.ImageManager().IsEmpty());
        EXPECT_EQ(m_form.FileManager().FileName(), "");
        EXPECT_EQ(m_form.windowTitle(), "Pixmend - []"); // nothing open
        ASSERT_EQ(Errors().size(), i + 1);
        EXPECT_TRUE(Errors().last().contains(file.fileName()) ||
                    Errors().last().contains("picture"))
            << Errors().last().toStdString();
    }
}

// The picture is 2000 pixels wide, far wider than the window, so there is something to scroll.
TEST_F(MainFormTest, CropToolInvertsItsOutlineAndScrollToolMovesTheView) {
    m_form.SetSourceImage(Path("photo.bmp"), Pattern(2000, 300));
    m_form.show();
    TImageManager& image = m_form.ImageManager();
    EXPECT_EQ(image.View()->cursor().shape(), Qt::OpenHandCursor);
    QScrollBar* horizontal = m_form.findChild<QScrollArea*>()->horizontalScrollBar();
    image.MouseDown({50, 40});
    image.MouseMove({20, 30}, true);
    image.MouseUp();
    // Dragging from x = 50 to x = 20 pulls the picture 30 pixels to the left, which moves the
    // scroll bar forward by 30.
    EXPECT_EQ(horizontal->value(), 30);

    m_form.Action("Act_CropTool")->trigger();
    EXPECT_EQ(image.View()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(m_form.Action("Act_CropTool")->isChecked());
    image.MouseDown({10, 10});
    image.MouseMove({5, 5}, true); // too small: nothing drawn
    EXPECT_EQ(image.ViewImage(), image.WorkingImage());
    image.MouseMove({60, 500}, true); // clipped to the picture
    image.MouseUp();
    const auto crop = image.CropRect();
    // The drag ends at y = 500, but the picture has only 300 rows, so the bottom stops at 300.
    EXPECT_EQ(std::tuple(crop.Left, crop.Top, crop.Right, crop.Bottom),
              std::tuple(10, 10, 60, 300));
    // XOR with 0x00FFFFFF inverts red, green and blue and leaves alpha alone. Row 10 is the top
    // edge, while row 11 is already inside and unchanged, so the outline is one pixel thick;
    // column 10 is the left edge.
    EXPECT_EQ(image.ViewImage().pixel(30, 10), image.WorkingImage().pixel(30, 10) ^ 0x00FFFFFF);
    EXPECT_EQ(image.ViewImage().pixel(30, 11), image.WorkingImage().pixel(30, 11));
    EXPECT_EQ(image.ViewImage().pixel(10, 200), image.WorkingImage().pixel(10, 200) ^ 0x00FFFFFF);
    image.MouseDown({200, 200}); // erases the old outline
    // Inverting the same pixels again restores them, so the view must equal the picture exactly.
    EXPECT_EQ(image.ViewImage(), image.WorkingImage());
}

TEST_F(MainFormTest, ProgressShowsInTheStatusBarAndEndsEmpty) {
    m_form.SetSourceImage(Path("photo.bmp"), Pattern(12, 6));
    QList<int> seen;
    ASSERT_TRUE(m_form.ImageManager().RunOperation(TestFlip(&m_form, &seen), &m_form));
    // The value is read while the operation is still running; a maximum of 0 afterwards is the
    // panel's empty state.
    EXPECT_EQ(seen, QList<int>{50});
    EXPECT_EQ(m_form.ProgressPanel()->Bar()->maximum(), 0);
    EXPECT_FALSE(m_form.ProgressPanel()->Bar()->isVisible());
    QStatusTipEvent tip(QStringLiteral("Open Image File"));
    // sendEvent delivers at once and takes no ownership, so the event may live on the stack.
    QCoreApplication::sendEvent(&m_form, &tip);
    EXPECT_EQ(m_form.HintPanel()->text(), "Open Image File");
}

TEST(ToolImages, AreDrawnAtTheScreensPixels) {
    for (int index = 0; index < kToolImageCount; ++index) {
        SCOPED_TRACE(index);
        const QPixmap sharp = ToolImage(index).pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(sharp.size(), QSize(32, 32));
        EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
        // Drawn at 32 pixels, not a 16-pixel picture blown up: some detail is finer than 2 x 2.
        const QImage picture = sharp.toImage();
        bool finer = false;
        // A 16-pixel picture doubled in size consists of uniform 2 x 2 blocks starting at even
        // positions. One block whose upper left and lower right pixels differ therefore proves
        // finer detail, and the search stops there.
        for (int y = 0; y + 1 < 32 && !finer; y += 2)
            for (int x = 0; x + 1 < 32 && !finer; x += 2)
                finer = picture.pixel(x, y) != picture.pixel(x + 1, y + 1);
        EXPECT_TRUE(finer);
    }
    // The first index past the end gives a null icon.
    EXPECT_TRUE(ToolImage(kToolImageCount).isNull());
}

} // namespace
} // namespace folivo::enhance
