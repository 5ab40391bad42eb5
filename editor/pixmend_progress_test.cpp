/*
 * Checks the photo-enhance loader against several builds of its library, each in a folder of its
 * own, and then the progress window. The loader tests cover its errors in the order it can meet
 * them, the name it returns, and that no hourglass is left behind. The progress tests follow one
 * window from showing to hiding, including which other windows it disables, and then watch the
 * steps that creating an album reports.
 */
#include "album/album_manager.h"
#include "editor/dialogs_test_support.h"
#include "editor/pixmend_loader.h"
#include "shell/progress_window.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTemporaryDir>

namespace folivo::editor {
namespace {

using shell::HideProgress;
using shell::ProgressForm;
using shell::SetProgress;
using shell::TfrmProgress;
using shell::TProgressWindow;
using testing::DialogTest;

QString PluginDir(const char* variant) {
    return QStringLiteral(FOLIVO_TEST_PIXMEND_DIR "/") + QString::fromLatin1(variant);
}

TEST_F(DialogTest, PixmendLoaderReportsEachMissingPiece) {
    QTemporaryDir dir;
    const QString picture = dir.filePath("p.jpg");
    // An empty file is enough here: the library is checked before the picture is decoded.
    QFile(picture).open(QIODevice::WriteOnly);
    const struct {
        QString folder;
        const char* message;
    } cases[] = {
        {dir.path(), "Pixmend not installed yet!"},
        {PluginDir("noexport"), "Pixmend not support this method!"},
        {PluginDir("noclass"), "Pixmend not support this class!"},
        {PluginDir("old"), "Pixmend is built for interface version 1, this editor needs version "
                           "3. Install the Pixmend that came with the editor!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TPixmendLoader loader(c.folder);
        // The second attempt meets a loader that may already have the library loaded and its
        // export looked up, and must still raise the same error.
        for (int attempt = 0; attempt < 2; ++attempt) { // the same answer every time
            try {
                loader.Retouch(nullptr, picture);
                ADD_FAILURE() << "no error";
            } catch (const PixmendException& error) {
                EXPECT_EQ(error.Message(), c.message);
            }
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(DialogTest, PixmendLoaderHandsThePictureOverAndReturnsTheSavedName) {
    QTemporaryDir dir;
    const QString picture = dir.filePath("p.jpg");
    QFile(picture).open(QIODevice::WriteOnly);
    TPixmendLoader loader(PluginDir("good"));
    QWidget owner;
    // The returned name spells out what the window was given: picture size, whether it has an
    // owner, and where undo is kept. Leaving out the last argument means files.
    EXPECT_EQ(loader.Retouch(&owner, picture), dir.path() + "/retouched-120x60-owned-files.jpg");
    EXPECT_EQ(loader.Retouch(nullptr, picture, enhance::TUndoStorage::usMemory),
              dir.path() + "/retouched-120x60-free-memory.jpg");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // A picture that cannot be decoded ends the command before any window exists.
    EXPECT_THROW(loader.Retouch(nullptr, dir.filePath("missing.jpg")), std::exception);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DialogTest, ProgressWindowDisablesOtherWindowsWhileItShows) {
    QMainWindow main;
    main.show();
    // Disabled before the progress window shows, to prove that hiding enables again only the
    // windows that showing had disabled.
    QWidget alreadyDisabled;
    alreadyDisabled.setEnabled(false);
    alreadyDisabled.show();
    SetProgress("ignored", 50); // no window yet: nothing happens
    HideProgress();
    EXPECT_EQ(ProgressForm(), nullptr);

    TProgressWindow progress(&main);
    progress.ShowProgress();
    TfrmProgress* form = ProgressForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(form->windowTitle(), "Processing...");
    EXPECT_FALSE(main.isEnabled());
    // 140 is beyond the range and must end as 100 on the bar.
    progress.SetProgress("Saving page 3 ...", 140);
    EXPECT_EQ(form->TextLabel()->text(), "Saving page 3 ...");
    EXPECT_EQ(form->Bar()->value(), 100);
    // At 100 the filled part reaches across the centre of the bar, so the pixel there shows the
    // fill colour.
    const QImage shot = form->grab().toImage();
    const QPoint inBar = form->Bar()->geometry().center();
    EXPECT_EQ(shot.pixelColor(inBar), QColor(166, 174, 2));

    progress.HideProgress();
    EXPECT_EQ(ProgressForm(), nullptr);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(alreadyDisabled.isEnabled()); // not ours to enable
}

// Notes what the user would see at each progress step.
class WatchedProgress : public TProgressWindow {
public:
    WatchedProgress(QWidget* owner) : TProgressWindow(owner), m_owner(owner) {}
    void SetProgress(const QString& text, int percent) override {
        // The base class goes first, so that the label and bar read below already hold this step.
        // The progress window must be showing, as ProgressForm() gives null otherwise.
        TProgressWindow::SetProgress(text, percent);
        Seen << QStringLiteral("%1 %2 %3")
                    .arg(ProgressForm()->TextLabel()->text())
                    .arg(ProgressForm()->Bar()->value())
                    .arg(m_owner->isEnabled() ? "enabled" : "disabled");
    }
    QStringList Seen;

private:
    QWidget* m_owner;
};

TEST_F(DialogTest, NewAlbumRunsUnderTheProgressWindow) {
    QMainWindow main;
    main.show();
    WatchedProgress progress(&main);
    album::TAlbumManager album;
    album.SetProgressWindow(&progress);
    album.NewAlbum();
    album.SetProgressWindow(nullptr);
    // A single step is expected, taken while the main window was disabled. The test never shows or
    // hides the window itself, so NewAlbum() has to do both.
    EXPECT_EQ(progress.Seen, QStringList{"Creating page... 100 disabled"});
    EXPECT_EQ(ProgressForm(), nullptr);
    EXPECT_TRUE(main.isEnabled());
}

} // namespace
} // namespace folivo::editor
