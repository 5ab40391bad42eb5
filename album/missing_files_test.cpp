/*
 * Checks the handling of missing files against real files in a temporary folder: the search by
 * itself, its limits, and the whole way from listing through relinking to saving and reading the
 * album again. Input files and expected paths are both given relative to that folder. The search
 * table starts each case in a new folder, so files of one case cannot satisfy another.
 */
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/missing_files.h"
#include "album/path_macro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace folivo::album {
namespace {

class MissingFilesTest : public ::testing::Test {
protected:
    // Creates the files (and their folders) below the temporary folder.
    void Make(const QStringList& files) {
        for (const QString& file : files) {
            const QString path = m_dir.filePath(file);
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            // A failed assertion leaves only Make; the test that called it goes on.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
    }
    QString Path(const QString& relative) const { return m_dir.filePath(relative); }

    QTemporaryDir m_dir;
};

TEST_F(MissingFilesTest, SearchFolderTable) {
    struct Case {
        const char* name;
        QStringList files; // made below the search folder "s"
        QStringList links; // "link=target" symbolic links below "s"
        QString wanted;
        QString found; // relative to "s"; empty: not found
    };
    // In "nearest of two" depth decides although both folders hold an exact match. In "exact beats
    // case" the file a/PIC.jpg is met first, at depth 1, and still loses to the exact name at
    // depth 2.
    const std::vector<Case> cases = {
        {"in a subfolder", {"a/b/pic.jpg", "a/other.jpg"}, {}, "pic.jpg", "a/b/pic.jpg"},
        {"nearest of two", {"z/deep/pic.jpg", "y/pic.jpg"}, {}, "pic.jpg", "y/pic.jpg"},
        {"first in name order", {"b/pic.jpg", "a/pic.jpg"}, {}, "pic.jpg", "a/pic.jpg"},
        {"letter case", {"a/PIC.JPG"}, {}, "pic.jpg", "a/PIC.JPG"},
        {"exact beats case", {"a/PIC.jpg", "b/c/pic.jpg"}, {}, "pic.jpg", "b/c/pic.jpg"},
        {"symlink loop", {"a/b/x.jpg"}, {"a/b/up=.."}, "pic.jpg", ""},
        {"through a loop", {"a/b/pic.jpg"}, {"a/loop=../a"}, "pic.jpg", "a/b/pic.jpg"},
        {"nothing", {"a/b.jpg"}, {}, "pic.jpg", ""},
        {"a folder of that name", {"pic.jpg/x"}, {}, "pic.jpg", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dir.remove();
        // This gives m_dir a new path, so Path must be called again after it.
        m_dir = QTemporaryDir();
        QStringList files;
        for (const QString& f : c.files) {
            files << "s/" + f;
        }
        Make(files);
        for (const QString& link : c.links) {
            const QStringList parts = link.split('=');
            // The target stays relative and is resolved from the link's own folder: "a/b/up=.."
            // leads back to "a".
            ASSERT_TRUE(QFile::link(parts[1], Path("s/" + parts[0])));
        }
        const TSearchResult result = SearchFolder(Path("s"), {c.wanted});
        // This holds for the loop cases too: they must end because the folder was already visited,
        // not because a limit was reached.
        EXPECT_FALSE(result.Truncated);
        const auto it = result.Found.find(c.wanted);
        if (c.found.isEmpty()) {
            EXPECT_TRUE(it == result.Found.end());
        } else {
            ASSERT_TRUE(it != result.Found.end());
            EXPECT_EQ(it->second.toStdString(), Path("s/" + c.found).toStdString());
        }
    }
}

TEST_F(MissingFilesTest, SearchIsBoundedAndSkipsFifos) {
    Make({"s/a/b/c/d/pic.jpg", "s/1.jpg", "s/2.jpg", "s/3.jpg"});
    ASSERT_EQ(mkfifo(Path("s/song.mp3").toLocal8Bit().constData(), 0600), 0);
    // The folders a and a/b are at depths 1 and 2; a/b/c would be at depth 3, over the limit of 2,
    // so the walk ends before it reaches the picture.
    TSearchResult shallow = SearchFolder(Path("s"), {"pic.jpg"}, {2, 1000});
    EXPECT_TRUE(shallow.Truncated);
    EXPECT_TRUE(shallow.Found.empty());
    // The folder "s" has five entries, counting the folder "a" and the FIFO, so the fourth one
    // passes the limit of 3.
    TSearchResult few = SearchFolder(Path("s"), {"pic.jpg"}, {16, 3});
    EXPECT_TRUE(few.Truncated);
    EXPECT_TRUE(SearchFolder(Path("s"), {"song.mp3"}).Found.empty());
    EXPECT_EQ(SearchFolder(Path("s"), {"pic.jpg"}).Found.size(), 1u);
}

TEST_F(MissingFilesTest, ListsRelinksAndSavesTheNewPaths) {
    Make({"album/here.jpg", "moved/sub/gone.jpg", "moved/bg.png", "moved/music.mp3"});
    TAlbumManager album;
    album.NewAlbum();
    album.Pages(0)->AddImageFile(Path("album/here.jpg"), 0, 0, kNoLink);
    album.Pages(0)->AddImageFile(Path("old/gone.jpg"), 0, 0, kNoLink);
    album.Pages(2)->AddImageFile(Path("old/gone.jpg"), 0, 0, kNoLink);
    album.Pages(1)->Background = Path("old/bg.png");
    album.Properties().BgndMusic = Path("old/music.mp3");
    album.Pages(2)->AddImageFile(Path("old/lost.jpg"), 0, 0, kNoLink);

    const std::vector<TMissingFile> missing = FindMissingFiles(album);
    QStringList listed;
    for (const TMissingFile& m : missing) {
        listed << m.FileName() + "@" + PlaceName(album, m.PageIndex);
    }
    // The music comes first although it was set after most of the pictures, because album files
    // precede pages. The entry here.jpg is left out since it exists, and page 0 appears under its
    // own name, not as "Front Cover".
    EXPECT_EQ(listed.join(", ").toStdString(),
              "music.mp3@Album, gone.jpg@COVER, bg.png@Page 1, gone.jpg@Page 2, lost.jpg@Page 2");
    EXPECT_EQ(MissingFileNames(missing),
              (QStringList{"music.mp3", "gone.jpg", "bg.png", "lost.jpg"}));

    int changes = 0;
    album.OnChange = [&](TAlbumObject*) { ++changes; };
    const TSearchResult result = SearchFolder(Path("moved"), MissingFileNames(missing));
    // Five references are missing and lost.jpg is nowhere below "moved", which leaves four: the
    // music, the background and gone.jpg on two pages.
    EXPECT_EQ(Relink(album, missing, result.Found), 4);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(FindMissingFiles(album).size(), 1u);
    EXPECT_EQ(FindMissingFiles(album)[0].FileName(), "lost.jpg");
    // The new list holds only lost.jpg, which has no entry in the found map, so no second event is
    // fired.
    EXPECT_EQ(Relink(album, FindMissingFiles(album), result.Found), 0);
    EXPECT_EQ(changes, 1);

    album.SaveToFile(Path("album/a.fvl"));
    TAlbumManager reread;
    reread.LoadFromFile(Path("album/a.fvl"));
    // The relinked picture is item 1 because here.jpg was added to this page before it.
    EXPECT_EQ(static_cast<TImageRdItem*>(reread.Pages(0)->Items(1))->FileName(),
              Path("moved/sub/gone.jpg"));
    EXPECT_EQ(static_cast<TImageRdItem*>(reread.Pages(2)->Items(0))->FileName(),
              Path("moved/sub/gone.jpg"));
    EXPECT_EQ(reread.Pages(1)->Background, Path("moved/bg.png"));
    EXPECT_EQ(reread.Properties().BgndMusic, Path("moved/music.mp3"));
    EXPECT_EQ(FindMissingFiles(reread).size(), 1u);
}

} // namespace
} // namespace folivo::album
