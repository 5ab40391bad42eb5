// End to end: an album with a picture, a mask, a note and a password is exported, the
// program is copied elsewhere under another name and run offscreen; what its first spreads
// show is checked.
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/path_macro.h"
#include "album/rd_page.h"
#include "export/exe_exporter.h"
#include "leafdb/file_object.h"
#include "leafdb/leaf_database.h"
#include "leafdb/memory_registry.h"
#include "pages/page_container.h"
#include "player/player_image_manager.h"
#include "resources/file_image_manager.h"
#include "resources/jpeg_codec.h"
#include "resources/mask_manager.h"
#include "resources/source_registration.h"
#include "testing/child_process.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

using folivo::album::TAlbumManager;

// The built player template (the build passes its path).
QString Template() {
    return QStringLiteral(FOLIVO_PLAYER_TEMPLATE);
}

// Code stays -1 until a run fills it in, so an unfilled result cannot pass for exit code 0.
struct TRun {
    int Code = -1;
    QString Output;
};

// Runs the player with the present environment plus the variables that make it work unattended.
// The password always goes in through the environment, so the player takes it as its only answer
// and shows no password box.
TRun RunProgram(const QString& program, const QString& shots, const QString& password) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("FOLIVO_PLAYER_SNAPSHOT"), shots);
    // Two spreads give the files ending in _0.png and _1.png that the test reads.
    env.insert(QStringLiteral("FOLIVO_PLAYER_SPREADS"), QStringLiteral("2"));
    env.insert(QStringLiteral("FOLIVO_PLAYER_SILENT"), QStringLiteral("1"));
    env.insert(QStringLiteral("FOLIVO_ALBUM_PASSWORD"), password);
    folivo::testing::TChildOptions options;
    options.Environment = env;
    // The player reports a failed start on its error output, so both streams are joined for the
    // check of the message text.
    options.MergeErr = true;
    const auto run = folivo::testing::RunChild(program, {}, options);
    return {run.ExitCode, run.Text()};
}

// Each stage takes away something the player might lean on by mistake: the sources are
// unregistered, the photo and mask folder are deleted, and the program is moved and renamed. Only
// then is it run, so a picture that still shows must have come out of the program file.
TEST(ExeEndToEndTest, ExportedAlbumShowsItsPagesWherever) {
    ASSERT_TRUE(QFileInfo::exists(Template())) << Template().toStdString();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // The editor's program folder: one mask, a white disc on black.
    const QString programDir = work.filePath(QStringLiteral("editor")) + QLatin1Char('/');
    QDir().mkpath(programDir + QStringLiteral("masks"));
    // The disc has a radius of 80 around the middle of a 200 pixel square: white at the centre,
    // where the picture shows, and black in the corners, where it is hidden.
    QImage disc(200, 200, QImage::Format_RGB888);
    disc.fill(Qt::black);
    {
        QPainter p(&disc);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(20, 20, 160, 160));
    }
    ASSERT_TRUE(disc.save(programDir + QStringLiteral("masks/disc.bmp"), "BMP"));
    QFile list(programDir + QStringLiteral("masks/config.ini"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The name on the left is the one the picture's Mask field uses below; the file on the right
    // lies beside this list.
    list.write("[Masks]\nDisc=disc.bmp\n");
    list.close();

    folivo::resources::TFileImageManager images;
    folivo::resources::TFileMaskManager masks(programDir);
    // Held in optionals so that the registrations can be ended in the middle of the test, before
    // the player runs, instead of at its end.
    std::optional<folivo::resources::TImageSourceRegistration> imageSource(std::in_place, &images);
    std::optional<folivo::resources::TMaskSourceRegistration> maskSource(std::in_place, &masks);
    QImage red(2000, 1500, QImage::Format_RGB888);
    red.fill(QColor(220, 20, 20));
    const QString photo = work.filePath(QStringLiteral("red.jpg"));
    folivo::resources::SaveJpeg(red, photo, 90);

    const QString exported = work.filePath(QStringLiteral("album"));
    {
        TAlbumManager album;
        album.NewAlbum();
        album.Properties().Name = QStringLiteral("Trip");
        album.Properties().FlipSound.clear();
        album.Properties().BgndMusic.clear();
        album.Properties().SetPassword(QStringLiteral("s3cret"));
        folivo::album::TImageRdItem image(nullptr);
        // Positions and sizes are in ten-thousandths of the page: the picture starts 10% in and
        // covers 80% each way. The box computed from the rendered spread repeats these numbers.
        image.Left = 1000;
        image.Top = 1000;
        image.Width = 8000;
        image.Height = 8000;
        image.Mask = QStringLiteral("Disc");
        image.SetFileNameDirect(photo);
        // Pages 1 and 2 face each other in the first open spread, so one rendered image shows both
        // the picture and the note.
        album.Pages(1)->AddCopy(image);
        album.Pages(2)->AddNote(QStringLiteral("A note in dark ink, large"), 500, 500, 9000, 3000,
                                QStringLiteral("<$N>"), 0x000000);
        folivo::exporting::TExeExporter exporter(album, work.filePath(QStringLiteral("album.fvl")));
        exporter.SetTemplateFile(Template());
        folivo::exporting::ExportOptions options;
        options.OptimizeLevel = 3;
        options.FullScreen = false;
        exporter.ExportTo(exported, options);
    }
    // The album and the exporter are already gone with their block, so nothing of theirs still
    // uses the sources released here.
    maskSource.reset();
    imageSource.reset();
    // The picture file and the editor's folder are gone: everything comes from the program.
    QFile::remove(photo);
    QDir(programDir).removeRecursively();
    QDir().mkpath(work.filePath(QStringLiteral("elsewhere")));
    const QString moved = work.filePath(QStringLiteral("elsewhere/renamed album"));
    // The new name has a space in it and the folder is another one, so a start that relied on the
    // export path would fail here.
    ASSERT_TRUE(QFile::rename(exported, moved));

    const QString shots = work.filePath(QStringLiteral("shot"));
    const TRun run = RunProgram(moved, shots, QStringLiteral("s3cret"));
    ASSERT_EQ(run.Code, 0) << run.Output.toStdString();
    const QImage cover(shots + QStringLiteral("_0.png"));
    const QImage spread(shots + QStringLiteral("_1.png"));
    ASSERT_FALSE(cover.isNull());
    ASSERT_FALSE(spread.isNull());
    // The open spread: the masked picture on the left page, the note on the right.
    const folivo::pages::TBookLayout layout = folivo::pages::ComputeBookLayout(spread.rect());
    const QRect left = layout.LeftPage;
    const QRect box(left.x() + left.width() * 1000 / 10000, left.y() + left.height() * 1000 / 10000,
                    left.width() * 8000 / 10000, left.height() * 8000 / 10000);
    const QColor centre = spread.pixelColor(box.center());
    // The photo is (220, 20, 20); the limits leave room for what JPEG compression and scaling
    // change.
    EXPECT_GT(centre.red(), 180);
    EXPECT_LT(centre.green(), 70);
    const QColor corner = spread.pixelColor(box.topLeft() + QPoint(3, 3));
    // An unmasked photo would give a difference of about 200 here, so 40 separates the two cases
    // clearly whatever neutral colour the page has.
    EXPECT_LT(corner.red() - corner.green(), 40) << "the mask hides the picture's corner";
    const QRect right = layout.RightPage;
    int dark = 0;
    // Scans the note's own area: it starts at 5% and is 30% high, so the rows run from 5% to 35%
    // of the page, and the columns leave out about 5% at each side.
    for (int y = right.y() + right.height() / 20; y < right.y() + right.height() * 35 / 100; ++y) {
        for (int x = right.x() + right.width() / 20; x < right.right() - right.width() / 20; ++x) {
            dark += qGray(spread.pixel(x, y)) < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 20) << "the note's text";
    // Two equal images would mean that the Page Down key turned no page.
    EXPECT_NE(cover, spread);

    // A wrong password ends the program with the album's message.
    const TRun wrong = RunProgram(moved, shots + QStringLiteral("_w"), QStringLiteral("nope"));
    EXPECT_EQ(wrong.Code, 1);
    EXPECT_TRUE(wrong.Output.contains(QStringLiteral("The password is wrong.")))
        << wrong.Output.toStdString();
}

// A picture inside the program's folder is written to the album as "<$APPHOME>..." and asked
// for by the player as its own folder + rest: it must be found all the same.
TEST(ExePictureKeyTest, PlayerFindsPicturesOfTheProgramFolder) {
    const QString inHome = folivo::album::AppHome() + QStringLiteral("exe_e2e_key_test.jpg");
    QImage green(64, 48, QImage::Format_RGB888);
    green.fill(Qt::green);
    folivo::resources::SaveJpeg(green, inHome, 90);
    folivo::resources::TFileImageManager files;
    QByteArray bytes;
    {
        // The registration lasts for this block alone; the lookups below go straight to the
        // player's own manager.
        const folivo::resources::TImageSourceRegistration imageSource(&files);
        TAlbumManager album;
        album.NewAlbum();
        folivo::album::TImageRdItem image(nullptr);
        image.Width = 5000;
        image.Height = 5000;
        image.SetFileNameDirect(inHome);
        album.Pages(1)->AddCopy(image);
        folivo::exporting::TExeExporter exporter(album, QStringLiteral("a.fvl"));
        bytes = exporter.BuildDatabase({});
    }
    QFile::remove(inHome);

    folivo::leafdb::TMemoryStream stream;
    // The stream must outlive the database, which is opened on the stream's memory by name.
    stream.Bytes().assign(bytes.begin(), bytes.end());
    folivo::leafdb::TLeafDatabase database;
    database.SetMediumType(folivo::leafdb::TLeafDBMediumType::mtMemory);
    database.SetDatabaseName(folivo::leafdb::MemoryDatabaseName(stream));
    database.SetKeepConnection(true);
    database.Open();
    folivo::player::TPlayerImageManager player;
    player.SetDatabase(database);
    QImage loaded;
    player.LoadImage(inHome, loaded);
    EXPECT_EQ(loaded.size(), QSize(64, 48));
    QSize full;
    // The wanted size is far smaller than the picture, yet the full size must still be the
    // original 64 by 48.
    player.LoadImageForSize(inHome, QSize(10, 10), loaded, &full);
    EXPECT_EQ(full, QSize(64, 48));
    // This path has a key too, but no row under either name, so the error of the second lookup
    // must reach the caller.
    EXPECT_ANY_THROW(
        player.LoadImage(folivo::album::AppHome() + QStringLiteral("other.jpg"), loaded));
}

} // namespace
