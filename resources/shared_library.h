// A loaded shared library and its exports: the only operating-system calls of the plug-in
// host live behind this class (shared_library.cpp).
#pragma once

#include <QString>
#include <memory>

namespace folivo::resources {

class TSharedLibrary {
public:
    // Loads the library by its full path, resolving all its symbols now (a library with
    // missing dependencies fails here, not at its first call). nullptr when it does not
    // load; error then receives the system's reason.
    static std::unique_ptr<TSharedLibrary> Open(const QString& path, QString* error = nullptr);

    // The export's address, or nullptr when the library has none of that name.
    void* Symbol(const char* name) const;

    // Freeing this object does not unload the library: code and text handed out by a
    // plug-in may still be referenced, and libraries stay loaded until the process ends.
    ~TSharedLibrary() = default;
    TSharedLibrary(const TSharedLibrary&) = delete;
    TSharedLibrary& operator=(const TSharedLibrary&) = delete;

private:
    explicit TSharedLibrary(void* handle) : m_handle(handle) {}
    void* m_handle;
};

} // namespace folivo::resources
