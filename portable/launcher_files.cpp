/*
 * Unpacks the runtime carried in the program file into a private folder, checks an unpacked copy
 * against its manifest, and removes old or broken copies. UnpackRuntime reads the compressed blob
 * piece by piece, and Decompress feeds each piece to a TFileWriter, which cuts the stream into
 * files and hashes them on the way. The result appears under its final name only by a rename,
 * after every file matched. Work inside the private folder goes through directory descriptors and
 * relative names, so the functions taking parentFd need it open throughout the call. Damage to the
 * program is reported apart from a refusal by the file system.
 */
#include "portable/launcher_files.h"

#include <nettle/sha2.h>
#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <utility>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <ctime>
#include <unistd.h>

namespace folivo::portable {
namespace {

// Owns one descriptor and closes it at the end of its scope; -1 means none. Copying is disabled
// because two owners would close the same number twice.
class TFd {
public:
    explicit TFd(int fd = -1) : m_fd(fd) {}
    ~TFd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return m_fd; }
    // Hands the descriptor to the caller, who must close it from then on.
    int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Reads the current errno, so call it directly after the failed call, before anything else can
// change the value.
std::string ErrnoText() {
    return std::strerror(errno);
}

// True for a folder of the effective user that gives group and others no rights: 0700 & 077 is 0,
// while 0750 & 077 leaves 050.
bool IsPrivate(const struct stat& st) {
    return st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Checks one unpacked file: type, owner, size, mode, then its SHA-256.
bool VerifyFile(int dirFd, const TRuntimeFile& file) {
    // Everything below works on this one descriptor, so the attributes and the hash belong to the
    // same file even if the name is replaced meanwhile.
    const TFd fd(::openat(dirFd, file.Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid() || uint64_t(st.st_size) != file.Size ||
        (st.st_mode & 0777) != file.Mode)
        return false;
    // mmap refuses a length of zero, so an empty file is compared with the hash of no data.
    if (file.Size == 0)
        return Sha256Of(nullptr, 0) == file.Hash;
    void* map = ::mmap(nullptr, file.Size, PROT_READ, MAP_PRIVATE, fd.Get(), 0);
    if (map == MAP_FAILED)
        return false;
    const bool same = Sha256Of(map, file.Size) == file.Hash;
    ::munmap(map, file.Size);
    return same;
}

// Creates the folders of path below dirFd (0700); false when one cannot be made.
bool MakeParents(int dirFd, const std::string& path) {
    // Goes from the outermost folder inwards: "lib/a/b.so" makes "lib", then "lib/a", and leaves
    // the last part to the caller. A folder that already exists is fine, as many files share one.
    for (size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdirat(dirFd, folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// Writes the decompressed stream into the manifest's files, one after the other.
class TFileWriter {
public:
    // Keeps a reference to the list, which must therefore outlive the writer. The stream has no
    // separators: the order and sizes in this list alone decide where one file ends and the next
    // begins.
    TFileWriter(int dirFd, const std::vector<TRuntimeFile>& files) : m_dir(dirFd), m_files(files) {}
    // Closes the file that was still open when unpacking stopped half-way.
    ~TFileWriter() {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // Takes size bytes of the stream; false with the result set on failure.
    bool Take(const uint8_t* data, size_t size, TUnpackResult& result) {
        // A chunk may end inside a file or span several. With files of 3, 0 and 5 bytes, a chunk
        // of 4 gives 3 to the first, finishes the empty second and puts 1 into the third, which
        // stays open for the next call.
        for (;;) {
            if (!OpenCurrent(result))
                return false;
            if (m_index == m_files.size())
                break;
            const TRuntimeFile& file = m_files[m_index];
            // Never more than the current file still lacks, so m_written cannot pass file.Size.
            const size_t n = size_t(std::min<uint64_t>(size, file.Size - m_written));
            if (n > 0 && !WriteAll(data, n, result))
                return false;
            sha256_update(&m_sha, n, data);
            m_written += n;
            data += n;
            size -= n;
            if (m_written == file.Size) {
                if (!Finish(result))
                    return false;
                continue; // the next file, even when this chunk is used up (empty files)
            }
            if (size == 0)
                break;
        }
        // Bytes can be left over only when every listed file is already finished.
        if (size > 0)
            return Fail(result, TUnpackStatus::Damaged, "its runtime holds more than it lists");
        return true;
    }

    bool Complete() const { return m_index == m_files.size(); }

private:
    static bool Fail(TUnpackResult& result, TUnpackStatus status, std::string why) {
        result = {status, std::move(why)};
        return false;
    }

    // Does nothing while a file is open or when the list is used up, so Take can call it on every
    // round.
    bool OpenCurrent(TUnpackResult& result) {
        if (m_fd >= 0 || m_index == m_files.size())
            return true;
        const TRuntimeFile& file = m_files[m_index];
        if (!MakeParents(m_dir, file.Path))
            return Fail(result, TUnpackStatus::Refused, ErrnoText());
        // O_EXCL makes an existing name an error, so a path listed twice is refused instead of
        // overwritten. The file starts as 0600; Finish gives it the mode of the manifest.
        m_fd = ::openat(m_dir, file.Path.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return Fail(result, TUnpackStatus::Refused, ErrnoText());
        sha256_init(&m_sha);
        m_written = 0;
        return true;
    }

    // write may take fewer bytes than offered or be interrupted by a signal, so it is repeated
    // until all are written.
    bool WriteAll(const uint8_t* data, size_t size, TUnpackResult& result) {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return Fail(result, TUnpackStatus::Refused, ErrnoText());
            data += n;
            size -= size_t(n);
        }
        return true;
    }

    // Compares the hash gathered during writing, so the file need not be read again. Only a file
    // that matches gets its final mode and lets m_index move on.
    bool Finish(TUnpackResult& result) {
        const TRuntimeFile& file = m_files[m_index];
        TSha256 hash;
        sha256_digest(&m_sha, hash.size(), hash.data());
        if (hash != file.Hash)
            return Fail(result, TUnpackStatus::Damaged,
                        "a file of its runtime does not match its checksum");
        if (::fchmod(m_fd, file.Mode) != 0 || ::close(m_fd) != 0) {
            m_fd = -1;
            return Fail(result, TUnpackStatus::Refused, ErrnoText());
        }
        m_fd = -1;
        ++m_index;
        return true;
    }

    int m_dir;
    const std::vector<TRuntimeFile>& m_files;
    // The file being written or to be opened next; equal to the number of files when all are done.
    size_t m_index = 0;
    // -1 between two files, which tells OpenCurrent to open the next.
    int m_fd = -1;
    uint64_t m_written = 0;
    sha256_ctx m_sha{};
};

// Decompresses the blob into the writer.
TUnpackResult Decompress(int programFd, uint64_t offset, uint64_t size, TFileWriter& writer) {
    std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)> ctx(ZSTD_createDCtx(), ZSTD_freeDCtx);
    // Limits the window a frame may ask for to 2^27 bytes (128 MiB), and with it the memory used
    // for decompression.
    ZSTD_DCtx_setParameter(ctx.get(), ZSTD_d_windowLogMax, 27);
    std::vector<uint8_t> in(ZSTD_DStreamInSize()), out(ZSTD_DStreamOutSize());
    TUnpackResult result;
    // Starts as non-zero so that an empty blob enters the loop that drains the decompressor and is
    // reported as cut short there.
    size_t last = 1;
    for (uint64_t done = 0; done < size;) {
        const size_t want = size_t(std::min<uint64_t>(in.size(), size - done));
        // pread takes its own offset and leaves the descriptor's file position alone.
        const ssize_t got = ::pread(programFd, in.data(), want, off_t(offset + done));
        if (got <= 0)
            return {TUnpackStatus::Damaged, "its runtime is cut short"};
        done += uint64_t(got);
        ZSTD_inBuffer input{in.data(), size_t(got), 0};
        // One piece of input can expand to more than the output buffer holds, so the decompressor
        // is called until it has taken all of it.
        while (input.pos < input.size) {
            ZSTD_outBuffer output{out.data(), out.size(), 0};
            last = ZSTD_decompressStream(ctx.get(), &output, &input);
            if (ZSTD_isError(last))
                return {TUnpackStatus::Damaged, ZSTD_getErrorName(last)};
            if (!writer.Take(out.data(), output.pos, result))
                return result;
        }
    }
    // Whatever the decompressor still holds.
    while (last != 0) {
        ZSTD_inBuffer input{nullptr, 0, 0};
        ZSTD_outBuffer output{out.data(), out.size(), 0};
        last = ZSTD_decompressStream(ctx.get(), &output, &input);
        // The decompressor returns 0 once a frame is complete. If it wants to go on but yields
        // nothing without new input, the end of the frame is missing.
        if (ZSTD_isError(last) || output.pos == 0)
            return {TUnpackStatus::Damaged, "its runtime is cut short"};
        if (!writer.Take(out.data(), output.pos, result))
            return result;
    }
    // Without bytes, Take can finish only empty files; one that still waits for data leaves the
    // writer incomplete, which the next check reports.
    if (!writer.Complete() && !writer.Take(nullptr, 0, result))
        return result;
    if (!writer.Complete())
        return {TUnpackStatus::Damaged, "its runtime is cut short"};
    return result;
}

// The process number and a random number keep simultaneous starts from sharing a name, as in
// ".unpack-4711-123456".
std::string UniqueName(const char* prefix) {
    std::random_device random;
    return std::string(prefix) + std::to_string(::getpid()) + "-" + std::to_string(random());
}

} // namespace

// Returns a descriptor the caller must close, or -1 with why set. Results for the parents are
// ignored: most exist already, and a missing one makes the mkdir of the folder itself fail.
int OpenPrivateFolder(const std::string& path, std::string& why) {
    // The missing parents first (the user's cache folder may not exist yet).
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        why = ErrnoText();
        return -1;
    }
    TFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0) {
        // O_DIRECTORY and O_NOFOLLOW make open fail with one of these two codes for a plain file
        // or a symbolic link.
        why = errno == ELOOP || errno == ENOTDIR ? "it is not a folder" : ErrnoText();
        return -1;
    }
    if (st.st_uid != ::geteuid()) {
        why = "it belongs to another user";
        return -1;
    }
    // An existing folder with wider rights, such as 0755, is narrowed to 0700. This comes after
    // the owner check and acts on the opened folder, not on its name.
    if ((st.st_mode & 077) != 0 && ::fchmod(fd.Get(), 0700) != 0) {
        why = ErrnoText();
        return -1;
    }
    return fd.Release();
}

bool VerifyRuntime(int parentFd, const std::string& name, const std::vector<TRuntimeFile>& files) {
    const TFd dir(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (dir.Get() < 0 || ::fstat(dir.Get(), &st) != 0 || !IsPrivate(st))
        return false;
    // The largest files first, so the threads end together.
    std::vector<size_t> order(files.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return files[a].Size > files[b].Size; });
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    const auto work = [&] {
        // The atomic counter gives each file to exactly one thread. After the first mismatch the
        // others stop before taking another file.
        for (size_t i = next++; i < order.size() && ok; i = next++)
            if (!VerifyFile(dir.Get(), files[order[i]]))
                ok = false;
    };
    // hardware_concurrency may return 0 when the number is unknown, which becomes 1. The calling
    // thread works too, so 8 processors give 4 threads, of which 3 are started here.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t)
        workers.emplace_back(work);
    work();
    // The threads use local variables by reference, so all must have ended before the function
    // returns.
    for (std::thread& worker : workers)
        worker.join();
    return ok;
}

TUnpackResult UnpackRuntime(int programFd, uint64_t blobOffset, const TRuntimeHeader& header,
                            const std::vector<TRuntimeFile>& files, int parentFd,
                            const std::string& name) {
    // The temporary folder lies beside the final one, so the rename stays within one file system
    // and shows either the whole runtime or nothing.
    const std::string temp = UniqueName(".unpack-");
    if (::mkdirat(parentFd, temp.c_str(), 0700) != 0)
        return {TUnpackStatus::Refused, ErrnoText()};
    TUnpackResult result;
    {
        const TFd dir(::openat(parentFd, temp.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (dir.Get() < 0) {
            result = {TUnpackStatus::Refused, ErrnoText()};
        } else {
            TFileWriter writer(dir.Get(), files);
            result = Decompress(programFd, blobOffset, header.BlobSize, writer);
        }
    }
    if (result.Status == TUnpackStatus::Ok && ::renameat(parentFd, temp.c_str(), parentFd, name.c_str()) != 0) {
        // Another start of the same runtime may have put its copy in place first.
        result = {TUnpackStatus::Refused, ErrnoText()};
        // A non-empty folder under the final name makes the rename fail. If that folder passes the
        // full check it serves as well as our own copy, and the result becomes a success.
        if ((errno == EEXIST || errno == ENOTEMPTY) && VerifyRuntime(parentFd, name, files))
            result = {};
    }
    // After a successful rename the temporary name is gone. It still exists when another start's
    // copy was accepted, so a good result alone does not show that there is nothing to remove.
    if (result.Status != TUnpackStatus::Ok || ::faccessat(parentFd, temp.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0)
        RemoveTree(parentFd, temp);
    return result;
}

void PruneRuntimes(int parentFd, const std::string& name, int maxAgeDays) {
    ::utimensat(parentFd, name.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
    // A second descriptor for the same folder, because closedir closes the one given to fdopendir
    // while parentFd belongs to the caller.
    const int fd = ::openat(parentFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (dir == nullptr) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    // For 30 days this is 2,592,000 seconds before now. The call above has just set the current
    // runtime's time to now, so each start renews the copy it uses.
    const time_t oldest = ::time(nullptr) - time_t(maxAgeDays) * 24 * 3600;
    std::vector<std::string> old;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string child = entry->d_name;
        struct stat st;
        // Only names with these two prefixes are candidates. Leftovers of interrupted unpacking
        // age out in the same way as unused runtimes.
        const bool ours = child.rfind("runtime-", 0) == 0 || child.rfind(".unpack-", 0) == 0;
        if (ours && child != name &&
            ::fstatat(parentFd, child.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            st.st_mtime < oldest)
            old.push_back(child);
    }
    ::closedir(dir);
    for (const std::string& child : old)
        RemoveTree(parentFd, child);
}

void RemoveTree(int parentFd, const std::string& name) {
    // A symbolic link is not followed: the open fails and the link itself is removed, never what
    // it points to.
    const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ::unlinkat(parentFd, name.c_str(), 0); // a file or a link, or nothing
        return;
    }
    if (DIR* dir = ::fdopendir(fd)) {
        // The names are collected first, because deleting entries while readdir runs may change
        // what it still returns.
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string child = entry->d_name;
            if (child != "." && child != "..")
                names.push_back(child);
        }
        // The contents go first, since a folder can be removed only when empty. Errors are not
        // reported; an entry that stays also keeps its folder.
        for (const std::string& child : names)
            RemoveTree(::dirfd(dir), child);
        ::closedir(dir);
    } else {
        ::close(fd);
    }
    ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

// Tries TMPDIR when it is an absolute path, then /tmp. Go by the returned path and not by why,
// which also holds a text when the first place failed and the second worked.
std::string MakeTemporaryFolder(std::string& why) {
    std::vector<std::string> bases;
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && tmp[0] == '/')
        bases.emplace_back(tmp);
    bases.emplace_back("/tmp");
    for (const std::string& base : bases) {
        std::string pattern = base + "/folivo-runtime-XXXXXX";
        // mkdtemp replaces the X letters inside pattern and creates the folder with mode 0700, so
        // pattern then holds the real name.
        if (::mkdtemp(pattern.data()) != nullptr)
            return pattern;
        why = base + ": " + ErrnoText();
    }
    return {};
}

// Needs an absolute path without a slash at its end: "/tmp/x" is split into the parent "/tmp" and
// the name "x", as RemoveTree wants them.
void RemoveFolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    const TFd parent(::open(slash == 0 ? "/" : path.substr(0, slash).c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.Get() >= 0)
        RemoveTree(parent.Get(), path.substr(slash + 1));
}

} // namespace folivo::portable
