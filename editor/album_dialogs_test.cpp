// The image item's commands that the editor's dialogs answer with the image viewer and the
// EXIF reader.
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/rd_page.h"
#include "album/text_rd_item.h"
#include "editor/album_dialogs.h"
#include "editor/editor_window.h"
#include "editor/file_manager.h"
#include "pages/image_viewer.h"
#include "pages/page_container.h"
#include "resources/exif_reader.h"
#include "resources/exif_test_support.h"
#include "resources/file_image_manager.h"
#include "resources/source_registration.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace folivo::editor {
namespace {

// Gives each test a one-page workspace: a temporary folder for the JPEG files, a registered image
// source, and an album whose dialogs are the real TAlbumDialogs.
class AlbumDialogsViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_album.NewAlbum();
        m_album.SetDialogs(&m_dialogs);
    }
    // The album is given the address of m_dialogs, so it is detached before the fixture's members
    // are destroyed.
    void TearDown() override { m_album.SetDialogs(nullptr); }

    // Writes the bytes to a file of its own, then puts an image item for it on page 1. The counter
    // yields photo0.jpg, photo1.jpg and so on, so a second image in one test does not overwrite
    // the first.
    album::TImageRdItem* AddImage(const QByteArray& jpeg) {
        const QString path = m_dir.filePath(QStringLiteral("photo%1.jpg").arg(m_count++));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpeg);
        file.close();
        // A template that is destroyed on return; tests must work with the item that AddCopy gives
        // back.
        album::TImageRdItem source(nullptr);
        source.Left = source.Top = 1000;
        source.Width = source.Height = 4000;
        source.Link = QStringLiteral("<$N>");
        source.SetFileNameDirect(path);
        return static_cast<album::TImageRdItem*>(m_album.Pages(1)->AddCopy(source));
    }
    // Width and height differ, so a swapped or squared size would fail the viewer test.
    static QImage Photo() {
        QImage photo(48, 32, QImage::Format_RGB888);
        photo.fill(QColor(30, 120, 60));
        return photo;
    }

    // Members are built in this order and destroyed in reverse: the folder exists before m_images
    // takes a path in it, and the registration ends before the manager it points to is freed.
    QTemporaryDir m_dir;
    resources::TFileImageManager m_images{m_dir.filePath(QStringLiteral("decoders"))};
    resources::TImageSourceRegistration m_registration{&m_images};
    QWidget m_main;
    TAlbumDialogs m_dialogs{&m_main};
    album::TAlbumManager m_album;
    int m_count = 0;
};

TEST_F(AlbumDialogsViewerTest, ViewImageCommandOpensTheViewerWithTheButtonOff) {
    m_album.Properties().ShowImgViewerBtn = false;
    album::TImageRdItem* item = AddImage(resources::EncodeJpeg(Photo(), 90));
    // Stays at the invalid size (-1, -1) if no viewer opens, so the comparison at the end fails.
    QSize shown;
    // Queued before the command, because the modal viewer blocks until it is closed. The timer
    // fires inside the viewer's event loop, and reject() lets the command return.
    QTimer::singleShot(0, [&] {
        if (auto* form = qobject_cast<pages::TfrmImageViewer*>(QApplication::activeModalWidget())) {
            // Widget sizes are in logical pixels. At a device ratio of 2 a 24 x 16 widget gives 48
            // x 32, the photo's own size.
            shown = form->Picture()->size() * form->devicePixelRatioF();
            form->reject();
        }
    });
    item->ExecuteExtendFunction1(); // "View Image..."
    EXPECT_EQ(shown, QSize(48, 32));
}

TEST_F(AlbumDialogsViewerTest, ExifNoteCommandAddsTheNoteOrRaisesTheReadersError) {
    resources::testing::TExifBuilder block(true);
    // Only the make and the orientation are set, so the expected text also shows how absent fields
    // appear: the label with no value.
    block.Ascii(resources::kTagMake, "Canon").Short(resources::kTagOrientation, 6);
    album::TImageRdItem* item =
        AddImage(resources::testing::JpegWithSegment(block.Segment(), Photo()));
    album::TRdPage* page = m_album.Pages(1);
    item->ExecuteExtendFunction3(); // "Create exif information note"
    // The image is item 0 and the new note item 1.
    ASSERT_EQ(page->ItemCount(), 2);
    const auto* note = dynamic_cast<const album::TTextRdItem*>(page->Items(1));
    ASSERT_NE(note, nullptr);
    // Only the start of the note is compared; the lines after the orientation are left open.
    EXPECT_TRUE(note->Text().startsWith("ImageDesc:\r\nMake: Canon\r\nMode: \r\nOrientation: 6\r\n"
                                        "OrientationDesk: Rotated 90 right\r\n"))
        << note->Text().toStdString();

    // This JPEG is encoded without an added EXIF segment, so the same command must end in the
    // reader's exception.
    album::TImageRdItem* plain = AddImage(resources::EncodeJpeg(Photo(), 90));
    try {
        plain->ExecuteExtendFunction3();
        FAIL() << "no error";
    } catch (const resources::EExifException& e) {
        EXPECT_EQ(e.Message(), "File havn't exit information!");
    }
    // First image, its note and the second image: the failed command added no note.
    EXPECT_EQ(page->ItemCount(), 3);
}

// The viewer button's menu in the editor: "Hide ImageViewer Button..." turns the album's
// button off, marks the document modified and hides the button.
TEST(MainWindowViewerButton, HideCommandTurnsTheAlbumsButtonOff) {
    QTemporaryDir dir;
    TfrmMain window(dir.path());
    pages::TImageViewer* viewer = window.Book()->ImageViewer();
    auto* menu = window.findChild<QMenu*>(QStringLiteral("ImgViewerPopupMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(viewer->Popup(), menu);
    // Shown, and the modified flag cleared below, so that the final checks can only pass through
    // the command's own effect.
    viewer->show();
    window.FileManager().SetModified(false);
    menu->findChild<QAction*>(QStringLiteral("HideImgViewerBtn"))->trigger();
    EXPECT_FALSE(window.Album().Properties().ShowImgViewerBtn);
    EXPECT_TRUE(window.FileManager().Modified());
    EXPECT_TRUE(viewer->isHidden());
}

} // namespace
} // namespace folivo::editor
