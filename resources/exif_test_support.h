// Test pictures with EXIF blocks written byte by byte, in either byte order, around JPEGs
// from our own encoder: no camera files are needed, and the values written are the truth
// the reader is checked against. Header-only, for tests and seed makers.
#pragma once

#include "resources/jpeg_codec.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <initializer_list>
#include <stdexcept>

namespace folivo::resources::testing {

inline QByteArray Bytes(std::initializer_list<char> bytes) {
    return QByteArray(bytes.begin(), qsizetype(bytes.size()));
}

// An EXIF APP1 segment's data: "Exif\0\0", the TIFF header, the first directory, the EXIF
// sub-directory when it has entries, then the values longer than four bytes.
class TExifBuilder {
public:
    explicit TExifBuilder(bool motorola) : m_motorola(motorola) {}

    struct TEntry {
        quint16 Tag = 0;
        quint16 Type = 0;
        quint32 Count = 0;
        QByteArray Value; // in the file's byte order
    };

    // Entries of the first directory (First) or the EXIF sub-directory (Exif).
    enum TDirectory { First, Exif };

    TExifBuilder& Ascii(quint16 tag, const QByteArray& text, TDirectory dir = First) {
        QByteArray value = text;
        value.append('\0');
        return Add(dir, {tag, 2, quint32(value.size()), value});
    }
    TExifBuilder& Short(quint16 tag, quint16 v, TDirectory dir = First) {
        return Add(dir, {tag, 3, 1, U16(v)});
    }
    TExifBuilder& Long(quint16 tag, quint32 v, TDirectory dir = First) {
        return Add(dir, {tag, 4, 1, U32(v)});
    }
    TExifBuilder& Undefined(quint16 tag, const QByteArray& bytes, TDirectory dir = First) {
        return Add(dir, {tag, 7, quint32(bytes.size()), bytes});
    }
    TExifBuilder& Add(TDirectory dir, const TEntry& entry) {
        (dir == First ? m_first : m_exif).append(entry);
        return *this;
    }
    // Unused bytes between the TIFF header and the first directory (a moved directory).
    TExifBuilder& Gap(int bytes) {
        m_gap = bytes;
        return *this;
    }

    // UTF-16 code units in the file's byte order (a UNICODE UserComment's body).
    QByteArray Utf16(const QString& text) const {
        QByteArray bytes;
        for (QChar c : text) {
            bytes += U16(c.unicode());
        }
        return bytes;
    }

    // Offsets counted from the TIFF header, valid after Segment().
    int FirstOffset() const { return 8 + m_gap; }
    int ExifOffset() const { return FirstOffset() + DirectorySize(FirstCount()); }

    QByteArray Segment() const {
        QByteArray tiff = m_motorola ? QByteArray("MM") : QByteArray("II");
        tiff += U16(42);
        tiff += U32(quint32(FirstOffset()));
        tiff += QByteArray(m_gap, '\0');
        QList<TEntry> first = m_first;
        if (!m_exif.isEmpty()) {
            first.append({0x8769, 4, 1, U32(quint32(ExifOffset()))});
        }
        int data = ExifOffset() + (m_exif.isEmpty() ? 0 : DirectorySize(int(m_exif.size())));
        QByteArray values;
        tiff += Directory(first, data, values);
        if (!m_exif.isEmpty()) {
            tiff += Directory(m_exif, data, values);
        }
        return QByteArray("Exif\0\0", 6) + tiff + values;
    }

    QByteArray U16(quint16 v) const {
        const char b[2] = {char(v & 0xFF), char(v >> 8)};
        return m_motorola ? Bytes({b[1], b[0]}) : Bytes({b[0], b[1]});
    }
    QByteArray U32(quint32 v) const {
        const QByteArray low = U16(quint16(v & 0xFFFF));
        const QByteArray high = U16(quint16(v >> 16));
        return m_motorola ? high + low : low + high;
    }

private:
    int FirstCount() const { return int(m_first.size()) + (m_exif.isEmpty() ? 0 : 1); }
    static int DirectorySize(int count) { return 2 + 12 * count + 4; }

    QByteArray Directory(const QList<TEntry>& entries, int& data, QByteArray& values) const {
        QByteArray dir = U16(quint16(entries.size()));
        for (const TEntry& e : entries) {
            dir += U16(e.Tag) + U16(e.Type) + U32(e.Count);
            if (e.Value.size() <= 4) {
                dir += e.Value + QByteArray(4 - int(e.Value.size()), '\0');
            } else {
                dir += U32(quint32(data));
                values += e.Value;
                data += int(e.Value.size());
            }
        }
        return dir + U32(0);
    }

    bool m_motorola;
    int m_gap = 0;
    QList<TEntry> m_first;
    QList<TEntry> m_exif;
};

// Where the EXIF segment goes in the test JPEG.
enum class TExifLayout {
    Camera,   // SOI, APP1 "Exif"
    Jfif,     // SOI, the 16-byte JFIF APP0, APP1 "Exif"
    LongApp0, // SOI, a JFIF APP0 with a 4 x 4 thumbnail (64 bytes), APP1 "Exif"
    XmpFirst, // SOI, APP1 holding XMP, APP2, APP1 "Exif"
};

inline QByteArray Segment(uchar marker, const QByteArray& data) {
    const int length = int(data.size()) + 2;
    if (length > 0xFFFF) {
        throw std::runtime_error("segment too long");
    }
    return Bytes({char(0xFF), char(marker), char(length >> 8), char(length & 0xFF)}) + data;
}

// The scan and tables of a JPEG of picture, without SOI and without its JFIF APP0.
inline QByteArray JpegBody(const QImage& picture) {
    const QByteArray jpeg = EncodeJpeg(picture, 95);
    qsizetype at = 2;
    if (uchar(jpeg[2]) == 0xFF && uchar(jpeg[3]) == 0xE0) {
        at = 4 + (uchar(jpeg[4]) << 8 | uchar(jpeg[5]));
    }
    return jpeg.mid(at);
}

inline QByteArray JpegWithSegment(const QByteArray& exifData, const QImage& picture,
                                  TExifLayout layout = TExifLayout::Camera) {
    QByteArray out("\xFF\xD8", 2);
    const QByteArray jfif("JFIF\0\x01\x01\0\0\x01\0\x01", 12);
    switch (layout) {
    case TExifLayout::Camera:
        break;
    case TExifLayout::Jfif:
        out += Segment(0xE0, jfif + QByteArray(2, '\0'));
        break;
    case TExifLayout::LongApp0:
        out += Segment(0xE0, jfif + QByteArray("\x04\x04", 2) + QByteArray(48, '\x7F'));
        break;
    case TExifLayout::XmpFirst:
        out += Segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 42));
        out += Segment(0xE2, QByteArray("ICC_PROFILE\0\x01\x01", 14));
        break;
    }
    out += Segment(0xE1, exifData);
    return out + JpegBody(picture);
}

// A phone's photo as it is shared by mistake: an EXIF block naming the owner and the place
// (PhotoDetails::Place stands for the GPS position), XMP, a comment, and a motion photo's
// video appended after the picture's end.
struct TPhotoDetails {
    static constexpr char Owner[] = "Owner Wilhelmina Quist";
    static constexpr char Place[] = "GPS 52.3676N 4.9041E";
    static constexpr char Xmp[] = "<x:xmpmeta>xmp-details-of-the-owner</x:xmpmeta>";
    static constexpr char Comment[] = "comment: the spare key is under the mat";
    static QByteArray Appended() { return QByteArray("motion-photo-video:") + QByteArray(81, 'V'); }
    // What none of an export's outputs may hold.
    static QList<QByteArray> All() { return {Owner, Place, Xmp, Comment, Appended()}; }
};

inline QByteArray PhotoWithDetails(const QImage& picture, int orientation = 1) {
    TExifBuilder exif(true);
    exif.Short(0x0112, quint16(orientation));
    exif.Ascii(0x013B, TPhotoDetails::Owner);
    exif.Ascii(0x9286, TPhotoDetails::Place, TExifBuilder::Exif);
    QByteArray out("\xFF\xD8", 2);
    out += Segment(0xE1, exif.Segment());
    out += Segment(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + TPhotoDetails::Xmp);
    out += Segment(0xFE, TPhotoDetails::Comment);
    return out + JpegBody(picture) + TPhotoDetails::Appended();
}

} // namespace folivo::resources::testing
