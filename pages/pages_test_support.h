// Shared pieces of the page widget tests: an album with a theme that paints each page kind
// in its own colour, the image source, pictures written to a temporary folder, and the UI
// hooks switched off.
#pragma once

#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/rd_page.h"
#include "album/shape_rd_item.h"
#include "album/text_rd_item.h"
#include "pages/image_cache.h"
#include "pages/page_services.h"
#include "resources/file_image_manager.h"
#include "resources/jpeg_codec.h"
#include "resources/source_registration.h"
#include "shell/messages.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace folivo::pages::testing {

using folivo::album::TPageKind;

// Kind k paints the colour KindColor(k).
inline QColor KindColor(TPageKind kind) {
    static const QColor colors[] = {Qt::darkBlue, Qt::darkGreen, QColor(250, 240, 200),
                                    QColor(200, 240, 250), QColor(240, 200, 250)};
    return colors[static_cast<int>(kind)];
}

class TestTheme : public folivo::album::ITheme {
public:
    void LoadTheme(const QString&) override {}
    QImage Picture(TPageKind kind) const override {
        if (static_cast<int>(kind) > 4) {
            return {};
        }
        QImage image(47, 59, QImage::Format_RGB888);
        image.fill(KindColor(kind));
        return image;
    }
};

// A plain picture file of one colour.
inline QString WritePicture(const QTemporaryDir& dir, const QString& name, QSize size,
                            QColor color = Qt::red) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(color);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

// Album of pageCount pages (covers included) with the test theme and an image cache.
class PagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Answers.UrlOpener = [this](const QUrl& url) {
            Opened << url.toString();
            return true;
        };
        PageServices().PlayLoopingSound = [this](const QString& f) { Sounds << f; };
        PageServices().StopSound = [] {};
        m_album.SetTheme(std::make_unique<TestTheme>());
        m_album.SetImageCache(std::make_unique<TImageCache>());
        ASSERT_TRUE(m_dir.isValid());
    }
    // Cover, inner pages, back cover: count pages in all (count >= 2).
    void MakeAlbum(int count) {
        m_album.NewAlbum();
        while (m_album.PageCount() < count) {
            m_album.InsertPage(m_album.PageCount() - 1);
        }
        while (m_album.PageCount() > count) {
            m_album.DeletePage(m_album.PageCount() - 2);
        }
    }

    folivo::album::TImageRdItem* AddImage(folivo::album::TRdPage* page, const QString& file, int l,
                                          int t, int w, int h, const QString& link = "<$N>") {
        folivo::album::TImageRdItem image(nullptr);
        image.Left = l;
        image.Top = t;
        image.Width = w;
        image.Height = h;
        image.Link = link;
        image.SetFileNameDirect(file);
        return static_cast<folivo::album::TImageRdItem*>(page->AddCopy(image));
    }

    folivo::album::TShapeRdItem* AddShape(folivo::album::TRdPage* page, int l, int t, int w, int h,
                                          const QString& link = "<$N>") {
        folivo::album::TShapeRdItem shape(nullptr);
        shape.Left = l;
        shape.Top = t;
        shape.Width = w;
        shape.Height = h;
        shape.Link = link;
        return static_cast<folivo::album::TShapeRdItem*>(page->AddCopy(shape));
    }

    TImageCache& Cache() { return *static_cast<TImageCache*>(m_album.ImageCache()); }

    folivo::resources::TFileImageManager m_images;
    folivo::resources::TImageSourceRegistration m_imageSource{&m_images};
    TPageServicesScope m_services; // the sound hooks set in SetUp end with the test
    folivo::album::TAlbumManager m_album;
    QTemporaryDir m_dir;
    // Boxes and addresses are recorded here; Answer sets the reply to questions.
    folivo::shell::THeadlessAnswers Answers;
    void Answer(bool yes) {
        Answers.Question = [yes](const QString&) {
            return yes ? QMessageBox::Yes : QMessageBox::No;
        };
    }
    QString LastError() const { return Answers.LastText(folivo::shell::TMessageKind::mkError); }
    QString LastQuestion() const {
        return Answers.LastText(folivo::shell::TMessageKind::mkQuestion);
    }
    QStringList Opened;
    QStringList Sounds;
};

} // namespace folivo::pages::testing
