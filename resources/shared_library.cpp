#include "resources/shared_library.h"

#include <dlfcn.h>

namespace folivo::resources {

std::unique_ptr<TSharedLibrary> TSharedLibrary::Open(const QString& path, QString* error) {
    // RTLD_LOCAL: plug-ins must not see each other's symbols (two may bundle one library).
    void* handle = dlopen(path.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            const char* reason = dlerror();
            *error = reason ? QString::fromLocal8Bit(reason) : QString();
        }
        return nullptr;
    }
    return std::unique_ptr<TSharedLibrary>(new TSharedLibrary(handle));
}

void* TSharedLibrary::Symbol(const char* name) const {
    return dlsym(m_handle, name);
}

} // namespace folivo::resources
