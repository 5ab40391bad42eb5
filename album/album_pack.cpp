/*
 * Stores an album's files as rows of a database table and gives their bytes back by path.
 * WritePack fills the table during a save, taking bytes from the previous pack first and from disk
 * otherwise. TAlbumPack::Open later indexes the stored names once, and reads then fetch single
 * rows under the pack's lock. One slot for the whole process holds the pack in use, and
 * WriteNewFile puts bytes back on disk without replacing what is there. Names are encoded against
 * the album's folder on writing and expanded against it on opening.
 */
#include "album/album_pack.h"

#include "album/album_file.h"
#include "album/album_types.h"
#include "album/path_macro.h"
#include "album/regular_file.h"
#include "lang/xlm_system.h"
#include "leafdb/data_process.h"
#include "leafdb/file_object.h"
#include "leafdb/format.h"
#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <unistd.h>
#include <set>

namespace folivo::album {

namespace lf = folivo::leafdb;

qint64 MaxPackedFileBytes() {
    return qint64(lf::kMaxBlobBytes);
}

qint64 MaxPackBytes() {
    // Holds back 256 MB of the largest database file for everything that is not packed bytes.
    return lf::kMaxFileSize - (qint64(256) << 20);
}

namespace {

// Each pack reads through a database of its own, named apart from every album file.
std::string UniqueDatabaseName(const std::string& fileName) {
    // Atomic, so packs opened at once on different threads still get different names, such as
    // "<pack 1> ..." and "<pack 2> ...".
    static std::atomic<unsigned> counter{0};
    return "<pack " + std::to_string(++counter) + "> " + fileName;
}

} // namespace

std::shared_ptr<TAlbumPack> TAlbumPack::Open(std::unique_ptr<lf::TLeafFile> file,
                                             const QString& albumFolder) {
    std::shared_ptr<TAlbumPack> pack(new TAlbumPack());
    pack->m_file = std::move(file);
    const std::string name = UniqueDatabaseName(pack->m_file->Name());
    pack->m_database = std::make_unique<lf::TLeafDatabase>();
    lf::TLeafDatabase& database = *pack->m_database;
    database.SetMediumType(lf::TLeafDBMediumType::mtDisk);
    database.SetDatabaseName(name);
    database.SetFileName(name);
    database.SetReadOnly(true);
    database.SetKeepConnection(true);
    // Must come before Open: the database name is made up, so the bytes have to come from this
    // file object. The pack owns the file, and the database gets a plain pointer.
    database.SetFileObject(pack->m_file.get());
    database.Open();
    if (database.TableStore(kPackTable) == nullptr)
        return nullptr;
    pack->m_cursor = std::make_unique<lf::TLeafTable>();
    lf::TLeafTable& cursor = *pack->m_cursor;
    OpenTableOf(cursor, database, kPackTable);
    lf::TLeafField& key = cursor.FieldByName(kPackNameField);
    // One pass maps each path to its record number; the cursor then stays open for Read to
    // reposition.
    for (cursor.First(); !cursor.Eof(); cursor.Next()) {
        const QString path = ExpandPath(QString::fromStdString(key.AsString()), albumFolder);
        pack->m_rows.emplace(path, cursor.RecNo()); // the first of equal names wins
    }
    return pack;
}

TAlbumPack::~TAlbumPack() {
    m_cursor.reset();
    m_database.reset(); // before the file it reads
}

bool TAlbumPack::Contains(const QString& path) const {
    const std::lock_guard lock(m_lock);
    return m_rows.count(path) != 0;
}

std::optional<QByteArray> TAlbumPack::Read(const QString& path) const {
    // Needed although the method is const, because reading moves the one shared cursor. A packed
    // empty file gives an empty array, while an unknown path gives no value.
    const std::lock_guard lock(m_lock);
    const auto row = m_rows.find(path);
    if (row == m_rows.end())
        return std::nullopt;
    m_cursor->SetRecNo(row->second);
    const std::vector<uint8_t> bytes = m_cursor->FieldByName(kPackValueField).AsBytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

QStringList TAlbumPack::Paths() const {
    const std::lock_guard lock(m_lock);
    QStringList paths;
    for (const auto& row : m_rows)
        paths << row.first;
    return paths;
}

void TAlbumPack::Forget(const QString& path) {
    const std::lock_guard lock(m_lock);
    // The stored row stays in the file; dropping it from the map is enough for Read and Contains
    // to miss it.
    m_rows.erase(path);
}

namespace {

// The bytes a file goes into the pack with; nothing when it cannot be had.
std::optional<QByteArray> PackBytes(const TPackFile& file, const TAlbumPack* previous,
                                    const TPackOptions& options, TPackResult& result) {
    std::optional<QByteArray> bytes;
    // Asking the old pack first keeps a file in the album even after it has gone from disk.
    if (previous != nullptr)
        bytes = previous->Read(file.Path);
    if (!bytes) {
        QString why;
        bytes = ReadFileOnDisk(file.Path, MaxPackedFileBytes(), &why);
        if (!bytes) {
            (why == kFileTooLarge ? result.TooLarge : result.Missing) << file.Path;
            return std::nullopt;
        }
    }
    // Fitting also applies to bytes from the previous pack; when it returns nothing, the bytes
    // stay as they were.
    if (file.Picture && options.Fit) {
        if (std::optional<QByteArray> fitted = options.Fit(file.Path, *bytes))
            bytes = std::move(fitted);
    }
    return bytes;
}

[[noreturn]] void RaisePackTooLarge() {
    throw AlbumManagerException(lang::XlmFormat(
        XLM_MSG("TAlbumPack", "PackTooLarge",
                "The album's files together are larger than an album file can hold (%d MB). "
                "Pack fewer files, or fit the pictures to a smaller size."),
        {int(MaxPackBytes() >> 20)}));
}

} // namespace

TPackResult WritePack(lf::TLeafDatabase& database, const QString& albumFolder,
                      const std::vector<TPackFile>& files, const TAlbumPack* previous,
                      const TPackOptions& options) {
    database.CreateTable(kPackTable, PackFieldDefs());
    lf::TLeafBatch batch(database);
    lf::TLeafTable cursor;
    OpenTableOf(cursor, database, kPackTable);
    lf::TLeafField& name = cursor.FieldByName(kPackNameField);
    lf::TLeafField& value = cursor.FieldByName(kPackValueField);
    TPackResult result;
    std::set<QString> written;
    const std::size_t n = files.size();
    for (std::size_t i = 0; i < n; ++i) {
        const TPackFile& file = files[i];
        // The length limit counts UTF-8 bytes of the encoded name, not characters. A path listed
        // twice is stored once, because the set refuses the second insert.
        const QString key = EncodePath(file.Path, albumFolder);
        // A name the field cannot hold whole could never be found again.
        if (file.Path.isEmpty() || key.toUtf8().size() > kPackNameSize ||
            !written.insert(file.Path).second)
            continue;
        if (options.OnProgress)
            options.OnProgress(file.Path, int(i * 100 / n));
        std::optional<QByteArray> bytes = PackBytes(file, previous, options, result);
        if (!bytes)
            continue;
        // The sum uses sizes after fitting and is checked before the row is added; going over the
        // limit throws, so Commit is not reached.
        result.Bytes += bytes->size();
        if (result.Bytes > MaxPackBytes())
            RaisePackTooLarge();
        cursor.Append();
        name.SetAsString(key.toStdString());
        value.SetAsBytes(std::vector<uint8_t>(bytes->begin(), bytes->end()));
        cursor.Post();
        result.Packed << file.Path;
    }
    // The cursor is closed before the batch it wrote through is committed.
    cursor.Close();
    batch.Commit();
    return result;
}

namespace {

std::mutex& OpenPackLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<const TAlbumPack>& OpenPackSlot() {
    static std::shared_ptr<const TAlbumPack> pack;
    return pack;
}

} // namespace

void SetOpenPack(std::shared_ptr<const TAlbumPack> pack) {
    const std::lock_guard lock(OpenPackLock());
    // If the slot held the last reference, the old pack is destroyed here under the lock, so its
    // destructor must not call OpenPack or SetOpenPack.
    OpenPackSlot() = std::move(pack);
}

std::shared_ptr<const TAlbumPack> OpenPack() {
    const std::lock_guard lock(OpenPackLock());
    // Returns a shared copy, so a reader's pack stays alive even if the slot changes meanwhile.
    return OpenPackSlot();
}

namespace {

// A file name as the folder can take it: no folder part, no control characters, not "." or
// "..", at most 200 bytes; "file" when nothing is left.
QString SafeFileName(const QString& fileName) {
    QString name = ExtractFileName(fileName);
    name.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    // Measured in bytes but cut by character: 150 two-byte letters shrink to 100.
    while (name.toUtf8().size() > 200)
        name.chop(1);
    // Checked after the clean-up, which can itself leave an empty name or dots.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("file");
    return name;
}

// The n-th choice of name: "name.ext", "name (2).ext", ...
QString Candidate(const QString& name, int n) {
    if (n == 1)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString suffix = QStringLiteral(" (%1)").arg(n);
    // A dot at the very start does not mark an extension: ".notes" becomes ".notes (2)", while
    // "a.tar.gz" becomes "a.tar (2).gz".
    return dot > 0 ? name.left(dot) + suffix + name.mid(dot) : name + suffix;
}

bool HoldsBytes(const QString& path, const QByteArray& bytes) {
    // The expected size is the read limit, so a longer file counts as different without being
    // compared.
    const std::optional<QByteArray> there = ReadFileOnDisk(path, bytes.size());
    return there && *there == bytes;
}

[[noreturn]] void RaiseCannotWrite(const QString& path, const QString& why) {
    throw AlbumManagerException(lang::XlmFormat(
        XLM_MSG("TAlbumPack", "CannotWriteFile", "Cannot write file \"%s\". %s"), {path, why}));
}

} // namespace

QString WriteNewFile(const QString& folder, const QString& fileName, const QByteArray& bytes) {
    const QString name = SafeFileName(fileName);
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    for (int n = 1; n <= 1000; ++n) {
        const QString path = base + Candidate(name, n);
        QFile file(path);
        // NewOnly: created here or not at all, never through a link planted in the way.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // The link test is separate because exists() follows links and is false for one whose
            // target is gone. If nothing is at the path, the failure has another cause and no
            // other name is tried.
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
                // A regular file with the same bytes is reused, so unpacking twice into one folder
                // adds no second copies.
                if (!QFileInfo(path).isSymLink() && HoldsBytes(path, bytes))
                    return path;
                continue;
            }
            RaiseCannotWrite(path, file.errorString());
        }
        // Success is reported only after the data is synced to disk; on failure the partial file
        // is removed.
        if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
            // Read before remove(), which can reset the file's error.
            const QString why = file.errorString();
            file.remove();
            RaiseCannotWrite(path, why);
        }
        return path;
    }
    RaiseCannotWrite(base + name, QStringLiteral("too many files of that name"));
}

} // namespace folivo::album
