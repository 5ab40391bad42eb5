// folivo-launch: the start of a portable exported album (layout in runtime_format.h).
//
// It reads the runtime carried after itself, makes sure a private copy of it is unpacked for
// this user, and starts the bundled player through the bundled loader, handing it the
// program file as an open descriptor (FOLIVO_PROGRAM_FD), so a moved or renamed program
// still finds its album.
//
// The copy lives in "$XDG_CACHE_HOME/folivo/runtime-<hash>" (~/.cache when unset): the folder
// "folivo" is created 0700 and must belong to the user; a copy is unpacked under a temporary
// name, checked, and renamed into place; before every start each file is checked against the
// manifest (owner, type, size, SHA-256). Runtimes of other versions that no program used for
// 30 days are removed at a start. When the cache cannot be used, the runtime goes into
// a private temporary folder that is removed when the player ends, and the launcher says why.
// A damaged program (cut short, a byte changed) is refused with a message and exit code 1.
//
// Linked statically, with no dependency beyond the kernel.
#include "portable/launcher_files.h"
#include "portable/runtime_format.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace folivo::portable;

namespace {

// A runtime of another version that no program started for this long is removed.
constexpr int kUnusedRuntimeDays = 30;

struct TSelf {
    int Fd = -1;
    TRuntimeHeader Header;
    std::vector<TRuntimeFile> Files;
    uint64_t BlobOffset = 0;
};

[[noreturn]] void Damaged(const std::string& why) {
    std::fprintf(stderr,
                 "FVPlayer: this program file is damaged (%s). Export or download it again.\n",
                 why.c_str());
    std::exit(1);
}

// Where the launcher's own ELF image ends: its section header table comes last.
uint64_t ElfEnd(int fd) {
    Elf64_Ehdr ehdr;
    if (::pread(fd, &ehdr, sizeof ehdr, 0) != ssize_t(sizeof ehdr) ||
        std::memcmp(ehdr.e_ident, ELFMAG, SELFMAG) != 0 || ehdr.e_ident[EI_CLASS] != ELFCLASS64)
        Damaged("its start is not a program");
    return uint64_t(ehdr.e_shoff) + uint64_t(ehdr.e_shnum) * ehdr.e_shentsize;
}

TSelf ReadSelf() {
    TSelf self;
    self.Fd = ::open("/proc/self/exe", O_RDONLY); // inherited by the player on purpose
    struct stat st;
    if (self.Fd < 0 || ::fstat(self.Fd, &st) != 0) {
        // Not damage: /proc is missing (a bare container) or the file is unreadable.
        std::fprintf(stderr, "FVPlayer: cannot read its own program file through /proc (%s).\n",
                     std::strerror(errno));
        std::exit(1);
    }
    const uint64_t start = ElfEnd(self.Fd);
    uint8_t bytes[kRuntimeHeaderSize];
    if (start > uint64_t(st.st_size) ||
        ::pread(self.Fd, bytes, sizeof bytes, off_t(start)) != ssize_t(sizeof bytes))
        Damaged("its runtime is cut short");
    const std::optional<TRuntimeHeader> header = DecodeRuntimeHeader(bytes, sizeof bytes);
    if (!header)
        Damaged("its runtime has no valid header");
    self.Header = *header;
    const uint64_t manifestAt = start + kRuntimeHeaderSize;
    self.BlobOffset = manifestAt + header->ManifestSize;
    if (self.BlobOffset + header->BlobSize > uint64_t(st.st_size))
        Damaged("its runtime is cut short");
    std::string manifest(header->ManifestSize, '\0');
    if (::pread(self.Fd, manifest.data(), manifest.size(), off_t(manifestAt)) !=
        ssize_t(manifest.size()))
        Damaged("its runtime is cut short");
    if (Sha256Of(manifest.data(), manifest.size()) != header->ManifestHash)
        Damaged("the runtime's file list does not match its checksum");
    std::string why;
    auto files = ParseManifest(manifest, header->UnpackedSize, &why);
    if (!files)
        Damaged(why);
    self.Files = std::move(*files);
    return self;
}

// The user's cache folder, or empty (with why) when the environment names none.
std::string CacheHome(std::string& why) {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.cache";
    why = "HOME is not set";
    return {};
}

// The runtime folder, made ready in the private folder parent ("folivo" of the cache or a
// temporary one); empty with why set when the file system refuses.
std::string PrepareIn(const std::string& parent, int parentFd, const TSelf& self,
                      std::string& why) {
    const std::string name = RuntimeFolderName(self.Header.ManifestHash);
    if (VerifyRuntime(parentFd, name, self.Files))
        return parent + "/" + name;
    RemoveTree(parentFd, name); // missing, incomplete or changed: unpacked again
    const TUnpackResult result =
        UnpackRuntime(self.Fd, self.BlobOffset, self.Header, self.Files, parentFd, name);
    if (result.Status == TUnpackStatus::Damaged)
        Damaged(result.Why);
    if (result.Status == TUnpackStatus::Refused) {
        why = result.Why;
        return {};
    }
    return parent + "/" + name;
}

std::vector<std::string> PlayerArguments(const std::string& runtime, int argc, char** argv) {
    std::vector<std::string> args = {runtime + "/lib/ld-linux-x86-64.so.2",
                                     "--inhibit-cache",
                                     "--library-path",
                                     runtime + "/lib",
                                     "--argv0",
                                     argc > 0 ? argv[0] : "FVPlayer",
                                     runtime + "/bin/FVPlayer"};
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return args;
}

void SetPlayerEnvironment(const std::string& runtime, int selfFd) {
    ::setenv("FOLIVO_PROGRAM_FD", std::to_string(selfFd).c_str(), 1);
    ::setenv("FOLIVO_RUNTIME", runtime.c_str(), 1);
    ::setenv("FONTCONFIG_FILE", (runtime + "/etc/fonts/fonts.conf").c_str(), 1);
    ::unsetenv("FONTCONFIG_PATH");
    ::unsetenv("FONTCONFIG_SYSROOT");
    ::unsetenv("LD_LIBRARY_PATH");
    ::unsetenv("LD_PRELOAD");
}

// Runs the player; with wait, as a child whose exit code is returned, else in this process.
int StartPlayer(const std::string& runtime, const TSelf& self, int argc, char** argv,
                bool wait) {
    SetPlayerEnvironment(runtime, self.Fd);
    const std::vector<std::string> args = PlayerArguments(runtime, argc, argv);
    std::vector<char*> raw;
    for (const std::string& arg : args)
        raw.push_back(const_cast<char*>(arg.c_str()));
    raw.push_back(nullptr);
    const pid_t pid = wait ? ::fork() : 0;
    if (pid == 0) {
        ::execv(raw[0], raw.data());
        std::fprintf(stderr, "FVPlayer: cannot start %s: %s\n", raw[0], std::strerror(errno));
        _exit(1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) < 0)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int main(int argc, char** argv) {
    const TSelf self = ReadSelf();
    std::string cacheWhy;
    const std::string cacheHome = CacheHome(cacheWhy);
    if (!cacheHome.empty()) {
        const std::string parent = cacheHome + "/folivo";
        const int parentFd = OpenPrivateFolder(parent, cacheWhy);
        if (parentFd >= 0) {
            const std::string runtime = PrepareIn(parent, parentFd, self, cacheWhy);
            if (!runtime.empty()) {
                PruneRuntimes(parentFd, RuntimeFolderName(self.Header.ManifestHash),
                              kUnusedRuntimeDays);
                return StartPlayer(runtime, self, argc, argv, false);
            }
            ::close(parentFd);
        }
        cacheWhy = parent + ": " + cacheWhy;
    }
    std::string tempWhy;
    std::string temp = MakeTemporaryFolder(tempWhy);
    if (!temp.empty()) {
        std::fprintf(stderr,
                     "FVPlayer: the cache folder cannot be used (%s); the player runs from a "
                     "temporary folder.\n",
                     cacheWhy.c_str());
        const int tempFd = ::open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        std::string runtime = tempFd >= 0 ? PrepareIn(temp, tempFd, self, tempWhy) : std::string();
        int code = 1;
        if (!runtime.empty())
            code = StartPlayer(runtime, self, argc, argv, true);
        RemoveFolder(temp);
        if (!runtime.empty())
            return code;
        tempWhy = temp + ": " + tempWhy;
    }
    std::fprintf(stderr,
                 "FVPlayer: cannot unpack the player anywhere: the cache folder (%s) and a "
                 "temporary folder (%s) both failed.\n",
                 cacheWhy.c_str(), tempWhy.c_str());
    return 1;
}
