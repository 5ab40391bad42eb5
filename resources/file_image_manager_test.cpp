/*
 * Drives the path from a picture name to a decoded QImage and checks both the pixels that come
 * back and the texts of the errors. Most tests build a TFileImageManager over a temporary folder,
 * with or without its built-in decoders, call LoadPlugins when plug-in entries matter, and then
 * load files written on the spot. The loader tests go through TImageLoader or TFilePictureLoader
 * instead, which reach the manager through the process-wide source, so a TImageSourceRegistration
 * has to be alive during those calls.
 */
#include "resources/file_image_manager.h"
#include "resources/image_error.h"
#include "resources/jpeg_codec.h"
#include "resources/picture_loader.h"
#include "resources/source_registration.h"
#include "resources/test_pictures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace folivo::resources {
namespace {

using testing::PhotoLike;

const QString kTestPlugins = QStringLiteral(FOLIVO_TEST_PLUGIN_DIR);

// The ASSERT leaves only this function, so a failed open is recorded while the calling test runs
// on. The QFile closes on return, which puts the bytes on disk before a manager opens the same
// path.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Turns the outcome of a load into text, so that a test can compare the whole message in one line.
// A load that succeeds gives "(loaded)", which matches no expected error. Exceptions of other
// types pass through and fail the test.
QString ErrorOf(TCustomImageManager& manager, const QString& path) {
    QImage image;
    try {
        manager.LoadImage(path, image);
    } catch (const ImageException& e) {
        return e.Message();
    }
    return QStringLiteral("(loaded)");
}

// A decoder folder with the two test plug-ins, a file that only looks like a library and a
// folder with a library's name.
class PluginFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_decoders = m_dir.filePath("decoders");
        // mkpath creates the parents too, so this one call makes both the decoder folder, which
        // the copies below need, and the subfolder with a library's suffix.
        ASSERT_TRUE(QDir().mkpath(m_decoders + "/folder.dcd"));
        for (const char* name : {"complete_decoder.dcd", "incomplete_decoder.dcd"}) {
            ASSERT_TRUE(QFile::copy(kTestPlugins + "/" + name, m_decoders + "/" + name)) << name;
        }
        WriteFile(m_decoders + "/junk.dcd", "not a shared library");
        // This name lacks the .dcd suffix, so the progress test expects no "Loading" text for it.
        WriteFile(m_decoders + "/readme.txt", "ignored");
    }

    QString Picture(const QString& name, const QByteArray& content) {
        const QString path = m_dir.filePath(name);
        // Needed for names with a folder part, such as "dotted.dir/noext"; QFile does not create
        // missing folders when it opens a file for writing.
        QDir().mkpath(QFileInfo(path).absolutePath());
        WriteFile(path, content);
        return path;
    }

    // Every test gets a new fixture and so a new folder, which is deleted along with the plug-in
    // copies and pictures when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_decoders;
};

TEST(FileImageManagerTest, WithoutDecodersNothingLoads) {
    QTemporaryDir dir;
    TFileImageManager manager(dir.path(), TFileImageManager::BuiltIns::None);
    manager.LoadPlugins();
    EXPECT_EQ(manager.Entries().size(), 0u);
    const QString path = dir.filePath("photo.jpg");
    // The file is a real JPEG, so the refusal below can come only from the lack of a decoder and
    // not from bad content.
    SaveJpeg(PhotoLike(16, 16), path, 90);
    EXPECT_EQ(ErrorOf(manager, path), QStringLiteral("Not support the file [%1]!").arg(path));
    // With no entries the pattern list between the parentheses is empty, but the "All Files" part
    // is still there.
    QString filter;
    manager.GetFilter(filter);
    EXPECT_EQ(filter, QStringLiteral("All Images()||All Files|*.*||"));
    // A missing file is reported before any decoder is asked; a folder is no file.
    EXPECT_EQ(ErrorOf(manager, dir.filePath("gone.jpg")),
              QStringLiteral("File [%1] not exists!").arg(dir.filePath("gone.jpg")));
    EXPECT_TRUE(ErrorOf(manager, dir.path()).contains(QStringLiteral("not exists")));
}

TEST(FileImageManagerTest, ExtensionIsTheFileNamesLastDotOn) {
    // The cases fix four rules: the letter case is kept, only the last dot counts (".gz", not
    // ".tar.gz"), a dot in a folder name is ignored, and a leading or trailing dot still starts an
    // extension (".hidden", ".").
    const std::pair<const char*, const char*> cases[] = {
        {"/a/photo.JPG", ".JPG"}, {"/a/photo.tar.gz", ".gz"}, {"/a/noext", ""},
        {"/a.b/noext", ""},       {"/a/.hidden", ".hidden"},  {"/a/ends.", "."},
        {"relative.Png", ".Png"},
    };
    for (auto [name, extension] : cases) {
        EXPECT_EQ(TFileImageManager::ExtensionOf(QString::fromUtf8(name)),
                  QString::fromUtf8(extension))
            << name;
    }
}

TEST_F(PluginFolderTest, RegistersOnlyCompleteLibrariesAndReportsProgress) {
    TFileImageManager manager(m_decoders, TFileImageManager::BuiltIns::None);
    QStringList texts;
    manager.OnProgress = [&](TFileImageManager* sender, const QString& text, int pause) {
        EXPECT_EQ(sender, &manager);
        EXPECT_EQ(pause, 5);
        texts << text;
    };
    manager.LoadPlugins();
    // Sorting makes the comparison independent of the order in which the folder is listed.
    texts.sort();
    // The incomplete library and the junk file are announced although neither is registered. The
    // folder named folder.dcd is not announced at all.
    EXPECT_EQ(texts, QStringList({"Loading complete_decoder.dcd", "Loading incomplete_decoder.dcd",
                                  "Loading junk.dcd"}));
    // The ASSERTs end the test on a wrong count, before Entries()[0] is read.
    ASSERT_EQ(manager.PluginCount(), 1);
    ASSERT_EQ(manager.Entries().size(), 1u);
    EXPECT_EQ(manager.Entries()[0].Name, QStringLiteral("complete_decoder.dcd"));
    QString filter;
    manager.GetFilter(filter);
    // Each pattern carries its own semicolon, so even a single one ends in ";".
    EXPECT_EQ(filter, QStringLiteral("All Images(*.tst;)|*.tst;|All Files|*.*||"));
}

TEST_F(PluginFolderTest, ExtensionReachesThePluginWithItsCase) {
    TFileImageManager manager(m_decoders, TFileImageManager::BuiltIns::None);
    manager.LoadPlugins();
    QImage image;
    // The test plug-in takes the picture's size from the file's text: "4 3" gives 4 x 3 pixels.
    manager.LoadImage(Picture("small.tst", "4 3"), image);
    EXPECT_EQ(image.size(), QSize(4, 3));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    EXPECT_EQ(image.pixelColor(2, 1), QColor(10, 20, 30));

    // The test plug-in compares case-sensitively and takes names without a dot.
    const QString upper = Picture("small.TST", "4 3");
    EXPECT_EQ(ErrorOf(manager, upper), QStringLiteral("Not support the file [%1]!").arg(upper));
    // The only dot is in the folder's name, so the extension handed on is empty. Searching the
    // whole path for a dot would give ".dir/noext" and the load would fail.
    manager.LoadImage(Picture("dotted.dir/noext", "5 2"), image);
    EXPECT_EQ(image.size(), QSize(5, 2));
}

TEST_F(PluginFolderTest, PluginFailuresBecomeLoadErrors) {
    TFileImageManager manager(m_decoders, TFileImageManager::BuiltIns::None);
    manager.LoadPlugins();
    // Each word is the file's content and selects one way for the test plug-in to fail; the second
    // text is the part of the message that must reach the caller.
    const std::pair<const char*, const char*> cases[] = {
        {"fail", "test decoder refused the file"},
        {"throw", "test decoder threw"},
        {"empty", "returned no picture"},
        {"huge", "host refused the size"},
    };
    for (auto [content, message] : cases) {
        const QString path = Picture(QString::fromUtf8(content) + ".tst", content);
        // A 7 x 7 picture serves as a marker: if a failing load assigned or resized the bitmap,
        // the size check after the catch would show it.
        QImage image(7, 7, QImage::Format_RGB888);
        try {
            manager.LoadImage(path, image);
            // Reached only when nothing was thrown. ADD_FAILURE does not return, so the remaining
            // cases still run.
            ADD_FAILURE() << content << " loaded";
        } catch (const ImageException& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(message))) << e.what();
            EXPECT_TRUE(e.Message().contains(path)) << e.what();
        }
        EXPECT_EQ(image.size(), QSize(7, 7)) << content << ": the bitmap was touched";
    }
}

TEST_F(PluginFolderTest, PluginsComeBeforeBuiltIns) {
    TFileImageManager manager(m_decoders);
    // Counted before LoadPlugins, because the constructor alone enters the built-in decoders.
    // Loading the folder must then add exactly one entry, the complete library.
    const size_t builtIns = manager.Entries().size();
    ASSERT_GE(builtIns, 2u);
    manager.LoadPlugins();
    ASSERT_EQ(manager.Entries().size(), builtIns + 1);
    EXPECT_EQ(manager.Entries()[0].Name, QStringLiteral("complete_decoder.dcd"));
    QString filter;
    manager.GetFilter(filter);
    // The patterns follow the order of the entries, so the plug-in's *.tst has to stand ahead of
    // the first built-in pattern, *.jpg.
    EXPECT_TRUE(filter.startsWith(QStringLiteral("All Images(*.tst;*.jpg;")))
        << filter.toStdString();
    EXPECT_TRUE(filter.contains(QStringLiteral("*.png"))) << filter.toStdString();
    EXPECT_TRUE(filter.endsWith(QStringLiteral(";|All Files|*.*||"))) << filter.toStdString();
}

TEST(BuiltInDecodersTest, CommonFormatsLoadWithoutPlugins) {
    QTemporaryDir dir;
    // The decoder folder does not exist, so LoadPlugins also has to accept a missing folder
    // without throwing.
    TFileImageManager manager(dir.filePath("no-decoders-here"));
    manager.LoadPlugins();
    const QImage photo = PhotoLike(120, 80);
    SaveJpeg(photo, dir.filePath("a.jpg"), 95);
    SaveJpeg(photo, dir.filePath("b.JPEG"), 95);
    ASSERT_TRUE(photo.save(dir.filePath("c.png"), "PNG"));
    ASSERT_TRUE(photo.save(dir.filePath("d.BMP"), "BMP"));
    ASSERT_TRUE(photo.save(dir.filePath("e.ppm"), "PPM"));
    SaveJpeg(photo, dir.filePath("jpeg-named.png"), 95); // Qt's reader goes by content
    // The mixed-case names show that built-in decoders match extensions without regard to case,
    // unlike the test plug-in.
    for (const char* name : {"a.jpg", "b.JPEG", "c.png", "d.BMP", "e.ppm", "jpeg-named.png"}) {
        QImage image;
        manager.LoadImage(dir.filePath(name), image);
        EXPECT_EQ(image.size(), photo.size()) << name;
        EXPECT_EQ(image.format(), QImage::Format_RGB888) << name;
        // JPEG is lossy, so the pixels are compared by mean difference with some tolerance. The
        // lossless formats pass the same check.
        EXPECT_LT(testing::MeanDifference(image, photo), 4.0) << name;
    }
    // The opaque pictures above arrive as RGB888; this one shows that a picture with transparency
    // keeps its alpha channel instead of being flattened.
    QImage clear(10, 10, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    ASSERT_TRUE(clear.save(dir.filePath("clear.png"), "PNG"));
    QImage image;
    manager.LoadImage(dir.filePath("clear.png"), image);
    EXPECT_TRUE(image.hasAlphaChannel());
}

TEST(BuiltInDecodersTest, BadFilesGiveTheLoadersError) {
    QTemporaryDir dir;
    // LoadPlugins is not called here, since the built-in decoders are there from construction.
    TFileImageManager manager(dir.filePath("no-decoders-here"));
    const QImage photo = PhotoLike(64, 48);
    ASSERT_TRUE(photo.save(dir.filePath("png-named.jpg"), "PNG"));
    const QByteArray jpeg = EncodeJpeg(photo, 90);
    // Half of the bytes leaves a file that begins as a proper JPEG but ends early.
    WriteFile(dir.filePath("cut.jpg"), jpeg.left(jpeg.size() / 2));
    WriteFile(dir.filePath("empty.jpg"), {});
    WriteFile(dir.filePath("empty.png"), {});
    WriteFile(dir.filePath("text.png"), "no picture here");
    WriteFile(dir.filePath("text.gif"), "GIF89a but nothing after");
    // A BMP header claiming 40000 x 40000 pixels.
    QByteArray bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[10] = 54;
    bmp[14] = 40;
    // Width and height are little-endian: 40000 is 0x9C40, so 0x40 goes to the first byte and 0x9C
    // to the next, while the upper two bytes stay zero. The claim is 1.6 billion pixels, far above
    // kMaxPixels (120 million), in a file of 54 bytes.
    for (int at : {18, 22}) {
        bmp[at] = static_cast<char>(40000 & 0xFF);
        bmp[at + 1] = static_cast<char>(40000 >> 8);
    }
    bmp[26] = 1;
    bmp[28] = 24;
    WriteFile(dir.filePath("bomb.bmp"), bmp);
    for (const char* name : {"png-named.jpg", "cut.jpg", "empty.jpg", "empty.png", "text.png",
                             "text.gif", "bomb.bmp"}) {
        // ErrorOf returns "(loaded)" for a success, which does not contain the path, so the check
        // below fails for a file that loads as well as for a message without the name.
        const QString message = ErrorOf(manager, dir.filePath(name));
        EXPECT_TRUE(message.contains(dir.filePath(name))) << name << ": " << message.toStdString();
    }
}

TEST(ImageLoaderTest, ForwardsToTheProcessSource) {
    TImageLoader loader;
    QImage image;
    // Registering nullptr gives the state before a source exists. The object needs a name: an
    // unnamed temporary would be destroyed at the end of its own statement.
    const TImageSourceRegistration none(nullptr);
    try {
        // The file need not exist, because the missing source is reported before the name is used.
        loader.LoadFromFile(QStringLiteral("x.jpg"), image);
        FAIL();
    } catch (const ImageException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("DecoderManager not initialized yet!"));
    }
    QTemporaryDir dir;
    TFileImageManager manager(dir.path());
    // Declared after the manager and so destroyed before it, which keeps the process source from
    // pointing at a manager that is gone.
    const TImageSourceRegistration registration(&manager);
    SaveJpeg(PhotoLike(30, 20), dir.filePath("p.jpg"), 90);
    loader.LoadFromFile(dir.filePath("p.jpg"), image);
    EXPECT_EQ(image.size(), QSize(30, 20));
}

// The wizard's loader: the header's size for a good picture; a picture whose header reads
// but whose data is damaged, or that is no picture at all, is refused.
TEST(FilePictureLoaderTest, SizesGoodPicturesAndRefusesDamagedOnes) {
    QTemporaryDir dir;
    TFileImageManager manager(dir.filePath("no-decoders"));
    const TImageSourceRegistration registration(&manager);
    const QString good = dir.filePath("good.jpg");
    SaveJpeg(PhotoLike(640, 480), good, 90);
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // FF DA is the JPEG marker that starts the scan. The headers with the picture's size come
    // before it, so a cut from here on leaves a readable size without usable pixel data.
    const qsizetype scan = bytes.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(scan, 0);
    // "cut" keeps only the two marker bytes. "noise" keeps 14 bytes, the length of marker and scan
    // header for three colour components, and then has 4000 bytes of FF where the coded data
    // should be.
    struct Case {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"cut.jpg", bytes.left(scan + 2)},                               // nothing after the scan
        {"noise.jpg", bytes.left(scan + 14) + QByteArray(4000, '\xFF')}, // markers, no data
        {"text.jpg", QByteArray("not a picture at all")},
    };
    TFilePictureLoader loader;
    EXPECT_EQ(loader.PictureSize(good), QSize(640, 480));
    for (const Case& c : damaged) {
        QFile out(dir.filePath(c.name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        // Closing writes out buffered bytes before the loader opens the file by name.
        out.close();
        EXPECT_THROW(loader.PictureSize(dir.filePath(c.name)), ImageException) << c.name;
    }
}

// Reduced loads reach the JPEG decoder's DCT scaling through the source; other formats
// (and plug-ins) come at full size, with the full size reported either way.
TEST_F(PluginFolderTest, ReducedLoadsForAShownSize) {
    TFileImageManager manager(m_decoders);
    manager.LoadPlugins();
    const QImage photo = PhotoLike(800, 600);
    const QString jpg = m_dir.filePath("p.jpg");
    const QString png = m_dir.filePath("p.png");
    SaveJpeg(photo, jpg, 90);
    ASSERT_TRUE(photo.save(png, "PNG"));
    const QString tst = Picture("p.tst", "40 30");
    struct Case {
        QString path;
        QSize loaded;
        QSize full;
    };
    // For the JPEG, 1/4 gives 200 x 150, which covers 190 x 100, while 1/8 would give 100 x 75 and
    // fall short in both directions.
    const Case cases[] = {
        {jpg, {200, 150}, {800, 600}}, // 1/4 covers 190 x 100
        {png, {800, 600}, {800, 600}},
        {tst, {40, 30}, {40, 30}},
    };
    {
        // The inner block limits the registration to the loads made through TImageLoader; the last
        // check calls the manager directly.
        const TImageSourceRegistration registration(&manager);
        for (const Case& c : cases) {
            QImage image;
            QSize full;
            TImageLoader().LoadFromFileForSize(c.path, {190, 100}, image, &full);
            EXPECT_EQ(image.size(), c.loaded) << c.path.toStdString();
            EXPECT_EQ(full, c.full) << c.path.toStdString();
        }
    }
    QImage image;
    EXPECT_THROW(manager.LoadImageForSize(m_dir.filePath("gone.jpg"), {10, 10}, image, nullptr),
                 ImageException);
}

} // namespace
} // namespace folivo::resources
