/* The decoder plug-in interface: what a decoder library ("*.dcd" in "decoders") exports.
 *
 * Plain C on purpose: a plug-in may be built with another compiler, another C++ runtime or
 * another Qt than the program, so no C++ object (string, bitmap, exception) crosses the
 * library boundary. Text crosses as NUL-terminated UTF-8; pictures cross through a sink that
 * the host hands in, whose Allocate call returns the host's own pixel buffer for the plug-in
 * to fill; failures cross as a return code plus a message written into a host buffer.
 *
 * A library is registered only when it exports all three functions below by these names.
 * See plugins/README.md for the full contract.
 */
#ifndef FOLIVO_DECODER_PLUGIN_API_H
#define FOLIVO_DECODER_PLUGIN_API_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define FOLIVO_DECODER_EXPORT __declspec(dllexport)
#else
#define FOLIVO_DECODER_EXPORT __attribute__((visibility("default")))
#endif

/* Pixel layouts a plug-in may hand back. Rows are top to bottom, bytes in this order. */
enum FolivoPixelFormat {
    FOLIVO_PIXELS_RGB24 = 1,  /* R, G, B: 3 bytes per pixel */
    FOLIVO_PIXELS_RGBA32 = 2, /* R, G, B, A, not premultiplied: 4 bytes per pixel */
};

/* Where a decoded picture goes. The host owns the sink and the memory behind it. */
struct FolivoImageSink {
    void* Context; /* pass back unchanged */
    /* Asks the host for a picture of width x height pixels in the given FolivoPixelFormat.
     * Returns the first byte of the top row and sets *stride to the distance in bytes between
     * rows (at least width x bytes per pixel), or returns NULL when the host refuses the size
     * (zero, negative or too many pixels) or has no memory: the plug-in must then stop and
     * fail. May be called more than once; only the last buffer counts. The buffer stays valid
     * until LoadFromFile returns. */
    unsigned char* (*Allocate)(void* context, int width, int height, int format, int* stride);
};

/* Result codes of LoadFromFile. */
enum FolivoDecodeResult {
    FOLIVO_DECODE_OK = 0,
    FOLIVO_DECODE_FAILED = 1, /* any failure; the message buffer says which */
};

/* Nonzero when the plug-in decodes files ending in this extension. The extension includes
 * its leading dot and keeps its case, exactly as it ends the file name (".JPG", ".heic");
 * a file name without a dot gives "". */
typedef int (*FolivoIsTypeSupportFn)(const char* extension);

/* The file-name patterns for an open dialog, separated by ';' ("*.heic;*.heif"). The text
 * belongs to the plug-in and must stay valid while the library is loaded. */
typedef const char* (*FolivoGetAvailableTypeFn)(void);

/* Decodes the file (full path, UTF-8) into the sink. Returns FOLIVO_DECODE_OK after filling
 * the last buffer obtained from the sink; otherwise writes a NUL-terminated UTF-8 message of
 * at most errorSize bytes (including the NUL) into error and returns FOLIVO_DECODE_FAILED.
 * Must not let a C++ exception escape, and must not terminate the process. */
typedef int (*FolivoLoadFromFileFn)(const char* fileName, struct FolivoImageSink* sink, char* error,
                                    size_t errorSize);

#define FOLIVO_EXPORT_IS_TYPE_SUPPORT "IsTypeSupport"
#define FOLIVO_EXPORT_GET_AVAILABLE_TYPE "GetAvailableType"
#define FOLIVO_EXPORT_LOAD_FROM_FILE "LoadFromFile"

#ifdef __cplusplus
}
#endif

#endif /* FOLIVO_DECODER_PLUGIN_API_H */
