/*
 * Gives memory streams text names such as :0000001A and finds a stream again by its name. A stream
 * is registered when its name is first asked for, keeps that name, and is removed by its
 * destructor. One mutex guards both lookup maps.
 */
#include "leafdb/memory_registry.h"

#include "leafdb/leafdb_error.h"

#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace folivo::leafdb {

namespace {

// The two maps mirror each other and must change together under the mutex. The pointers are
// borrowed, not owned.
struct TRegistry {
    std::mutex mutex;
    uint32_t lastId = 0;
    std::unordered_map<uint32_t, TMemoryStream*> streams;
    std::unordered_map<const TMemoryStream*, uint32_t> ids;
};

// Never destroyed: streams with static lifetime may leave it during exit.
TRegistry& Registry() {
    static TRegistry* const registry = new TRegistry;
    return *registry;
}

std::string NameOf(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, ":%08X", id);
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

TMemoryStream::~TMemoryStream() {
    ForgetMemoryStream(*this);
}

std::string MemoryDatabaseName(TMemoryStream& stream) {
    TRegistry& r = Registry();
    std::lock_guard guard(r.mutex);
    const auto found = r.ids.find(&stream);
    if (found != r.ids.end())
        return NameOf(found->second);
    // Identities are not reused while the process lives (wrapping after 4 billion streams
    // skips any still in use).
    uint32_t id = r.lastId;
    // Zero is never given out: after 0xFFFFFFFF the counter wraps to 0, and the loop moves on to
    // 1.
    do {
        ++id;
    } while (id == 0 || r.streams.count(id) != 0);
    r.lastId = id;
    r.streams[id] = &stream;
    r.ids[&stream] = id;
    return NameOf(id);
}

bool IsMemoryDatabaseName(std::string_view name) {
    // A colon and one to eight hex digits, so the value always fits 32 bits.
    if (name.size() < 2 || name.size() > 9 || name[0] != ':')
        return false;
    for (size_t i = 1; i < name.size(); ++i)
        if (HexDigit(name[i]) < 0)
            return false;
    return true;
}

TMemoryStream& ResolveMemoryDatabase(std::string_view name) {
    if (!IsMemoryDatabaseName(name))
        throw LeafDBException(FormatMessage("Invalid database name '%s'", std::string(name)));
    uint32_t id = 0;
    // Leading zeros and case do not matter: ":1a" gives 1, then 1 * 16 + 10 = 26, the same as
    // ":0000001A".
    for (size_t i = 1; i < name.size(); ++i)
        id = id << 4 | static_cast<uint32_t>(HexDigit(name[i]));
    TRegistry& r = Registry();
    std::lock_guard guard(r.mutex);
    const auto found = r.streams.find(id);
    if (found == r.streams.end())
        throw LeafDBException(FormatMessage("Cannot open file %s", std::string(name)));
    // The mutex is released on return, so the caller must keep the stream alive while using the
    // reference.
    return *found->second;
}

void ForgetMemoryStream(const TMemoryStream& stream) {
    TRegistry& r = Registry();
    std::lock_guard guard(r.mutex);
    const auto found = r.ids.find(&stream);
    if (found == r.ids.end())
        return;
    // This erase comes first because it reads the id through found, which the next line
    // invalidates.
    r.streams.erase(found->second);
    r.ids.erase(found);
}

} // namespace folivo::leafdb
