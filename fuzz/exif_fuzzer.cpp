// Feeds arbitrary bytes to the EXIF reader the two ways they reach it: as the data of an APP1
// segment (the decoder's orientation) and as a file whose segments are walked to the EXIF
// block (the note). Any outcome but fields or EExifException (a crash, a sanitizer report, a
// hang, a read outside the bytes) is a finding.
#include "resources/exif_reader.h"

#include <QBuffer>
#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 17) {
        return 0; // an APP1 segment holds at most 64 KB
    }
    using namespace folivo::resources;
    // A copy of exactly the input, so that AddressSanitizer sees any read past its end.
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray segment =
        IsExifSegment(bytes) ? bytes : QByteArray(kExifHeader, kExifHeaderSize) + bytes;
    const TExifFields fields = ParseExifSegment(segment);
    const int orientation = ExifOrientation(segment);
    if (orientation < 1 || orientation > 8 ||
        (fields.Orientation >= 1 && fields.Orientation <= 8 && fields.Orientation != orientation)) {
        __builtin_trap();
    }
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    try {
        const TExifReader reader(file);
        (void)reader.InfoText();
    } catch (const EExifException&) {
    }
    return 0;
}
