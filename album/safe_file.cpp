#include "album/safe_file.h"
#include "album/sealed_file.h"

#include "album/album_file.h"
#include "album/album_types.h"
#include "lang/xlm_system.h"
#include "leafdb/leaf_database.h"
#include "leafdb/leafdb_error.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace folivo::album {

namespace {

constexpr int kNameAttempts = 100;

// what: the message, with the path and the system's reason as its two "%s".
[[noreturn]] void RaiseSystem(const folivo::lang::TxlmMessageId& what, const QString& path,
                              int error) {
    throw AlbumManagerException(
        folivo::lang::XlmFormat(what, {path, QString::fromLocal8Bit(std::strerror(error))}));
}

class TDiskFileSystem final : public TSaveFileSystem {
public:
    std::unique_ptr<folivo::leafdb::TLeafFile> CreateExclusive(const QString& path) override {
        try {
            return folivo::leafdb::TDiskFile::CreateExclusive(
                QFile::encodeName(path).toStdString());
        } catch (const folivo::leafdb::LeafDBException& e) {
            throw AlbumManagerException(QString::fromLocal8Bit(e.what()));
        }
    }

    void CopyMode(folivo::leafdb::TLeafFile& file, const QString& target) override {
        try {
            dynamic_cast<folivo::leafdb::TDiskFile&>(file).CopyModeFrom(
                QFile::encodeName(target).toStdString());
        } catch (const folivo::leafdb::LeafDBException& e) {
            throw AlbumManagerException(QString::fromLocal8Bit(e.what()));
        }
    }

    void Rename(const QString& from, const QString& to) override {
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
            RaiseSystem(XLM_MSG("TSafeFileReplace", "CannotReplace", "Cannot replace [%s]: %s"), to,
                        errno);
        }
    }

    void SyncFolder(const QString& folder) override {
        const int fd =
            ::open(QFile::encodeName(folder).constData(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            RaiseSystem(XLM_MSG("TSafeFileReplace", "CannotOpen", "Cannot open [%s]: %s"), folder,
                        errno);
        }
        const int result = ::fsync(fd);
        const int error = errno;
        ::close(fd);
        if (result != 0) {
            RaiseSystem(XLM_MSG("TSafeFileReplace", "CannotWrite", "Cannot write [%s]: %s"), folder,
                        error);
        }
    }

    void Remove(const QString& path) noexcept override {
        ::unlink(QFile::encodeName(path).constData());
    }
};

} // namespace

TSaveFileSystem& DiskFileSystem() {
    static TDiskFileSystem disk;
    return disk;
}

TSafeFileReplace::TSafeFileReplace(const QString& target, TSaveFileSystem& fs) : m_fs(fs) {
    QFileInfo info(target);
    // Saving through a symbolic link replaces the file it points to and keeps the link.
    if (info.isSymLink() && info.exists()) {
        info = QFileInfo(info.canonicalFilePath());
    }
    m_target = info.absoluteFilePath();
    const QString folder = info.absolutePath() + QLatin1Char('/');
    const QString base = info.fileName();
    for (int attempt = 0; attempt < kNameAttempts && !m_file; ++attempt) {
        const QString candidate =
            QStringLiteral("%1.%2.%3.tmp")
                .arg(folder + QLatin1Char('~') + base)
                .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
                .arg(::getpid());
        m_file = m_fs.CreateExclusive(candidate);
        if (m_file) {
            m_temp = candidate;
        }
    }
    if (!m_file) {
        RaiseSystem(XLM_MSG("TSafeFileReplace", "CannotCreate", "Cannot create [%s]: %s"), folder,
                    EEXIST);
    }
    try {
        // The final permissions before any content: nobody else can read the file while it
        // is written, and no one can open it in between.
        m_fs.CopyMode(*m_file, m_target);
    } catch (...) {
        m_file.reset();
        m_fs.Remove(m_temp);
        throw;
    }
}

TSafeFileReplace::~TSafeFileReplace() {
    if (!m_committed && !m_temp.isEmpty()) {
        m_file.reset();
        m_fs.Remove(m_temp);
    }
}

void TSafeFileReplace::Commit() {
    try {
        m_file->Sync();
    } catch (const folivo::leafdb::LeafDBException& e) {
        throw AlbumManagerException(QString::fromLocal8Bit(e.what()));
    }
    m_file.reset();
    m_fs.Rename(m_temp, m_target);
    m_committed = true;
    // Make the rename itself durable; the new file is complete either way.
    try {
        m_fs.SyncFolder(QFileInfo(m_target).absolutePath());
    } catch (const AlbumManagerException&) {
    }
}

void SaveAlbumFile(const QString& fileName,
                   const std::function<void(folivo::leafdb::TLeafDatabase&)>& write,
                   TSaveFileSystem& fs, const TSealKey* seal) {
    // Never write over the album itself: build the new file beside it and swap it in whole.
    TSafeFileReplace replace(QFileInfo(fileName).absoluteFilePath(), fs);
    std::unique_ptr<TSealedFile> sealed;
    if (seal != nullptr)
        sealed = TSealedFile::Create(
            std::make_unique<folivo::leafdb::TBorrowedFile>(replace.TempFile()), *seal);
    {
        const std::string path = replace.TempPath().toStdString();
        folivo::leafdb::TLeafDatabase database;
        database.SetMediumType(folivo::leafdb::TLeafDBMediumType::mtDisk);
        database.SetDatabaseName(path);
        database.SetFileName(path);
        database.SetFileObject(sealed ? static_cast<folivo::leafdb::TLeafFile*>(sealed.get())
                                      : &replace.TempFile());
        database.SetKeepConnection(true); // one connection for the whole save
        if (!database.CreateDatabase(path, AlbumCreateOptions())) {
            throw AlbumManagerException(folivo::lang::XlmFormat(
                XLM_MSG("TSafeFileReplace", "CannotCreateFile", "Cannot create file %s"),
                {replace.TempPath()}));
        }
        CreateAlbumTables(database);
        // Paths inside the album's folder are written relative to where the album goes,
        // which is the temporary file's folder too.
        write(database);
        database.Close();
    }
    if (sealed) {
        sealed->Flush(); // the commit syncs the file below, and closes it
        sealed.reset();
    }
    replace.Commit();
}

} // namespace folivo::album
