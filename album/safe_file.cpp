#include "album/safe_file.h"

#include "album/album_types.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folivo::album {

namespace {

constexpr int kNameAttempts = 100;

[[noreturn]] void RaiseSystem(const QString& what, const QString& path, int error) {
    throw AlbumManagerException(QStringLiteral("%1 [%2]: %3")
                                    .arg(what, path, QString::fromLocal8Bit(std::strerror(error))));
}

void SyncPath(const QString& path, bool directory) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        RaiseSystem(QStringLiteral("Cannot open"), path, errno);
    }
    if (::fsync(fd) != 0 && !directory) {
        const int error = errno;
        ::close(fd);
        RaiseSystem(QStringLiteral("Cannot write"), path, error);
    }
    ::close(fd);
}

} // namespace

TSafeFileReplace::TSafeFileReplace(const QString& target) {
    QFileInfo info(target);
    // Saving through a symbolic link replaces the file it points to and keeps the link.
    if (info.isSymLink() && info.exists()) {
        info = QFileInfo(info.canonicalFilePath());
    }
    m_target = info.absoluteFilePath();
    const QString folder = info.absolutePath() + QLatin1Char('/');
    const QString base = info.fileName();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString candidate =
            QStringLiteral("%1.%2.%3.tmp")
                .arg(folder + QLatin1Char('~') + base)
                .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
                .arg(::getpid());
        const QByteArray name = QFile::encodeName(candidate);
        // 0666 and the user's umask: the same rights a new file of the program gets.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            m_temp = candidate;
            return;
        }
        if (errno != EEXIST) {
            RaiseSystem(QStringLiteral("Cannot create"), candidate, errno);
        }
    }
    RaiseSystem(QStringLiteral("Cannot create"), folder, EEXIST);
}

TSafeFileReplace::~TSafeFileReplace() {
    if (!m_committed && !m_temp.isEmpty()) {
        ::unlink(QFile::encodeName(m_temp).constData());
    }
}

void TSafeFileReplace::Commit() {
    const QByteArray temp = QFile::encodeName(m_temp);
    const QByteArray target = QFile::encodeName(m_target);
    SyncPath(m_temp, false);
    struct stat old {};
    if (::stat(target.constData(), &old) == 0) {
        ::chmod(temp.constData(), old.st_mode & 07777);
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        RaiseSystem(QStringLiteral("Cannot replace"), m_target, errno);
    }
    m_committed = true;
    // Make the rename itself durable; the new file is complete either way.
    try {
        SyncPath(QFileInfo(m_target).absolutePath(), true);
    } catch (const AlbumManagerException&) {
    }
}

} // namespace folivo::album
