/*
 * Drives the missing-files dialog over a new album whose pictures point into a folder that was
 * never made. The fixture puts files of the same names elsewhere, and the first test lets the
 * dialog search there, watching its rows shrink and the document become modified. The second test
 * opens a document and reads the same list from a recorded message instead of a window.
 */
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/path_macro.h"
#include "editor/file_manager.h"
#include "editor/missing_files_dialog.h"
#include "shell/messages.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace folivo::editor {
namespace {

class MissingFilesDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(m_dir.filePath("found/sub"));
        // One file lies a folder deeper and the other differs in case from the album's
        // "old/b.jpg", so a match needs a recursive search that ignores case. No c.png is made.
        for (const char* name : {"found/sub/a.jpg", "found/B.JPG"}) {
            QFile file(m_dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        m_album.NewAlbum();
        m_album.Pages(0)->AddImageFile(m_dir.filePath("old/a.jpg"), 0, 0, album::kNoLink);
        m_album.Pages(2)->AddImageFile(m_dir.filePath("old/b.jpg"), 0, 0, album::kNoLink);
        m_album.Pages(3)->Background = m_dir.filePath("old/c.png");
        // Connected last, so that filling the album above does not mark the document as modified.
        m_album.OnChange = [this](album::TAlbumObject*) { m_files.SetModified(true); };
    }

    QTemporaryDir m_dir;
    album::TAlbumManager m_album;
    TFileManager m_files{nullptr};
};

TEST_F(MissingFilesDialogTest, ListsSearchesAndRelinks) {
    int packs = 0;
    // The callback answers false on the first click and true on the second.
    TfrmMissingFiles form(&m_album, nullptr, [&packs](QWidget*) { return ++packs == 2; });
    EXPECT_EQ(form.Rows(), (QStringList{"a.jpg | COVER", "b.jpg | Page 2", "c.png | BACK"}));
    EXPECT_TRUE(form.SearchButton()->isEnabled());
    EXPECT_FALSE(TfrmMissingFiles(&m_album, nullptr).PackButton()->isEnabled());
    // Packing asks the window to pack and save; only a pack that was done turns the button off.
    form.PackButton()->click();
    EXPECT_EQ(packs, 1);
    EXPECT_TRUE(form.PackButton()->isEnabled());
    form.PackButton()->click();
    EXPECT_EQ(packs, 2);
    EXPECT_FALSE(form.PackButton()->isEnabled());

    EXPECT_EQ(form.SearchIn(m_dir.filePath("nothing here")), 0);
    EXPECT_FALSE(m_files.Modified());
    EXPECT_EQ(form.SearchIn(m_dir.filePath("found")), 2);
    EXPECT_TRUE(m_files.Modified());
    // The background stays listed because no file of its name was found.
    EXPECT_EQ(form.Rows(), QStringList{"c.png | BACK"});
    EXPECT_EQ(m_dir.filePath("found/B.JPG"),
              static_cast<album::TImageRdItem*>(m_album.Pages(2)->Items(0))->FileName());
}

TEST_F(MissingFilesDialogTest, OpeningAnswersWithoutBlocking) {
    shell::THeadlessAnswers answers; // the test main has one too; this one records for us
    m_files.OnOpenDocument = [](TFileManager*, const QString&) { return true; };
    m_files.OnDocumentOpened = [this](TFileManager*) { ShowMissingFiles(m_album, nullptr); };
    ASSERT_TRUE(m_files.OpenFile(m_dir.filePath("x.fvl")));
    EXPECT_EQ(answers.Texts(shell::TMessageKind::mkInformation),
              QStringList{"Missing files: a.jpg (COVER), b.jpg (Page 2), c.png (BACK)"});

    album::TAlbumManager complete;
    complete.NewAlbum();
    ShowMissingFiles(complete, nullptr);
    // Still the one record from opening: an album without missing files adds none.
    EXPECT_EQ(answers.Records.size(), 1);
}

} // namespace
} // namespace folivo::editor
