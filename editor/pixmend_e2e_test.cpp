// The photo-enhance library end to end: the real libPixmend from the program folder, driven
// as a user would through its windows, from an image item's "Pixmend..." command and from
// the image properties dialog.
//
// The library keeps its own copy of the message switch, so the test's headless answers do
// not reach its dialogs: the test answers them on screen (offscreen), like a user.
//
// The user's temporary folder is one of the test's own (TMPDIR), so that the enhance window's
// undo snapshots can be looked for there.
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/rd_page.h"
#include "editor/album_dialogs.h"
#include "editor/pixmend_loader.h"
#include "editor/properties/image_properties_dialog.h"
#include "resources/file_image_manager.h"
#include "resources/jpeg_codec.h"
#include "resources/source_registration.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace folivo::editor {
namespace {

// Plays the user in the enhance window: "Save As...", "Jpeg" and OK, the file name, then
// "Exit". Polls the modal window every few milliseconds until Finish.
class TEnhanceUser {
public:
    explicit TEnhanceUser(QString saveAs) : m_saveAs(std::move(saveAs)) { Poll(); }
    void Finish() { m_finished = true; }
    QStringList Seen; // the windows met, in order
    QStringList Errors;
    std::function<void()> OnEnhanceWindow; // each time the enhance window is met

private:
    void Poll() {
        if (m_finished)
            return;
        // Scheduled before acting: the actions below run nested modal windows.
        QTimer::singleShot(10, &m_context, [this] { Poll(); });
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        const QString name = modal->objectName();
        if (Seen.isEmpty() || Seen.last() != name)
            Seen << name;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            Errors << box->text();
            box->reject();
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            files->selectFile(m_saveAs);
            static_cast<QDialog*>(files)->accept(); // QFileDialog checks the name
        } else if (name == QLatin1String("TSaveImageForm")) {
            modal->findChild<QRadioButton*>(QStringLiteral("rbJpeg"))->setChecked(true);
            modal->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        } else if (name == QLatin1String("TMainForm")) {
            if (OnEnhanceWindow)
                OnEnhanceWindow();
            const bool saved = modal->windowTitle().contains(m_saveAs) &&
                               !modal->windowTitle().endsWith(QLatin1String(" *]"));
            const char* action = saved ? "Act_Exit" : "Act_FileSaveAs";
            if (m_acted.value(action) >= 1)
                return; // acted already; waiting for the window to follow
            m_acted[action] += 1;
            modal->findChild<QAction*>(QString::fromLatin1(action))->trigger();
        }
    }

    QObject m_context; // ends the polling when the user goes
    QString m_saveAs;
    bool m_finished = false;
    QHash<QString, int> m_acted;
};

class PixmendEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_userTemps.isValid());
        m_oldTemps = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_userTemps.path()));
        QImage photo(64, 48, QImage::Format_RGB888);
        photo.fill(QColor(200, 40, 40));
        resources::SaveJpeg(photo, Original(), 90);
        m_dialogs.Retouch = [this](QWidget* owner, const QString& fileName,
                                   enhance::TUndoStorage undo) {
            return m_loader.Retouch(owner, fileName, undo);
        };
    }
    void TearDown() override {
        if (m_oldTemps.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTemps);
    }
    QString Original() const { return m_dir.filePath(QStringLiteral("photo.jpg")); }
    QString Retouched() const { return m_dir.filePath(QStringLiteral("photo-retouched.jpg")); }
    // The enhance window's snapshot folders: in temps/ of the program folder (where the
    // window looks first) and in the user's temporary folder.
    QStringList SnapshotFolders() const {
        QStringList found;
        for (const QString& root :
             {QCoreApplication::applicationDirPath() + "/temps", m_userTemps.path()})
            for (const QString& name :
                 QDir(root).entryList({QStringLiteral("pixmend-*")}, QDir::Dirs))
                found << root + '/' + name;
        return found;
    }
    album::TImageRdItem* AddImage(album::TAlbumManager& album) {
        album::TImageRdItem source(nullptr);
        source.Width = source.Height = 2000;
        source.Link = QStringLiteral("<$N>");
        source.SetFileNameDirect(Original());
        return static_cast<album::TImageRdItem*>(album.Pages(1)->AddCopy(source));
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_userTemps;
    QByteArray m_oldTemps;
    resources::TFileImageManager m_images{m_dir.path()};
    resources::TImageSourceRegistration m_registration{&m_images};
    TPixmendLoader m_loader{QStringLiteral(FOLIVO_PIXMEND_DIR)};
    TAlbumDialogs m_dialogs{nullptr};
};

TEST_F(PixmendEndToEnd, ImageItemTakesTheFileSavedAsJpeg) {
    album::TAlbumManager album;
    album.NewAlbum();
    album.SetDialogs(&m_dialogs);
    album::TImageRdItem* item = AddImage(album);

    TEnhanceUser user(Retouched());
    item->ExecuteExtendFunction2(); // "Pixmend..."
    user.Finish();
    album.SetDialogs(nullptr);

    EXPECT_EQ(user.Errors, QStringList());
    EXPECT_EQ(user.Seen, (QStringList{"TMainForm", "TSaveImageForm", "QFileDialog", "TMainForm"}))
        << user.Seen.join(',').toStdString();
    EXPECT_EQ(item->FileName(), Retouched());
    EXPECT_EQ(resources::DecodeJpegFile(Retouched()).size(), QSize(64, 48));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PixmendEndToEnd, PropertiesDialogShowsTheSavedFile) {
    TfrmImageProperties form(
        {Original(), QStringLiteral("<$N>"), QString()},
        [this](QWidget* owner, const QString& fileName) {
            return m_dialogs.Retouch(owner, fileName, enhance::TUndoStorage::usFiles);
        },
        nullptr);
    form.show();
    TEnhanceUser user(Retouched());
    form.findChild<QPushButton*>(QStringLiteral("btn1_2"))->click(); // "Pixmend..."
    user.Finish();
    EXPECT_EQ(user.Errors, QStringList());
    EXPECT_EQ(form.Info().FileName, Retouched());
}

// While the window is open its "Original" is kept: in a snapshot folder for an ordinary
// album, in memory alone for a protected one, where the file saved is all that is written.
TEST_F(PixmendEndToEnd, ProtectedAlbumsPictureLeavesNoSnapshotOnDisk) {
    album::TAlbumManager album;
    album.NewAlbum();
    album.SetDialogs(&m_dialogs);
    m_dialogs.SetAlbum(&album);
    album::TImageRdItem* item = AddImage(album);
    for (const bool protectedAlbum : {false, true}) {
        SCOPED_TRACE(protectedAlbum ? "protected" : "ordinary");
        album.Properties().SetStoredPassword(protectedAlbum ? QStringLiteral("plain") : QString());
        QStringList folders;
        TEnhanceUser user(Retouched());
        user.OnEnhanceWindow = [&] { folders << SnapshotFolders(); };
        item->SetFileNameDirect(Original());
        item->ExecuteExtendFunction2(); // "Pixmend..."
        user.Finish();
        EXPECT_EQ(user.Errors, QStringList());
        EXPECT_EQ(item->FileName(), Retouched());
        EXPECT_EQ(folders.isEmpty(), protectedAlbum) << folders.join(',').toStdString();
        EXPECT_EQ(SnapshotFolders(), QStringList()); // gone with the window
        EXPECT_TRUE(QFile::remove(Retouched()));
    }
    m_dialogs.SetAlbum(nullptr);
    album.SetDialogs(nullptr);
}

} // namespace
} // namespace folivo::editor
