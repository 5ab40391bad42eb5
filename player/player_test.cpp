/*
 * Exercises the player from outside with GoogleTest, from finding the album behind the program to
 * docking the panel and turning pages. File tests write made-up program files into a temporary
 * folder and give their paths to the real reader or loader. Window tests build real widgets, which
 * need a QApplication, and call processEvents() after a resize so that pending events settle
 * before positions are read.
 */
#include "album/album_manager.h"
#include "pages/link_label.h"
#include "player/about_dialog.h"
#include "player/control_panel.h"
#include "player/player_loader.h"
#include "player/player_window.h"
#include "shell/progress_window.h"

#include <QFile>
#include <QPushButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace folivo::player {
namespace {

// Copies the number's eight bytes as they lie in memory, so the trailer has the byte order of the
// machine running the test. Negative and oversized lengths pass unchanged, as the refused cases
// need.
QByteArray Trailer(qint64 n) {
    QByteArray t(8, '\0');
    std::memcpy(t.data(), &n, 8);
    return t;
}

// Each file is judged by its trailer and its size. The album has 23 bytes, so the exact fit is 23
// + 8 = 31; a trailer of 24 would need 32 and is refused. The bare template ends in eight letters
// P, which read as a huge length. With the largest qint64, N + 8 would overflow, and that must not
// end in acceptance.
TEST(ReadAppendedAlbumTest, TrailerIsCheckedAgainstTheFile) {
    QTemporaryDir dir;
    const QByteArray player(1000, 'P');
    const QByteArray album("LeafDB pretend database");
    struct Case {
        const char* what;
        QByteArray file;
        bool ok;
    } cases[] = {
        {"a real album", player + album + Trailer(album.size()), true},
        {"the whole file before the trailer", album + Trailer(album.size()), true},
        {"the bare template", player, false},
        {"shorter than a trailer", QByteArray("abc"), false},
        {"empty", QByteArray(), false},
        {"zero length", player + Trailer(0), false},
        {"negative length", player + Trailer(-5), false},
        {"past the start of the file", album + Trailer(album.size() + 1), false},
        {"absurd length", player + Trailer(std::numeric_limits<qint64>::max()), false},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("program"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.file);
        f.close();
        if (c.ok) {
            EXPECT_EQ(ReadAppendedAlbum(path), album) << c.what;
        } else {
            try {
                ReadAppendedAlbum(path);
                ADD_FAILURE() << c.what << ": accepted";
            } catch (const PlayerDataException& e) {
                EXPECT_STREQ(e.what(), "Error when reading data!") << c.what;
            }
        }
    }
}

// The "Preparing data..." window follows the album's length N, not the program's size.
TEST(ReadAppendedAlbumTest, OnlyALargeAlbumShowsThePreparingWindow) {
    QTemporaryDir dir;
    // One byte over the threshold. The first case gives this size to the player and 64 bytes to
    // the album, so a check of the whole file's size would open the window by mistake.
    const qint64 large = kPrepareProgressBytes + 1;
    struct Case {
        const char* what;
        QByteArray player;
        QByteArray album;
        bool preparing;
    } cases[] = {
        {"a large player with a small album", QByteArray(large, 'P'), QByteArray(64, 'A'), false},
        {"a small player with a large album", QByteArray(64, 'P'), QByteArray(large, 'A'), true},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("program"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.player + c.album + Trailer(c.album.size()));
        f.close();
        TAppLoader loader;
        // The filler is no database, so opening fails after the length is known. The window
        // outlasts the exception because the loader still holds it, and goes when the loader is
        // destroyed at the end of the round.
        EXPECT_ANY_THROW(loader.LoadAlbum(path)) << c.what << ": no database in it";
        folivo::shell::TfrmProgress* shown = folivo::shell::ProgressForm();
        EXPECT_EQ(shown != nullptr, c.preparing) << c.what;
        if (shown != nullptr) {
            EXPECT_EQ(shown->TextLabel()->text(), "Preparing data...");
        }
    }
    EXPECT_EQ(folivo::shell::ProgressForm(), nullptr) << "gone with its loader";
}

// "/p" with the window to preview in shows the about box only; "/p" alone is no such request.
TEST(PlayerLoaderTest, OnlyPWithAnArgumentMeansTheAboutBox) {
    qputenv("FOLIVO_QUIT_AFTER_START", "1");
    TAppLoader about;
    EXPECT_FALSE(about.Run({"player", "/P", "1234"}));
    EXPECT_TRUE(about.LastError().isEmpty());
    TAppLoader alone;
    EXPECT_FALSE(alone.Run({"player", "/p"})) << "the test program carries no album";
    // Both runs return false, so LastError is what tells a failed start from the about box.
    // endsWith leaves room for text before the message.
    EXPECT_TRUE(alone.LastError().endsWith("Error when reading data!"))
        << alone.LastError().toStdString();
    qunsetenv("FOLIVO_QUIT_AFTER_START");
}

TEST(LicencesTest, ReadmeFirstThenEachPackageShown) {
    QTemporaryDir dir;
    // Created out of order, to show that README comes first and the others follow by name. The
    // list drops the .txt ending and leaves out notes.md.
    for (const char* name : {"zlib1g.txt", "README.txt", "libqt6core6.txt", "notes.md"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("text of ") + name);
    }
    TfrmLicences licences(nullptr, dir.path());
    EXPECT_EQ(licences.Packages(),
              (QStringList{QStringLiteral("README"), QStringLiteral("libqt6core6"),
                           QStringLiteral("zlib1g")}));
    EXPECT_EQ(licences.ShownText(), QStringLiteral("text of README.txt"));
    // Outside a portable runtime there are no carried licences to list.
    EXPECT_TRUE(CarriedLicencesFolder().isEmpty());
    TfrmAbout about(nullptr);
    // isVisibleTo asks whether the button would show once the dialog does; isVisible would be
    // false for any child of a dialog not yet shown.
    EXPECT_FALSE(about.findChild<QPushButton*>(QStringLiteral("btnLicences"))->isVisibleTo(&about));
}

// An edge pulls the panel from less than 20 pixels away on either side: 19 and -19 go to 0, while
// 20 and -20 stay. At the right edge the panel rests at 800 - 176 = 624, so 605 and 643 snap and
// 604 does not. At the bottom it rests at 600 - 53 = 547, which pulls in 542.
TEST(SnapPanelTest, SnapsNearTheEdges) {
    const QSize panel(176, 53);
    const QSize client(800, 600);
    struct Case {
        QPoint wanted, result;
        bool left, top, right, bottom;
    } cases[] = {
        {{19, 300}, {0, 300}, true, false, false, false},
        {{-19, 300}, {0, 300}, true, false, false, false},
        {{20, 300}, {20, 300}, false, false, false, false},
        {{-20, 300}, {-20, 300}, false, false, false, false},
        {{300, 19}, {300, 0}, false, true, false, false},
        {{800 - 176 - 19, 300}, {624, 300}, false, false, true, false},
        {{800 - 176 + 19, 300}, {624, 300}, false, false, true, false},
        {{800 - 176 - 20, 300}, {604, 300}, false, false, false, false},
        {{300, 600 - 53 - 5}, {300, 547}, false, false, false, true},
    };
    for (const Case& c : cases) {
        TDocking dock;
        EXPECT_EQ(SnapPanelPosition(c.wanted, panel, client, dock), c.result)
            << c.wanted.x() << "," << c.wanted.y();
        EXPECT_EQ(dock.Left, c.left);
        EXPECT_EQ(dock.Top, c.top);
        EXPECT_EQ(dock.Right, c.right);
        EXPECT_EQ(dock.Bottom, c.bottom);
    }
    // Nearly as wide as the window: both edges are near, the right one wins.
    TDocking dock;
    // The panel would lie 5 pixels from the left edge and 800 - 790 - 5 = 5 from the right;
    // resting on the right gives x = 800 - 790 = 10.
    EXPECT_EQ(SnapPanelPosition({5, 5}, {790, 53}, client, dock).x(), 10);
    EXPECT_TRUE(dock.Right);
    EXPECT_FALSE(dock.Left);
}

TEST(PlayerWindowTest, MinimumSizeDockingAndDragging) {
    TfrmMain window;
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    TfrmControl* panel = window.ControlPanel();
    EXPECT_EQ(panel->size(), QSize(176, 53));
    EXPECT_EQ(panel->pos(), QPoint(1000 - 176, 700 - 53));
    window.resize(500, 300);
    QApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(600, 400));
    EXPECT_EQ(panel->pos(), QPoint(600 - 176, 400 - 53)) << "stays docked right and bottom";

    // Dragged by its title strip to 15 pixels from the left: it snaps there and stays.
    QWidget* strip = panel->TitleStrip();
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(5, 5));
    // Positions are relative to the strip, pressed at (5, 5). With the panel at (424, 347) the
    // move goes to (-404, -242), a shift of (-409, -247) that would put the panel at (15, 100);
    // snapping then makes x 0. The event is built by hand so that it carries the held left button.
    QMouseEvent move(QEvent::MouseMove, QPointF(5 - (panel->x() - 15), 5 - (panel->y() - 100)),
                     QPointF(), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &move);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(panel->pos(), QPoint(0, 100));
    EXPECT_TRUE(panel->Docking().Left);
    window.resize(900, 650);
    QApplication::processEvents();
    EXPECT_EQ(panel->pos(), QPoint(0, 100));
}

TEST(PlayerWindowTest, KeysAndAutoFlipStopAtTheLastSpread) {
    TfrmMain window;
    folivo::album::TAlbumManager& album = window.Album();
    album.SetFlipper(nullptr); // turns without animation
    album.NewAlbum();          // 4 pages: positions -1, 1, 3
    album.InsertPage(2);       // 5 pages: -1, 1, 3, 5
    // A position is the index of a spread's left page, so it advances in steps of two from -1,
    // where the front cover stands alone on the right.
    album.ShowPages(-1);
    EXPECT_TRUE(window.HandleKey(Qt::Key_Space));
    EXPECT_EQ(album.CurrentIndex(), 1);
    EXPECT_TRUE(window.HandleKey(Qt::Key_End));
    EXPECT_EQ(album.CurrentIndex(), 5);
    window.HandleKey(Qt::Key_Space); // nothing past the back cover
    EXPECT_EQ(album.CurrentIndex(), 5);
    EXPECT_TRUE(window.HandleKey(Qt::Key_Home));
    EXPECT_EQ(album.CurrentIndex(), -1);
    EXPECT_TRUE(window.HandleKey(Qt::Key_PageDown));
    EXPECT_TRUE(window.HandleKey(Qt::Key_PageUp));
    EXPECT_EQ(album.CurrentIndex(), -1);
    EXPECT_FALSE(window.HandleKey(Qt::Key_A));

    TfrmControl* panel = window.ControlPanel();
    // Zero, negative and slightly short delays are raised to the minimum, so the timer cannot fire
    // without a pause.
    for (const int delay : {0, -5, 999}) {
        panel->SetAutoFlipInterval(delay);
        EXPECT_EQ(panel->AutoFlipTimer()->interval(), TfrmControl::kMinAutoFlipMs) << delay;
    }
    panel->SetAutoFlipInterval(1000);
    panel->Button(5)->click(); // flips at once and starts the timer
    EXPECT_EQ(album.CurrentIndex(), 1);
    EXPECT_TRUE(panel->AutoFlipTimer()->isActive());
    // Ticks are called directly instead of waited for: 1 to 3, then 3 to 5. The timer still runs
    // at 5, because it is the next tick that finds no further spread and stops it.
    panel->AutoFlipTick();
    panel->AutoFlipTick();
    EXPECT_EQ(album.CurrentIndex(), 5);
    EXPECT_TRUE(panel->AutoFlipTimer()->isActive());
    panel->AutoFlipTick(); // at the last spread: stops, the flag stays
    EXPECT_EQ(album.CurrentIndex(), 5);
    EXPECT_FALSE(panel->AutoFlipTimer()->isActive());
    EXPECT_TRUE(panel->AutoFlip());
    panel->Button(5)->click(); // clears the flag without flipping
    EXPECT_FALSE(panel->AutoFlip());
    panel->Button(1)->click();
    EXPECT_EQ(album.CurrentIndex(), -1);
    album.Clear();
}

TEST(LinkLabelTest, HoverPressAndLeave) {
    QWidget parent;
    parent.resize(200, 100);
    auto* label = new folivo::pages::TLinkLabel(&parent);
    label->setText(QStringLiteral("https://example.org"));
    label->setGeometry(10, 10, 150, 20);
    parent.show();
    int clicks = 0;
    label->OnClick = [&] { ++clicks; };
    EXPECT_EQ(label->TextColor(), QColor::fromRgb(folivo::pages::TLinkLabel::kNavy));
    QTest::mouseMove(label, QPoint(20, 10));
    // Sent by hand as well, so that hovering does not depend on the platform turning the cursor
    // move above into an event.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 10), QPointF(), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(label, &move);
    EXPECT_EQ(label->TextColor(), QColor::fromRgb(folivo::pages::TLinkLabel::kBlue));
    EXPECT_TRUE(label->Underlined());
    EXPECT_TRUE(label->Timer()->isActive());
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(label->TextColor(), QColor::fromRgb(folivo::pages::TLinkLabel::kMaroon));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(clicks, 1);
    // A point left of the label (x = -1) ends the hover without any mouse event.
    label->CheckCursor(QPoint(-1, 5));
    EXPECT_EQ(label->TextColor(), QColor::fromRgb(folivo::pages::TLinkLabel::kNavy));
    EXPECT_FALSE(label->Underlined());
    EXPECT_FALSE(label->Timer()->isActive());
}

} // namespace
} // namespace folivo::player
