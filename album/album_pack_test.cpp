#include "album/album_pack.h"

#include "album/album_manager.h"
#include "album/answering_dialogs.h"
#include "album/image_rd_item.h"
#include "album/missing_files.h"
#include "album/path_macro.h"
#include "album/regular_file.h"
#include "leafdb/leaf_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace folivo::album {
namespace {

// Distinct bytes per file, with a marker no encryption would leave readable.
QByteArray Content(const QString& name, int size = 3000) {
    QByteArray bytes = "MARK-" + name.toUtf8() + "-";
    while (bytes.size() < size)
        bytes += char('a' + bytes.size() % 26);
    return bytes;
}

class AlbumPackTest : public ::testing::Test {
protected:
    QString Path(const QString& relative) const { return m_dir.filePath(relative); }

    void Write(const QString& relative, const QByteArray& bytes) {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // An album in "home/" naming a picture beside it, one elsewhere, a page background and
    // the music; every file exists.
    void MakeAlbum(TAlbumManager& album) {
        Write("home/beside.png", Content("beside"));
        Write("elsewhere/far.jpg", Content("far"));
        Write("elsewhere/paper.jpg", Content("paper"));
        Write("elsewhere/tune.mp3", Content("tune"));
        album.NewAlbum();
        album.Pages(1)->AddImageFile(Path("home/beside.png"), 10, 10, kNoLink);
        album.Pages(2)->AddImageFile(Path("elsewhere/far.jpg"), 10, 10, kNoLink);
        album.Pages(2)->AddImageFile(Path("elsewhere/far.jpg"), 10, 10, kNoLink);
        album.Pages(1)->Background = Path("elsewhere/paper.jpg");
        album.Properties().BgndMusic = Path("elsewhere/tune.mp3");
    }

    static std::vector<std::string> Tables(const QString& file) {
        leafdb::TLeafDatabase database;
        database.SetDatabaseName(file.toStdString());
        database.SetFileName(file.toStdString());
        database.SetReadOnly(true);
        database.Open();
        std::vector<std::string> names;
        database.GetTableNames(names);
        return names;
    }

    QTemporaryDir m_dir;
};

TEST_F(AlbumPackTest, PackedAlbumOpensElsewhereWithEveryFile) {
    {
        TAlbumManager album;
        MakeAlbum(album);
        album.SaveToFile(Path("home/plain.fvl"));
        EXPECT_EQ(Tables(Path("home/plain.fvl")),
                  (std::vector<std::string>{"INFO", "PAGE", "ITEM"}));
        const TPackResult result = album.PackTo(Path("home/a.fvl"));
        EXPECT_EQ(result.Packed.size(), 4); // the picture used twice is stored once
        EXPECT_TRUE(result.Missing.isEmpty());
    }
    // Another computer: the album file alone, in another folder; the originals are gone.
    ASSERT_TRUE(QDir().mkpath(Path("friend")));
    ASSERT_TRUE(QFile::copy(Path("home/a.fvl"), Path("friend/a.fvl")));
    ASSERT_TRUE(QDir(Path("home")).removeRecursively());
    ASSERT_TRUE(QDir(Path("elsewhere")).removeRecursively());

    TAlbumManager album;
    album.LoadFromFile(Path("friend/a.fvl"));
    ASSERT_NE(album.Pack(), nullptr);
    EXPECT_TRUE(FindMissingFiles(album).empty());
    // The picture beside the album moved with it; the others keep their original paths.
    const auto* beside = static_cast<TImageRdItem*>(album.Pages(1)->Items(0));
    EXPECT_EQ(beside->FileName(), Path("friend/beside.png"));
    EXPECT_EQ(ReadRegularFile(beside->FileName(), 1 << 20), Content("beside"));
    EXPECT_EQ(ReadRegularFile(Path("elsewhere/far.jpg"), 1 << 20), Content("far"));
    EXPECT_EQ(ReadRegularFile(Path("elsewhere/tune.mp3"), 1 << 20), Content("tune"));
    EXPECT_TRUE(IsRegularFile(Path("elsewhere/paper.jpg")));
    EXPECT_FALSE(ReadFileOnDisk(Path("elsewhere/paper.jpg"), 1 << 20));
    // A library given a name reads the packed bytes through it.
    const TReadableName readable = ReadableName(Path("elsewhere/far.jpg"));
    QFile copy(readable.Name);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), Content("far"));

    // Saved again there, with a new picture added: the pack keeps what it held and takes the
    // new file in; the album closed, nothing is packed any more.
    Write("friend/new.png", Content("new"));
    album.Pages(3)->AddImageFile(Path("friend/new.png"), 10, 10, kNoLink);
    album.SaveToFile(Path("friend/a.fvl"));
    EXPECT_EQ(album.LastPack().Packed.size(), 5);
    album.Clear();
    EXPECT_EQ(OpenPack(), nullptr);
    EXPECT_FALSE(IsRegularFile(Path("elsewhere/far.jpg")));
    TAlbumManager again;
    again.LoadFromFile(Path("friend/a.fvl"));
    EXPECT_TRUE(FindMissingFiles(again).empty());
    EXPECT_EQ(ReadRegularFile(Path("elsewhere/paper.jpg"), 1 << 20), Content("paper"));
}

TEST_F(AlbumPackTest, AFileWrittenOverInPlaceIsShownAndPackedAgain) {
    TAlbumManager album;
    MakeAlbum(album);
    album.PackTo(Path("home/a.fvl"));
    Write("elsewhere/far.jpg", Content("retouched"));
    EXPECT_EQ(ReadRegularFile(Path("elsewhere/far.jpg"), 1 << 20), Content("far"));
    album.UseFileOnDisk(Path("elsewhere/far.jpg"));
    EXPECT_EQ(ReadRegularFile(Path("elsewhere/far.jpg"), 1 << 20), Content("retouched"));
    album.SaveToFile(Path("home/a.fvl"));
    ASSERT_TRUE(QDir(Path("elsewhere")).removeRecursively());
    EXPECT_EQ(ReadRegularFile(Path("elsewhere/far.jpg"), 1 << 20), Content("retouched"));
}

TEST_F(AlbumPackTest, MissingFilesStayOutAndAreListed) {
    TAlbumManager album;
    MakeAlbum(album);
    album.Pages(3)->AddImageFile(Path("gone.jpg"), 10, 10, kNoLink);
    const TPackResult result = album.PackTo(Path("home/a.fvl"));
    EXPECT_EQ(result.Packed.size(), 4);
    EXPECT_EQ(result.Missing, QStringList{Path("gone.jpg")});
    ASSERT_EQ(FindMissingFiles(album).size(), 1u);
}

TEST_F(AlbumPackTest, ProtectedAlbumIsPackedAndCarriesNoReadableByte) {
    {
        TAlbumManager album;
        MakeAlbum(album);
        album.Properties().SetPassword(QStringLiteral("secret"));
        album.SaveToFile(Path("home/a.fvl"));
        EXPECT_EQ(album.LastPack().Packed.size(), 4);
    }
    QFile file(Path("home/a.fvl"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    for (const char* name : {"beside", "far", "tune", "paper"})
        EXPECT_FALSE(stored.contains("MARK-" + QByteArray(name))) << name;
    EXPECT_FALSE(stored.contains("elsewhere"));

    ASSERT_TRUE(QDir(Path("elsewhere")).removeRecursively());
    TAnsweringDialogs dialogs(QStringLiteral("secret"));
    TAlbumManager album;
    album.SetDialogs(&dialogs);
    album.LoadFromFile(Path("home/a.fvl"));
    EXPECT_TRUE(album.Packed());
    EXPECT_EQ(ReadRegularFile(Path("elsewhere/far.jpg"), 1 << 20), Content("far"));
}

TEST_F(AlbumPackTest, FirstFormatProtectedAlbumOpensAndIsSavedInTheCurrentOne) {
    ASSERT_TRUE(QFile::copy(FOLIVO_ALBUM_TESTDATA "/protected-v1.fvl", Path("v1.fvl")));
    TAnsweringDialogs dialogs(QStringLiteral("v1pass"));
    TAlbumManager album;
    album.SetDialogs(&dialogs);
    album.LoadFromFile(Path("v1.fvl"));
    EXPECT_EQ(album.Properties().Name, QStringLiteral("Version one"));
    album.SaveToFile(Path("v1.fvl"));
    QFile file(Path("v1.fvl"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(20).mid(16), QByteArray("\x02\0\0\0", 4)); // format version 2
    file.close();
    TAlbumManager again;
    again.SetDialogs(&dialogs);
    again.LoadFromFile(Path("v1.fvl"));
    EXPECT_EQ(again.Properties().Name, QStringLiteral("Version one"));
}

TEST_F(AlbumPackTest, UnpackWritesTheFilesAndNeverThroughALink) {
    TAlbumManager album;
    MakeAlbum(album);
    album.PackTo(Path("home/a.fvl"));
    ASSERT_TRUE(QDir(Path("elsewhere")).removeRecursively());
    // In the folder already: a link where far.jpg would go, and beside.png with its bytes.
    Write("victim.txt", "keep me");
    Write("out/beside.png", Content("beside"));
    ASSERT_TRUE(QFile::link(Path("victim.txt"), Path("out/far.jpg")));

    TAlbumManager reopened;
    reopened.LoadFromFile(Path("home/a.fvl"));
    const QStringList written = reopened.UnpackTo(Path("out"));
    EXPECT_EQ(written.size(), 4);
    EXPECT_TRUE(written.contains(Path("out/far (2).jpg")));
    EXPECT_TRUE(written.contains(Path("out/beside.png"))); // the same bytes: taken as it is
    EXPECT_EQ(ReadFileOnDisk(Path("victim.txt"), 100), QByteArray("keep me"));
    EXPECT_EQ(ReadFileOnDisk(Path("out/far (2).jpg"), 1 << 20), Content("far"));
    reopened.SaveToFile(Path("home/a.fvl"));
    EXPECT_EQ(Tables(Path("home/a.fvl")), (std::vector<std::string>{"INFO", "PAGE", "ITEM"}));

    TAlbumManager plain;
    plain.LoadFromFile(Path("home/a.fvl"));
    EXPECT_EQ(plain.Pack(), nullptr);
    EXPECT_TRUE(FindMissingFiles(plain).empty());
    EXPECT_EQ(plain.Properties().BgndMusic, Path("out/tune.mp3"));
}

TEST_F(AlbumPackTest, NewFileNamesTable) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"a/b/pic.png", "pic.png"},   {"..", "file"},     {"c:\\x\\y.jpg", "y.jpg"},
        {"we\x01ird\x7f.jpg", "weird.jpg"}, {"", "file"}, {"noext", "noext"},
    };
    QDir().mkpath(Path("n"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteNewFile(Path("n"), QString::fromUtf8(c.name), "x");
        EXPECT_EQ(path, Path(QStringLiteral("n/") + QString::fromUtf8(c.expected)));
        QFile::remove(path);
    }
    Write("n/noext", "other");
    EXPECT_EQ(WriteNewFile(Path("n"), "noext", "x"), Path("n/noext (2)"));
}

} // namespace
} // namespace folivo::album
