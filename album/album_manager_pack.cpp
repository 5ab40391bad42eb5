// TAlbumManager: packing an album's files into it and writing them out again.
#include "album/album_manager.h"

#include "album/album_file.h"
#include "album/missing_files.h"
#include "album/path_macro.h"
#include "album/safe_file.h"
#include "album/sealed_file.h"
#include "lang/xlm_object.h"
#include "leafdb/file_object.h"
#include "leafdb/leaf_database.h"

#include <QDir>
#include <QFileInfo>
#include <map>

namespace folivo::album {

// A null key reads the file as it stands; otherwise the sealed layer takes over the disk file and
// the pack reads through it. The result is null when the database has no pack table.
std::shared_ptr<TAlbumPack> OpenPackOf(const QString& path, const TSealKey* key) {
    std::unique_ptr<folivo::leafdb::TLeafFile> file = folivo::leafdb::TDiskFile::Open(
        path.toStdString(), folivo::leafdb::TDiskFile::TMode::ReadOnly);
    if (key != nullptr)
        file = TSealedFile::Open(std::move(file), *key);
    return TAlbumPack::Open(std::move(file), AlbumFolder(path.toStdString()));
}

bool TAlbumManager::Packed() const {
    // A protected album carries its files: the password would guard nothing else.
    return m_packed || m_properties->SealKey() != nullptr;
}

void TAlbumManager::SetPack(std::shared_ptr<TAlbumPack> pack) {
    // The shared slot is cleared only while it still holds this manager's pack, so a pack set
    // there by another manager stays.
    if (m_pack && OpenPack() == m_pack)
        SetOpenPack(nullptr);
    m_pack = std::move(pack);
    if (m_pack)
        SetOpenPack(m_pack);
}

std::vector<TPackFile> TAlbumManager::PackFiles() const {
    std::vector<TPackFile> files;
    for (const TFileReference& ref : AlbumFileReferences(*this))
        files.push_back(TPackFile{ref.Path, ref.IsPicture()});
    return files;
}

void TAlbumManager::ReopenPack(const QString& fileName) {
    try {
        // The argument is evaluated first, so a throw while opening leaves m_pack as it was. The
        // path is absolute because stored names are expanded against its folder.
        SetPack(OpenPackOf(QFileInfo(fileName).absoluteFilePath(), m_properties->SealKey()));
    } catch (...) {
        // The album is saved; the pack it was opened with still serves what it held.
    }
}

void TAlbumManager::UseFileOnDisk(const QString& path) {
    // With the row forgotten, the next WritePack finds nothing in the old pack and reads this path
    // from disk.
    if (m_pack)
        m_pack->Forget(path);
}

bool TAlbumManager::SetPacked(bool packed, const TPackOptions& options) {
    // The options wait here until SaveToFile takes them; the previous flag is returned so that a
    // caller can restore it.
    m_nextPack = options;
    return std::exchange(m_packed, packed);
}

void TAlbumManager::WritePackInto(folivo::leafdb::TLeafDatabase& database,
                                  const TPackOptions& options) {
    ShowProgress();
    // Runs on a throw too, so a failed pack does not leave the progress window up.
    TFinally hide([this] { HideProgress(); });
    TPackOptions withProgress = options;
    withProgress.OnProgress = [&](const QString& path, int percent) {
        SetProgress(m_xlm->FormatMessage(XLM_MSG("TAlbumManager", "PackingFile", "Packing %s ..."),
                                         {ExtractFileName(path)}),
                    percent);
        ProcessMessages();
        if (options.OnProgress)
            options.OnProgress(path, percent);
    };
    // The current pack is the first source of bytes, so files that are gone from disk can be
    // packed again.
    m_lastPack = WritePack(database, AlbumFolder(database.DatabaseName()), PackFiles(),
                           m_pack.get(), withProgress);
}

void TAlbumManager::SaveToFile(const QString& fileName) {
    const bool packed = Packed();
    // Taking the options out makes them serve a single save; the catch below puts them back.
    const TPackOptions options = std::exchange(m_nextPack, TPackOptions{});
    m_lastPack = TPackResult{};
    try {
        SaveAlbumFile(
            fileName,
            [&](folivo::leafdb::TLeafDatabase& database) {
                SaveToDatabase(database);
                if (packed)
                    WritePackInto(database, options);
            },
            DiskFileSystem(), m_properties->SealKey());
    } catch (...) {
        m_nextPack = options; // asked for still, with the next save
        throw;
    }
    if (packed)
        ReopenPack(fileName);
    else
        SetPack(nullptr);
}

TPackResult TAlbumManager::PackTo(const QString& fileName, const TPackOptions& options) {
    const bool was = m_packed;
    SetPacked(true, options);
    try {
        SaveToFile(fileName);
    } catch (...) {
        // Besides the flag, this overwrites the options that SaveToFile has just put back, so a
        // failed PackTo does not impose them on a later save.
        SetPacked(was);
        throw;
    }
    return m_lastPack;
}

QStringList TAlbumManager::UnpackTo(const QString& folder) {
    if (!m_pack)
        return {};
    if (!QDir().mkpath(folder))
        throw AlbumManagerException(m_xlm->FormatMessage(
            XLM_MSG("TAlbumManager", "CannotCreateFolder", "Cannot create the folder \"%s\"."),
            {folder}));
    // Every file written first; the album is pointed at them only once all are there.
    const std::vector<TFileReference> refs = AlbumFileReferences(*this);
    std::map<QString, QString> written; // packed path -> file written
    QStringList files;
    for (const TFileReference& ref : refs) {
        // A path used by several references is written once; a path the pack lacks is skipped and
        // its references keep it.
        if (written.count(ref.Path) != 0 || !m_pack->Contains(ref.Path))
            continue;
        const std::optional<QByteArray> bytes = m_pack->Read(ref.Path);
        if (!bytes)
            continue;
        const QString path = WriteNewFile(folder, ref.FileName(), *bytes);
        written.emplace(ref.Path, path);
        files << path;
    }
    for (const TFileReference& ref : refs) {
        if (const auto it = written.find(ref.Path); it != written.end())
            PointReference(*this, ref, it->second);
    }
    // An album with a seal key still counts as packed after this, because Packed() also looks at
    // the key.
    m_packed = false;
    if (!written.empty()) {
        Changed();
        RefreshViews();
    }
    return files;
}

} // namespace folivo::album
