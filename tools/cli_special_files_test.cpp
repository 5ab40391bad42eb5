// An album whose pictures, backgrounds, page-turn sound and music name a FIFO, a folder and
// /dev/zero, directly and through symbolic links, as a hostile album can. Every folivo-cli
// command that reads the album's files runs as a separate program and must end, having drawn
// placeholders and left the sounds out. A reader that opens such a name blocks (a FIFO
// without a writer) or never stops reading (/dev/zero): that shows as this test running into
// its time limit.
#include "album/album_manager.h"
#include "album/album_properties.h"
#include "album/rd_page.h"
#include "testing/child_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace folivo::tools {
namespace {

class CliSpecialFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        const QString fifo = Path("fifo.jpg");
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.jpg"));
        ASSERT_TRUE(QFile::link(fifo, Path("linked-fifo.wav")));
        ASSERT_TRUE(QFile::link("/dev/zero", Path("zero.mp3")));

        album::TAlbumManager album;
        album.NewAlbum();
        const QStringList pictures = {fifo, Path("folder.jpg"), "/dev/zero", Path("zero.mp3")};
        for (int i = 0; i < pictures.size(); ++i) {
            album::TRdPage* page = album.InsertPage(1);
            page->AddImageFile(pictures[i], 800, 600, QString());
            page->Background = pictures[(i + 1) % pictures.size()];
        }
        album::TCustomAlbumProperties& properties = album.Properties();
        properties.FlipSound = Path("linked-fifo.wav");
        properties.BgndMusic = Path("zero.mp3");
        properties.SetBackgroundImage(fifo);
        album.SaveToFile(Path("album.fvl"));
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Runs folivo-cli to its end (a hang fails at RunChild's time limit); its exit status,
    // with what it wrote in output.
    int Run(const QStringList& arguments, QString& output) {
        folivo::testing::TChildOptions options;
        options.MergeErr = true;
        options.WorkingDirectory = m_dir.path();
        const auto run = folivo::testing::RunChild(QStringLiteral(FOLIVO_CLI), arguments, options);
        output = run.Text();
        return run.ExitCode;
    }

    QTemporaryDir m_dir;
};

TEST_F(CliSpecialFilesTest, EveryCommandEndsWithPlaceholdersAndNoSounds) {
    const QString album = Path("album.fvl");
    const struct {
        QStringList arguments;
        QString output; // a file the command makes
        QString says;   // what it writes, or empty
        int status = 0;
    } cases[] = {
        {{"info", album}, {}, "Pages:    8"},
        {{"exif", Path("fifo.jpg")}, {}, "not a regular file", 1},
        {{"render", album, "--spread", "1", "-o", Path("spread.png")}, Path("spread.png"), {}},
        {{"render", album, "--page", "2", "-o", Path("page.png")}, Path("page.png"), {}},
        {{"export-pdf", album, "-o", Path("album.pdf"), "--dpi", "72"}, Path("album.pdf"), {}},
        {{"export-exe", album, "-o", Path("album.exe")}, Path("album.exe"), {}},
        {{"export-html", album, "-o", Path("site")}, Path("site/index.html"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QString output;
        EXPECT_EQ(Run(c.arguments, output), c.status) << output.toStdString();
        EXPECT_TRUE(c.output.isEmpty() || QFile::exists(c.output));
        EXPECT_TRUE(output.contains(c.says)) << output.toStdString();
    }
    // The web book carries neither sound: only regular files would have gone along.
    EXPECT_FALSE(QDir(Path("site/sounds")).exists() &&
                 !QDir(Path("site/sounds")).isEmpty(QDir::Files | QDir::System))
        << QDir(Path("site/sounds"))
               .entryList(QDir::AllEntries | QDir::System)
               .join(' ')
               .toStdString();
    // No command left a temporary file behind.
    EXPECT_EQ(QDir(m_dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name),
              QStringList({"album.exe", "album.fvl", "album.pdf", "fifo.jpg", "folder.jpg",
                           "linked-fifo.wav", "page.png", "site", "spread.png", "zero.mp3"}));
}

} // namespace
} // namespace folivo::tools
