// A phone's photo (owner, place, XMP, a comment, a motion photo's video after its end) put
// into an album by folivo-cli and shared through all three exports: none of the outputs, the
// program's album database read row by row included, holds any of those details.
#include "album/album_file.h"
#include "album/exe_format.h"
#include "leafdb/file_object.h"
#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"
#include "leafdb/memory_registry.h"
#include "resources/exif_test_support.h"
#include "resources/file_theme_manager.h"
#include "testing/child_process.h"

#include <QDirIterator>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using folivo::resources::testing::TPhotoDetails;

// A file that cannot be opened comes back as empty bytes. The test's last loop fails on empty
// outputs, so a missing export cannot pass for one without details.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the real program as a child process, offscreen so that the test needs no display. A nonzero
// exit code is recorded together with the child's stderr, but does not stop the test.
void Cli(const QStringList& args) {
    folivo::testing::TChildOptions options;
    options.Environment = QProcessEnvironment::systemEnvironment();
    options.Environment.insert("QT_QPA_PLATFORM", "offscreen");
    const auto run = folivo::testing::RunChild(QStringLiteral(FOLIVO_CLI), args, options);
    EXPECT_EQ(run.ExitCode, 0) << args.join(' ').toStdString() << "\n" << run.Err.toStdString();
}

// The rows of the table IMAGE of the album database appended to a program.
QList<QByteArray> ProgramRows(const QByteArray& program) {
    // last() below needs at least kAlbumTrailerSize bytes, so a shorter or unreadable program has
    // to be turned away first.
    if (program.size() < folivo::album::kAlbumTrailerSize) {
        ADD_FAILURE() << "no program";
        return {};
    }
    const auto album = folivo::album::LocateAppendedAlbum(
        QByteArrayView(program).last(folivo::album::kAlbumTrailerSize), program.size());
    if (!album) {
        ADD_FAILURE() << "no album in the program";
        return {};
    }
    // Declared before db and cursor, so it ends after both of them: the database is opened by a
    // name made from this stream.
    folivo::leafdb::TMemoryStream stream;
    const QByteArray database = program.mid(album->Offset, album->Length);
    stream.Bytes().assign(database.begin(), database.end());
    const std::string name = folivo::leafdb::MemoryDatabaseName(stream);
    folivo::leafdb::TLeafDatabase db;
    db.SetMediumType(folivo::leafdb::TLeafDBMediumType::mtMemory);
    db.SetDatabaseName(name);
    db.SetKeepConnection(true);
    db.Open();
    folivo::leafdb::TLeafTable cursor;
    folivo::album::OpenTableOf(cursor, db, folivo::album::kImageTable);
    // The names are gathered first and the cursor is closed before the pictures are read, each by
    // its own name through ReadNamedBlob.
    QStringList names;
    for (cursor.First(); !cursor.Eof(); cursor.Next()) {
        names << QString::fromStdString(
            cursor.FieldByName(folivo::album::kImageNameField).AsString());
    }
    cursor.Close();
    QList<QByteArray> rows;
    for (const QString& row : names) {
        rows << folivo::resources::ReadNamedBlob(name, true, folivo::album::kImageTable, row);
    }
    return rows;
}

TEST(CliPhotoDetails, NoExportCarriesAPhotosDetails) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(320, 240, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // The remainders keep each colour part within 0..255: x 300 and y 100 give 44, 144 and
            // 100.
            picture.setPixelColor(x, y, QColor(x % 256, (x + y) % 256, y % 256));
        }
    }
    const QString photo = dir.filePath("photo.jpg");
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(folivo::resources::testing::PhotoWithDetails(picture));
    // Closing writes out what is still buffered, so the child process started below finds the
    // whole photo.
    file.close();
    const QString album = dir.filePath("album.fvl");
    Cli({"make", album, photo});
    Cli({"export-exe", album, "-o", dir.filePath("album.run")});
    Cli({"export-html", album, "-o", dir.filePath("site")});
    Cli({"export-pdf", album, "-o", dir.filePath("album.pdf"), "--dpi", "72"});

    QList<std::pair<QString, QByteArray>> outputs;
    const QByteArray program = ReadFile(dir.filePath("album.run"));
    // The program is searched twice: here as one run of bytes, and below row by row as its
    // database hands the pictures out.
    outputs.append({"album.run", program});
    int row = 0;
    for (const QByteArray& bytes : ProgramRows(program)) {
        outputs.append({QStringLiteral("album.run row %1").arg(row++), bytes});
    }
    EXPECT_GE(row, 2); // the photo and the theme's pictures at least
    outputs.append({"album.pdf", ReadFile(dir.filePath("album.pdf"))});
    QDirIterator site(dir.filePath("site"), QDir::Files | QDir::Hidden,
                      QDirIterator::Subdirectories);
    while (site.hasNext()) {
        const QString path = site.next();
        outputs.append({path, ReadFile(path)});
    }
    // Guards against a search that passes because there was little to search. The program, two
    // rows and the PDF make four outputs, so with only two rows the site has to bring at least
    // four files.
    EXPECT_GE(outputs.size(), 8);
    for (const auto& [name, bytes] : outputs) {
        EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
        for (const QByteArray& detail : TPhotoDetails::All()) {
            EXPECT_FALSE(bytes.contains(detail)) << name.toStdString() << ": " << detail.data();
        }
    }
}

} // namespace
