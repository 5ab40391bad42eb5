/*
 * Implements the disk file on POSIX calls and the memory stream on a byte vector. The factories of
 * TDiskFile open a descriptor and hand it to an object that closes it on destruction. Reads and
 * writes carry their own offset, so no file position is shared between calls, and they loop until
 * all bytes are moved or an error is thrown. Written bytes are made durable by Sync;
 * StartWriteBack only gets the transfer going earlier.
 */
#include "leafdb/file_object.h"

#include "leafdb/leafdb_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace folivo::leafdb {

namespace {

// Takes the reason from errno, so call it directly after the failed system call, before another
// call can change errno.
[[noreturn]] void ThrowIo(const char* what, const std::string& name) {
    throw LeafDBException(std::string(what) + " " + name + ": " + std::strerror(errno));
}

} // namespace

// The fallback for media without a gathered write, such as TMemoryStream. If a later piece throws,
// the earlier ones are already written.
void TLeafFile::WriteGather(int64_t pos, const TPiece* pieces, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        WriteAt(pos, pieces[i].data, pieces[i].len);
        pos += static_cast<int64_t>(pieces[i].len);
    }
}

void TLeafFile::StartWriteBack(int64_t, int64_t) {}

// ---- TDiskFile ----

TDiskFile::TDiskFile(std::string path, int fd, bool readOnly)
    : m_path(std::move(path)), m_fd(fd), m_readOnly(readOnly) {}

TDiskFile::~TDiskFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<TDiskFile> TDiskFile::Open(const std::string& path, TMode mode) {
    const bool readOnly = mode == TMode::ReadOnly;
    const int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0)
        throw LeafDBException(FormatMessage("Cannot open file %s", path));
    struct stat st {};
    // Opening a directory for reading succeeds, so the type is checked here. The descriptor is
    // closed by hand because no object owns it yet.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw LeafDBException(FormatMessage("Cannot open file %s", path));
    }
    return std::unique_ptr<TDiskFile>(new TDiskFile(path, fd, readOnly));
}

std::unique_ptr<TDiskFile> TDiskFile::Create(const std::string& path) {
    // An existing file is emptied but keeps its permissions; 0644, less the umask, applies only to
    // a new one.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<TDiskFile>(new TDiskFile(path, fd, false));
}

std::unique_ptr<TDiskFile> TDiskFile::CreateExclusive(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Only a name already taken gives null; other failures, such as a missing directory, throw
        // with their reason.
        if (errno == EEXIST)
            return nullptr;
        ThrowIo("Cannot create file", path);
    }
    return std::unique_ptr<TDiskFile>(new TDiskFile(path, fd, false));
}

namespace {

// The umask of this process, read without changing it (umask() would, for a moment, for
// every thread); the strictest mask for a new file when the system does not say.
mode_t CurrentUmask() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    unsigned int mask = 0077;
    if (status) {
        char line[256];
        // The value is read as octal, and lines that do not match leave mask alone. A line with
        // 0022 gives new files 0666 & ~0022 = 0644; without such a line, 0077 gives 0600.
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &mask) == 1)
                break;
        std::fclose(status);
    }
    return static_cast<mode_t>(mask);
}

} // namespace

void TDiskFile::CopyModeFrom(const std::string& path) {
    struct stat st {};
    // The mask 07777 drops the file type from st_mode and keeps the permission, set-id and sticky
    // bits. fchmod does not apply the umask itself, so the second branch must.
    const mode_t mode =
        ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (::fchmod(m_fd, mode) != 0)
        ThrowIo("Cannot write file", m_path);
}

bool TDiskFile::Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool TDiskFile::IsMarkedReadOnly(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    // Both tests are needed: a privileged process passes access() even on a file with mode 0444,
    // while a file writable by its owner may still be closed to this process.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

int64_t TDiskFile::Size() {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        ThrowIo("Cannot read file", m_path);
    return st.st_size;
}

void TDiskFile::ReadAt(int64_t pos, void* buffer, size_t len) {
    auto* out = static_cast<char*>(buffer);
    while (len > 0) {
        const ssize_t n = ::pread(m_fd, out, len, pos);
        // A signal may interrupt the call before any byte is moved; the same request is then
        // repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowIo("Cannot read file", m_path);
        // End of file is not a system error and sets no errno, hence a message of its own.
        if (n == 0)
            throw LeafDBException("Cannot read file " + m_path + ": unexpected end of file");
        out += n;
        pos += n;
        len -= static_cast<size_t>(n);
    }
}

void TDiskFile::WriteAt(int64_t pos, const void* data, size_t len) {
    // Checked before the loop, so even an empty write to a read-only file throws.
    if (m_readOnly)
        throw LeafDBException("Cannot modify a read-only database");
    const auto* in = static_cast<const char*>(data);
    while (len > 0) {
        const ssize_t n = ::pwrite(m_fd, in, len, pos);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ThrowIo("Cannot write file", m_path);
        in += n;
        pos += n;
        len -= static_cast<size_t>(n);
    }
}

void TDiskFile::WriteGather(int64_t pos, const TPiece* pieces, size_t count) {
    if (m_readOnly)
        throw LeafDBException("Cannot modify a read-only database");
    constexpr size_t kMaxIov = 64;
    std::vector<iovec> iov;
    size_t next = 0;   // first piece not yet handed over
    size_t offset = 0; // bytes of that piece already written
    while (next < count) {
        iov.clear();
        // Hands over at most 64 pieces per call; a longer list continues in the next round. Only
        // the first piece of a round can be partly written already, so only it skips offset bytes.
        for (size_t i = next; i < count && iov.size() < kMaxIov; ++i) {
            const size_t skip = i == next ? offset : 0;
            iov.push_back({const_cast<char*>(static_cast<const char*>(pieces[i].data)) + skip,
                           pieces[i].len - skip});
        }
        const ssize_t n = ::pwritev(m_fd, iov.data(), static_cast<int>(iov.size()), pos);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ThrowIo("Cannot write file", m_path);
        pos += n;
        // Advance over what was written, which may end inside a piece.
        size_t left = static_cast<size_t>(n);
        // With pieces of 100 and 50 bytes and 120 written, the first piece is passed, left drops
        // to 20, and offset becomes 20. The next call then starts at byte 20 of the second piece
        // with 30 to go. Empty pieces are passed over as well, since left is never below 0.
        while (next < count && left >= pieces[next].len - offset) {
            left -= pieces[next].len - offset;
            offset = 0;
            ++next;
        }
        offset += left;
    }
}

// The result of the call is ignored on purpose: this is a hint, and failures to store the data are
// left for Sync to report.
void TDiskFile::StartWriteBack(int64_t pos, int64_t len) {
#ifdef SYNC_FILE_RANGE_WRITE
    // Queues the range for writing without waiting for it: a large save then writes to the
    // disk while it builds the next rows, instead of all at once in the final fsync.
    if (!m_readOnly && pos >= 0 && len > 0)
        (void)::sync_file_range(m_fd, pos, len, SYNC_FILE_RANGE_WRITE);
#else
    (void)pos;
    (void)len;
#endif
}

void TDiskFile::Sync() {
    if (!m_readOnly && ::fsync(m_fd) != 0)
        ThrowIo("Cannot write file", m_path);
}

// A process-level byte-range lock on byte 1. A file opened for reading only cannot hold a
// write lock, so it takes a read lock: that still keeps writers of other processes out
// while it loads a table.
bool TDiskFile::TryLock() {
    struct flock fl {};
    fl.l_type = m_readOnly ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 1;
    fl.l_len = 1;
    // F_SETLK returns at once when another process holds a conflicting lock. The lock belongs to
    // the process, not the descriptor: closing any descriptor this process has on the file
    // releases it.
    return ::fcntl(m_fd, F_SETLK, &fl) == 0;
}

void TDiskFile::Unlock() {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 1;
    fl.l_len = 1;
    ::fcntl(m_fd, F_SETLK, &fl);
}

// ---- TMemoryStream ----

void TMemoryStream::ReadAt(int64_t pos, void* buffer, size_t len) {
    // Comparing len with the bytes left after pos avoids a sum that could overflow. With 10 bytes
    // stored, reading 3 at position 8 throws, while 2 fit exactly.
    if (pos < 0 || static_cast<uint64_t>(pos) > m_bytes.size() || len > m_bytes.size() - pos)
        throw LeafDBException("Cannot read file " + m_name + ": unexpected end of file");
    std::memcpy(buffer, m_bytes.data() + pos, len);
}

void TMemoryStream::WriteAt(int64_t pos, const void* data, size_t len) {
    if (pos < 0)
        throw LeafDBException("Cannot write file " + m_name);
    const size_t end = static_cast<size_t>(pos) + len;
    // Growing fills with zeros: with 4 bytes stored, writing 2 at position 10 gives 12 bytes, and
    // bytes 4 to 9 read as zero.
    if (end > m_bytes.size())
        m_bytes.resize(end);
    std::memcpy(m_bytes.data() + pos, data, len);
}

} // namespace folivo::leafdb
