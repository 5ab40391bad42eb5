#include "album/album_file.h"
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/path_macro.h"
#include "album/picture_key.h"
#include "album/rd_page.h"
#include "export/exe_exporter.h"
#include "leafdb/file_object.h"
#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"
#include "leafdb/memory_registry.h"
#include "resources/exif_reader.h"
#include "resources/exif_test_support.h"
#include "resources/file_image_manager.h"
#include "resources/file_theme_manager.h"
#include "resources/jpeg_codec.h"
#include "resources/source_registration.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace folivo::exporting {
namespace {

using folivo::album::TAlbumManager;

// An exported database opened in memory, rows read back by name.
class TOpenedDatabase {
public:
    explicit TOpenedDatabase(const QByteArray& bytes) {
        m_stream.Bytes().assign(bytes.begin(), bytes.end());
        m_name = folivo::leafdb::MemoryDatabaseName(m_stream);
        m_database.SetMediumType(folivo::leafdb::TLeafDBMediumType::mtMemory);
        m_database.SetDatabaseName(m_name);
        m_database.SetKeepConnection(true);
        m_database.Open();
    }
    QByteArray Row(const QString& name) const {
        return folivo::resources::ReadNamedBlob(m_name, true, "IMAGE", name);
    }
    QStringList Names(const char* table, const char* field) {
        folivo::leafdb::TLeafTable cursor;
        folivo::album::OpenTableOf(cursor, m_database, table);
        QStringList names;
        for (cursor.First(); !cursor.Eof(); cursor.Next()) {
            names << QString::fromStdString(cursor.FieldByName(field).AsString());
        }
        return names;
    }

private:
    folivo::leafdb::TMemoryStream m_stream;
    std::string m_name;
    folivo::leafdb::TLeafDatabase m_database;
};

class ExeExporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_album.NewAlbum(); // front cover, two inner pages, back cover
        m_album.Properties().FlipSound.clear();
        m_album.Properties().BgndMusic.clear();
    }

    QString Photo(const QString& name, QSize size, QColor colour = Qt::red) {
        QImage image(size, QImage::Format_RGB888);
        image.fill(colour);
        const QString path = m_dir.filePath(name);
        folivo::resources::SaveJpeg(image, path, 90);
        return path;
    }
    void AddImage(int page, const QString& file, int width, int height) {
        folivo::album::TImageRdItem image(nullptr);
        image.Left = 100;
        image.Top = 100;
        image.Width = width;
        image.Height = height;
        image.SetFileNameDirect(file);
        m_album.Pages(page)->AddCopy(image);
    }
    QSize StoredSize(TOpenedDatabase& db, const QString& key) {
        const QByteArray jpeg = db.Row(key);
        return jpeg.isEmpty() ? QSize() : folivo::resources::ReadJpegSize(jpeg);
    }

    QTemporaryDir m_dir;
    folivo::resources::TFileImageManager m_images;
    folivo::resources::TImageSourceRegistration m_imageSource{&m_images};
    TAlbumManager m_album;
};

TEST(ExeExporterFitTest, BoxesAndFitting) {
    struct Case {
        QSize picture, box, stored;
    } cases[] = {
        {{2000, 1500}, {252, 343}, {252, 189}}, // wider than the box: width fits
        {{1500, 2000}, {252, 189}, {141, 189}}, // taller: height fits, integer division
        {{2000, 1500}, {-1, -1}, {2000, 1500}}, // full size
        {{100, 80}, {252, 343}, {100, 80}},     // smaller pictures are never enlarged
        {{252, 343}, {252, 343}, {252, 343}},   // exactly the box
        {{3000, 10}, {0, 0}, {1, 1}},           // an item squeezed to nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitIntoBox(c.picture, c.box), c.stored)
            << c.picture.width() << "x" << c.picture.height();
    }
    EXPECT_EQ(PageBoxFor(0), QSize(467, 594));
    EXPECT_EQ(PageBoxFor(1), QSize(300, 382));
    EXPECT_EQ(PageBoxFor(2), QSize(380, 483));
    EXPECT_EQ(PageBoxFor(3), QSize(492, 626));
    EXPECT_EQ(PageBoxFor(-1), QSize(467, 594));
    EXPECT_EQ(PageBoxFor(9), QSize(467, 594));
}

TEST_F(ExeExporterTest, PicturesAreFittedPerLevelAndStoredOnce) {
    const QString big = Photo(QStringLiteral("big.jpg"), {2000, 1500});
    const QString small = Photo(QStringLiteral("small.jpg"), {60, 40}, Qt::blue);
    AddImage(1, big, 8400, 9000);
    AddImage(2, big, 2000, 2000); // the second use keeps the first use's size
    AddImage(2, small, 8400, 9000);
    TExeExporter exporter(m_album, m_dir.filePath(QStringLiteral("a.fvl")));
    struct Case {
        int level;
        QSize big;
    } cases[] = {{1, {252, 189}}, {0, {2000, 1500}}, {7, {392, 294}}};
    for (const Case& c : cases) {
        ExportOptions options;
        options.OptimizeLevel = c.level;
        TOpenedDatabase db(exporter.BuildDatabase(options));
        EXPECT_EQ(StoredSize(db, big), c.big) << "level " << c.level;
        EXPECT_EQ(StoredSize(db, small), QSize(60, 40)) << "level " << c.level;
        EXPECT_EQ(db.Names("IMAGE", "NAME").count(big), 1);
        const QImage decoded = folivo::resources::DecodeJpeg(db.Row(small));
        EXPECT_LT(qAbs(decoded.pixelColor(30, 20).blue() - 255), 12);
    }
}

TEST_F(ExeExporterTest, InfoRowsSoundsAndKeys) {
    ExportOptions options;
    options.FullScreen = false;
    options.AutoFlipWhenStart = true;
    options.AutoFlipDelay = 7;
    TExeExporter exporter(m_album, m_dir.filePath(QStringLiteral("a.fvl")));
    {
        TOpenedDatabase db(exporter.BuildDatabase(options));
        const QStringList info = db.Names("INFO", "NAME");
        ASSERT_GE(info.size(), 4);
        EXPECT_EQ(info.mid(0, 3),
                  (QStringList{QStringLiteral("FULLSCREEN"), QStringLiteral("AUTOFLIPWHENSTART"),
                               QStringLiteral("AUTOFLIPDELAY")}));
        EXPECT_TRUE(info.contains(QStringLiteral("PAGECOUNT")));
        EXPECT_TRUE(db.Row(QStringLiteral("*FlipSound")).isEmpty());
        EXPECT_TRUE(db.Row(QStringLiteral("*BgndMusic")).isEmpty());
    }
    // With the files present their bytes travel unchanged, when they are sound files.
    const auto write = [this](const QString& name, const QByteArray& bytes) {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QByteArray waveBytes = QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(40, 'x');
    const QByteArray mp3Bytes = QByteArray("ID3\x04\0\0\0\0\0\0", 10) + QByteArray(40, 'y');
    m_album.Properties().FlipSound = write(QStringLiteral("flip.wav"), waveBytes);
    m_album.Properties().BgndMusic = write(QStringLiteral("music.mp3"), mp3Bytes);
    {
        TOpenedDatabase db(exporter.BuildDatabase(options));
        EXPECT_EQ(db.Row(QStringLiteral("*FlipSound")), waveBytes);
        EXPECT_EQ(db.Row(QStringLiteral("*BgndMusic")), mp3Bytes);
        EXPECT_TRUE(exporter.Warnings().isEmpty());
    }
    // Any other file named as a sound stays behind, with a warning: a program made from a
    // hostile album must not carry the sender's private files to the reader.
    const QString secret = write(QStringLiteral("id_rsa.wav"), "-----BEGIN PRIVATE KEY-----\n");
    m_album.Properties().FlipSound = secret;
    m_album.Properties().BgndMusic = write(QStringLiteral("fake.wav"), "RIFF-not-really-a-wave");
    QStringList told;
    exporter.OnWarning = [&told](const QString& text) { told << text; };
    TOpenedDatabase db(exporter.BuildDatabase(options));
    EXPECT_TRUE(db.Row(QStringLiteral("*FlipSound")).isEmpty());
    EXPECT_TRUE(db.Row(QStringLiteral("*BgndMusic")).isEmpty());
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[0], "The sound file [" + secret +
                           "] is left out: it is not a sound file, or it is larger than 100 MB.");
}

TEST_F(ExeExporterTest, PicturesInTheProgramFolderAreKeyedAsTheAlbumWritesThem) {
    const QString inHome = folivo::album::AppHome() + QStringLiteral("exe_exporter_test_pic.jpg");
    QImage image(40, 30, QImage::Format_RGB888);
    image.fill(Qt::green);
    folivo::resources::SaveJpeg(image, inHome, 90);
    AddImage(1, inHome, 5000, 5000);
    TExeExporter exporter(m_album, QStringLiteral("a.fvl"));
    TOpenedDatabase db(exporter.BuildDatabase({}));
    QFile::remove(inHome);
    EXPECT_EQ(folivo::album::PictureKey(inHome),
              QStringLiteral("<$APPHOME>exe_exporter_test_pic.jpg"));
    EXPECT_FALSE(db.Row(QStringLiteral("<$APPHOME>exe_exporter_test_pic.jpg")).isEmpty());
    EXPECT_TRUE(db.Row(inHome).isEmpty());
}

TEST_F(ExeExporterTest, OutputIsTemplateDatabaseAndTrailer) {
    const QString tpl = m_dir.filePath(QStringLiteral("FVPlayer.tpl"));
    QFile t(tpl);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    const QByteArray player("\x7f"
                            "ELF pretend player\0with a zero",
                            31);
    t.write(player);
    t.close();
    const QString home = QDir::homePath() + QLatin1Char('/');
    const std::pair<QString, QString> names[] = {
        {"/albums/My album.fvl", "/albums/My album"},
        {"/albums/trip.bak", "/albums/trip"},
        {"/albums/trip.2026.FVL", "/albums/trip.2026"},
        {"/albums/trip", "/albums/trip.run"},
        {"Untitled.fvl", home + "Untitled"},
        {"", home + "album.run"},
    };
    for (const auto& [album, program] : names) {
        EXPECT_EQ(DefaultOutputNameFor(album), program) << album.toStdString();
    }
    TExeExporter exporter(m_album, m_dir.filePath(QStringLiteral("My album.fvl")));
    EXPECT_EQ(exporter.DefaultOutputName(), m_dir.filePath(QStringLiteral("My album")));
    exporter.SetTemplateFile(tpl);
    const QString out = exporter.DefaultOutputName();
    exporter.ExportTo(out, {});
    QFile o(out);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    const QByteArray bytes = o.readAll();
    ASSERT_GT(bytes.size(), player.size() + 8);
    qint64 n = 0;
    std::memcpy(&n, bytes.constData() + bytes.size() - 8, 8);
    EXPECT_EQ(n, bytes.size() - 8 - player.size());
    EXPECT_EQ(bytes.left(player.size()), player);
    EXPECT_EQ(bytes.mid(player.size(), 6), QByteArray("LeafDB"));
    EXPECT_TRUE(QFileInfo(out).permissions() & QFileDevice::ExeOwner);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).size(), 2)
        << "no temporary file left behind";
}

TEST_F(ExeExporterTest, FailedExportLeavesNoProgramAndKeepsTheOldOne) {
    const QString out = m_dir.filePath(QStringLiteral("album"));
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old program");
    old.close();
    TExeExporter exporter(m_album, QStringLiteral("album.fvl"));
    exporter.SetTemplateFile(m_dir.filePath(QStringLiteral("missing.tpl")));
    EXPECT_THROW(exporter.ExportTo(out, {}), ExeExportException);
    QFile again(out);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("old program"));

    // A folder that does not exist: an error, nothing written.
    exporter.SetTemplateFile(out);
    const QString nowhere = m_dir.filePath(QStringLiteral("no/such/folder/album"));
    EXPECT_THROW(exporter.ExportTo(nowhere, {}), ExeExportException);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

// A phone photo stored landscape with orientation 6 travels upright and without its EXIF
// block, so the player shows it as the editor does, at every level.
TEST_F(ExeExporterTest, PhotosAreStoredUpright) {
    QImage stored(80, 40, QImage::Format_RGB888); // left half red, right half blue
    stored.fill(Qt::blue);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            stored.setPixelColor(x, y, Qt::red);
    folivo::resources::testing::TExifBuilder block(true);
    block.Short(folivo::resources::kTagOrientation, 6);
    const QString phone = m_dir.filePath(QStringLiteral("phone.jpg"));
    QFile file(phone);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(folivo::resources::testing::JpegWithSegment(block.Segment(), stored));
    file.close();
    AddImage(1, phone, 8400, 9000);
    TExeExporter exporter(m_album, m_dir.filePath(QStringLiteral("a.fvl")));
    for (int level : {0, 1}) {
        ExportOptions options;
        options.OptimizeLevel = level;
        TOpenedDatabase db(exporter.BuildDatabase(options));
        QByteArray jpeg = db.Row(phone);
        const QImage picture = folivo::resources::DecodeJpeg(jpeg);
        EXPECT_EQ(picture.size(), QSize(40, 80)) << "level " << level;
        EXPECT_GT(picture.pixelColor(20, 10).red(), 200); // the stored left is the top
        EXPECT_GT(picture.pixelColor(20, 70).blue(), 200);
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::ReadOnly);
        QByteArray segment;
        EXPECT_EQ(folivo::resources::FindExifSegment(buffer, segment),
                  folivo::resources::TExifSearch::NoExif);
    }
}

} // namespace
} // namespace folivo::exporting
