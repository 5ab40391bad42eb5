#include "export/pdf_jpeg.h"

#include "resources/exif_reader.h"

#include <cstring>

namespace folivo::exporting {

namespace {

// Segment markers (the byte after 0xFF).
constexpr int kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kDqt = 0xDB, kDri = 0xDD, kDht = 0xC4;
constexpr int kApp1 = 0xE1, kApp2 = 0xE2, kApp14 = 0xEE, kCom = 0xFE;

bool IsRestart(int marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

// Baseline, extended and progressive Huffman frames: what PDF readers all decode.
bool IsPassableFrame(int marker) {
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC2;
}

// Segments a decoder does not need and that are left behind: application segments other
// than the ICC profile and Adobe's, and comments.
bool IsLeftBehind(int marker) {
    return (marker >= 0xE0 && marker <= 0xEF) || marker == kCom;
}

class TJpegRebuilder {
public:
    explicit TJpegRebuilder(const QByteArray& bytes) : m_bytes(bytes) {}

    std::optional<TPdfJpeg> Run() {
        if (m_bytes.size() < 4 || Byte(0) != 0xFF || Byte(1) != kSoi) {
            return std::nullopt;
        }
        m_out.reserve(m_bytes.size());
        m_out.append("\xFF\xD8", 2);
        m_at = 2;
        for (;;) {
            const int marker = NextMarker();
            if (marker < 0) {
                return std::nullopt;
            }
            if (marker == kEoi) {
                if (!m_scanned) {
                    return std::nullopt;
                }
                m_out.append("\xFF\xD9", 2);
                m_jpeg.Bytes = std::move(m_out);
                return std::move(m_jpeg);
            }
            if (!Segment(marker)) {
                return std::nullopt;
            }
        }
    }

private:
    int Byte(qsizetype at) const { return static_cast<unsigned char>(m_bytes[at]); }
    int Be16(qsizetype at) const { return (Byte(at) << 8) | Byte(at + 1); }

    // The marker at m_at after any fill bytes, m_at moved past it; -1 when there is none.
    int NextMarker() {
        if (m_at >= m_bytes.size() || Byte(m_at) != 0xFF) {
            return -1;
        }
        while (m_at < m_bytes.size() && Byte(m_at) == 0xFF) {
            ++m_at;
        }
        if (m_at >= m_bytes.size()) {
            return -1;
        }
        return Byte(m_at++);
    }

    // One segment with a length, copied when decoding needs it; false when it is damaged
    // or refuses the picture.
    bool Segment(int marker) {
        if (marker == 0x00 || marker == 0x01 || marker == kSoi || IsRestart(marker) ||
            m_at + 2 > m_bytes.size()) {
            return false; // no segment starts like this here
        }
        const int length = Be16(m_at);
        if (length < 2 || m_at + length > m_bytes.size()) {
            return false;
        }
        const qsizetype start = m_at;
        const QByteArrayView data(m_bytes.constData() + start + 2, length - 2);
        m_at += length;
        bool keep = false;
        if (IsPassableFrame(marker)) {
            keep = Frame(data);
            if (!keep) {
                return false;
            }
        } else if (marker == kDqt || marker == kDht || marker == kDri) {
            keep = true;
        } else if (marker == kSos) {
            return Scan(start, length, data);
        } else if (marker == kApp1) {
            // Wherever an EXIF block sits, a turn it names would be lost: such a picture is
            // drawn, turned as the decoder turns it.
            if (resources::IsExifSegment(data) && resources::ExifOrientation(data) != 1) {
                return false;
            }
        } else if (marker == kApp2) {
            keep = data.startsWith(QByteArrayView("ICC_PROFILE\0", 12));
        } else if (marker == kApp14) {
            keep = data.startsWith("Adobe");
        } else if (!IsLeftBehind(marker)) {
            return false; // other frames, arithmetic coding, hierarchical or reserved segments
        }
        if (keep) {
            Copy(marker, start, length);
        }
        return true;
    }

    bool Frame(QByteArrayView data) {
        if (m_frame || data.size() < 6) {
            return false;
        }
        m_frame = true;
        const auto at = [&data](int i) { return static_cast<unsigned char>(data[i]); };
        m_jpeg.Height = (at(1) << 8) | at(2);
        m_jpeg.Width = (at(3) << 8) | at(4);
        m_jpeg.Components = at(5);
        return at(0) == 8 && m_jpeg.Width > 0 && m_jpeg.Height > 0 &&
               (m_jpeg.Components == 1 || m_jpeg.Components == 3) &&
               data.size() == 6 + 3 * m_jpeg.Components;
    }

    // A scan header and its entropy-coded data, which runs to the next marker other than a
    // restart (0xFF 0x00 is a data byte).
    bool Scan(qsizetype start, int length, QByteArrayView data) {
        if (!m_frame || data.isEmpty()) {
            return false;
        }
        const int components = static_cast<unsigned char>(data[0]);
        if (components < 1 || components > 4 || data.size() != 4 + 2 * components) {
            return false;
        }
        qsizetype end = m_at;
        for (;;) {
            const auto* ff = static_cast<const char*>(
                std::memchr(m_bytes.constData() + end, 0xFF, std::size_t(m_bytes.size() - end)));
            end = ff == nullptr ? m_bytes.size() : ff - m_bytes.constData();
            if (end + 1 >= m_bytes.size()) {
                return false; // cut short
            }
            const int next = Byte(end + 1);
            if (next != 0x00 && !IsRestart(next)) {
                break;
            }
            end += 2;
        }
        Copy(kSos, start, length);
        m_out.append(m_bytes.constData() + m_at, end - m_at);
        m_at = end;
        m_scanned = true;
        return true;
    }

    void Copy(int marker, qsizetype start, int length) {
        m_out.append(char(0xFF));
        m_out.append(char(marker));
        m_out.append(m_bytes.constData() + start, length);
    }

    const QByteArray& m_bytes;
    QByteArray m_out;
    TPdfJpeg m_jpeg;
    qsizetype m_at = 0;
    bool m_frame = false;
    bool m_scanned = false;
};

} // namespace

std::optional<TPdfJpeg> PassableJpeg(const QByteArray& bytes) {
    return TJpegRebuilder(bytes).Run();
}

} // namespace folivo::exporting
