/*
 * Checks the name order on pairs of names and on a short list, then the folder listing on real
 * files in a temporary folder. The pairs call CompareNaturally directly, while the listing test
 * goes through FolderFiles and so covers trimming, filtering and sorting together.
 */
#include "album/folder_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace folivo::album {
namespace {

TEST(FolderFilesTest, NaturalOrderComparesDigitRunsAsNumbersAndIgnoresCase) {
    const struct {
        const char* Before;
        const char* After;
    } cases[] = {
        {"IMG_2.jpg", "IMG_10.jpg"},
        {"img_9.jpg", "IMG_10.jpg"},        // case does not matter...
        {"a.jpg", "B.jpg"},
        {"IMG_10.jpg", "img_10.jpg"},       // ...until it is all that differs
        {"IMG_007.jpg", "IMG_8.jpg"},       // leading zeros ignored
        {"IMG_02.jpg", "IMG_2.jpg"},        // the same number: by the characters
        {"IMG_0.jpg", "IMG_00001.jpg"},
        {"photo", "photo 2"},               // a name before the longer names it starts
        {"holiday.jpg", "holiday2.jpg"},
        {"2 beach.jpg", "beach.jpg"},       // digits before letters
        {"summer_99.jpg", "summer_100000000000000000000.jpg"}, // beyond any integer type
        {"x1y2.jpg", "x1y10.jpg"},
        {"x1y10.jpg", "x2y1.jpg"},
    };
    // Each pair is compared both ways round and the first name with itself, because a sort needs
    // an order that agrees with itself in both directions.
    for (const auto& c : cases) {
        const QString a = QString::fromLatin1(c.Before), b = QString::fromLatin1(c.After);
        EXPECT_LT(CompareNaturally(a, b), 0) << c.Before << " before " << c.After;
        EXPECT_GT(CompareNaturally(b, a), 0) << c.After << " after " << c.Before;
        EXPECT_EQ(CompareNaturally(a, a), 0) << c.Before;
    }
    // Sorting by whole paths would put /a first; by file name the /c entry leads, since 1 is less
    // than 2 and 10.
    QStringList names = {"/b/IMG_10.jpg", "/a/img_2.jpg", "/c/IMG_1.jpg"};
    SortNaturally(names);
    EXPECT_EQ(names, (QStringList{"/c/IMG_1.jpg", "/a/img_2.jpg", "/b/IMG_10.jpg"}))
        << "by the file's name, not its folder";
}

TEST(FolderFilesTest, ListsTheFolderFilesInNaturalOrder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name :
         {"IMG_10.jpg", "IMG_2.jpg", "img_3.JPG", "notes.txt", ".hidden.jpg", "IMG_02.jpg"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The name matches *.jpg, so only the restriction to files can keep this entry out of both
    // lists.
    ASSERT_TRUE(QDir(dir.path()).mkdir("IMG_1.jpg")); // a folder is no file
    const QString at = dir.path() + QLatin1Char('/');
    // The added space must be trimmed, or the path would name another folder. IMG_02 and IMG_2 tie
    // as numbers, so the character 0 before 2 decides.
    EXPECT_EQ(FolderFiles(dir.path() + " "),
              (QStringList{at + "IMG_02.jpg", at + "IMG_2.jpg", at + "img_3.JPG",
                           at + "IMG_10.jpg", at + "notes.txt"}));
    EXPECT_EQ(FolderFiles(dir.path(), {"*.jpg"}),
              (QStringList{at + "IMG_02.jpg", at + "IMG_2.jpg", at + "img_3.JPG",
                           at + "IMG_10.jpg"}))
        << "patterns ignore case";
    EXPECT_TRUE(FolderFiles(dir.filePath("missing")).isEmpty());
}

} // namespace
} // namespace folivo::album
