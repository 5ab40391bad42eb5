// Feeds arbitrary bytes to the JPEG decoder the way pictures reach it: a header probe, a
// DCT-scaled decode and a full decode. Any outcome but a picture or ImageException (a
// crash, a sanitizer report, a hang, a huge allocation) is a finding.
#include "resources/image_error.h"
#include "resources/jpeg_codec.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) {
        return 0; // pictures bigger than this add time, not coverage
    }
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    using folivo::resources::ImageException;
    try {
        folivo::resources::ReadJpegSize(bytes);
    } catch (const ImageException&) {
    }
    try {
        // Small pictures only: the fuzzer should explore the decoder, not the memory limit.
        QSize full;
        const QSize header = folivo::resources::ReadJpegSize(bytes);
        if (static_cast<int64_t>(header.width()) * header.height() > 4'000'000) {
            return 0;
        }
        const QImage scaled = folivo::resources::DecodeJpeg(bytes, 16, 16, &full);
        const QImage image = folivo::resources::DecodeJpeg(bytes);
        if (image.size() != full || scaled.width() > image.width()) {
            __builtin_trap();
        }
    } catch (const ImageException&) {
    }
    return 0;
}
