/*
 * Decodes and scales pictures through libvips and hands them back as RGB888 QImages. Each loader
 * or scaler makes a VipsImage and gives it to TakeRgb, which converts it, copies the pixels out
 * and drops the reference. StartVips has to run first, since it initialises the library and sets
 * its process-wide threads and cache. Failed libvips calls end the program through Fail, so the
 * error paths release nothing.
 */
#include "bench/bench_vips.h"

#include "bench/bench_support.h"

#include <QFile>
#include <cstring>
#include <vips/vips.h>

namespace folivo::bench {

namespace {

// image as RGB888 (three bands of 8 bits; a grey picture is widened), released.
QImage TakeRgb(const std::string& bench, VipsImage* image) {
    VipsImage* rgb = nullptr;
    if (vips_colourspace(image, &rgb, VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
        Fail(bench, std::string("vips_colourspace: ") + vips_error_buffer());
    }
    // The result of a libvips operation holds its own reference to its input, so ours can go
    // before any pixel is computed.
    g_object_unref(image);
    VipsImage* bytes = nullptr;
    if (vips_cast_uchar(rgb, &bytes, nullptr) != 0 || bytes->Bands < 3) {
        Fail(bench, std::string("vips_cast: ") + vips_error_buffer());
    }
    g_object_unref(rgb);
    VipsImage* three = nullptr;
    // Keeps bands 0 to 2, which drops an alpha band and makes a pixel the 3 bytes the copy below
    // counts on.
    if (vips_extract_band(bytes, &three, 0, "n", 3, nullptr) != 0) {
        Fail(bench, std::string("vips_extract_band: ") + vips_error_buffer());
    }
    g_object_unref(bytes);
    size_t size = 0;
    // libvips evaluates lazily: the pending decoding and scaling run here, so a damaged file may
    // fail only now.
    void* pixels = vips_image_write_to_memory(three, &size);
    if (pixels == nullptr) {
        Fail(bench, std::string("vips_image_write_to_memory: ") + vips_error_buffer());
    }
    const int width = three->Xsize, height = three->Ysize;
    g_object_unref(three);
    QImage out(width, height, QImage::Format_RGB888);
    // Copied row by row because QImage pads scan lines to 4 bytes while the libvips buffer is
    // packed: at width 5, 16 bytes against 15.
    for (int y = 0; y < height; ++y) {
        std::memcpy(out.scanLine(y), static_cast<const uchar*>(pixels) + size_t(y) * width * 3,
                    size_t(width) * 3);
    }
    g_free(pixels);
    return out;
}

VipsImage* Open(const std::string& bench, const QString& file) {
    VipsImage* image = vips_image_new_from_file(QFile::encodeName(file).constData(), nullptr);
    if (image == nullptr) {
        Fail(bench, "libvips cannot read " + file.toStdString() + ": " + vips_error_buffer());
    }
    return image;
}

} // namespace

void StartVips(const std::string& bench, const char* argv0, int threads) {
    if (VIPS_INIT(argv0) != 0) {
        Fail(bench, "libvips does not start");
    }
    vips_concurrency_set(threads);
    vips_cache_set_max(0); // every run decodes again, as a first open does
}

QImage FullQualityScale(const std::string& bench, const QString& file, QSize size) {
    VipsImage* image = Open(bench, file);
    VipsImage* scaled = nullptr;
    // Each axis has its own scale: 4000 x 3000 to 500 x 300 gives 0.125 and 0.1.
    if (vips_resize(image, &scaled, double(size.width()) / image->Xsize, "vscale",
                    double(size.height()) / image->Ysize, "kernel", VIPS_KERNEL_LANCZOS3, "gap",
                    0.0, nullptr) != 0) {
        Fail(bench, std::string("vips_resize: ") + vips_error_buffer());
    }
    g_object_unref(image);
    QImage out = TakeRgb(bench, scaled);
    // copy() crops an extra row and fills a missing one with zeros, so the size matches exactly.
    if (out.size() != size) {
        // Rounding of the scale: the last row or column may be missing or extra.
        out = out.copy(0, 0, size.width(), size.height());
    }
    return out;
}

QImage VipsThumbnail(const std::string& bench, const QString& file, QSize size) {
    VipsImage* out = nullptr;
    // VIPS_SIZE_FORCE ignores the aspect ratio, so both sides are met.
    if (vips_thumbnail(QFile::encodeName(file).constData(), &out, size.width(), "height",
                       size.height(), "size", VIPS_SIZE_FORCE, nullptr) != 0) {
        Fail(bench, std::string("vips_thumbnail: ") + vips_error_buffer());
    }
    return TakeRgb(bench, out);
}

QImage LoadWithVips(const std::string& bench, const QString& file) {
    return TakeRgb(bench, Open(bench, file));
}

} // namespace folivo::bench
