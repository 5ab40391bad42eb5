// album_bench's lines for packed and protected albums, on an album of one 12-megapixel JPEG
// per page (200 photos, about 4 MB each):
//
//   album-pack             packing the album (every photo's bytes into the album file, the
//                          save synced and renamed into place) against cp copying the same
//                          files into a folder and sync flushing them and the folder (sh, cp
//                          and sync's start-up, timed on an empty file, subtracted). Before
//                          each run the photos are dropped from the page cache; both sides
//                          write new files.
//   album-open-protected   opening the packed, protected album and reading every packed photo
//                          (what showing or exporting every page reads), the key derivation
//                          (Argon2id, timed on its own each run) left out, against the same
//                          album packed but not protected. Each open starts cold.
//   album-save-protected   saving the opened protected album (the pack copied from the old
//                          file, encrypted) against saving the same unprotected packed album.
#include "bench/album_pack_bench.h"

#include "album/album_manager.h"
#include "album/answering_dialogs.h"
#include "album/path_macro.h"
#include "album/rd_page.h"
#include "album/regular_file.h"
#include "album/sealed_file.h"
#include "bench/bench_support.h"
#include "leafdb/file_object.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace folivo::bench {

namespace {

using folivo::album::TAlbumManager;

const std::string kBench = "album_bench";
const QString kPassword = QStringLiteral("bench password");

void BuildPhotoAlbum(TAlbumManager& album, const QStringList& photos) {
    album.NewAlbum();
    for (int i = 0; i < photos.size(); ++i) {
        album::TRdPage* page = album.InsertPage(album.PageCount() - 1);
        page->AddImageFile(photos[i], 4000, 3000, album::kNoLink);
    }
}

// sh -c 'cp ... && sync ...' copying files into target and flushing them and the folder.
TCommand CopyAndSync(const QStringList& files, const QString& target) {
    QStringList args{QStringLiteral("-c"),
                     QStringLiteral("cp -- \"$@\" \"$0\" && sync -- \"$0\"/* \"$0\""), target};
    args += files;
    return {RequirePeer(kBench, QStringLiteral("sh"), "dash"), args};
}

double PackOnce(const QStringList& photos, const QString& file) {
    TAlbumManager album;
    BuildPhotoAlbum(album, photos);
    QFile::remove(file);
    DropFromPageCache(kBench, photos);
    const auto start = TClock::now();
    album.PackTo(file);
    const double ms = MsSince(start);
    if (album.LastPack().Packed.size() != photos.size())
        Fail(kBench, "the pack left photos out");
    return ms;
}

double CopyOnce(const QStringList& photos, const QString& folder, double startup) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    DropFromPageCache(kBench, photos);
    return TimeCommands(kBench, {CopyAndSync(photos, folder)}) - startup;
}

void BenchPack(int runs, const QStringList& photos, const QString& folder) {
    RequirePeer(kBench, QStringLiteral("cp"), "coreutils");
    RequirePeer(kBench, QStringLiteral("sync"), "coreutils");
    const QString empty = folder + QStringLiteral("empty");
    QFile(empty).open(QIODevice::WriteOnly);
    const QString startupFolder = folder + QStringLiteral("startup");
    QDir().mkpath(startupFolder);
    const double startup = Median({TimeCommands(kBench, {CopyAndSync({empty}, startupFolder)}),
                                   TimeCommands(kBench, {CopyAndSync({empty}, startupFolder)}),
                                   TimeCommands(kBench, {CopyAndSync({empty}, startupFolder)})});
    const auto [ours, cp] = MedianTakingTurns(
        runs, [&] { return PackOnce(photos, folder + QStringLiteral("packed.fvl")); },
        [&] { return CopyOnce(photos, folder + QStringLiteral("copy"), startup); });
    QDir(folder + QStringLiteral("copy")).removeRecursively();
    PrintComparison("album-pack", ours, "cp", cp, "ms");
}

// Opens file (the password asked through dialogs) and reads every packed file; returns the
// milliseconds, less derive's time when the file is protected.
double OpenAndRead(const QString& file, bool isProtected) {
    DropFromPageCache(kBench, {file});
    double derive = 0;
    if (isProtected) {
        // The same derivation the open does, timed on its own and left out.
        auto disk = leafdb::TDiskFile::Open(file.toStdString(), leafdb::TDiskFile::TMode::ReadOnly);
        const album::TSealHeaderInfo header = album::ReadSealHeader(*disk);
        const QByteArray password = kPassword.toUtf8();
        const auto start = TClock::now();
        (void)album::TSealKey::Derive(std::string_view(password.constData(), password.size()),
                                      header.Cost, header.Salt);
        derive = MsSince(start);
    }
    album::TAnsweringDialogs dialogs(kPassword);
    TAlbumManager album;
    album.SetDialogs(&dialogs);
    const auto start = TClock::now();
    album.LoadFromFile(file);
    qint64 bytes = 0;
    for (const QString& path : album.Pack()->Paths())
        bytes += album::ReadRegularFile(path, qint64(1) << 30).value_or(QByteArray()).size();
    const double ms = MsSince(start) - derive;
    if (bytes == 0)
        Fail(kBench, "the packed photos could not be read");
    return ms;
}

double SaveOnce(TAlbumManager& album, const QString& file) {
    DropFromPageCache(kBench, {file});
    const auto start = TClock::now();
    album.SaveToFile(file);
    return MsSince(start);
}

void BenchProtected(int runs, const QStringList& photos, const QString& folder) {
    const QString plain = folder + QStringLiteral("plain.fvl");
    const QString sealed = folder + QStringLiteral("sealed.fvl");
    {
        TAlbumManager album;
        BuildPhotoAlbum(album, photos);
        album.PackTo(plain);
        album.Properties().SetPassword(kPassword);
        album.SaveToFile(sealed);
    }
    const auto [oursOpen, plainOpen] =
        MedianTakingTurns(runs, [&] { return OpenAndRead(sealed, true); },
                          [&] { return OpenAndRead(plain, false); });
    PrintComparison("album-open-protected", oursOpen, "packed", plainOpen, "ms");

    album::TAnsweringDialogs dialogs(kPassword);
    TAlbumManager ours, theirs;
    ours.SetDialogs(&dialogs);
    ours.LoadFromFile(sealed);
    theirs.LoadFromFile(plain);
    const auto [oursSave, plainSave] = MedianTakingTurns(
        runs, [&] { return SaveOnce(ours, sealed); }, [&] { return SaveOnce(theirs, plain); });
    PrintComparison("album-save-protected", oursSave, "packed", plainSave, "ms");
}

} // namespace

void RunPackBenchmarks(int runs, const QString& folder, int photos) {
    const QString photoFolder = folder + QStringLiteral("photos");
    QDir().mkpath(photoFolder);
    const QStringList files =
        WriteStripedPhotos(photoFolder, SyntheticPhoto(4000, 3000, 7), photos);
    std::printf("packed albums: %d photos of 4000 x 3000; medians of %d runs\n", photos, runs);
    std::fflush(stdout);
    BenchPack(runs, files, folder);
    BenchProtected(runs, files, folder);
}

} // namespace folivo::bench
