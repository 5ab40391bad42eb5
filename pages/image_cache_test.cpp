#include "pages/image_cache.h"
#include "pages/image_photo_item.h"
#include "pages/pages_test_support.h"
#include "pages/photo_page.h"
#include "resources/smooth_scale.h"
#include "resources/test_pictures.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

namespace folivo::pages::testing {
namespace {

using folivo::album::TPrefetchPages;

class ImageCacheTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        MakeAlbum(6);
    }
    // Pages 1 and 2 around; page 1 holds the given pictures at half the page size each.
    TPrefetchPages PagesWith(const QStringList& files) {
        for (const QString& file : files) {
            AddImage(m_album.Pages(1), file, 0, 0, 5000, 5000);
        }
        return TPrefetchPages{nullptr,          nullptr, m_album.Pages(1),
                              m_album.Pages(2), nullptr, nullptr};
    }
    TImageCache m_cache;
};

TEST_F(ImageCacheTest, PreparedCopyIsReturnedOtherSizesAreScaledWithoutStoring) {
    const QString file = WritePicture(m_dir, "a.png", QSize(400, 300));
    m_cache.Prefetch(PagesWith({file}), 200, 100);
    m_cache.WaitForWorker();
    EXPECT_TRUE(m_cache.HasScaledCopy(file, 100, 50));
    const int decodes = m_cache.DecodeCount();
    EXPECT_EQ(m_cache.GetImage(file, 100, 50).size(), QSize(100, 50));
    EXPECT_EQ(m_cache.GetImage(file, 100, 50).size(), QSize(100, 50));
    EXPECT_EQ(m_cache.GetImage(file, 33, 20).size(), QSize(33, 20));
    EXPECT_FALSE(m_cache.HasScaledCopy(file, 33, 20));
    EXPECT_EQ(m_cache.DecodeCount(), decodes);
    // Keys ignore case; sizes come from the cache, never from a load.
    EXPECT_EQ(m_cache.GetImageSize(file.toUpper()), QSize(400, 300));
    EXPECT_EQ(m_cache.GetImageSize(m_dir.filePath("never.png")), QSize(0, 0));
}

TEST_F(ImageCacheTest, ChangedFileIsDecodedAgain) {
    const QString file = WritePicture(m_dir, "b.png", QSize(40, 30), Qt::red);
    EXPECT_EQ(m_cache.GetImage(file, 20, 15).pixelColor(5, 5), QColor(Qt::red));
    WritePicture(m_dir, "b.png", QSize(40, 30), Qt::blue);
    QFile touched(file);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    touched.setFileTime(QDateTime::currentDateTime().addSecs(10),
                        QFileDevice::FileModificationTime);
    touched.close();
    EXPECT_EQ(m_cache.GetImage(file, 20, 15).pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(m_cache.DecodeCount(), 2);
    // A file that vanished is dropped and the error passed on.
    QFile::remove(file);
    EXPECT_ANY_THROW(m_cache.GetImage(file, 20, 15));
    EXPECT_EQ(m_cache.Count(), 0);
}

TEST_F(ImageCacheTest, SpreadWithoutPicturesLeavesCacheAndWorkerAlone) {
    const QString file = WritePicture(m_dir, "c.png", QSize(40, 30));
    m_cache.Prefetch(PagesWith({file}), 200, 100);
    const TCacheThread* worker = m_cache.Worker();
    ASSERT_NE(worker, nullptr);
    m_cache.Prefetch(TPrefetchPages{nullptr, m_album.Pages(3), m_album.Pages(4)}, 200, 100);
    EXPECT_EQ(m_cache.Worker(), worker);
    m_cache.WaitForWorker();
    EXPECT_EQ(m_cache.Count(), 1);
}

TEST_F(ImageCacheTest, PrefetchPrunesPicturesOfPagesNoLongerAround) {
    const QString first = WritePicture(m_dir, "d.png", QSize(40, 30));
    const QString second = WritePicture(m_dir, "e.png", QSize(40, 30));
    m_cache.GetImage(first, 10, 10);
    AddImage(m_album.Pages(3), second, 0, 0, 5000, 5000);
    m_cache.Prefetch(TPrefetchPages{nullptr, nullptr, nullptr, m_album.Pages(3)}, 200, 100);
    m_cache.WaitForWorker();
    EXPECT_EQ(m_cache.GetImageSize(first), QSize(0, 0));
    EXPECT_EQ(m_cache.GetImageSize(second), QSize(40, 30));
}

TEST_F(ImageCacheTest, JpegMasterIsDecodedAtTheSmallestCoveringScale) {
    const QString file = m_dir.filePath("photo.jpg");
    folivo::resources::SaveJpeg(folivo::resources::testing::PhotoLike(1600, 1200), file, 90);
    const QImage small = m_cache.GetImage(file, 300, 225);
    EXPECT_EQ(small.size(), QSize(300, 225));
    EXPECT_EQ(m_cache.MasterSize(file), QSize(400, 300));
    EXPECT_EQ(m_cache.GetImageSize(file), QSize(1600, 1200));
    // The reduced decode agrees with scaling the full picture.
    QImage full;
    folivo::resources::TImageLoader().LoadFromFile(file, full);
    const QImage reference = folivo::resources::SmoothScale(full, QSize(300, 225));
    EXPECT_LT(folivo::resources::testing::MeanDifference(small, reference), 3.0);
    // A larger request decodes again, larger.
    EXPECT_EQ(m_cache.GetImage(file, 1000, 750).size(), QSize(1000, 750));
    EXPECT_EQ(m_cache.MasterSize(file), QSize(1600, 1200));
}

TEST_F(ImageCacheTest, DestroyingTheCacheWhileTheWorkerRunsStopsIt) {
    QStringList files;
    for (int i = 0; i < 12; ++i) {
        const QString file = m_dir.filePath(QString("w%1.jpg").arg(i));
        folivo::resources::SaveJpeg(folivo::resources::testing::PhotoLike(800, 600), file, 80);
        files << file;
    }
    const TPrefetchPages pages = PagesWith(files);
    for (int round = 0; round < 3; ++round) {
        auto cache = std::make_unique<TImageCache>();
        cache->Prefetch(pages, 600, 400);
        QCoreApplication::processEvents(); // let a hand-over or two run
        cache.reset();
    }
    // And a new prefetch replaces a running worker without waiting for its whole list.
    m_cache.Prefetch(pages, 600, 400);
    m_cache.Prefetch(pages, 300, 200);
    m_cache.WaitForWorker();
    EXPECT_TRUE(m_cache.HasScaledCopy(files.last(), 150, 100));
}

// A spread of many large pictures: the cache stays within its budget, dropping the copies
// and pictures used longest ago, and keeps what was asked for last.
TEST_F(ImageCacheTest, ManyLargePicturesStayWithinTheBudget) {
    QStringList files;
    for (int i = 0; i < 10; ++i) {
        files << WritePicture(m_dir, QString("big%1.png").arg(i), QSize(600, 400));
    }
    m_cache.SetBudget(qint64(6) << 20);
    m_cache.Prefetch(PagesWith(files), 1200, 800); // each copy 600 x 400
    m_cache.WaitForWorker();
    EXPECT_LE(m_cache.MemoryBytes(), m_cache.Budget());
    EXPECT_TRUE(m_cache.HasScaledCopy(files.last(), 600, 400));
    EXPECT_FALSE(m_cache.HasScaledCopy(files.first(), 600, 400));
    // Masters go before copies: the page is drawn from the copy, without decoding again.
    const QString second = files[files.size() - 2];
    EXPECT_TRUE(m_cache.HasScaledCopy(second, 600, 400));
    EXPECT_TRUE(m_cache.MasterSize(second).isEmpty());
    const int decodes = m_cache.DecodeCount();
    EXPECT_EQ(m_cache.GetImage(second, 600, 400).size(), QSize(600, 400));
    EXPECT_EQ(m_cache.DecodeCount(), decodes);
    for (const QString& file : files) {
        EXPECT_EQ(m_cache.GetImage(file, 300, 200).size(), QSize(300, 200));
        EXPECT_LE(m_cache.MemoryBytes(), m_cache.Budget());
    }
    EXPECT_EQ(m_cache.GetImageSize(files.last()), QSize(600, 400));
}

// Item sizes from a damaged file or the clipboard may ask for pictures of any size: they are
// made no larger than kMaxPicturePixels, keeping their shape.
TEST_F(ImageCacheTest, AbsurdSizesGiveCappedPicturesOfTheSameShape) {
    const struct {
        QSize asked;
        QSize made;
    } cases[] = {
        {{600, 400}, {600, 400}},
        {{100000, 100000}, {5792, 5792}},
        {{16777215, 2}, {16777215, 2}},
        {{16777215, 16777215}, {5792, 5792}},
        {{0, 5}, {0, 5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CappedPictureSize(c.asked), c.made);
        EXPECT_LE(qint64(c.made.width()) * c.made.height(), kMaxPicturePixels);
    }
    // The prefetch asks for the capped size the view will ask for.
    const QString file = WritePicture(m_dir, "wide.png", QSize(80, 40));
    AddImage(m_album.Pages(1), file, 0, 0, 1000000, 500000);
    const auto requests =
        TImageCache::Requests(TPrefetchPages{nullptr, nullptr, m_album.Pages(1)}, 467, 594);
    ASSERT_EQ(requests.size(), 1u);
    const QSize asked(requests[0].Width, requests[0].Height);
    EXPECT_EQ(asked, CappedPictureSize(QSize(46700, 29700)));
    EXPECT_LE(qint64(asked.width()) * asked.height(), kMaxPicturePixels);
}

TEST_F(ImageCacheTest, BrokenPicturesAreSkippedByThePrefetch) {
    const QString broken = m_dir.filePath("broken.jpg");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xD8\xFF\xE0 not really a jpeg");
    file.close();
    const QString good = WritePicture(m_dir, "good.png", QSize(40, 30));
    m_cache.Prefetch(PagesWith({broken, good}), 200, 100);
    m_cache.WaitForWorker();
    EXPECT_EQ(m_cache.Count(), 1);
    EXPECT_TRUE(m_cache.HasScaledCopy(good, 100, 50));
    EXPECT_ANY_THROW(m_cache.GetImage(broken, 10, 10));
}

} // namespace
} // namespace folivo::pages::testing
