/*
 * Drives real page turns on an eight-page album shown in a book container, and checks the fold
 * arithmetic, the order of sound and frames, the pixels of a frame and the state after a turn. The
 * fixture joins the album to the container's two page views and its flipper, and replaces the
 * flipper's sleep with a recorder. Some tests call the Prepare, Target and phase steps themselves,
 * in the order the flipper needs, while others go through the album's flip calls.
 */
#include "album/rd_item_class_manager.h"
#include "pages/page_container.h"
#include "pages/page_flipper.h"
#include "pages/pages_test_support.h"
#include "pages/photo_page.h"
#include "resources/sound.h"
#include "shell/album_answers.h"
#include "shell/album_sound.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace folivo::pages::testing {
namespace {

// 0.37 * 467 is 172.79, which rounds to 173, and 0.37 * 2 is 0.74, which rounds to 1. Widths 1 and
// 0 round to 0 and are raised to 1, so a loop that advances by the step cannot stall.
TEST(FlipStepTest, StepIsThirtySevenPercentOfTheWidth) {
    EXPECT_EQ(FlipStep(467), 173);
    EXPECT_EQ(FlipStep(2), 1);
    EXPECT_EQ(FlipStep(1), 1);
    EXPECT_EQ(FlipStep(0), 1);
}

class FlipperTest : public PagesTest {
protected:
    // The album exists before the views are bound to it. Sleep only records the requested
    // milliseconds, so turns run without waiting and their pauses can be counted.
    void SetUp() override {
        PagesTest::SetUp();
        MakeAlbum(8);
        m_book.resize(1000, 700);
        m_album.SetLeftView(m_book.LeftPage());
        m_album.SetRightView(m_book.RightPage());
        m_album.SetFlipper(m_book.Flipper());
        m_book.Flipper()->Sleep = [this](int ms) { m_sleeps.push_back(ms); };
        m_book.show();
    }
    // The album is a member of the base fixture and so outlives m_book. Its pointers to the
    // flipper and both views are cleared here, while those widgets still exist.
    void TearDown() override {
        m_album.SetFlipper(nullptr);
        m_album.ShowPages(-3);
        m_album.SetLeftView(nullptr);
        m_album.SetRightView(nullptr);
        PagesTest::TearDown();
    }
    // A page view of width x height bound to a page of one colour.
    void Place(TPhotoPage& page, int width, int height) { page.setGeometry(0, 0, width, height); }
    TPageContainer m_book{nullptr};
    std::vector<int> m_sleeps;
};

// The page-turn sound is loaded when the album's sound is set, and the device is asked to play
// it before the first frame of the turn is drawn.
TEST_F(FlipperTest, TheTurnSoundIsLoadedWhenSetAndStartsBeforeTheFirstFrame) {
    // Writes to the same list as the frame hook below, so a single comparison proves the order of
    // loading, playing and drawing.
    struct TDevice : folivo::resources::IWaveDevice {
        explicit TDevice(QStringList& log) : Log(log) {}
        void Play(const QString& f, bool) override { Log << "play " + QFileInfo(f).fileName(); }
        void Preload(const QString& f) override { Log << "load " + QFileInfo(f).fileName(); }
        void Stop() override {}
        bool IsPlaying() const override { return false; }
        QStringList& Log;
    };
    struct TSoundAnswers : shell::TAlbumAnswers {
        using shell::TAlbumAnswers::TAlbumAnswers;
        // Stands in for the properties dialog: it fills in the sound file, enables the turn and
        // returns true, as if the user had accepted.
        bool EditAlbumProperties(folivo::album::TCustomAlbumProperties& p) override {
            p.FlipSound = File;
            p.EnableFlip = true;
            return true;
        }
        QString File;
    };
    QStringList log;
    folivo::resources::TWavePlayer& player = folivo::resources::TWavePlayer::Instance();
    // The player is shared by the whole process and TDevice refers to the local log, so the
    // previous device is kept and put back at the end.
    std::unique_ptr<folivo::resources::IWaveDevice> previous =
        player.SetDevice(std::make_unique<TDevice>(log));
    shell::TFlipSound sound;
    TSoundAnswers answers(nullptr);
    answers.File = m_dir.filePath("turn.wav");
    QFile wav(answers.File);
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write("RIFF....WAVE");
    wav.close();
    m_album.SetFlipSoundPlayer(&sound);
    m_album.SetDialogs(&answers);
    // Logs only the first frame, so the expected list stays the same however many frames the turn
    // draws.
    m_book.Flipper()->OnFrame = [&](const QImage&, int) {
        if (!log.contains("frame"))
            log << "frame";
    };
    m_album.ShowPages(1);
    // The load entry has to come from this call, before any turn starts; the flip then adds the
    // play entry.
    ASSERT_TRUE(m_album.EditAlbumProperties());
    ASSERT_TRUE(m_album.FlipToNext());
    EXPECT_EQ(log, QStringList({"load turn.wav", "play turn.wav", "frame"}));
    // The hook, the answers and the sound all refer to locals of this test, so each is unhooked
    // before they go out of scope.
    m_book.Flipper()->OnFrame = nullptr;
    m_album.SetDialogs(nullptr);
    m_album.SetFlipSoundPlayer(nullptr);
    player.SetDevice(std::move(previous));
}

// Width 467 gives step 173. Folding starts from the full width: 467 - 173 = 294, then 121, and the
// next value would be negative. Unfolding starts from the spine: 173, then 346, and the next
// value, 519, would pass the page edge.
TEST_F(FlipperTest, PhasesDrawTheirFramesThenTheFinalPicture) {
    m_album.ShowPages(-3);
    m_album.ShowPages(1);
    TPhotoPage* right = m_book.RightPage();
    // The width is fixed here so that the expected positions do not depend on how the container
    // lays out its pages.
    right->setGeometry(right->x(), right->y(), 467, 594);
    TPageFlipper2* flipper = m_book.Flipper();
    flipper->PrepareRight(right);
    EXPECT_FALSE(flipper->isHidden());
    EXPECT_EQ(flipper->geometry(), right->geometry());
    flipper->TargetRight(right, true);

    std::vector<std::pair<int, QImage>> frames;
    flipper->OnFrame = [&](const QImage& frame, int p) { frames.emplace_back(p, frame); };
    flipper->FoldRightForward();
    EXPECT_EQ(flipper->FramePositions(), (std::vector<int>{294, 121}));
    // Two fold frames plus the final picture, which is reported with position -1 and has no sleep
    // after it.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames.back().first, -1);
    EXPECT_EQ(m_sleeps.size(), 2u);
    for (int ms : m_sleeps) {
        // The recorded time is 50 ms plus the time the frame took, so only the lower bound can be
        // tested.
        EXPECT_GE(ms, 50);
    }

    flipper->UnfoldRightBackward();
    EXPECT_EQ(flipper->FramePositions(), (std::vector<int>{173, 346}));

    // At width 2 the step is 1, and only position 1 lies between the spine and the outer edge.
    // PrepareRight is repeated so that the flipper takes over the new size.
    right->setGeometry(right->x(), right->y(), 2, 594);
    flipper->PrepareRight(right);
    flipper->FoldLeftBackward();
    EXPECT_EQ(flipper->FramePositions(), (std::vector<int>{1}));
    flipper->EndFlip();
    EXPECT_TRUE(flipper->isHidden());
}

TEST_F(FlipperTest, FoldLineSeparatesTheSqueezedOldPageFromTheNewOne) {
    // Old: the right page (kind colour); new: the empty page behind it.
    m_album.ShowPages(-3);
    m_album.ShowPages(1);
    TPhotoPage* right = m_book.RightPage();
    right->setGeometry(right->x(), right->y(), 467, 594);
    TPageFlipper2* flipper = m_book.Flipper();
    flipper->PrepareRight(right);
    // Rebinding must come between Prepare, which keeps the old picture, and Target, which renders
    // the new one; otherwise both pictures would show the same page.
    right->SetRdPage(m_album.EmptyPage());
    flipper->TargetRight(right, false);
    QImage first;
    flipper->OnFrame = [&](const QImage& frame, int p) {
        // 294 is the first fold position for width 467. The image is kept by value, so later
        // frames do not change it.
        if (p == 294) {
            first = frame;
        }
    };
    flipper->FoldRightForward();
    ASSERT_FALSE(first.isNull());
    const int y = 300;
    // The spine is at x = 0 on a right page. The old picture is squeezed into the columns left of
    // 294, and the new one is uncovered to the right of it.
    EXPECT_EQ(first.pixelColor(294, y), QColor(Qt::black));
    EXPECT_EQ(first.pixelColor(200, y), KindColor(TPageKind::pkRightPage));
    EXPECT_EQ(first.pixelColor(400, y), KindColor(TPageKind::pkEmptyPage));
    flipper->UnfoldLeftForward();
    flipper->EndFlip();
}

TEST_F(FlipperTest, PicturesAreRenderedAtDeviceResolution) {
    m_album.ShowPages(-3);
    m_album.ShowPages(1);
    QImage bitmap;
    m_book.LeftPage()->PaintToBitmap(bitmap, 2.0);
    EXPECT_EQ(bitmap.size(), m_book.LeftPage()->size() * 2);
    EXPECT_EQ(bitmap.devicePixelRatio(), 2.0);
    EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);
}

// An item class the album can create and copy, used below to make binding a page view fail.
class NoViewItem : public folivo::album::TRdItem {
public:
    using TRdItem::TRdItem;
    QString ClassName() const override { return "TNoViewItem"; }
    bool Edit() override { return false; }
};

// Page 4 belongs to the spread that starts at index 3, so the error arises in the middle of the
// turn. It must reach the caller, and the flipper must not stay lying over the pages.
TEST_F(FlipperTest, ATurnWhoseRebindingFailsLeavesTheFlipperHidden) {
    folivo::album::TRdItemClassManager classes;
    classes.RegisterItemClasses();
    classes.RegisterClass(
        {"TNoViewItem", [](folivo::album::TRdPage* p) { return std::make_unique<NoViewItem>(p); }});
    m_album.SetItemClasses(&classes);
    m_album.Pages(4)->AddCopy(NoViewItem(m_album.Pages(4)));
    m_album.ShowPages(-3);
    m_album.ShowPages(1);
    EXPECT_ANY_THROW(m_album.FlipTo(3));
    EXPECT_TRUE(m_book.Flipper()->isHidden());
    m_album.ShowPages(-3);
    // The registry is a local, so the album has to let go of it before the test ends.
    m_album.SetItemClasses(nullptr);
}

// The spread moves from index 1 to 3. Steps of 0.37 of the width leave room for two frames in each
// of the two phases, hence four sleeps.
TEST_F(FlipperTest, AForwardTurnEndsOnTheNewSpread) {
    m_album.ShowPages(-3);
    m_album.ShowPages(1);
    EXPECT_TRUE(m_album.FlipToNext());
    EXPECT_EQ(m_album.CurrentIndex(), 3);
    EXPECT_EQ(m_book.LeftPage()->RdPage(), m_album.Pages(3));
    EXPECT_TRUE(m_book.Flipper()->isHidden());
    EXPECT_EQ(m_sleeps.size(), 4u); // two frames per phase
}

} // namespace
} // namespace folivo::pages::testing
