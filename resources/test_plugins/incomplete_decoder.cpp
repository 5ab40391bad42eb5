// A library with two of the three decoder exports: the host must not register it, although
// it claims every file.
#include "resources/decoder_plugin_api.h"

extern "C" {

FOLIVO_DECODER_EXPORT int IsTypeSupport(const char*) {
    return 1;
}

FOLIVO_DECODER_EXPORT const char* GetAvailableType(void) {
    return "*.*";
}

} // extern "C"
