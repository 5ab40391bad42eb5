// The engine's error: every failure of the database engine is raised as LeafDBException
// carrying the user-visible message.
//
// Every "this file is damaged" report goes through ThrowDamaged(), which records what was
// wrong, at which file offset, and where in our code it was noticed. Put one breakpoint on
// ThrowDamaged to catch the first bad byte of a damaged file.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace folivo::leafdb {

class LeafDBException : public std::runtime_error {
public:
    explicit LeafDBException(const std::string& message) : std::runtime_error(message) {}
};

// A damaged or inconsistent database file. The message is the user-visible one
// ("Database file '%s' is damaged"); Detail() says what and where, for logs and tests.
class LeafDBDamagedException : public LeafDBException {
public:
    LeafDBDamagedException(const std::string& message, std::string detail, int64_t fileOffset)
        : LeafDBException(message), m_detail(std::move(detail)), m_fileOffset(fileOffset) {}
    const std::string& Detail() const { return m_detail; }
    int64_t FileOffset() const { return m_fileOffset; }

private:
    std::string m_detail;
    int64_t m_fileOffset;
};

// Raised by the ciphers (used before a key was set, key of a bad length).
class EEncryptException : public LeafDBException {
public:
    using LeafDBException::LeafDBException;
};

// Replaces the first "%s" in format by arg (the engine's messages carry at most one name).
std::string FormatMessage(const std::string& format, const std::string& arg);

// The one place that reports a damaged file. what: the inconsistency found; fileOffset: the
// position of the structure that holds it (-1 when unknown).
[[noreturn]] void ThrowDamaged(const std::string& fileName, const std::string& what,
                               int64_t fileOffset, const char* srcFile = __builtin_FILE(),
                               int srcLine = __builtin_LINE());

} // namespace folivo::leafdb
