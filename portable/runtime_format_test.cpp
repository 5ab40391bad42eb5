/*
 * Checks the header, manifest and path rules in memory, and the launcher's folder work on real
 * folders under /tmp. The RuntimeUnpack fixture writes a small program file, eight bytes and then
 * a zstd blob, and hands the header and file list to UnpackRuntime directly instead of storing
 * them in that file. Its tests unpack, change one thing on disk, and check that the change is
 * noticed or that nothing is left behind. Each test that touches the disk works in a new folder of
 * its own and removes it at the end.
 */
#include "portable/launcher_files.h"
#include "portable/runtime_format.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace folivo::portable {
namespace {

namespace fs = std::filesystem;

TEST(RuntimeHeader, RoundTripsAndRefusesWhatNoLauncherWrote) {
    TRuntimeHeader header;
    header.ManifestSize = 120;
    header.BlobSize = 5000;
    header.UnpackedSize = 9000;
    header.ManifestHash[0] = 0xab;
    auto bytes = EncodeRuntimeHeader(header);
    const auto back = DecodeRuntimeHeader(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->BlobSize, 5000u);
    EXPECT_EQ(back->ManifestHash, header.ManifestHash);

    // One byte less than a header, with the magic intact, so only the size check can refuse it.
    EXPECT_FALSE(DecodeRuntimeHeader(bytes.data(), bytes.size() - 1)) << "cut short";
    // Each header breaks a single rule and keeps the other sizes valid, so a failure points at the
    // missing check. The values stand in the order ManifestSize, BlobSize, UnpackedSize,
    // ManifestHash.
    const struct {
        const char* what;
        TRuntimeHeader header;
    } refused[] = {
        {"no file list", {0, 5000, 9000, {}}},
        {"a file list past the limit", {kMaxManifestBytes + 1, 5000, 9000, {}}},
        {"no blob", {120, 0, 9000, {}}},
        {"unpacking past the limit", {120, 5000, kMaxUnpackedBytes + 1, {}}},
    };
    for (const auto& c : refused) {
        const auto encoded = EncodeRuntimeHeader(c.header);
        EXPECT_FALSE(DecodeRuntimeHeader(encoded.data(), encoded.size())) << c.what;
    }
    // Turns the fourth magic byte from 'U' into 'T'; the sizes stay valid.
    bytes[3] ^= 1;
    EXPECT_FALSE(DecodeRuntimeHeader(bytes.data(), bytes.size())) << "wrong magic";
}

TEST(RuntimeManifest, KeepsEveryPathInsideItsFolder) {
    for (const char* path : {"bin/FVPlayer", "lib/libstdc++.so.6", "a", "fonts/DejaVuSans-Bold.ttf"})
        EXPECT_TRUE(IsSafeRuntimePath(path)) << path;
    // The cases cover empty parts (first, middle and last), dot parts, and characters outside the
    // allowed set. A space or a line break in a path would also upset the manifest's own
    // separators.
    for (const char* path : {"", "/etc/passwd", "../x", "lib/../../x", "a//b", "a/./b", "a/",
                             "a b", "a\\b", "lib/x\n", ".."})
        EXPECT_FALSE(IsSafeRuntimePath(path)) << path;
}

TEST(RuntimeManifest, ParsesWhatItFormatsAndRefusesDamage) {
    std::vector<TRuntimeFile> files(2);
    files[0] = {"bin/FVPlayer", 0500, 10, Sha256Of("0123456789", 10)};
    // An empty file must survive the round trip; it adds nothing to the total, which stays 10.
    files[1] = {"lib/empty", 0400, 0, Sha256Of(nullptr, 0)};
    const std::string text = FormatManifest(files);
    std::string why;
    const auto parsed = ParseManifest(text, 10, &why);
    ASSERT_TRUE(parsed) << why;
    ASSERT_EQ(parsed->size(), 2u);
    EXPECT_EQ((*parsed)[0].Path, "bin/FVPlayer");
    EXPECT_EQ((*parsed)[0].Mode, 0500u);
    EXPECT_EQ((*parsed)[1].Hash, files[1].Hash);

    // A well-formed checksum, so that lines using it are refused for their other fields.
    const std::string hash(64, 'a');
    // Apart from the first case, the sizes agree with the lines wherever they can be read: the
    // repeated path passes 2 and the file used as a folder passes 3. The final size check
    // therefore cannot hide a missing path check.
    const struct {
        const char* what;
        std::string text;
        uint64_t size;
    } refused[] = {
        {"sizes not adding up", text, 11},
        {"no final line break", text.substr(0, text.size() - 1), 10},
        {"empty", "", 0},
        {"a short checksum", "abc 400 1 a\n", 1},
        {"a mode past 0777", hash + " 7777 1 a\n", 1},
        {"a size that is no number", hash + " 400 x a\n", 1},
        {"an escaping path", hash + " 400 1 ../a\n", 1},
        {"an absolute path", hash + " 400 1 /tmp/a\n", 1},
        {"a repeated path", hash + " 400 1 a\n" + hash + " 400 1 a\n", 2},
        {"a file that is also a folder", hash + " 400 1 lib\n" + hash + " 400 1 lib.so\n" + hash +
                                             " 400 1 lib/x\n",
         3},
    };
    for (const auto& c : refused) {
        // Cleared each time, or the reason left by the previous case would satisfy the check
        // below.
        why.clear();
        EXPECT_FALSE(ParseManifest(c.text, c.size, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

// A runtime of three files packed as the build packs it, unpacked and checked as the launcher
// does.
class RuntimeUnpack : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a literal.
        char pattern[] = "/tmp/folivo-runtime-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // A long, repetitive file of 200003 bytes, an empty one and a 4-byte one, 200007 bytes in
        // all.
        const std::string contents[] = {std::string(200000, 'x') + "end", "", "libc"};
        const char* paths[] = {"bin/FVPlayer", "etc/empty", "lib/libc.so.6"};
        std::string data;
        for (int i = 0; i < 3; ++i) {
            m_files.push_back({paths[i], i == 0 ? 0500u : 0400u, contents[i].size(),
                               Sha256Of(contents[i].data(), contents[i].size())});
            // The order must match m_files: the blob has no marks between files, only the sizes in
            // the list tell where one ends.
            data += contents[i];
        }
        // Room for the worst case first, then cut to the length ZSTD_compress returns.
        std::string blob(ZSTD_compressBound(data.size()), '\0');
        blob.resize(ZSTD_compress(blob.data(), blob.size(), data.data(), data.size(), 3));
        m_header.BlobSize = blob.size();
        m_header.UnpackedSize = data.size();
        // The unnamed stream is closed at the end of this statement, so the bytes are in the file
        // before it is opened for reading below.
        std::ofstream(m_dir + "/program", std::ios::binary) << "LAUNCHER" << blob;
        m_program = ::open((m_dir + "/program").c_str(), O_RDONLY | O_CLOEXEC);
        m_parent = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    void TearDown() override {
        ::close(m_program);
        ::close(m_parent);
        fs::remove_all(m_dir);
    }
    // Zero means the blob's real size. A smaller value makes the blob look cut short without
    // changing the file.
    TUnpackResult Unpack(uint64_t blobSize = 0) {
        TRuntimeHeader header = m_header;
        if (blobSize != 0)
            header.BlobSize = blobSize;
        // The offset 8 is the length of "LAUNCHER", which stands before the blob.
        return UnpackRuntime(m_program, 8, header, m_files, m_parent, "runtime-x");
    }
    // What is left in the folder besides the program file.
    std::vector<std::string> Left() const {
        // The iterator gives no fixed order, so a test expecting several names must sort them;
        // names starting with a dot are listed too.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            if (entry.path().filename() != "program")
                names.push_back(entry.path().filename().string());
        return names;
    }

    std::string m_dir;
    std::vector<TRuntimeFile> m_files;
    TRuntimeHeader m_header;
    int m_program = -1;
    int m_parent = -1;
};

TEST_F(RuntimeUnpack, UnpacksPrivatelyAndNoticesEveryChange) {
    EXPECT_FALSE(VerifyRuntime(m_parent, "runtime-x", m_files)) << "nothing there yet";
    const TUnpackResult result = Unpack();
    ASSERT_EQ(result.Status, TUnpackStatus::Ok) << result.Why;
    EXPECT_EQ(Left(), std::vector<std::string>{"runtime-x"}) << "no temporary folder left";
    struct stat st;
    ASSERT_EQ(::stat((m_dir + "/runtime-x").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_TRUE(VerifyRuntime(m_parent, "runtime-x", m_files));

    // The file is unpacked as 0500, so it is made writable for the change and then set back. One
    // 'x' becomes 'y' at the start: size and mode stay right, and only the checksum can tell.
    const std::string player = m_dir + "/runtime-x/bin/FVPlayer";
    ::chmod(player.c_str(), 0700);
    { std::fstream(player, std::ios::in | std::ios::out | std::ios::binary).put('y'); }
    ::chmod(player.c_str(), 0500);
    EXPECT_FALSE(VerifyRuntime(m_parent, "runtime-x", m_files)) << "a changed byte";

    // A fresh copy before each change, so that every check sees one fault alone.
    RemoveTree(m_parent, "runtime-x");
    ASSERT_EQ(Unpack().Status, TUnpackStatus::Ok);
    const std::string libc = m_dir + "/runtime-x/lib/libc.so.6";
    fs::remove(libc);
    // The link leads to the program file, which lets the last check of this test show that
    // RemoveTree took away the link and not its target.
    fs::create_symlink(m_dir + "/program", libc);
    EXPECT_FALSE(VerifyRuntime(m_parent, "runtime-x", m_files)) << "a link in place of a file";

    RemoveTree(m_parent, "runtime-x");
    ASSERT_EQ(Unpack().Status, TUnpackStatus::Ok);
    ::chmod((m_dir + "/runtime-x").c_str(), 0755);
    EXPECT_FALSE(VerifyRuntime(m_parent, "runtime-x", m_files)) << "a folder open to others";
    RemoveTree(m_parent, "runtime-x");
    EXPECT_TRUE(fs::exists(m_dir + "/program")) << "removing never follows a link";
}

TEST_F(RuntimeUnpack, DamagedBlobLeavesNothingBehind) {
    // The header claims half the blob, so the zstd frame ends too early.
    EXPECT_EQ(Unpack(m_header.BlobSize / 2).Status, TUnpackStatus::Damaged) << "cut short";
    EXPECT_TRUE(Left().empty());

    // One changed byte in the compressed data: the decompressor or a checksum refuses it.
    {
        std::fstream program(m_dir + "/program", std::ios::in | std::ios::out | std::ios::binary);
        // Skips the 8 bytes before the blob and lands in the middle of the compressed data.
        program.seekp(8 + std::streamoff(m_header.BlobSize / 2));
        program.put('\x5a');
    }
    EXPECT_EQ(Unpack().Status, TUnpackStatus::Damaged);
    EXPECT_TRUE(Left().empty());
}

TEST_F(RuntimeUnpack, RuntimesUnusedForLongAreRemoved) {
    ASSERT_EQ(Unpack().Status, TUnpackStatus::Ok);
    const auto makeOld = [&](const std::string& name, int days) {
        fs::create_directories(m_dir + "/" + name + "/lib");
        // Set after the folders are made, because creating lib inside would renew the folder's
        // modification time. For 40 days the time lies 40 * 86400 = 3456000 seconds back.
        const struct timespec times[2] = {{::time(nullptr) - days * 86400, 0},
                                          {::time(nullptr) - days * 86400, 0}};
        ::utimensat(AT_FDCWD, (m_dir + "/" + name).c_str(), times, 0);
    };
    makeOld("runtime-old", 40);
    makeOld("runtime-recent", 5);
    makeOld(".unpack-1-2", 40);
    // As old as the ones removed, but its name is neither a runtime's nor an unfinished
    // unpacking's, so it must stay.
    makeOld("other-folder", 40);
    makeOld("runtime-x", 40); // the one in use: marked used, never removed
    PruneRuntimes(m_parent, "runtime-x", 30);
    std::vector<std::string> left = Left();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"other-folder", "runtime-recent", "runtime-x"}));
    // Now runtime-x is no longer the one in use. It was set 40 days back, so it survives the
    // 30-day limit only if the call before renewed its time.
    PruneRuntimes(m_parent, "runtime-recent", 30);
    EXPECT_TRUE(fs::exists(m_dir + "/runtime-x")) << "its use just now was marked";
}

TEST(PrivateFolder, RefusesLinksAndClosesItsOwnFolderToOthers) {
    char pattern[] = "/tmp/folivo-private-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    std::string why;
    // Neither cache nor folivo exists yet, so this also covers making a missing parent.
    const int fd = OpenPrivateFolder(dir + "/cache/folivo", why);
    ASSERT_GE(fd, 0) << why;
    ::close(fd);
    ::chmod((dir + "/cache/folivo").c_str(), 0755);
    // The folder was just opened to others with 0755; this call must accept it as the user's own
    // and bring it back to 0700.
    const int again = OpenPrivateFolder(dir + "/cache/folivo", why);
    ASSERT_GE(again, 0) << why;
    ::close(again);
    struct stat st;
    ASSERT_EQ(::stat((dir + "/cache/folivo").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The target is a real folder, so following the link would find one; the refusal has to come
    // from the link itself.
    fs::create_symlink("/tmp", dir + "/planted");
    EXPECT_LT(OpenPrivateFolder(dir + "/planted", why), 0);
    EXPECT_EQ(why, "it is not a folder");
    // remove_all deletes the planted link without touching /tmp behind it.
    fs::remove_all(dir);
}

} // namespace
} // namespace folivo::portable
