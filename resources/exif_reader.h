// EXIF notes of JPEG files: a few descriptive fields of a camera picture, and its
// orientation, which every JPEG decode applies (see jpeg_codec.h and exif_orientation.h).
//
// The block is read as cameras write it: the first APP1 segment whose data starts with
// "Exif\0\0", a TIFF header in either byte order ("II" Intel, "MM" Motorola), the first
// directory at the header's offset and the EXIF sub-directory it points to, every entry the
// counts name. Every offset and count is checked against the block's length: a damaged,
// looping or truncated block leaves the fields it cannot reach empty and never reads outside
// the bytes it was given.
//
// Threading: the parsing functions are reentrant and run on any thread; TExifReader looks
// its messages up in the language system (user-interface thread).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <stdexcept>

class QIODevice;

namespace folivo::resources {

// The reader's errors; Message() is the user-visible text.
class EExifException : public std::runtime_error {
public:
    explicit EExifException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// Tag numbers the reader knows.
enum TExifTag : quint16 {
    kTagImageDescription = 0x010E,
    kTagMake = 0x010F,
    kTagModel = 0x0110,
    kTagOrientation = 0x0112,
    kTagDateTime = 0x0132,
    kTagCopyright = 0x8298,
    kTagExifIfdPointer = 0x8769,
    kTagDateTimeOriginal = 0x9003,
    kTagDateTimeDigitized = 0x9004,
    kTagUserComment = 0x9286,
};

// The fields of one EXIF block; texts are empty when absent or unreadable.
struct TExifFields {
    QString ImageDescription;
    QString Make;
    QString Model;
    // The stored value (a SHORT); 1 when absent or not a SHORT.
    int Orientation = 1;
    QString Copyright;
    QString DateTime;
    QString DateTimeOriginal;
    QString DateTimeDigitized;
    QString UserComment;
};

// "Exif\0\0": the start of an EXIF APP1 segment's data.
inline constexpr char kExifHeader[] = {'E', 'x', 'i', 'f', '\0', '\0'};
inline constexpr int kExifHeaderSize = 6;

// True when segment data (an APP1 segment's bytes after its length) starts with "Exif\0\0".
bool IsExifSegment(QByteArrayView segment);

// The fields of an EXIF APP1 segment's data (starting with "Exif\0\0"); a segment that is
// not EXIF, or whose TIFF header is damaged, gives the defaults. Never throws.
TExifFields ParseExifSegment(QByteArrayView segment);

// Only the orientation of ParseExifSegment: 1 to 8, and 1 for any other or absent value.
int ExifOrientation(QByteArrayView segment);

// "Normal", "Mirrored", ... for 1 to 8; "Unknown" otherwise.
QString OrientationDescription(int orientation);

// Walks the JPEG segments of device from its start up to the image data, and returns the
// data of the first APP1 segment that starts with "Exif\0\0" (at most 65533 bytes).
enum class TExifSearch { Found, NotJpeg, NoExif };
TExifSearch FindExifSegment(QIODevice& device, QByteArray& segment);

class TExifReader {
public:
    // Reads the file at once. Throws EExifException: "File is not an correct jpeg image!",
    // "File havn't exit information!", or, when the file cannot be opened, a message naming
    // the file and the file system's reason.
    explicit TExifReader(const QString& fileName);
    // The same for an open device, read from its start (tests, the fuzzer).
    explicit TExifReader(QIODevice& device);

    const TExifFields& Fields() const { return m_fields; }

    // The ten-line note text, lines separated by CR LF.
    void GetInfoText(QString& text) const;
    QString InfoText() const;

private:
    void Read(QIODevice& device);

    TExifFields m_fields;
};

} // namespace folivo::resources
