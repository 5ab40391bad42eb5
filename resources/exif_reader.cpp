#include "resources/exif_reader.h"

#include "album/regular_file.h"
#include "lang/xlm_system.h"

#include <QFile>
#include <QStringList>
#include <array>
#include <cstring>

namespace folivo::resources {

namespace {

const QString kSection = QStringLiteral("TExifReader");

// Segments before the image data are few (APP0..APP15, tables, frame header); a file that
// keeps on with empty segments is not a camera file, and must not keep the reader busy.
constexpr int kMaxSegments = 1024;
// Fill bytes (0xFF) allowed before a marker code.
constexpr int kMaxFillBytes = 64;

constexpr quint16 kTiffMagic = 42;
constexpr qint64 kEntrySize = 12;

enum TTiffType : quint16 {
    kTypeByte = 1,
    kTypeAscii = 2,
    kTypeShort = 3,
    kTypeUndefined = 7,
};

// Bytes per value of the TIFF field types 1 to 12; 0 for unknown types.
qint64 TypeSize(quint16 type) {
    static constexpr std::array<qint64, 13> kSizes = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type < kSizes.size() ? kSizes[type] : 0;
}

// One directory entry with its value located: Offset is where the value's ByteCount bytes
// start, counted from the TIFF header, and the whole value lies inside the block.
struct TEntry {
    quint16 Tag = 0;
    quint16 Type = 0;
    quint32 Count = 0;
    qint64 Offset = 0;
    qint64 ByteCount = 0;
};

// The TIFF structure inside an EXIF block: every read is checked against the block's end.
class TTiffView {
public:
    explicit TTiffView(QByteArrayView tiff) : m_tiff(tiff) {}

    // Reads the byte order mark and the magic number; false for anything else.
    bool ReadHeader(qint64& firstDirectory) {
        if (m_tiff.size() < 8) {
            return false;
        }
        if (m_tiff[0] == 'I' && m_tiff[1] == 'I') {
            m_motorola = false;
        } else if (m_tiff[0] == 'M' && m_tiff[1] == 'M') {
            m_motorola = true;
        } else {
            return false;
        }
        quint16 magic = 0;
        quint32 offset = 0;
        if (!U16(2, magic) || magic != kTiffMagic || !U32(4, offset)) {
            return false;
        }
        firstDirectory = offset;
        return true;
    }

    // Calls visit for each entry of the directory at offset whose value lies inside the
    // block. A directory whose entries run past the block's end is damaged and gives none.
    template <typename Visit> void ForEachEntry(qint64 offset, Visit visit) const {
        quint16 count = 0;
        if (!U16(offset, count) || offset + 2 + count * kEntrySize > m_tiff.size()) {
            return;
        }
        for (qint64 i = 0; i < count; ++i) {
            TEntry entry;
            if (LocateEntry(offset + 2 + i * kEntrySize, entry)) {
                visit(entry);
            }
        }
    }

    // The value's bytes up to the first zero.
    QByteArray Text(const TEntry& entry) const {
        const QByteArrayView value = m_tiff.sliced(entry.Offset, entry.ByteCount);
        const qsizetype zero = value.indexOf('\0');
        return (zero < 0 ? value : value.first(zero)).toByteArray();
    }

    QByteArrayView Bytes(const TEntry& entry) const {
        return m_tiff.sliced(entry.Offset, entry.ByteCount);
    }

    bool U16(qint64 offset, quint16& value) const {
        if (offset < 0 || offset + 2 > m_tiff.size()) {
            return false;
        }
        const auto* p = reinterpret_cast<const uchar*>(m_tiff.data()) + offset;
        value = m_motorola ? quint16(p[0] << 8 | p[1]) : quint16(p[1] << 8 | p[0]);
        return true;
    }

    bool U32(qint64 offset, quint32& value) const {
        quint16 a = 0;
        quint16 b = 0;
        if (!U16(offset, a) || !U16(offset + 2, b)) {
            return false;
        }
        value = m_motorola ? (quint32(a) << 16 | b) : (quint32(b) << 16 | a);
        return true;
    }

    bool Motorola() const { return m_motorola; }

private:
    bool LocateEntry(qint64 at, TEntry& entry) const {
        quint32 pointer = 0;
        if (!U16(at, entry.Tag) || !U16(at + 2, entry.Type) || !U32(at + 4, entry.Count) ||
            !U32(at + 8, pointer)) {
            return false;
        }
        const qint64 unit = TypeSize(entry.Type);
        if (unit == 0) {
            return false;
        }
        // Both factors are below 2^32, so the product fits; values up to 4 bytes sit in the
        // entry itself.
        entry.ByteCount = unit * qint64(entry.Count);
        entry.Offset = entry.ByteCount <= 4 ? at + 8 : qint64(pointer);
        return entry.ByteCount <= m_tiff.size() && entry.Offset <= m_tiff.size() - entry.ByteCount;
    }

    QByteArrayView m_tiff;
    bool m_motorola = false;
};

bool IsText(const TEntry& entry) {
    return entry.Type == kTypeAscii || entry.Type == kTypeByte || entry.Type == kTypeUndefined;
}

QString TrimTrailingBlanks(QString text) {
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\0')) {
        --end;
    }
    text.truncate(end);
    return text;
}

// UserComment: an 8-byte character code, then the comment in that code.
QString DecodeUserComment(const TTiffView& tiff, const TEntry& entry) {
    const QByteArrayView value = tiff.Bytes(entry);
    if (value.size() < 8) {
        return {};
    }
    const QByteArrayView code = value.first(8);
    const QByteArrayView body = value.sliced(8);
    if (code == QByteArrayView("UNICODE\0", 8)) {
        QString text;
        for (qsizetype i = 0; i + 1 < body.size(); i += 2) {
            const auto hi = uchar(body[tiff.Motorola() ? i : i + 1]);
            const auto lo = uchar(body[tiff.Motorola() ? i + 1 : i]);
            const char16_t unit = char16_t(hi << 8 | lo);
            if (unit == 0) {
                break;
            }
            text.append(QChar(unit));
        }
        return TrimTrailingBlanks(text);
    }
    // ASCII, and the undefined code (eight zeros; JIS and unknown codes are read the same):
    // bytes up to the first zero.
    const qsizetype zero = body.indexOf('\0');
    return TrimTrailingBlanks(QString::fromUtf8(zero < 0 ? body : body.first(zero)));
}

void ReadOrientation(const TTiffView& tiff, const TEntry& entry, TExifFields& fields) {
    quint16 value = 0;
    if (entry.Type == kTypeShort && entry.Count >= 1 && tiff.U16(entry.Offset, value)) {
        fields.Orientation = value;
    }
}

void ReadExifDirectory(const TTiffView& tiff, qint64 offset, TExifFields& fields) {
    tiff.ForEachEntry(offset, [&](const TEntry& entry) {
        if (entry.Tag == kTagUserComment) {
            fields.UserComment = DecodeUserComment(tiff, entry);
            return;
        }
        QString* target = nullptr;
        switch (entry.Tag) {
        case kTagDateTimeOriginal:
            target = &fields.DateTimeOriginal;
            break;
        case kTagDateTimeDigitized:
            target = &fields.DateTimeDigitized;
            break;
        default:
            return;
        }
        if (IsText(entry)) {
            *target = QString::fromUtf8(tiff.Text(entry));
        }
    });
}

// The first directory; returns the EXIF sub-directory's offset, or -1.
qint64 ReadFirstDirectory(const TTiffView& tiff, qint64 offset, TExifFields& fields) {
    qint64 exifDirectory = -1;
    tiff.ForEachEntry(offset, [&](const TEntry& entry) {
        QString* target = nullptr;
        switch (entry.Tag) {
        case kTagImageDescription:
            target = &fields.ImageDescription;
            break;
        case kTagMake:
            target = &fields.Make;
            break;
        case kTagModel:
            target = &fields.Model;
            break;
        case kTagDateTime:
            target = &fields.DateTime;
            break;
        case kTagCopyright:
            target = &fields.Copyright;
            break;
        case kTagOrientation:
            ReadOrientation(tiff, entry, fields);
            return;
        case kTagExifIfdPointer: {
            quint32 pointer = 0;
            if (entry.Count >= 1 && entry.ByteCount == 4 && tiff.U32(entry.Offset, pointer)) {
                exifDirectory = pointer;
            }
            return;
        }
        default:
            return;
        }
        if (IsText(entry)) {
            *target = QString::fromUtf8(tiff.Text(entry));
        }
    });
    return exifDirectory;
}

bool ReadBytes(QIODevice& device, char* data, qint64 size) {
    return device.read(data, size) == size;
}

bool ReadByte(QIODevice& device, uchar& byte) {
    char c = 0;
    if (!device.getChar(&c)) {
        return false;
    }
    byte = uchar(c);
    return true;
}

// The next marker code after a 0xFF, skipping fill bytes; false at the end or when the
// bytes there are no marker.
bool ReadMarker(QIODevice& device, uchar& marker) {
    uchar byte = 0;
    if (!ReadByte(device, byte) || byte != 0xFF) {
        return false;
    }
    for (int fill = 0; fill <= kMaxFillBytes; ++fill) {
        if (!ReadByte(device, byte)) {
            return false;
        }
        if (byte != 0xFF) {
            marker = byte;
            return true;
        }
    }
    return false;
}

QString Message(const lang::TxlmMessageId& message) {
    return lang::XlmMessage(message);
}

} // namespace

bool IsExifSegment(QByteArrayView segment) {
    return segment.size() >= kExifHeaderSize &&
           std::memcmp(segment.data(), kExifHeader, kExifHeaderSize) == 0;
}

TExifFields ParseExifSegment(QByteArrayView segment) {
    TExifFields fields;
    if (!IsExifSegment(segment)) {
        return fields;
    }
    TTiffView tiff(segment.sliced(kExifHeaderSize));
    qint64 first = 0;
    if (!tiff.ReadHeader(first)) {
        return fields;
    }
    const qint64 exifDirectory = ReadFirstDirectory(tiff, first, fields);
    // A sub-directory pointing back at the first directory would only read it again.
    if (exifDirectory >= 0 && exifDirectory != first) {
        ReadExifDirectory(tiff, exifDirectory, fields);
    }
    return fields;
}

int ExifOrientation(QByteArrayView segment) {
    const int orientation = ParseExifSegment(segment).Orientation;
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

QString OrientationDescription(int orientation) {
    static const std::array<const char*, 8> kDescriptions = {
        "Normal",
        "Mirrored",
        "Rotated 180",
        "Rotated 180, mirrored",
        "Rotated 90 left, mirrored",
        "Rotated 90 right",
        "Rotated 90 right, mirrored",
        "Rotated 90 left",
    };
    if (orientation < 1 || orientation > 8) {
        return QStringLiteral("Unknown");
    }
    return QString::fromLatin1(kDescriptions[orientation - 1]);
}

TExifSearch FindExifSegment(QIODevice& device, QByteArray& segment) {
    segment.clear();
    if (!device.isSequential()) {
        device.seek(0);
    }
    char soi[2] = {};
    if (!ReadBytes(device, soi, 2) || uchar(soi[0]) != 0xFF || uchar(soi[1]) != 0xD8) {
        return TExifSearch::NotJpeg;
    }
    for (int n = 0; n < kMaxSegments; ++n) {
        uchar marker = 0;
        if (!ReadMarker(device, marker) || marker == 0xD9 || marker == 0xDA) {
            return TExifSearch::NoExif; // end of image, or the image data begins
        }
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            continue; // markers without a length
        }
        uchar length[2] = {};
        if (!ReadByte(device, length[0]) || !ReadByte(device, length[1])) {
            return TExifSearch::NoExif;
        }
        const qint64 dataSize = qint64(length[0] << 8 | length[1]) - 2;
        if (dataSize < 0) {
            return TExifSearch::NoExif;
        }
        if (marker == 0xE1 && dataSize >= kExifHeaderSize) {
            const QByteArray data = device.read(dataSize);
            if (IsExifSegment(data)) {
                segment = data; // a segment cut short by the file's end is read as far as it goes
                return TExifSearch::Found;
            }
            if (data.size() < dataSize) {
                return TExifSearch::NoExif;
            }
        } else if (device.skip(dataSize) != dataSize) {
            return TExifSearch::NoExif;
        }
    }
    return TExifSearch::NoExif;
}

TExifReader::TExifReader(const QString& fileName) {
    // Other programs may read and write the file meanwhile: it is opened shared.
    QString why;
    const std::unique_ptr<QFile> file = album::OpenRegularFile(fileName, &why);
    if (!file) {
        throw EExifException(
            lang::XlmFormat(XLM_MSG("TExifReader", "CannotOpenFile", "Cannot open file \"%s\". %s"),
                            {fileName, why}));
    }
    Read(*file);
}

TExifReader::TExifReader(QIODevice& device) {
    Read(device);
}

void TExifReader::Read(QIODevice& device) {
    QByteArray segment;
    switch (FindExifSegment(device, segment)) {
    case TExifSearch::NotJpeg:
        throw EExifException(
            Message(XLM_MSG("TExifReader", "NotJpegImage", "File is not an correct jpeg image!")));
    case TExifSearch::NoExif:
        throw EExifException(
            Message(XLM_MSG("TExifReader", "NoExifInfo", "File havn't exit information!")));
    case TExifSearch::Found:
        break;
    }
    m_fields = ParseExifSegment(segment);
}

void TExifReader::GetInfoText(QString& text) const {
    const TExifFields& f = m_fields;
    text =
        QStringList{
            QStringLiteral("ImageDesc:") + f.ImageDescription,
            QStringLiteral("Make: ") + f.Make,
            QStringLiteral("Mode: ") + f.Model,
            QStringLiteral("Orientation: ") + QString::number(f.Orientation),
            QStringLiteral("OrientationDesk: ") + OrientationDescription(f.Orientation),
            QStringLiteral("Copyright: ") + f.Copyright,
            QStringLiteral("DateTime: ") + f.DateTime,
            QStringLiteral("DateTimeOriginal: ") + f.DateTimeOriginal,
            QStringLiteral("DateTimeDigitized: ") + f.DateTimeDigitized,
            QStringLiteral("UserComments: ") + f.UserComment,
        }
            .join(QStringLiteral("\r\n"));
}

QString TExifReader::InfoText() const {
    QString text;
    GetInfoText(text);
    return text;
}

} // namespace folivo::resources
