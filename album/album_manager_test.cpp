/*
 * Tests the album manager's page model, navigation, wizard and messages by driving its public
 * calls and comparing short text snapshots. Most of the doubles write to one shared call log, so a
 * test can check the order of calls across views, flipper, theme, music and progress window. A
 * typical test builds an album, clears the logs, acts, and then compares the log, the reported
 * spreads and the shown pages. Further tests run a bare manager with no collaborators, and a last
 * one swaps in a language filter to see which message identifiers are looked up.
 */
#include "album/album_manager.h"
#include "album/album_test_doubles.h"
#include "album/image_rd_item.h"
#include "album/path_macro.h"
#include "album/text_rd_item.h"
#include "lang/xlm_system.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace folivo::album {
namespace {

using namespace folivo::album::testing;

// An album with every collaborator attached as a recording double.
class AlbumManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager takes ownership of the theme and the cache, so a raw pointer is kept before
        // each move; the other doubles, apart from the music, are members lent by address.
        auto theme = std::make_unique<FakeTheme>(m_log);
        m_theme = theme.get();
        m_album.SetTheme(std::move(theme));
        auto cache = std::make_unique<FakeImageCache>();
        m_cache = cache.get();
        m_album.SetImageCache(std::move(cache));
        m_album.SetBgndMusic(std::make_unique<FakeMusic>(m_log));
        m_album.SetLeftView(&m_left);
        m_album.SetRightView(&m_right);
        m_album.SetFlipper(&m_flipper);
        m_album.SetFlipSoundPlayer(&m_sound);
        m_album.SetProgressWindow(&m_progress);
        m_album.SetWindowHost(&m_host);
        m_album.SetDialogs(&m_dialogs);
        m_album.SetPictureLoader(&m_loader);
        m_album.OnChange = [this](TAlbumObject*) { ++m_changes; };
        // A spread is recorded as "left,right/count", so "1,2/4" means positions 1 and 2 of a
        // four-page album.
        m_album.OnPageChange = [this](TAlbumObject*, int l, int r, int n) {
            m_spreads << QStringLiteral("%1,%2/%3").arg(l).arg(r).arg(n);
        };
    }

    // A new album of n pages (n >= 4), showing the front cover, logs cleared.
    void MakeAlbum(int n) {
        // NewAlbum already makes four pages, which is why n cannot be smaller.
        m_album.NewAlbum();
        // With the flip effect off, navigation sets the views directly and the flipper stays out
        // of the log.
        m_album.Properties().EnableFlip = false;
        while (m_album.PageCount() < n) {
            // This is the back cover's index, so each new page lands just before it: the first
            // addition to four pages gets index 3 and the name P3.
            const int index = m_album.PageCount() - 1;
            m_album.InsertPage(index)->Name = QStringLiteral("P%1").arg(index);
        }
        Reset();
    }

    void Reset() {
        // Clears the records but not the album or the views, so whatever is logged next comes from
        // the step under test.
        m_log.clear();
        m_spreads.clear();
        m_cache->Requests.clear();
        m_changes = 0;
    }

    QString Shown() const {
        // Gives the left position and then both sides, as in "1 CONTENTS|INDEX"; a hidden view is
        // written as "-", which tells it apart from a visible view.
        return QStringLiteral("%1 %2|%3")
            .arg(m_album.CurrentIndex())
            .arg(m_left.Visible ? PageName(m_left.RdPage()) : "-")
            .arg(m_right.Visible ? PageName(m_right.RdPage()) : "-");
    }

    QString Names() const {
        QStringList names;
        for (int i = 0; i < m_album.PageCount(); ++i) {
            names << m_album.Pages(i)->Name;
        }
        return names.join(',');
    }

    QString Kinds() const {
        QString kinds;
        for (int i = 0; i < m_album.PageCount(); ++i) {
            // One digit per page: 0 is the front cover, 1 the back cover, and inner pages
            // alternate 2 for left and 3 for right, so five pages read "02321".
            kinds += QString::number(static_cast<int>(m_album.Pages(i)->Kind));
        }
        return kinds;
    }

    // Declared first because the doubles below are constructed with a reference to it.
    TCallLog m_log;
    FakeTheme* m_theme = nullptr;
    FakeImageCache* m_cache = nullptr;
    FakePageView m_left{m_log, "Left"};
    FakePageView m_right{m_log, "Right"};
    FakeFlipper m_flipper{m_log};
    FakeSoundPlayer m_sound;
    FakeProgress m_progress{m_log};
    FakeHost m_host{m_log};
    FakeDialogs m_dialogs;
    FakePictureLoader m_loader;
    // Declared after the doubles it points to, so it is destroyed before them.
    TAlbumManager m_album;
    int m_changes = 0;
    QStringList m_spreads;
};

TEST_F(AlbumManagerTest, NewAlbum) {
    // Both properties are moved off their defaults so that the checks below prove NewAlbum resets
    // them.
    m_album.Properties().Name = "old";
    m_album.Properties().EnableFlip = false;
    m_album.NewAlbum();
    EXPECT_EQ(Names(), "COVER,CONTENTS,INDEX,BACK");
    EXPECT_EQ(Kinds(), "0231");
    EXPECT_EQ(m_album.Properties().Name, "Folivo File");
    EXPECT_TRUE(m_album.Properties().EnableFlip);
    // The front cover has index 0 but sits on the right, so its spread starts at left position -1.
    EXPECT_EQ(Shown(), "-1 -|COVER");
    EXPECT_EQ(m_log,
              (TCallLog{"Progress.Show", "ProcessMessages", "Progress Creating page... 100",
                        "Theme.LoadTheme {56805784-1F0D-4CA1-B46C-9B25F1418A10}", "Music.SetMusic ",
                        "Lock", "Unlock", "Left.Hide", "Right.Show", "Lock",
                        "Right.SetRdPage COVER", "Unlock", "ProcessMessages", "Progress.Hide"}));
    EXPECT_EQ(m_spreads, QStringList{"-1,0/4"});
    // The request covers three spreads, previous, current and next: positions -3 to 2, of which
    // the first three hold no page.
    EXPECT_EQ(m_cache->Requests, QStringList{"none,none,none,COVER,CONTENTS,INDEX @467x594"});
    EXPECT_EQ(m_album.EmptyPage()->Name, "EMPTY");
    EXPECT_EQ(m_album.EmptyPage()->Kind, TPageKind::pkEmptyPage);
    // The empty page belongs to the album but not to its page list, hence no index.
    EXPECT_EQ(m_album.IndexOf(m_album.EmptyPage()), -1);
}

// Spreads start at odd left positions: -1, 1, 3 and so on. A call returns false when the wanted
// page is already on the shown spread or there is nowhere further to go. The argument counts for
// To alone and is a page index, not a position.
TEST_F(AlbumManagerTest, NavigationTables) {
    enum Op { Next, Previous, Front, Back, To };
    struct Step {
        Op op;
        int arg;
        bool result;
        QString shown;
    };
    struct Album {
        int pages;
        std::vector<Step> steps;
    } albums[] = {
        {4,
         {{Next, 0, true, "1 CONTENTS|INDEX"},
          {Next, 0, true, "3 BACK|-"},
          {Next, 0, false, "3 BACK|-"},
          {Previous, 0, true, "1 CONTENTS|INDEX"},
          {Previous, 0, true, "-1 -|COVER"},
          {Previous, 0, false, "-1 -|COVER"},
          {Back, 0, true, "3 BACK|-"},
          {Back, 0, false, "3 BACK|-"},
          {Front, 0, true, "-1 -|COVER"},
          {Front, 0, false, "-1 -|COVER"},
          {To, 0, false, "-1 -|COVER"},
          {To, 1, true, "1 CONTENTS|INDEX"},
          {To, 2, false, "1 CONTENTS|INDEX"}}},
        {5, // odd: EmptyPage opposite the last inner page, back cover at position 5
         {{To, 3, true, "3 P3|EMPTY"},
          {To, 4, true, "5 BACK|-"},
          {Next, 0, false, "5 BACK|-"},
          {Previous, 0, true, "3 P3|EMPTY"},
          {Next, 0, true, "5 BACK|-"},
          {Front, 0, true, "-1 -|COVER"},
          {Back, 0, true, "5 BACK|-"},
          {Back, 0, false, "5 BACK|-"},
          {To, 1, true, "1 CONTENTS|INDEX"},
          {Next, 0, true, "3 P3|EMPTY"}}},
    };
    for (const Album& album : albums) {
        // Each table starts at the front cover, and its steps build on one another, so inserting
        // or moving a step changes what the later ones should expect.
        MakeAlbum(album.pages);
        int stepNo = 0;
        for (const Step& step : album.steps) {
            bool result = false;
            switch (step.op) {
            case Next:
                result = m_album.FlipToNext();
                break;
            case Previous:
                result = m_album.FlipToPrevious();
                break;
            case Front:
                result = m_album.FlipToFront();
                break;
            case Back:
                result = m_album.FlipToBack();
                break;
            case To:
                result = m_album.FlipTo(step.arg);
                break;
            }
            EXPECT_EQ(result, step.result) << album.pages << " pages, step " << stepNo;
            EXPECT_EQ(Shown(), step.shown) << album.pages << " pages, step " << stepNo;
            ++stepNo;
        }
    }
}

// With five pages the empty page takes position 4, so the back cover, index 4, moves to position
// 5. With six pages there is no gap and positions equal indexes. Positions without a real page
// give -1.
TEST_F(AlbumManagerTest, ViewToPageIndex) {
    MakeAlbum(5);
    const std::pair<int, int> odd[] = {{-3, -1}, {-1, -1}, {0, 0}, {3, 3},
                                       {4, -1},  {5, 4},   {6, -1}};
    for (const auto& [position, index] : odd) {
        EXPECT_EQ(m_album.ViewToPageIndex(position), index) << position;
    }
    MakeAlbum(6);
    const std::pair<int, int> even[] = {{5, 5}, {6, -1}, {4, 4}};
    for (const auto& [position, index] : even) {
        EXPECT_EQ(m_album.ViewToPageIndex(position), index) << position;
    }
}

TEST_F(AlbumManagerTest, AnimatedFlipSequencesAndPrefetch) {
    MakeAlbum(6);
    m_album.Properties().EnableFlip = true;
    m_album.FlipTo(1);
    // Going forward, the right view receives its new page before the fold begins, while the left
    // view receives its page between the fold and the unfold. EndFlip closes the sequence.
    EXPECT_EQ(m_log, (TCallLog{"PrepareRight", "Right.SetRdPage none", "Right.SetRdPage INDEX",
                               "Right.Show", "TargetRight 1", "FoldRightForward", "PrepareLeft",
                               "Left.SetRdPage CONTENTS", "Left.Show", "TargetLeft 0",
                               "UnfoldLeftForward", "EndFlip", "ProcessMessages"}));
    // The window has moved on with the flip: positions -1 to 4, where -1 is the blank beside the
    // cover.
    EXPECT_EQ(m_cache->Requests, QStringList{"none,COVER,CONTENTS,INDEX,P3,P4 @467x594"});
    Reset();
    // Position 5 is the back cover on the left with nothing beside it, so the right view is hidden
    // rather than filled. Jumping two spreads still takes a single animation.
    m_album.FlipTo(5);
    EXPECT_EQ(m_log, (TCallLog{"PrepareRight", "Right.SetRdPage none", "Right.Hide",
                               "TargetRight 1", "FoldRightForward", "PrepareLeft",
                               "Left.SetRdPage none", "Left.SetRdPage BACK", "Left.Show",
                               "TargetLeft 0", "UnfoldLeftForward", "EndFlip", "ProcessMessages"}));
    // Positions 3 to 8 are requested, and the last three lie past the end.
    EXPECT_EQ(m_cache->Requests, QStringList{"P3,P4,BACK,none,none,none @467x594"});
    Reset();
    m_album.FlipTo(0);
    // Going backward mirrors the sequence: the left view folds away first and the right one
    // unfolds with the cover.
    EXPECT_EQ(m_log,
              (TCallLog{"PrepareLeft", "Left.SetRdPage none", "Left.Hide", "TargetLeft 1",
                        "FoldLeftBackward", "PrepareRight", "Right.SetRdPage COVER", "Right.Show",
                        "TargetRight 0", "UnfoldRightBackward", "EndFlip", "ProcessMessages"}));
    EXPECT_EQ(m_spreads, QStringList{"-1,0/6"});
    EXPECT_EQ(Shown(), "-1 -|COVER");
}

TEST_F(AlbumManagerTest, FlipEndsEvenWhenAViewFails) {
    struct FailingView : FakePageView {
        using FakePageView::FakePageView;
        void SetRdPage(TRdPage* page) override {
            // Clearing the view must still work, because a flip sets null first; the throw then
            // comes once the flip is under way.
            if (page != nullptr) {
                throw std::runtime_error("No photo item implemented!");
            }
        }
    } failing(m_log, "Failing");
    MakeAlbum(4);
    m_album.Properties().EnableFlip = true;
    m_album.SetRightView(&failing);
    // Drops what attaching the failing view may have logged, so the last entry belongs to the
    // flip.
    Reset();
    EXPECT_THROW(m_album.FlipTo(1), std::runtime_error);
    // The exception reaches the caller, yet the flipper has been told to finish; otherwise it
    // would stay in mid-flip.
    EXPECT_EQ(m_log.last(), "EndFlip");
    // The album keeps a plain pointer, so the local view must be detached before it goes out of
    // scope.
    m_album.SetRightView(&m_right);
}

TEST_F(AlbumManagerTest, FlipSoundAndPageChangeWithFlipEffectOff) {
    QTemporaryDir dir;
    const QString sound = dir.filePath("flip.wav");
    QFile file(sound);
    // An empty file is enough: it has to exist, and the player double just records its name.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    MakeAlbum(4);
    m_album.Properties().FlipSound = sound;
    // Index 2 is the right page of the spread at 1, so the reported spread is "1,2/4".
    EXPECT_TRUE(m_album.FlipTo(2));
    EXPECT_EQ(m_sound.Played, QStringList{sound});
    EXPECT_EQ(m_spreads, QStringList{"1,2/4"});
    EXPECT_FALSE(m_log.contains("PrepareRight"));
    // Without the effect, the old pages are cleared under one lock and the new ones set under a
    // second, with the views shown in between.
    EXPECT_EQ(m_log, (TCallLog{"Lock", "Right.SetRdPage none", "Unlock", "Left.Show", "Right.Show",
                               "Lock", "Left.SetRdPage CONTENTS", "Right.SetRdPage INDEX", "Unlock",
                               "ProcessMessages"}));

    m_album.Properties().FlipSound = dir.filePath("missing.wav");
    EXPECT_TRUE(m_album.FlipTo(0));
    EXPECT_EQ(m_sound.Played.size(), 1); // a missing sound file is skipped
}

TEST_F(AlbumManagerTest, PageEditsOnTheShownSpread) {
    MakeAlbum(4);
    m_album.FlipTo(1);
    Reset();
    // The new page takes index 2 on the shown spread and pushes INDEX from right to left, so its
    // kind changes from 3 to 2.
    TRdPage* inserted = m_album.InsertPage(2);
    EXPECT_EQ(inserted->Name, "New Page");
    EXPECT_EQ(Names(), "COVER,CONTENTS,New Page,INDEX,BACK");
    EXPECT_EQ(Kinds(), "02321");
    EXPECT_EQ(Shown(), "1 CONTENTS|New Page");
    // The spread is taken down, reported as "-3,-2/5", and then shown again at the same place,
    // although the edit counts as one change.
    EXPECT_EQ(m_spreads, (QStringList{"-3,-2/5", "1,2/5"}));
    EXPECT_EQ(m_changes, 1);

    MakeAlbum(6);
    m_album.FlipTo(3);
    Reset();
    // Deleting P4 leaves five pages, an odd count, so the empty page fills the side opposite P3.
    m_album.DeletePage(4);
    EXPECT_EQ(m_album.PageCount(), 5);
    EXPECT_EQ(Names(), "COVER,CONTENTS,INDEX,P3,BACK");
    EXPECT_EQ(Kinds(), "02321");
    EXPECT_EQ(Shown(), "3 P3|EMPTY");
    EXPECT_EQ(m_changes, 1);

    // An edit elsewhere that makes the album even: the EMPTY page gives way to the page now
    // beside P3.
    Reset();
    // The pages are now COVER, New Page, CONTENTS, INDEX, P3, BACK. The spread stays at position
    // 3, which now holds INDEX and P3.
    m_album.InsertPage(1);
    EXPECT_EQ(Kinds(), "023231");
    EXPECT_EQ(Shown(), "3 INDEX|P3");

    // An edit elsewhere that leaves the shown pages where they are keeps the views.
    m_album.FlipTo(1);
    Reset();
    // Index 4 lies beyond the shown positions 1 and 2, so no page change is reported.
    m_album.InsertPage(4);
    EXPECT_TRUE(m_spreads.isEmpty());
    EXPECT_EQ(Shown(), "1 New Page|CONTENTS");

    // The back cover of five pages shown, a page deleted elsewhere: the back cover again,
    // not a position past the end.
    MakeAlbum(5);
    m_album.FlipToBack();
    ASSERT_EQ(m_album.CurrentIndex(), 5);
    m_album.DeletePage(2);
    EXPECT_EQ(Shown(), "3 BACK|-");
}

TEST_F(AlbumManagerTest, RefusalsLeaveTheAlbumUnchanged) {
    MakeAlbum(5);
    // Starts from an inner spread, so that a refused call that still moved the view would show up
    // below.
    m_album.FlipTo(1);
    Reset();
    struct Case {
        std::function<void()> call;
        QString message;
    } cases[] = {
        {[&] { m_album.InsertPage(0); }, "Can not insert page before the front cover!"},
        {[&] { m_album.InsertPage(5); }, "Can not insert page after the back cover!"},
        {[&] { m_album.DeletePage(0); }, "Can not delete the front cover!"},
        {[&] { m_album.DeletePage(4); }, "Can not delete the back back!"},
        {[&] { m_album.InsertImage(4); }, "Can not insert image to page [4]!"},
        {[&] { m_album.InsertNote(-1); }, "Can not insert text to page [-1]!"},
        {[&] { m_album.InsertShape(6); }, "Can not insert shape to page [6]!"},
        {[&] { m_album.EditPageProperties(4); }, "Can not edit properties for page [4]!"},
        {[&] { m_album.FlipTo(-1); }, "Can not flip to page [-1]!"},
        {[&] { m_album.FlipTo(5); }, "Can not flip to page [5]!"},
        {[&] { m_album.Pages(5); }, "Index 5 out of range!"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached only when the call did not throw. Another exception type is not caught here
            // and fails the test as well.
            ADD_FAILURE() << c.message.toStdString();
        } catch (const AlbumManagerException& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_EQ(m_album.PageCount(), 5);
    EXPECT_EQ(Shown(), "1 CONTENTS|INDEX");
    EXPECT_EQ(m_changes, 0);
    // An empty log shows that the checks come before any view or flipper is touched.
    EXPECT_TRUE(m_log.isEmpty());
}

TEST_F(AlbumManagerTest, ItemsAndPagePropertiesAtShownPositions) {
    MakeAlbum(5);
    // The dialogs double stands in for the user: this is the text that InsertNote gets back from
    // its prompt.
    m_dialogs.NewText = "note";
    TRdItem* note = m_album.InsertNote(5); // the back cover, one past its index
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->Page(), m_album.Pages(4));
    EXPECT_EQ(m_changes, 1);
    m_dialogs.NewName = "Renamed";
    EXPECT_TRUE(m_album.EditPageProperties(1));
    EXPECT_EQ(m_album.Pages(1)->Name, "Renamed");
}

TEST_F(AlbumManagerTest, WizardWithEighteenImagesMakesContentsPages) {
    TQuickWizardInfo info;
    for (int i = 0; i < 18; ++i) {
        const QString name = QStringLiteral("/pics/img%1.jpg").arg(i);
        info.FileNames << name;
        // The loader double needs a size for a picture to count as readable.
        m_loader.Sizes[name] = QSize(934, 594);
    }
    info.ThemeId = "{THEME}";
    info.GenerateContents = true;
    m_album.GenerateFromWizard(info);

    // 22 pages are the front cover, two contents pages, 18 pictures and the back cover.
    ASSERT_EQ(m_album.PageCount(), 22);
    EXPECT_EQ(m_album.Pages(1)->Name, "CONTENT");
    EXPECT_EQ(m_album.Pages(2)->Name, "CONTENT");
    EXPECT_EQ(m_album.Pages(3)->Name, "img0.jpg");
    EXPECT_EQ(m_album.Pages(21)->Name, "BACK");
    EXPECT_EQ(Kinds(), "0" + QString("23").repeated(10) + "1");
    // All 18 entries fit on the first contents page; the second stays empty, and the pictures
    // start at index 3.
    EXPECT_EQ(m_album.Pages(2)->ItemCount(), 0);
    const TRdPage* contents = m_album.Pages(1);
    ASSERT_EQ(contents->ItemCount(), 18);
    const auto* first = dynamic_cast<const TTextRdItem*>(contents->Items(0));
    EXPECT_EQ(first->Text(), "img0.jpg");
    // The link carries the target's page index: the first picture is at 3 and the last at 3 + 17 =
    // 20.
    EXPECT_EQ(first->Link, "<$P>3");
    EXPECT_EQ((TItemBox{first->Left, first->Top, first->Width, first->Height}),
              (TItemBox{800, 500, 8400, 500}));
    const auto* last = dynamic_cast<const TTextRdItem*>(contents->Items(17));
    EXPECT_EQ(last->Link, "<$P>20");
    // Entries are 500 units apart and start at 500, so the last one is at 9000.
    EXPECT_EQ(last->Top, 17 * 500 + 500);
    const auto* image = dynamic_cast<const TImageRdItem*>(m_album.Pages(3)->Items(0));
    EXPECT_EQ(image->FileName(), "/pics/img0.jpg");
    EXPECT_EQ(image->Height, 4200);

    EXPECT_EQ(m_album.Properties().ThemeId, "{THEME}");
    EXPECT_TRUE(m_log.contains("Theme.LoadTheme {THEME}"));
    EXPECT_TRUE(m_log.contains("Progress Initializing page 0 ... 0"));
    // The percentage is the picture's number over the total, cut to a whole number: 17 * 100 / 18
    // gives 94.
    EXPECT_TRUE(m_log.contains("Progress Initializing page 17 ... 94"));
    EXPECT_TRUE(m_log.contains("Progress Initializing contents... 100"));
    EXPECT_EQ(m_log.last(), "Progress.Hide");
    EXPECT_EQ(Shown(), "-1 -|COVER");
}

TEST_F(AlbumManagerTest, WizardSkipsUnreadablePictureSilently) {
    TQuickWizardInfo info;
    info.FileNames = {"/p/a.jpg", "/p/broken.jpg", "/p/c.jpg"};
    // No size is set for broken.jpg, which makes it unreadable to the loader double. Its page is
    // left out altogether, so c.jpg follows a.jpg directly.
    m_loader.Sizes["/p/a.jpg"] = QSize(10, 10);
    m_loader.Sizes["/p/c.jpg"] = QSize(10, 10);
    m_album.GenerateFromWizard(info);
    EXPECT_EQ(Names(), "COVER,a.jpg,c.jpg,BACK");
    EXPECT_EQ(Kinds(), "0231");
}

TEST_F(AlbumManagerTest, EditAlbumProperties) {
    MakeAlbum(4);
    // The callback plays the user's edits inside the dialog.
    m_dialogs.AlbumEdit = [](TCustomAlbumProperties& p) {
        p.ThemeId = "{NEW}";
        p.BgndMusic = "/m/a.mp3";
    };
    EXPECT_TRUE(m_album.EditAlbumProperties());
    // A new theme is loaded before both views redraw their background, and the music is set last.
    EXPECT_EQ(m_log, (TCallLog{"Theme.LoadTheme {NEW}", "Left.RefreshThemeBackground",
                               "Right.RefreshThemeBackground", "Music.SetMusic /m/a.mp3"}));
    EXPECT_EQ(m_changes, 1);

    Reset();
    m_dialogs.AlbumEdit = [](TCustomAlbumProperties& p) { p.ThemeId = "{new}"; };
    EXPECT_TRUE(m_album.EditAlbumProperties()); // the identifier compares exactly
    EXPECT_EQ(m_log.first(), "Theme.LoadTheme {new}");

    Reset();
    // Confirming without edits skips the theme, since its identifier is unchanged, but the music
    // is still set again.
    m_dialogs.AlbumEdit = nullptr;
    EXPECT_TRUE(m_album.EditAlbumProperties());
    EXPECT_EQ(m_log, TCallLog{"Music.SetMusic /m/a.mp3"});

    Reset();
    // Cancelling returns false and must reach neither the collaborators nor OnChange.
    m_dialogs.Confirm = false;
    EXPECT_FALSE(m_album.EditAlbumProperties());
    EXPECT_TRUE(m_log.isEmpty());
    EXPECT_EQ(m_changes, 0);
}

TEST_F(AlbumManagerTest, FlipToPageNo) {
    MakeAlbum(4);
    m_dialogs.PageNumber = 3;
    EXPECT_TRUE(m_album.FlipToPageNo());
    // The prompt offers page indexes, 0 to 3 for four pages, not shown positions.
    EXPECT_EQ(m_dialogs.Calls.last(), "AskPageNumber 0..3");
    EXPECT_EQ(m_album.CurrentIndex(), 3);
    // An empty answer stands for a cancelled prompt, so nothing is turned.
    m_dialogs.PageNumber.reset();
    EXPECT_FALSE(m_album.FlipToPageNo());
}

TEST_F(AlbumManagerTest, ViewsGetTheThemeAndRebind) {
    EXPECT_EQ(m_left.Theme, m_theme);
    FakePageView other(m_log, "Other");
    m_album.SetLeftView(&other);
    // Replacing a view takes the theme away from the old one, so it keeps no pointer to a theme it
    // no longer shares.
    EXPECT_EQ(m_left.Theme, nullptr);
    EXPECT_EQ(other.Theme, m_theme);
    m_album.SetLeftView(&m_left);

    MakeAlbum(4);
    m_album.FlipTo(1);
    Reset();
    m_album.RefreshViews();
    // Both views are set to null before they get the same pages again, which makes them bind
    // afresh although the page pointers have not changed.
    EXPECT_EQ(m_log,
              (TCallLog{"Lock", "Left.SetRdPage none", "Right.SetRdPage none", "Unlock", "Lock",
                        "Left.SetRdPage CONTENTS", "Right.SetRdPage INDEX", "Unlock"}));
    m_album.Clear();
    EXPECT_EQ(m_album.PageCount(), 0);
    // Position -3 means that nothing is shown; Clear also hides both views and takes their pages
    // away.
    EXPECT_EQ(Shown(), "-3 -|-");
    EXPECT_EQ(m_left.RdPage(), nullptr);
}

TEST(AlbumManagerAloneTest, NavigationFromNothingShown) {
    TAlbumManager album;
    // -3 is one spread before the front cover at -1, which is why FlipToNext below lands on the
    // cover.
    EXPECT_EQ(album.CurrentIndex(), -3);
    // No pages: nothing to turn to, and no refusal either.
    EXPECT_FALSE(album.FlipToNext());
    EXPECT_FALSE(album.FlipToFront());
    EXPECT_FALSE(album.FlipToBack());
    EXPECT_FALSE(album.FlipToPrevious());
    EXPECT_EQ(album.CurrentIndex(), -3);

    album.NewAlbum();
    album.ShowPages(-3); // pages kept, nothing shown (as after a failed open)
    EXPECT_TRUE(album.FlipToNext());
    EXPECT_EQ(album.CurrentIndex(), -1);
}

TEST(AlbumManagerAloneTest, ModelWorksWithoutCollaborators) {
    TAlbumManager album;
    int changes = 0;
    QStringList spreads;
    album.NewAlbum();
    // Handlers set after the pages were made still hear their changes.
    album.OnChange = [&](TAlbumObject*) { ++changes; };
    album.OnPageChange = [&](TAlbumObject*, int l, int, int) { spreads << QString::number(l); };
    EXPECT_EQ(album.CurrentIndex(), -1);
    EXPECT_TRUE(album.Properties().EnableFlip);
    EXPECT_TRUE(album.FlipToNext());
    EXPECT_TRUE(album.FlipToBack());
    EXPECT_EQ(spreads, (QStringList{"1", "3"}));
    // Adding an item goes through the page, yet the album's own handler hears it.
    album.Pages(1)->AddNote("x", 0, 0, 1, 1, kNoLink, 0);
    EXPECT_EQ(changes, 1);
    album.InsertPage(1);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(album.InsertNote(1), nullptr); // no dialogs: nothing added
    EXPECT_FALSE(album.FlipToPageNo());
    EXPECT_FALSE(album.EditAlbumProperties());

    TQuickWizardInfo info;
    info.FileNames = {"/no/such/file.jpg"};
    album.GenerateFromWizard(info);
    // Only the two covers remain: the unreadable picture makes no page.
    EXPECT_EQ(album.PageCount(), 2); // a missing file is skipped without a loader too
}

} // namespace
} // namespace folivo::album

namespace folivo::album {
namespace {

// A language whose every message names the section and identifier it was asked for.
class EchoLanguage : public folivo::lang::ILangFilter {
public:
    void Activate() override {}
    int GetLanguageIndex() override { return 0; }
    void GetGeneralInfo(folivo::lang::TGeneralInfo&) override {}
    QString TranslateProperty(const QString&, const QString&, const QString&,
                              const QString& def) override {
        return def;
    }
    QString GetMessage(const QString& section, const QString& identifier,
                       const QString& def) override {
        // Keeping a %d when the default has one lets the test see the number that was filled in,
        // as in "CanNotFlipToPage 9".
        return section + "/" + identifier + (def.contains("%d") ? " %d" : "");
    }
};

TEST(AlbumMessagesTest, MessagesAreLookedUpByIdentifier) {
    EchoLanguage language;
    auto& system = folivo::lang::TxlmSystem::Instance();
    // The filter is shared by the whole process and held by pointer, so it must be taken out again
    // at the end, before the local language is destroyed.
    system.SetFilter(&language);
    TAlbumManager album;
    album.NewAlbum();
    // Identifiers are lookup keys for translations, so they are compared exactly as the code
    // spells them.
    const std::pair<std::function<void()>, QString> cases[] = {
        {[&] { album.InsertPage(0); }, "TAlbumManager/CanNotInsertBefortFrontCover"},
        {[&] { album.DeletePage(3); }, "TAlbumManager/CanNotDeleteBackCover"},
        {[&] { album.FlipTo(9); }, "TAlbumManager/CanNotFlipToPage 9"},
        {[&] { album.Pages(-2); }, "TAlbumManager/IndexOutOfRange -2"},
        {[&] { album.Pages(0)->Items(1); }, "TRdPage/IndexOutOfRange 1"},
        {[&] { album.Pages(0)->AddItemFromText({}); }, "TRdPage/UnknownItemClass"},
    };
    for (const auto& [call, message] : cases) {
        try {
            call();
            ADD_FAILURE() << message.toStdString();
        } catch (const AlbumManagerException& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    system.SetFilter(nullptr);
}

} // namespace
} // namespace folivo::album
