// A decoder plug-in for the host's tests. It reads "*.tst" files (exactly that case) and
// files without an extension; the first word of the file says what to do:
//   "W H"    a W x H picture of the colour (10, 20, 30)
//   fail     report an error through the message buffer
//   throw    let a C++ exception out (against the contract)
//   empty    report success without a picture
//   huge     ask the host for 100000 x 100000 pixels
#include "resources/decoder_plugin_api.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {
int Fail(char* error, size_t size, const char* text) {
    std::snprintf(error, size, "%s", text);
    return FOLIVO_DECODE_FAILED;
}
} // namespace

extern "C" {

FOLIVO_DECODER_EXPORT int IsTypeSupport(const char* extension) {
    return std::strcmp(extension, ".tst") == 0 || extension[0] == '\0';
}

FOLIVO_DECODER_EXPORT const char* GetAvailableType(void) {
    return "*.tst";
}

FOLIVO_DECODER_EXPORT int LoadFromFile(const char* fileName, FolivoImageSink* sink, char* error,
                                       size_t errorSize) {
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file) {
        return Fail(error, errorSize, "test decoder: can not open");
    }
    char word[32] = {};
    int width = 0;
    int height = 0;
    const bool isSize = std::fscanf(file, "%d %d", &width, &height) == 2;
    if (!isSize) {
        std::rewind(file);
        if (std::fscanf(file, "%31s", word) != 1) {
            word[0] = '\0';
        }
    }
    std::fclose(file);
    if (std::strcmp(word, "throw") == 0) {
        throw std::runtime_error("test decoder threw");
    }
    if (std::strcmp(word, "empty") == 0) {
        return FOLIVO_DECODE_OK;
    }
    if (std::strcmp(word, "huge") == 0) {
        width = height = 100000;
    } else if (!isSize) {
        return Fail(error, errorSize, "test decoder refused the file");
    }
    int stride = 0;
    unsigned char* pixels =
        sink->Allocate(sink->Context, width, height, FOLIVO_PIXELS_RGB24, &stride);
    if (!pixels) {
        return Fail(error, errorSize, "test decoder: the host refused the size");
    }
    for (int y = 0; y < height; ++y) {
        unsigned char* p = pixels + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = 10;
            p[1] = 20;
            p[2] = 30;
        }
    }
    return FOLIVO_DECODE_OK;
}

} // extern "C"
