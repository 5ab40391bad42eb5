#include "album/memory_file.h"

#include "album/album_types.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace folivo::album {

namespace {

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// An anonymous file: memory, or an unnamed file in the temporary folder where the system
// has no memory files. -1 with errno set when neither can be made.
int OpenAnonymousFile(const char* label) {
    int descriptor = memfd_create(label, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (descriptor >= 0)
        return descriptor;
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    descriptor = open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    return descriptor;
}

bool WriteAll(int descriptor, const std::vector<uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

} // namespace

std::unique_ptr<TMemoryFile> TMemoryFile::Create(const std::vector<uint8_t>& bytes,
                                                 const char* label) {
    const int descriptor = OpenAnonymousFile(label);
    if (descriptor < 0)
        throw AlbumManagerException(SystemReason(errno));
    std::unique_ptr<TMemoryFile> file(new TMemoryFile(descriptor));
    if (!WriteAll(descriptor, bytes))
        throw AlbumManagerException(SystemReason(errno));
    // Nothing in the process changes it from now on (an unnamed temporary file takes no
    // seals: it is private to this process all the same).
    (void)fcntl(descriptor, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    if (lseek(descriptor, 0, SEEK_SET) < 0)
        throw AlbumManagerException(SystemReason(errno));
    return file;
}

TMemoryFile::TMemoryFile(int descriptor)
    : m_descriptor(descriptor), m_fileName(QStringLiteral("/proc/self/fd/%1").arg(descriptor)) {}

TMemoryFile::~TMemoryFile() {
    close(m_descriptor);
}

} // namespace folivo::album
