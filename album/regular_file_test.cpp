/*
 * Checks which paths the file-opening functions accept, using a temporary folder with a real file,
 * a FIFO, a folder and links. The same table drives OpenRegularFile, ReadRegularFile and
 * IsRegularFile, so the three must agree on each path. No album pack is opened here, so the names
 * are looked up on the disk.
 */
#include "album/regular_file.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace folivo::album {
namespace {

// What an album may name instead of a picture: each is refused at once. A FIFO without a
// writer would block the reader for ever, so a hang here ends in the test's time limit.
TEST(RegularFile, OpensRegularFilesAndLinksToThemRefusesEverythingElse) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString photo = dir.filePath("photo.jpg");
    {
        // The inner scope closes the file, so its bytes are written out before anything reads
        // them.
        QFile file(photo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("picture");
    }
    const QString fifo = dir.filePath("fifo.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.jpg"));
    ASSERT_TRUE(QFile::link(photo, dir.filePath("linked.jpg")));
    ASSERT_TRUE(QFile::link(fifo, dir.filePath("linked-fifo.jpg")));
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.jpg")));

    const struct {
        QString path;
        const char* why; // nullptr: opened
    } cases[] = {
        {photo, nullptr},
        {dir.filePath("linked.jpg"), nullptr},
        {fifo, "not a regular file"},
        {dir.filePath("linked-fifo.jpg"), "not a regular file"},
        {dir.filePath("folder.jpg"), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {dir.filePath("zero.jpg"), "not a regular file"},
        {dir.filePath("missing.jpg"), "No such file or directory"},
        {QString(), "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString why;
        // Both calls write to the same why; on refusal the text compared below is the one left by
        // the later read.
        const std::unique_ptr<QFile> file = OpenRegularFile(c.path, &why);
        const std::optional<QByteArray> bytes = ReadRegularFile(c.path, 100, &why);
        EXPECT_EQ(IsRegularFile(c.path), c.why == nullptr);
        if (c.why == nullptr) {
            ASSERT_TRUE(file);
            EXPECT_EQ(file->readAll(), "picture");
            EXPECT_EQ(bytes, QByteArray("picture"));
        } else {
            EXPECT_FALSE(file);
            EXPECT_FALSE(bytes);
            EXPECT_EQ(why, c.why);
        }
    }
    QString why;
    // "picture" has 7 bytes: a limit of 6 refuses it and a limit of 7 lets it through, so maxBytes
    // itself is still allowed.
    EXPECT_FALSE(ReadRegularFile(photo, 6, &why));
    EXPECT_EQ(why, "too large");
    EXPECT_EQ(ReadRegularFile(photo, 7), QByteArray("picture"));
}

} // namespace
} // namespace folivo::album
