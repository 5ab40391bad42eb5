// Helpers for the tests of the database front and the cursor: a scratch folder, a process that
// holds the write lock of a file, and a probe that asks another process whether it could
// take that lock.
#pragma once

#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"
#include "leafdb/test_support.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace folivo::leafdb::testing {

class TScratchDir {
public:
    TScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "leafdbXXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TScratchDir() {
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline bool TryLockByte1(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 1;
    fl.l_len = 1;
    return fcntl(fd, F_SETLK, &fl) == 0;
}

// True when a second process could take the write lock of path right now.
inline bool OtherProcessCanLock(const std::string& path) {
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(path.c_str(), O_RDWR);
        _exit(fd >= 0 && TryLockByte1(fd) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A second process holding the write lock of a file until Release() or destruction.
class TLockHolder {
public:
    explicit TLockHolder(const std::string& path) {
        int ready[2], done[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(done), 0);
        m_child = fork();
        if (m_child == 0) {
            close(ready[0]);
            close(done[1]);
            const int fd = open(path.c_str(), O_RDWR);
            const char ok = fd >= 0 && TryLockByte1(fd) ? 1 : 0;
            (void)!write(ready[1], &ok, 1);
            char c;
            (void)!read(done[0], &c, 1); // until the parent closes its end
            _exit(0);
        }
        close(ready[1]);
        close(done[0]);
        m_done = done[1];
        char ok = 0;
        EXPECT_EQ(read(ready[0], &ok, 1), 1);
        close(ready[0]);
        EXPECT_EQ(ok, 1) << "the helper process could not take the lock";
    }
    ~TLockHolder() { Release(); }
    void Release() {
        if (m_child <= 0)
            return;
        close(m_done);
        waitpid(m_child, nullptr, 0);
        m_child = -1;
    }

private:
    pid_t m_child = -1;
    int m_done = -1;
};

} // namespace folivo::leafdb::testing
