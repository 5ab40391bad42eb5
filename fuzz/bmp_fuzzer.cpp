// Feeds arbitrary bytes to the bitmap reader the way pictures reach it: the header probe,
// then a full decode. Any outcome but a picture or ImageException (a crash, a sanitizer
// report, a hang, a huge allocation) is a finding, and so is a decoded picture whose size
// or format disagrees with what the probe and the reader promise.
#include "resources/bmp_codec.h"
#include "resources/image_error.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) {
        return 0; // pictures bigger than this add time, not coverage
    }
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray head = bytes.left(folivo::resources::kBmpHeadBytes);
    const QSize header = folivo::resources::ReadBmpSize(head);
    // Small pictures only: the fuzzer should explore the decoder, not the memory limit.
    if (header.isValid() && static_cast<int64_t>(header.width()) * header.height() > 4'000'000) {
        return 0;
    }
    try {
        const QImage image = folivo::resources::DecodeBmp(bytes);
        const bool format = image.format() == QImage::Format_RGB32 ||
                            image.format() == QImage::Format_ARGB32;
        if (image.size() != header || !format || !folivo::resources::LooksLikeBmp(head)) {
            __builtin_trap();
        }
    } catch (const folivo::resources::ImageException&) {
    }
    return 0;
}
