// Bytes as the files an album names and an export hands on: as a sound (the check both
// exports make) and as a JPEG the PDF passes through. A JPEG that goes through must come out
// as a stream that goes through again unchanged, of the same size; anything else (a crash, a
// sanitizer report, a hang) is a finding.
#include "export/pdf_jpeg.h"
#include "resources/sound_file.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    folivo::resources::LooksLikeSound(bytes);
    const auto jpeg = folivo::exporting::PassableJpeg(bytes);
    if (jpeg) {
        const auto again = folivo::exporting::PassableJpeg(jpeg->Bytes);
        if (!again || again->Bytes != jpeg->Bytes || again->Width != jpeg->Width ||
            again->Height != jpeg->Height || jpeg->Bytes.size() > bytes.size()) {
            __builtin_trap();
        }
    }
    return 0;
}
