// The shipped decoder plug-in for photos that Qt does not read: HEIF/HEIC (phones) and AVIF
// through libheif, WebP through libwebp. Built as decoders/heifwebp.dcd.
//
// Everything that may throw or fail stays inside LoadFromFile: the host sees only a result
// code and a message (see resources/decoder_plugin_api.h).
#include "resources/decoder_plugin_api.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <libheif/heif.h>
#include <memory>
#include <new>
#include <string>
#include <vector>
#include <webp/decode.h>

namespace {

// WebP files are decoded from memory; a photo is a few megabytes, so anything far larger
// is refused before it is read.
constexpr long kMaxWebpFileBytes = 256L * 1024 * 1024;

// It does not derive from std::exception, so LoadFromFile needs a catch clause of its own for it;
// Message is the text the host receives.
struct DecodeError {
    std::string Message;
};

// A null text becomes an empty string, which matches no format. The lambda takes unsigned char
// because std::tolower is undefined for the negative values a plain char can have.
std::string Lower(const char* text) {
    std::string s = text ? text : "";
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool IsWebp(const std::string& extension) {
    return extension == ".webp";
}

// AVIF shares the HEIF container but needs an AV1 decoder, which a libheif build may lack, so
// ".avif" is accepted only when one is present.
bool IsHeif(const std::string& extension) {
    if (extension == ".heic" || extension == ".heif" || extension == ".hif") {
        return true;
    }
    return extension == ".avif" && heif_have_decoder_for_format(heif_compression_AV1);
}

// The memory belongs to the host, so nothing here frees it, not even when decoding fails later.
// The host also sets stride, the distance between row starts, which the callers must use instead
// of width times pixel size.
unsigned char* Allocate(FolivoImageSink* sink, int width, int height, int format, int* stride) {
    unsigned char* pixels = sink->Allocate(sink->Context, width, height, format, stride);
    if (!pixels) {
        throw DecodeError{"the picture is too large (" + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels)"};
    }
    return pixels;
}

// ---- HEIF ------------------------------------------------------------------------------

struct HeifDeleter {
    // One overload for each libheif type lets a single deleter serve all three unique_ptr kinds.
    void operator()(heif_context* p) const { heif_context_free(p); }
    void operator()(heif_image_handle* p) const { heif_image_handle_release(p); }
    void operator()(heif_image* p) const { heif_image_release(p); }
};

// Turns a libheif error code into an exception, with a general text when the library gives none or
// an empty one.
void Check(const heif_error& error) {
    if (error.code != heif_error_Ok) {
        throw DecodeError{error.message && *error.message ? error.message : "damaged HEIF file"};
    }
}

// Decodes only the primary image of the file. The owners are declared in the order context,
// handle, image, so they are released in the reverse order on every way out, including a throw
// from Check.
void DecodeHeif(const char* fileName, FolivoImageSink* sink) {
    // A function-local static is initialised once even when several threads arrive together, so
    // heif_init runs on the first HEIF picture and not again.
    static const bool initialised = [] {
        heif_init(nullptr);
        return true;
    }();
    (void)initialised;

    std::unique_ptr<heif_context, HeifDeleter> context(heif_context_alloc());
    if (!context) {
        throw std::bad_alloc();
    }
    Check(heif_context_read_from_file(context.get(), fileName, nullptr));
    heif_image_handle* rawHandle = nullptr;
    Check(heif_context_get_primary_image_handle(context.get(), &rawHandle));
    std::unique_ptr<heif_image_handle, HeifDeleter> handle(rawHandle);

    // Ask the host for the memory first: it refuses oversized pictures before we decode.
    const int width = heif_image_handle_get_width(handle.get());
    const int height = heif_image_handle_get_height(handle.get());
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    int stride = 0;
    unsigned char* pixels =
        Allocate(sink, width, height, alpha ? FOLIVO_PIXELS_RGBA32 : FOLIVO_PIXELS_RGB24, &stride);

    heif_image* rawImage = nullptr;
    Check(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            nullptr));
    std::unique_ptr<heif_image, HeifDeleter> image(rawImage);
    // libheif has its own row stride, which may differ from the host's; hence the copy goes row by
    // row and not in one block.
    int sourceStride = 0;
    const uint8_t* source =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &sourceStride);
    // The host's memory was sized from the header. A decoded plane of another size would make the
    // copy below run past one of the two buffers.
    if (!source || heif_image_get_width(image.get(), heif_channel_interleaved) != width ||
        heif_image_get_height(image.get(), heif_channel_interleaved) != height) {
        throw DecodeError{"the decoded picture does not match its header"};
    }
    // Only the pixels are copied, without row padding: a 96 pixel wide RGB picture gives 96 * 3 =
    // 288 bytes a row, with alpha 96 * 4 = 384.
    const size_t rowBytes = static_cast<size_t>(width) * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y) {
        // The row number is widened before multiplying, so the offset of a late row in a big
        // picture does not overflow int.
        std::memcpy(pixels + static_cast<size_t>(y) * stride,
                    source + static_cast<size_t>(y) * sourceStride, rowBytes);
    }
}

// ---- WebP ------------------------------------------------------------------------------

std::vector<uint8_t> ReadWholeFile(const char* fileName) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName, "rb"), std::fclose);
    if (!file) {
        throw DecodeError{"can not open the file"};
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0) {
        throw DecodeError{"can not read the file"};
    }
    const long size = std::ftell(file.get());
    if (size < 0 || size > kMaxWebpFileBytes) {
        throw DecodeError{"the file is too large"};
    }
    std::rewind(file.get());
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file skips the read and returns an empty vector; WebPGetFeatures then rejects it in
    // DecodeWebp.
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        throw DecodeError{"can not read the file"};
    }
    return bytes;
}

// Reads the header first, since size and alpha decide what to ask the host for; libwebp then
// decodes straight into the host's memory, with no copy in between.
void DecodeWebp(const char* fileName, FolivoImageSink* sink) {
    const std::vector<uint8_t> bytes = ReadWholeFile(fileName);
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) {
        throw DecodeError{"not a WebP picture, or a damaged one"};
    }
    if (features.has_animation) {
        throw DecodeError{"animated WebP pictures are not supported"};
    }
    const bool alpha = features.has_alpha != 0;
    int stride = 0;
    unsigned char* pixels = Allocate(sink, features.width, features.height,
                                     alpha ? FOLIVO_PIXELS_RGBA32 : FOLIVO_PIXELS_RGB24, &stride);
    // libwebp checks this size against stride and height before writing. A 20 x 10 RGBA picture
    // with a stride of 80 has 800 bytes.
    const size_t capacity = static_cast<size_t>(stride) * static_cast<size_t>(features.height);
    const uint8_t* done =
        alpha ? WebPDecodeRGBAInto(bytes.data(), bytes.size(), pixels, capacity, stride)
              : WebPDecodeRGBInto(bytes.data(), bytes.size(), pixels, capacity, stride);
    if (!done) {
        throw DecodeError{"damaged WebP picture"};
    }
}

// Returns the failure code so that a handler can report and return in one statement. A message
// longer than the buffer is cut but still terminated, and a null or zero-sized buffer is left
// alone.
int Fail(char* error, size_t errorSize, const std::string& message) {
    if (error && errorSize > 0) {
        std::snprintf(error, errorSize, "%s", message.c_str());
    }
    return FOLIVO_DECODE_FAILED;
}

} // namespace

extern "C" {

// Expects the extension with its dot, in any case. An exception must not cross the C interface, so
// a failure counts as "not supported".
FOLIVO_DECODER_EXPORT int IsTypeSupport(const char* extension) {
    try {
        const std::string e = Lower(extension);
        return IsWebp(e) || IsHeif(e);
    } catch (...) {
        return 0;
    }
}

FOLIVO_DECODER_EXPORT const char* GetAvailableType(void) {
    // The string is static because the caller gets a bare pointer into it; a local one would be
    // gone on return.
    static const std::string types = [] {
        std::string t = "*.heic;*.heif;*.hif;";
        if (heif_have_decoder_for_format(heif_compression_AV1)) {
            t += "*.avif;";
        }
        return t + "*.webp";
    }();
    return types.c_str();
}

FOLIVO_DECODER_EXPORT int LoadFromFile(const char* fileName, FolivoImageSink* sink, char* error,
                                       size_t errorSize) {
    try {
        if (!fileName || !sink || !sink->Allocate) {
            return Fail(error, errorSize, "bad call");
        }
        const char* dot = std::strrchr(fileName, '.');
        const char* slash = std::strrchr(fileName, '/');
        // A dot counts only after the last slash: "/a.b/photo" has no extension, while
        // "/a.b/photo.WebP" gives ".webp".
        const std::string extension = dot && (!slash || dot > slash) ? Lower(dot) : std::string();
        if (IsWebp(extension)) {
            DecodeWebp(fileName, sink);
        } else {
            // Whatever is not named .webp goes to libheif, which reports an error for content it
            // cannot read.
            DecodeHeif(fileName, sink);
        }
        return FOLIVO_DECODE_OK;
    } catch (const DecodeError& e) {
        // The order of the handlers matters: std::bad_alloc derives from std::exception and would
        // lose its own message if the general clause came first.
        return Fail(error, errorSize, e.Message);
    } catch (const std::bad_alloc&) {
        return Fail(error, errorSize, "not enough memory");
    } catch (const std::exception& e) {
        return Fail(error, errorSize, e.what());
    } catch (...) {
        return Fail(error, errorSize, "unexpected failure");
    }
}

} // extern "C"
