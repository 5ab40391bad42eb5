// A packed album carries the files it names inside its own file, so that it opens with every
// picture on any computer: image items' pictures, masks named by path, page and album
// backgrounds, media items' sounds, the page-turn sound and the music. They live in a fourth
// table of the album file:
//
//   PACK  NAME ftString(500), VALUE ftBlob
//
// NAME is the file's path as the album's rows write it ("<$USERHOME>rest" inside the album's
// folder, "<$APPHOME>rest" inside the program's, else the full path), so the album finds its
// files under the names its items hold wherever it is copied; VALUE is the file's bytes,
// unchanged unless the pack was made with pictures fitted to a size (then a JPEG). An album
// without the table is an ordinary one and its file keeps the described layout byte for byte.
//
// While an album is open, its pack is the first place every reader of album files looks
// (regular_file.h): the pictures shown, exported, printed, and the sounds played are the
// packed ones even where the original files exist, so what was packed is what the album
// shows. Files the album names that the pack lacks (added since) are read from the disk, and
// go into the pack with the next save of a packed album.
//
// Threading: Read and Contains from any thread (reads are serialised); the rest on one.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace folivo::leafdb {
class TLeafDatabase;
class TLeafFile;
class TLeafTable;
} // namespace folivo::leafdb

namespace folivo::album {

class TSealKey;

inline constexpr char kPackTable[] = "PACK";
inline constexpr char kPackNameField[] = "NAME";
inline constexpr char kPackValueField[] = "VALUE";
inline constexpr int kPackNameSize = 500;

// The largest file a pack takes (the engine's largest blob); larger ones stay outside.
qint64 MaxPackedFileBytes();
// The most a pack holds in all: the album file's format addresses 2 GiB, and the rows and
// the engine's own tables need room beside the pack.
qint64 MaxPackBytes();

class TAlbumPack {
public:
    // The pack of an album file opened through file (a disk file or a sealed one), which the
    // pack keeps open and reads from for as long as it lives: the album file may be saved
    // over meanwhile. albumFolder: the folder the album file is in ("/..." ending in "/"),
    // to turn stored names into paths. Throws the engine's LeafDBException when the table
    // cannot be read; null when the file has no PACK table.
    static std::shared_ptr<TAlbumPack> Open(std::unique_ptr<folivo::leafdb::TLeafFile> file,
                                            const QString& albumFolder);
    ~TAlbumPack();
    TAlbumPack(const TAlbumPack&) = delete;
    TAlbumPack& operator=(const TAlbumPack&) = delete;

    // Whether the pack holds the file at path (a full path, as items hold it).
    bool Contains(const QString& path) const;
    // The packed bytes of path; nothing when the pack lacks it or it cannot be read (a
    // damaged file is reported by the engine's exception).
    std::optional<QByteArray> Read(const QString& path) const;
    // Every packed path, in name order.
    QStringList Paths() const;
    // The file's bytes on the disk win from now on (a picture retouched in place).
    void Forget(const QString& path);

private:
    TAlbumPack() = default;
    mutable std::mutex m_lock;
    std::unique_ptr<folivo::leafdb::TLeafFile> m_file;
    std::unique_ptr<folivo::leafdb::TLeafDatabase> m_database;
    std::unique_ptr<folivo::leafdb::TLeafTable> m_cursor;
    std::map<QString, int> m_rows; // full path -> record number
};

// The pack of the album file at path, opened on its own (sealed under key when given); null
// when the file has none. Throws what opening the file throws.
std::shared_ptr<TAlbumPack> OpenPackOf(const QString& path, const TSealKey* key);

// Writes bytes as a new file called fileName (its folder part and anything a file name
// cannot hold dropped) into folder: the name as it is, else "name (2).ext", ... A file of
// that name with the same bytes is taken as it is; nothing is ever written over, and a
// symbolic link in the way is never followed. The file is flushed to the disk. Returns its
// path; throws AlbumManagerException "CannotWriteFile" with the system's reason.
QString WriteNewFile(const QString& folder, const QString& fileName, const QByteArray& bytes);

// What goes into a pack being written.
struct TPackOptions {
    // For pictures only (not masks or sounds): bytes fitted to a size (a JPEG), or nothing
    // to keep the file as it is. Unset: every file keeps its bytes.
    std::function<std::optional<QByteArray>(const QString& path, const QByteArray& bytes)> Fit;
    // Called before each file with its path and the share done (0..100).
    std::function<void(const QString& path, int percent)> OnProgress;
};

struct TPackFile {
    QString Path;
    bool Picture = false; // may be fitted
};

struct TPackResult {
    QStringList Packed;  // in the pack now
    QStringList Missing; // neither in the old pack nor on the disk
    QStringList TooLarge;
    qint64 Bytes = 0;
};

// Creates the PACK table in database (an album file being saved into albumFolder) and fills
// it with the bytes of files: from previous when it holds a file, else from the disk.
// Unreadable files are left out and listed. Throws AlbumManagerException "PackTooLarge" when
// the files together pass MaxPackBytes (nothing is half-written then: the save fails whole).
TPackResult WritePack(folivo::leafdb::TLeafDatabase& database, const QString& albumFolder,
                      const std::vector<TPackFile>& files, const TAlbumPack* previous,
                      const TPackOptions& options);

// The pack every reader of album files looks in first (regular_file.h); null for none.
// The album manager sets it when it opens or saves a packed album, and clears it.
void SetOpenPack(std::shared_ptr<const TAlbumPack> pack);
std::shared_ptr<const TAlbumPack> OpenPack();

} // namespace folivo::album
