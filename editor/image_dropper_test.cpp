// Pictures dropped from the file manager onto the main window's page views, with the drop
// events and mime data (text/uri-list of file:// addresses) a file manager sends.
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/rd_page.h"
#include "editor/editor_window.h"
#include "editor/file_manager.h"
#include "editor/image_dropper.h"
#include "pages/page_container.h"
#include "pages/photo_page.h"
#include "resources/file_image_manager.h"
#include "resources/jpeg_codec.h"
#include "resources/source_registration.h"
#include "shell/messages.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace folivo::editor;
using folivo::album::TImageRdItem;
using folivo::pages::TPhotoPage;
using folivo::shell::TMessageKind;

namespace {

class ImageDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_window = std::make_unique<TfrmMain>(m_dir.path());
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        for (TPhotoPage* view : {m_window->LeftPage(), m_window->RightPage()})
            view->findChild<TImageDropper*>()->AskPlacement = [this](bool& each) {
                m_asked.push_back(each);
                m_askedInDrop = m_askedInDrop || m_inDrop;
                each = m_each;
                return m_confirm;
            };
    }
    QString Jpeg(const QString& name, QSize size = {64, 48}) {
        QImage photo(size, QImage::Format_RGB888);
        photo.fill(Qt::darkGreen);
        const QString file = m_dir.filePath(name);
        folivo::resources::SaveJpeg(photo, file, 85);
        return file;
    }
    // Drags files over view and drops them, as the file manager does; then lets the window
    // take up what the drop left for after it (itemsInDrop: the page's items right after it).
    bool Drop(TPhotoPage* view, const QStringList& files, int* itemsInDrop = nullptr) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& f : files)
            urls << QUrl::fromLocalFile(f);
        data.setUrls(urls);
        const QPoint at = view->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        m_highlighted = view->findChild<TImageDropper*>()->Highlighted();
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        m_inDrop = true;
        QApplication::sendEvent(view, &drop);
        m_inDrop = false;
        if (itemsInDrop != nullptr)
            *itemsInDrop = view->RdPage() ? view->RdPage()->ItemCount() : -1;
        QApplication::processEvents();
        return drop.isAccepted();
    }
    static const TImageRdItem& Image(folivo::album::TRdPage* page, int i) {
        return dynamic_cast<const TImageRdItem&>(*page->Items(i));
    }
    folivo::album::TAlbumManager& Album() { return m_window->Album(); }

    folivo::shell::THeadlessAnswers m_answers;
    QTemporaryDir m_dir;
    folivo::resources::TFileImageManager m_images{m_dir.filePath("no-decoders")};
    folivo::resources::TImageSourceRegistration m_imageSource{&m_images};
    std::unique_ptr<TfrmMain> m_window;
    std::vector<bool> m_asked;
    bool m_each = true;
    bool m_confirm = true;
    bool m_highlighted = false;
    bool m_inDrop = false;
    bool m_askedInDrop = false;
};

TEST_F(ImageDropTest, OnePictureGetsTheDefaultBoxWithoutQuestionOrMessage) {
    QTest::keyClick(m_window->Book(), Qt::Key_PageDown);
    Album().Selectable = false; // edit mode does not matter
    const QString a = Jpeg("a.jpg");
    ASSERT_TRUE(Drop(m_window->LeftPage(), {a}));
    EXPECT_TRUE(m_highlighted) << "the page shows where the drop lands";
    EXPECT_FALSE(m_window->LeftPage()->findChild<TImageDropper*>()->Highlighted());
    folivo::album::TRdPage* page = m_window->LeftPage()->RdPage();
    ASSERT_EQ(page->ItemCount(), 1);
    const TImageRdItem& item = Image(page, 0);
    EXPECT_EQ(item.FileName(), a);
    // The default box; the page view then fits the picture into it, keeping its shape.
    EXPECT_NEAR(item.Left + item.Width / 2, 800 + 8400 / 2, 20);
    EXPECT_NEAR(item.Width, 8400, 20);
    EXPECT_NEAR(item.Top, 500, 10);
    EXPECT_LE(item.Height, 9000);
    EXPECT_TRUE(m_asked.empty());
    EXPECT_TRUE(m_answers.Records.isEmpty());
    EXPECT_TRUE(m_window->FileManager().Modified());
}

TEST_F(ImageDropTest, EachOnItsOwnPageInsertsAfterTheDropPageInReverseOrder) {
    QTest::keyClick(m_window->Book(), Qt::Key_PageDown); // pages 1 and 2 shown
    const QString a = Jpeg("a.jpg", {300, 100}), b = Jpeg("b.jpg"), c = Jpeg("c.jpg");
    const int before = Album().PageCount();
    ASSERT_TRUE(Drop(m_window->RightPage(), {a, b, c}));
    EXPECT_EQ(m_asked, std::vector<bool>{true}) << "each on its own page is preselected";
    ASSERT_EQ(Album().PageCount(), before + 3);
    EXPECT_EQ(Album().Pages(2)->ItemCount(), 0);
    const QStringList expected = {c, b, a};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Album().Pages(3 + i)->ItemCount(), 1);
        EXPECT_EQ(Image(Album().Pages(3 + i), 0).FileName(), expected[i]);
    }
    const TImageRdItem& wide = Image(Album().Pages(5), 0);
    EXPECT_GT(wide.Width, wide.Height) << "fitted to the picture's shape";
    EXPECT_EQ(m_answers.LastText(TMessageKind::mkInformation), "3 images had been added!");
}

// The file manager waits for the drop event to return: the question and the pictures come
// after it, so its drag never hangs on the dialog.
TEST_F(ImageDropTest, TheDropReturnsBeforeTheQuestionAndThePictures) {
    QTest::keyClick(m_window->Book(), Qt::Key_PageDown);
    const QString a = Jpeg("a.jpg"), b = Jpeg("b.jpg");
    m_each = false;
    int itemsInDrop = -1;
    ASSERT_TRUE(Drop(m_window->LeftPage(), {a, b}, &itemsInDrop));
    EXPECT_EQ(m_asked.size(), 1u);
    EXPECT_FALSE(m_askedInDrop) << "the question was asked inside the drop event";
    EXPECT_EQ(itemsInDrop, 0);
    EXPECT_EQ(m_window->LeftPage()->RdPage()->ItemCount(), 2);

    // One picture needs no question: it too is read after the drop.
    ASSERT_TRUE(Drop(m_window->RightPage(), {a}, &itemsInDrop));
    EXPECT_EQ(itemsInDrop, 0);
    EXPECT_EQ(m_window->RightPage()->RdPage()->ItemCount(), 1);
}

TEST_F(ImageDropTest, AllOnThisPageStacksDefaultBoxesAndFoldersGiveTheirPictures) {
    QTest::keyClick(m_window->Book(), Qt::Key_PageDown);
    QDir(m_dir.path()).mkdir("trip");
    const QString p10 = Jpeg("trip/p10.jpg"), p9 = Jpeg("trip/p9.jpg"), last = Jpeg("z.jpg");
    m_each = false;
    ASSERT_TRUE(Drop(m_window->LeftPage(), {m_dir.filePath("trip"), last}));
    folivo::album::TRdPage* page = m_window->LeftPage()->RdPage();
    ASSERT_EQ(page->ItemCount(), 3);
    const QStringList expected = {p9, p10, last};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Image(page, i).FileName().toStdString(), expected[i].toStdString())
            << "the last one on top";
        EXPECT_NEAR(Image(page, i).Width, 8400, 20);
    }
    EXPECT_EQ(m_answers.LastText(TMessageKind::mkInformation), "3 images had been added!");
}

TEST_F(ImageDropTest, CancelNoPageAndFailuresKeepWhatWasMadeBefore) {
    const QString a = Jpeg("a.jpg"), b = Jpeg("b.jpg");
    // The front cover alone: the left view has no page and ignores the drop.
    ASSERT_EQ(m_window->LeftPage()->RdPage(), nullptr);
    EXPECT_FALSE(Drop(m_window->LeftPage(), {a, b}));
    EXPECT_TRUE(m_asked.empty());

    QTest::keyClick(m_window->Book(), Qt::Key_PageDown);
    const int pages = Album().PageCount();
    m_confirm = false;
    Drop(m_window->LeftPage(), {a, b});
    EXPECT_EQ(Album().PageCount(), pages);
    EXPECT_EQ(m_window->LeftPage()->RdPage()->ItemCount(), 0);

    // A damaged picture stops the drop with the loader's error; the page before it stays
    // and none is left empty for it.
    m_confirm = true;
    QFile cut(m_dir.filePath("cut.jpg"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write("\xFF\xD8\xFF\xE0 not really");
    cut.close();
    Drop(m_window->LeftPage(), {a, cut.fileName(), b});
    EXPECT_EQ(Album().PageCount(), pages + 1);
    EXPECT_FALSE(m_answers.LastText(TMessageKind::mkError).isEmpty());
    EXPECT_TRUE(m_answers.Texts(TMessageKind::mkInformation).isEmpty());

    // The back cover: the first insertion fails, no information follows.
    QTest::keyClick(m_window->Book(), Qt::Key_End);
    TPhotoPage* back = m_window->LeftPage()->RdPage() == Album().Pages(Album().PageCount() - 1)
                           ? m_window->LeftPage()
                           : m_window->RightPage();
    ASSERT_EQ(back->RdPage(), Album().Pages(Album().PageCount() - 1));
    Drop(back, {a, b});
    EXPECT_EQ(m_answers.LastText(TMessageKind::mkError),
              "Can not insert page after the back cover!");
    EXPECT_TRUE(m_answers.Texts(TMessageKind::mkInformation).isEmpty());
}

TEST(DropImagesDialog, PreselectsThePlacementItIsGiven) {
    for (const bool each : {true, false}) {
        TfrmDropImages dialog(nullptr, each);
        EXPECT_EQ(dialog.EachOnPage(), each);
        EXPECT_EQ(dialog.findChild<QRadioButton*>("rbEachOnPage")->text(),
                  "Place each image on a separate page.");
    }
}

} // namespace
