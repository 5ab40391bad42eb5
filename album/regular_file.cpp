#include "album/regular_file.h"

#include "album/album_pack.h"
#include "album/memory_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folivo::album {

namespace {

void SetWhy(QString* why, const QString& reason) {
    if (why != nullptr) {
        *why = reason;
    }
}

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString NotRegular() {
    return QStringLiteral("not a regular file");
}

// A descriptor open for reading on the regular file path leads to; -1 with why set otherwise.
int OpenDescriptor(const QString& path, QString* why) {
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty()) {
        SetWhy(why, SystemReason(ENOENT));
        return -1;
    }
    struct stat info {};
    // Looked at before opening, so that a device is never opened at all.
    if (::stat(name.constData(), &info) != 0) {
        SetWhy(why, SystemReason(errno));
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        SetWhy(why, NotRegular());
        return -1;
    }
    // Non-blocking: the name may lead elsewhere by the time it is opened, and opening a FIFO
    // for reading would wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        SetWhy(why, SystemReason(errno));
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        SetWhy(why, NotRegular());
        return -1;
    }
    return fd;
}

} // namespace

namespace {

// The packed bytes of path, when the open album's pack holds it.
std::optional<QByteArray> PackedBytes(const QString& path) {
    const std::shared_ptr<const TAlbumPack> pack = OpenPack();
    if (!pack)
        return std::nullopt;
    try {
        return pack->Read(path);
    } catch (...) {
        return std::nullopt; // a damaged album file: read from the disk as if unpacked
    }
}

bool IsPacked(const QString& path) {
    const std::shared_ptr<const TAlbumPack> pack = OpenPack();
    return pack && pack->Contains(path);
}

std::shared_ptr<TMemoryFile> MemoryCopy(const QByteArray& bytes) {
    try {
        return TMemoryFile::Create(std::vector<uint8_t>(bytes.begin(), bytes.end()), "folivo-pack");
    } catch (...) {
        return nullptr;
    }
}

std::unique_ptr<QFile> OpenFileOnDisk(const QString& path, QString* why) {
    const int fd = OpenDescriptor(path, why);
    if (fd < 0) {
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        SetWhy(why, file->errorString());
        return nullptr;
    }
    return file;
}

} // namespace

TReadableName ReadableName(const QString& path) {
    if (!IsPacked(path))
        return {path, nullptr};
    const std::optional<QByteArray> bytes = PackedBytes(path);
    std::shared_ptr<TMemoryFile> copy = bytes ? MemoryCopy(*bytes) : nullptr;
    if (!copy)
        return {};
    return {copy->FileName(), copy};
}

bool IsRegularFile(const QString& path) {
    if (IsPacked(path))
        return true;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    return !name.isEmpty() && ::stat(name.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

std::unique_ptr<QFile> OpenRegularFile(const QString& path, QString* why) {
    if (IsPacked(path)) {
        // The memory file lives on through the descriptor the QFile opens.
        const TReadableName copy = ReadableName(path);
        return copy.Name.isEmpty() ? nullptr : OpenRegularFile(copy.Name, why);
    }
    return OpenFileOnDisk(path, why);
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, QString* why) {
    if (std::optional<QByteArray> packed = PackedBytes(path)) {
        if (packed->size() > maxBytes) {
            SetWhy(why, kFileTooLarge);
            return std::nullopt;
        }
        return packed;
    }
    return ReadFileOnDisk(path, maxBytes, why);
}

std::optional<QByteArray> ReadFileOnDisk(const QString& path, qint64 maxBytes, QString* why) {
    const std::unique_ptr<QFile> file = OpenFileOnDisk(path, why);
    if (!file) {
        return std::nullopt;
    }
    if (file->size() > maxBytes) {
        SetWhy(why, kFileTooLarge);
        return std::nullopt;
    }
    // One byte past the size found, to notice a file that grows meanwhile.
    QByteArray bytes = file->read(file->size() + 1);
    if (file->error() != QFileDevice::NoError) {
        SetWhy(why, file->errorString());
        return std::nullopt;
    }
    if (bytes.size() > maxBytes) {
        SetWhy(why, kFileTooLarge);
        return std::nullopt;
    }
    return bytes;
}

} // namespace folivo::album
