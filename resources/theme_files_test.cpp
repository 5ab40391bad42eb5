/*
 * Tests the two ways theme pictures reach TTheme: theme files in folders, and the IMAGE table of
 * an album database. The file tests write themes with SaveThemeFile into a temporary folder, scan
 * it with TFileThemeManager2 and check listing, lookup and error texts, in English and through a
 * language filter. The database test builds its table in memory and reads it back through the
 * image, theme and mask managers. Where a manager feeds a TTheme, it is registered as the
 * process's source first.
 */
#include "lang/test_filter.h"
#include "leafdb/file_object.h"
#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"
#include "leafdb/memory_registry.h"
#include "resources/db_resource_managers.h"
#include "resources/file_theme_manager.h"
#include "resources/image_error.h"
#include "resources/jpeg_codec.h"
#include "resources/source_registration.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace folivo::resources;
namespace lf = folivo::leafdb;
using folivo::album::TPageKind;

namespace {

// The default 40 x 50 differs from TTheme's 10 x 10 white fallback, so the tests can tell a loaded
// picture from a missing one by its size alone.
QByteArray Jpeg(QColor colour, int w = 40, int h = 50) {
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(colour);
    return EncodeJpeg(img, 90);
}

QByteArray Bmp(QColor colour) {
    QImage img(8, 8, QImage::Format_RGB888);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "BMP");
    return bytes;
}

const QString kOtherId = "{11111111-2222-3333-4444-555555555555}";

// Each test gets a fixture of its own and with it an empty themes folder, which QTemporaryDir
// removes at the end.
class ThemeFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        themesDir = dir.filePath("themes");
        QDir().mkpath(themesDir);
    }
    QTemporaryDir dir;
    QString themesDir;
};

TEST_F(ThemeFilesTest, TheBuilderWritesAThemeTheEditorListsAndLoads) {
    SaveThemeFile(themesDir + "/paper.fvt", "Paper", kDefaultThemeId,
                  {{"FCover", Jpeg(Qt::red)},
                   {"BCover", Jpeg(Qt::blue)},
                   {"LPage", Jpeg(Qt::green)},
                   {"RPage", Jpeg(Qt::yellow)}}); // no EPage
    // Saved without an extension on purpose: the scan is expected to pick this file up as well.
    SaveThemeFile(themesDir + "/night", "Night", kOtherId, {{"FCover", Jpeg(Qt::black)}});

    TFileThemeManager2 themes(themesDir);
    QStringList progress;
    themes.OnProgress = [&](const QString& text, int pause) {
        // Text and pause are joined into one string, so a single list comparison checks both.
        progress << text + "/" + QString::number(pause);
    };
    themes.LoadThemes();
    // Sorted because the order in which the folder is scanned is not part of what is tested.
    progress.sort();
    EXPECT_EQ(progress, QStringList({"Loading night/5", "Loading paper.fvt/5"}));
    std::vector<const TThemeInfo*> list;
    themes.GetThemeList(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(themes.FindThemeFile(kDefaultThemeId), themesDir + "/paper.fvt");
    // Three outcomes are kept apart: an empty id and a well-formed but unknown id both give an
    // empty path, while malformed text throws.
    EXPECT_EQ(themes.FindThemeFile(""), "");
    EXPECT_EQ(themes.FindThemeFile("{99999999-2222-3333-4444-555555555555}"), "");
    EXPECT_THROW(themes.FindThemeFile("not a guid"), ThemeException);

    QImage cover;
    themes.LoadThemeImage(kDefaultThemeId, "fcover", cover); // names ignore case
    EXPECT_EQ(cover.size(), QSize(40, 50));
    // JPEG is lossy, so the red is compared with a threshold and not with exactly 255.
    EXPECT_GT(cover.pixelColor(20, 20).red(), 200);
    try {
        themes.LoadThemeImage(kDefaultThemeId, "EPage", cover);
        FAIL();
    } catch (const ThemeException& e) {
        EXPECT_EQ(e.Message(), "Can not locate theme image [EPage]!");
    }
    // An unknown id leads to an empty file name, hence the empty brackets in the message.
    try {
        themes.LoadThemeImage("{99999999-2222-3333-4444-555555555555}", "FCover", cover);
        FAIL();
    } catch (const ThemeException& e) {
        EXPECT_EQ(e.Message(), "Theme file [] not exists!");
    }

    // Declared after themes and so destroyed before it; the registered manager outlives its
    // registration.
    const TThemeSourceRegistration registration(&themes);
    TTheme theme;
    theme.LoadTheme(kDefaultThemeId);
    EXPECT_EQ(theme.Picture(TPageKind::pkRightPage).size(), QSize(40, 50));
    EXPECT_EQ(theme.Picture(TPageKind::pkEmptyPage).size(), QSize(10, 10)); // white
}

// The user's own themes are listed after the installed ones; a missing folder has none.
TEST_F(ThemeFilesTest, TheUsersThemesFollowTheInstalledOnes) {
    QTemporaryDir user;
    SaveThemeFile(themesDir + "/paper.fvt", "Paper", kDefaultThemeId, {{"FCover", Jpeg(Qt::red)}});
    SaveThemeFile(user.filePath("night.fvt"), "Night", kOtherId, {{"FCover", Jpeg(Qt::black)}});
    TFileThemeManager2 themes(themesDir, user.path());
    themes.LoadThemes();
    std::vector<const TThemeInfo*> list;
    themes.GetThemeList(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Name, "Paper");
    EXPECT_EQ(themes.FindThemeFile(kOtherId), user.filePath("night.fvt"));
    // The list still holds the two entries from above. A size of 1 afterwards shows both that the
    // missing folder adds nothing and that GetThemeList replaces the contents instead of
    // appending.
    TFileThemeManager2 installedOnly(themesDir, user.filePath("missing"));
    installedOnly.LoadThemes();
    installedOnly.GetThemeList(list);
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(ThemeFilesTest, ABadFileInTheFolderStopsTheScanWithItsName) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    const Case cases[] = {
        {"garbage.fvt",
         [](const QString& p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write("this is not a database");
         }},
        {"noid.fvt", [](const QString& p) { SaveThemeFile(p, "x", kDefaultThemeId, {}); }},
    };
    for (const Case& c : cases) {
        // Emptied for each case, because a bad file left over from the previous one would stop the
        // scan under the wrong name.
        QDir(themesDir).removeRecursively();
        QDir().mkpath(themesDir);
        const QString path = themesDir + "/" + c.name;
        c.make(path);
        // SaveThemeFile refuses a malformed id, as the last check of this test shows, so the file
        // is written with a good one and its ID row in PROPERTIES is overwritten afterwards. The
        // table goes out of scope before the manager scans the folder.
        if (QString(c.name) == "noid.fvt") { // damage the id after writing
            lf::TLeafTable t;
            t.SetDatabaseName(path.toStdString());
            t.SetTableName("PROPERTIES");
            t.Open();
            ASSERT_TRUE(t.Locate("NAME", {lf::TLeafValue(std::string("ID"))}, 0));
            t.Edit();
            t.FieldByName("VALUE").SetAsString("{not-a-guid}");
            t.Post();
        }
        TFileThemeManager2 themes(themesDir);
        try {
            themes.LoadThemes();
            FAIL() << c.name;
        } catch (const ThemeException& e) {
            EXPECT_EQ(e.Message(), "Error when load theme file [" + path + "] !");
        }
    }
    EXPECT_THROW(SaveThemeFile(themesDir + "/x", "x", "nope", {}), ThemeException);
}

// The errors a user sees come in the user's language, with the file name filled in.
TEST_F(ThemeFilesTest, LoadErrorsFollowTheLanguage) {
    const QString path = themesDir + "/garbage.fvt";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database");
    // Closed by hand because f lives until the end of the test, and the bytes have to be on disk
    // before the scan.
    f.close();
    folivo::lang::testing::TestFilter german;
    // Messages are keyed by class and message name; %s receives the file path or the rejected id.
    german.Messages["TFileThemeManager2/LoadThemeError"] =
        "Fehler beim Laden der Designdatei [%s]!";
    german.Messages["TFileThemeManager2/InvalidThemeId"] = "„%s“ ist keine gültige Design-ID";
    folivo::lang::TxlmSystem& system = folivo::lang::TxlmSystem::Instance();
    ASSERT_EQ(system.Filter(), nullptr);
    system.SetFilter(&german);
    TFileThemeManager2 themes(themesDir);
    try {
        themes.LoadThemes();
        // ADD_FAILURE lets the test run on, where FAIL would return at once and skip the reset of
        // the filter at the end.
        ADD_FAILURE();
    } catch (const ThemeException& e) {
        EXPECT_EQ(e.Message(), "Fehler beim Laden der Designdatei [" + path + "]!");
    }
    try {
        SaveThemeFile(themesDir + "/x", "x", "nope", {});
        ADD_FAILURE();
    } catch (const ThemeException& e) {
        EXPECT_EQ(e.Message(), "„nope“ ist keine gültige Design-ID");
    }
    // The filter is a local object, so the process-wide system must let go of it before the test
    // returns.
    system.SetFilter(nullptr);
}

// An exported album's IMAGE table in memory, read by the player's three sources.
TEST(DBResourceManagers, ReadPicturesThemeAndMasksFromTheAlbumDatabase) {
    lf::TMemoryStream stream;
    lf::TLeafDatabase db;
    db.SetMediumType(lf::TLeafDBMediumType::mtMemory);
    // The name is made from the stream; the database and the table below both use it to reach the
    // same memory.
    const std::string name = lf::MemoryDatabaseName(stream);
    db.SetDatabaseName(name);
    ASSERT_TRUE(db.CreateDatabase(name));
    lf::TLeafFieldDefs fields(2);
    lf::MakeFieldItem("NAME", lf::TFieldType::ftString, 255, fields[0]);
    lf::MakeFieldItem("VALUE", lf::TFieldType::ftBlob, 0, fields[1]);
    ASSERT_TRUE(db.CreateTable("IMAGE", fields));
    {
        lf::TLeafTable t;
        t.SetMediumType(lf::TLeafDBMediumType::mtMemory);
        t.SetDatabaseName(name);
        t.SetTableName("IMAGE");
        t.Open();
        // Row names tell the kinds of picture apart: a leading * marks a theme picture, *M_ a
        // mask, and an album photo is stored under its path.
        const std::pair<const char*, QByteArray> rows[] = {
            {"*FCover", Jpeg(Qt::red)},
            {"*LPage", Jpeg(Qt::green)},
            {"/photos/Beach.JPG", Jpeg(Qt::blue, 800, 600)},
            {"*M_Oval", Bmp(Qt::white)}};
        for (const auto& [row, bytes] : rows) {
            t.Append();
            t.FieldByName("NAME").SetAsString(row);
            t.FieldByName("VALUE").SetAsBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
            t.Post();
        }
    }

    TDBImageManager images;
    images.SetDatabase(db);
    QImage img;
    QSize full;
    // The path differs from the stored one in case and is still found. 800 x 600 fits the wanted
    // 200 x 150 at exactly a quarter, while full reports the size before reduction.
    images.LoadImageForSize("/photos/beach.jpg", QSize(200, 150), img, &full);
    EXPECT_EQ(full, QSize(800, 600));
    EXPECT_EQ(img.size(), QSize(200, 150)); // decoded at a quarter
    try {
        images.LoadImage("/photos/none.jpg", img);
        FAIL();
    } catch (const ImageException& e) {
        EXPECT_EQ(e.Message(), "Can not locate image '/photos/none.jpg'!");
    }

    TDBThemeManager themes;
    themes.SetDatabase(db);
    {
        const TThemeSourceRegistration registration(&themes);
        TTheme theme;
        theme.LoadTheme("");
        EXPECT_EQ(theme.Picture(TPageKind::pkFrontCover).size(), QSize(40, 50));
        EXPECT_EQ(theme.Picture(TPageKind::pkRightPage).size(), QSize(10, 10)); // no *RPage
    }
    try {
        themes.LoadThemeImage("", "RPage", img);
        FAIL();
    } catch (const ThemeException& e) {
        EXPECT_EQ(e.Message(), "Can not locate theme image 'RPage'!");
    }
    std::vector<const TThemeInfo*> list;
    // The album database source cannot list themes; it raises instead of returning an empty list.
    // The mask manager below does the same.
    EXPECT_THROW(themes.GetThemeList(list), ThemeException);

    TDBMaskManager masks;
    masks.SetDatabase(db);
    // Finds the row *M_Oval: the manager adds the prefix and ignores case. Its 8 x 8 size comes
    // from Bmp.
    masks.LoadMask("oval", img);
    EXPECT_EQ(img.size(), QSize(8, 8));
    EXPECT_THROW(masks.LoadMask("Heart", img), MaskException);
    QStringList names;
    EXPECT_THROW(masks.GetMaskList(names), MaskException);
}

} // namespace
