#include "resources/bmp_codec.h"

#include "album/regular_file.h"
#include "resources/image_error.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

// Layout of a bitmap file (little-endian):
//
//   offset  size  field
//   0       2     "BM"
//   2       4     file size (unreliable in the wild; not used)
//   6       4     reserved
//   10      4     offset of the pixel data from the start of the file
//   14      4     info header size: 12 (OS/2 core), 40, 52, 56, 108 (v4) or 124 (v5)
//   -- core header (12 bytes) --
//   18      2     width (unsigned)        20  2  height (unsigned, rows bottom-up)
//   22      2     planes                  24  2  bits per pixel (1, 4, 8, 24)
//   then the palette: 3-byte entries blue, green, red
//   -- info header (40 bytes and more) --
//   18      4     width (signed)          22  4  height (signed; negative: rows top-down)
//   26      2     planes                  28  2  bits per pixel
//   30      4     compression (kRgb, kRle8, kRle4, kBitfields, ..., kAlphaBitfields)
//   34      4     image size              38  8  resolution
//   46      4     colours used (0: 2^bits for palette pictures)
//   50      4     important colours
//   54      16    red, green, blue, alpha masks: inside headers of 52 bytes and more (alpha
//                 from 56); after a 40-byte header only with BITFIELDS (3 masks) or
//                 ALPHABITFIELDS (4)
//   then the palette: 4-byte entries blue, green, red, 0
// Rows are padded to a multiple of 4 bytes; within a byte the leftmost pixel sits in the
// high bits.

namespace folivo::resources {

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kCoreHeaderSize = 12;
constexpr int kInfoHeaderSize = 40;
constexpr std::array kHeaderSizes = {kCoreHeaderSize, kInfoHeaderSize, 52, 56, 108, 124};

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitfields = 3;
constexpr std::uint32_t kJpeg = 4;
constexpr std::uint32_t kPng = 5;
constexpr std::uint32_t kAlphaBitfields = 6;

// No bitmap of kMaxPixels needs more than 4 bytes a pixel; the rest is room for headers,
// palette and a colour profile. Larger files are refused before they are read.
constexpr std::int64_t kMaxBmpFileBytes = 4 * kMaxPixels + (16 << 20);

constexpr QRgb kOpaqueBlack = 0xFF000000u;

std::uint32_t U16(const uchar* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}
std::uint32_t U32(const uchar* p) {
    return U16(p) | U16(p + 2) << 16;
}

struct BmpHeader {
    std::int64_t Width = 0;
    std::int64_t Height = 0; // rows, always positive
    bool TopDown = false;
    int HeaderSize = 0;
    int Bits = 0;
    std::uint32_t Compression = kRgb;
    std::uint32_t ColoursUsed = 0;
    std::int64_t PixelOffset = 0;
    std::array<std::uint32_t, 4> Masks{}; // red, green, blue, alpha
    int MaskCount = 0;                    // masks that count (3 or 4), 0 without BITFIELDS
    std::int64_t MasksEnd = 0;            // where the headers and masks end, the palette starts
};

bool IsKnownHeaderSize(std::uint32_t size) {
    return std::find(kHeaderSizes.begin(), kHeaderSizes.end(), size) != kHeaderSizes.end();
}

// Which bit counts each compression allows; throws for anything else.
void CheckBitsAndCompression(const BmpHeader& h, const QString& name) {
    const int bits = h.Bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        RaiseDamagedPicture(name, QStringLiteral("%1 bits per pixel are not supported").arg(bits));
    }
    if (h.Compression == kJpeg || h.Compression == kPng) {
        RaiseDamagedPicture(name,
                            QStringLiteral("bitmaps holding JPEG or PNG data are not supported"));
    }
    const bool fits =
        (h.Compression == kRgb &&
         (h.HeaderSize > kCoreHeaderSize || bits == 1 || bits == 4 || bits == 8 || bits == 24)) ||
        (h.Compression == kRle8 && bits == 8) || (h.Compression == kRle4 && bits == 4) ||
        ((h.Compression == kBitfields || h.Compression == kAlphaBitfields) &&
         (bits == 16 || bits == 32));
    if (h.Compression > kAlphaBitfields) {
        RaiseDamagedPicture(name, QStringLiteral("unknown compression %1").arg(h.Compression));
    }
    if (!fits) {
        RaiseDamagedPicture(name,
                            QStringLiteral("compression %1 does not go with %2 bits per pixel")
                                .arg(h.Compression)
                                .arg(bits));
    }
}

// The colour masks: read from the header or after it with BITFIELDS, the fixed 5-5-5 and
// 8-8-8 layouts otherwise. Reads only bytes below size.
void ReadMasks(BmpHeader& h, const uchar* data, qsizetype size, const QString& name) {
    h.MasksEnd = kFileHeaderSize + h.HeaderSize;
    if (h.Compression != kBitfields && h.Compression != kAlphaBitfields) {
        if (h.Bits == 16) {
            h.Masks = {0x7C00, 0x03E0, 0x001F, 0};
        } else if (h.Bits == 32) {
            h.Masks = {0xFF0000, 0xFF00, 0xFF, 0};
        }
        return;
    }
    // A v4/v5 header (56 bytes and more) always holds an alpha mask; ALPHABITFIELDS adds one
    // to the smaller headers.
    h.MaskCount = (h.Compression == kAlphaBitfields || h.HeaderSize >= 56) ? 4 : 3;
    const std::int64_t start = kFileHeaderSize + kInfoHeaderSize;
    h.MasksEnd = std::max<std::int64_t>(h.MasksEnd, start + 4 * h.MaskCount);
    if (size < h.MasksEnd) {
        RaiseDamagedPicture(name, QStringLiteral("the colour masks are cut short"));
    }
    for (int i = 0; i < h.MaskCount; ++i) {
        h.Masks[std::size_t(i)] = U32(data + start + 4 * i);
    }
}

// The file and info headers (and BITFIELDS masks) from the first size bytes. Checks what
// the headers say on their own, not the palette or the pixel data.
BmpHeader ParseHeader(const uchar* data, qsizetype size, const QString& name) {
    if (size < 2 || data[0] != 'B' || data[1] != 'M') {
        RaiseDamagedPicture(name, QStringLiteral("not a bitmap file"));
    }
    if (size < kFileHeaderSize + 4) {
        RaiseDamagedPicture(name, QStringLiteral("the bitmap header is cut short"));
    }
    BmpHeader h;
    const std::uint32_t headerSize = U32(data + kFileHeaderSize);
    if (!IsKnownHeaderSize(headerSize)) {
        RaiseDamagedPicture(name, QStringLiteral("unknown bitmap header size %1").arg(headerSize));
    }
    h.HeaderSize = int(headerSize);
    if (size < kFileHeaderSize + h.HeaderSize) {
        RaiseDamagedPicture(name, QStringLiteral("the bitmap header is cut short"));
    }
    h.PixelOffset = U32(data + 10);
    const uchar* info = data + kFileHeaderSize;
    if (h.HeaderSize == kCoreHeaderSize) {
        h.Width = U16(info + 4);
        h.Height = U16(info + 6);
        h.Bits = int(U16(info + 10));
    } else {
        h.Width = std::int32_t(U32(info + 4));
        h.Height = std::int32_t(U32(info + 8));
        h.Bits = int(U16(info + 14));
        h.Compression = U32(info + 16);
        h.ColoursUsed = U32(info + 32);
    }
    if (h.Width < 0) {
        RaiseDamagedPicture(name, QStringLiteral("the width is negative"));
    }
    h.TopDown = h.Height < 0;
    h.Height = h.TopDown ? -h.Height : h.Height; // 64-bit: -INT_MIN fits
    if (h.Width == 0 || h.Height == 0) {
        RaiseDamagedPicture(name, QStringLiteral("the picture has no pixels"));
    }
    CheckBitsAndCompression(h, name);
    ReadMasks(h, data, size, name);
    return h;
}

// One colour channel of a BITFIELDS pixel: where it sits and how its values map to 8 bits.
struct Channel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;
    std::vector<std::uint8_t> Scale; // value -> 0..255, for channels of at most 8 bits

    explicit Channel(std::uint32_t mask) : Mask(mask) {
        if (mask == 0) {
            return;
        }
        Shift = std::countr_zero(mask);
        Bits = std::popcount(mask);
        if (Bits <= 8) {
            const std::uint32_t top = (1u << Bits) - 1;
            Scale.resize(top + 1);
            for (std::uint32_t v = 0; v <= top; ++v) {
                Scale[v] = std::uint8_t((v * 255 + top / 2) / top);
            }
        }
    }
    std::uint32_t Get(std::uint32_t pixel) const {
        const std::uint32_t v = (pixel & Mask) >> Shift;
        return Bits <= 8 ? (Bits == 0 ? 0 : Scale[v]) : v >> (Bits - 8);
    }
};

void CheckMasks(const BmpHeader& h, const QString& name) {
    const std::uint64_t room = (std::uint64_t(1) << h.Bits) - 1;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t m = h.Masks[std::size_t(i)];
        const std::uint64_t run = m == 0 ? 0 : std::uint64_t(m >> std::countr_zero(m));
        if (m > room || !std::has_single_bit(run + 1)) {
            RaiseDamagedPicture(name, QStringLiteral("the colour mask %1 is not a run of bits "
                                                     "within %2 bits per pixel")
                                          .arg(m, 8, 16, QLatin1Char('0'))
                                          .arg(h.Bits));
        }
    }
    if ((h.Masks[0] | h.Masks[1] | h.Masks[2]) == 0) {
        RaiseDamagedPicture(name, QStringLiteral("the colour masks are all zero"));
    }
}

// The palette: as many entries as the header asks for (colours used, else 2^bits), no
// more than 2^bits and no more than fit between the headers and the pixel data.
struct Palette {
    std::array<QRgb, 256> Colours{};
    int Count = 0;
};

std::int64_t PaletteEntrySize(const BmpHeader& h) {
    return h.HeaderSize == kCoreHeaderSize ? 3 : 4;
}

std::int64_t PaletteCount(const BmpHeader& h) {
    const std::int64_t full = std::int64_t(1) << h.Bits;
    const std::int64_t count =
        h.ColoursUsed != 0 ? std::min<std::int64_t>(h.ColoursUsed, full) : full;
    return std::min(count, (h.PixelOffset - h.MasksEnd) / PaletteEntrySize(h));
}

// Called after CheckLayout, which made sure the palette lies inside the file.
Palette ReadPalette(const BmpHeader& h, const uchar* data) {
    Palette palette;
    palette.Count = int(PaletteCount(h));
    for (int i = 0; i < palette.Count; ++i) {
        const uchar* p = data + h.MasksEnd + i * PaletteEntrySize(h);
        palette.Colours[std::size_t(i)] = qRgb(p[2], p[1], p[0]);
    }
    return palette;
}

[[noreturn]] void RaiseBadIndex(const QString& name, int index, int count) {
    RaiseDamagedPicture(
        name,
        QStringLiteral("palette index %1 is past the palette of %2 colours").arg(index).arg(count));
}

template <int Bits>
void DecodeIndexedRow(const uchar* src, std::int64_t width, const Palette& palette, QRgb* dst,
                      const QString& name) {
    constexpr int kPerByte = 8 / Bits;
    constexpr int kTop = (1 << Bits) - 1;
    for (std::int64_t x = 0; x < width; ++x) {
        const int shift = 8 - Bits * (int(x % kPerByte) + 1);
        const int index = (src[x / kPerByte] >> shift) & kTop;
        if (index >= palette.Count) {
            RaiseBadIndex(name, index, palette.Count);
        }
        dst[x] = palette.Colours[std::size_t(index)];
    }
}

void DecodeRgbRow(const uchar* src, std::int64_t width, QRgb* dst) {
    for (std::int64_t x = 0; x < width; ++x, src += 3) {
        dst[x] = qRgb(src[2], src[1], src[0]);
    }
}

// 16 and 32 bits per pixel through the masks; alpha is 255 where there is no alpha mask.
struct MaskDecoder {
    Channel Red, Green, Blue, Alpha;
    explicit MaskDecoder(const std::array<std::uint32_t, 4>& m)
        : Red(m[0]), Green(m[1]), Blue(m[2]), Alpha(m[3]) {}

    template <int Bytes> void Row(const uchar* src, std::int64_t width, QRgb* dst) const {
        for (std::int64_t x = 0; x < width; ++x, src += Bytes) {
            const std::uint32_t p = Bytes == 2 ? U16(src) : U32(src);
            const std::uint32_t a = Alpha.Mask != 0 ? Alpha.Get(p) : 255;
            dst[x] = qRgba(int(Red.Get(p)), int(Green.Get(p)), int(Blue.Get(p)), int(a));
        }
    }
};

QRgb* ImageRow(QImage& image, const BmpHeader& h, std::int64_t fileRow) {
    const std::int64_t y = h.TopDown ? fileRow : h.Height - 1 - fileRow;
    return reinterpret_cast<QRgb*>(image.scanLine(int(y)));
}

std::int64_t StrideOf(const BmpHeader& h) {
    return (h.Width * h.Bits + 31) / 32 * 4;
}

bool IsRle(const BmpHeader& h) {
    return h.Compression == kRle8 || h.Compression == kRle4;
}

// Everything that can be told from the headers and the file's length, checked before the
// picture is allocated. Uncompressed pixel data must hold every row; only the padding after
// the last row may be missing.
void CheckLayout(const BmpHeader& h, std::int64_t fileSize, const QString& name) {
    CheckPictureSize(name, h.Width, h.Height);
    if (h.PixelOffset < h.MasksEnd) {
        RaiseDamagedPicture(name, QStringLiteral("the pixel data starts inside the headers"));
    }
    if (h.PixelOffset >= fileSize) {
        RaiseDamagedPicture(name, QStringLiteral("the file ends before its pixel data"));
    }
    if (h.Bits <= 8 && PaletteCount(h) <= 0) {
        RaiseDamagedPicture(name, QStringLiteral("the bitmap has no palette"));
    }
    if (h.Bits == 16 || h.Bits == 32) {
        CheckMasks(h, name);
    }
    const std::int64_t needed = StrideOf(h) * (h.Height - 1) + (h.Width * h.Bits + 7) / 8;
    if (!IsRle(h) && fileSize - h.PixelOffset < needed) {
        RaiseDamagedPicture(name, QStringLiteral("the pixel data is cut short"));
    }
}

void DecodeUncompressed(const BmpHeader& h, const QByteArray& bytes, const Palette& palette,
                        QImage& image, const QString& name) {
    const std::int64_t stride = StrideOf(h);
    const auto* pixels = reinterpret_cast<const uchar*>(bytes.constData()) + h.PixelOffset;
    const MaskDecoder masks(h.Masks);
    for (std::int64_t row = 0; row < h.Height; ++row) {
        const uchar* src = pixels + row * stride;
        QRgb* dst = ImageRow(image, h, row);
        switch (h.Bits) {
        case 1:
            DecodeIndexedRow<1>(src, h.Width, palette, dst, name);
            break;
        case 4:
            DecodeIndexedRow<4>(src, h.Width, palette, dst, name);
            break;
        case 8:
            DecodeIndexedRow<8>(src, h.Width, palette, dst, name);
            break;
        case 16:
            masks.Row<2>(src, h.Width, dst);
            break;
        case 24:
            DecodeRgbRow(src, h.Width, dst);
            break;
        default:
            masks.Row<4>(src, h.Width, dst);
            break;
        }
    }
}

// RLE8 and RLE4. A stream is pairs: (count > 0, value) paints count pixels (RLE4: the two
// nibbles of value in turn); (0, 0) ends the row, (0, 1) ends the picture, (0, 2, dx, dy)
// moves right and up (down the file's rows), (0, n >= 3) is followed by n literal pixels
// padded to an even number of bytes. Every step consumes input, so a stream cannot loop.
class RleDecoder {
public:
    RleDecoder(const BmpHeader& h, const QByteArray& bytes, const Palette& palette, QImage& image,
               const QString& name)
        : m_h(h), m_palette(palette), m_image(image), m_name(name),
          m_data(reinterpret_cast<const uchar*>(bytes.constData())), m_pos(h.PixelOffset),
          m_end(bytes.size()), m_paddedWidth(StrideOf(h) * 8 / h.Bits) {}

    void Run() {
        m_image.fill(kOpaqueBlack);
        while (m_pos + 2 <= m_end) {
            const int count = m_data[m_pos];
            const int value = m_data[m_pos + 1];
            m_pos += 2;
            if (count > 0) {
                PaintRun(count, value);
            } else if (value == 0) {
                NextRow();
            } else if (value == 1) {
                return;
            } else if (value == 2) {
                Delta();
            } else {
                Literal(value);
            }
        }
        // Without an end-of-bitmap escape the stream must at least have filled the last row.
        if (m_y < m_h.Height - 1 || (m_y == m_h.Height - 1 && m_x < m_h.Width)) {
            Fail(QStringLiteral("the compressed pixel data ends before the picture does"));
        }
    }

private:
    [[noreturn]] void Fail(const QString& detail) const { RaiseDamagedPicture(m_name, detail); }

    // Where the next count pixels of the row go. Some writers run the last run of a row on
    // into the row's padding (as if painting the whole stored row); those pixels are
    // dropped, but a run past the padded row is damage. Visible is how many are shown.
    struct Span {
        QRgb* Pixels;
        int Visible;
    };
    Span Reserve(int count) {
        if (m_y >= m_h.Height) {
            Fail(QStringLiteral("the compressed pixel data runs past the end of the picture"));
        }
        if (m_x + count > m_paddedWidth) {
            Fail(QStringLiteral("a compressed run goes past the end of its row"));
        }
        const Span span{ImageRow(m_image, m_h, m_y) + std::min(m_x, m_h.Width),
                        int(std::clamp<std::int64_t>(m_h.Width - m_x, 0, count))};
        m_x += count;
        return span;
    }
    QRgb Colour(int index) const {
        if (index >= m_palette.Count) {
            RaiseBadIndex(m_name, index, m_palette.Count);
        }
        return m_palette.Colours[std::size_t(index)];
    }
    void PaintRun(int count, int value) {
        const Span span = Reserve(count);
        if (m_h.Compression == kRle8) {
            if (span.Visible > 0) {
                std::fill(span.Pixels, span.Pixels + span.Visible, Colour(value));
            }
            return;
        }
        for (int i = 0; i < span.Visible; ++i) {
            span.Pixels[i] = Colour((i & 1) ? value & 15 : value >> 4);
        }
    }
    void Literal(int count) {
        const std::int64_t bytes = m_h.Compression == kRle8 ? count : (count + 1) / 2;
        if (m_pos + bytes > m_end) {
            Fail(QStringLiteral("a compressed run goes past the end of the file"));
        }
        const Span span = Reserve(count);
        const uchar* src = m_data + m_pos;
        for (int i = 0; i < span.Visible; ++i) {
            const int index =
                m_h.Compression == kRle8 ? src[i] : (src[i / 2] >> ((i & 1) ? 0 : 4)) & 15;
            span.Pixels[i] = Colour(index);
        }
        m_pos += bytes + (bytes & 1);
    }
    void NextRow() {
        if (m_y >= m_h.Height) {
            Fail(QStringLiteral("the compressed pixel data runs past the end of the picture"));
        }
        m_x = 0;
        ++m_y;
    }
    void Delta() {
        if (m_pos + 2 > m_end) {
            Fail(QStringLiteral("the compressed pixel data is cut short"));
        }
        const int dx = m_data[m_pos];
        const int dy = m_data[m_pos + 1];
        m_pos += 2;
        if (m_x + dx > m_paddedWidth || m_y + dy > m_h.Height ||
            (m_y + dy == m_h.Height && m_x + dx > 0)) {
            Fail(QStringLiteral("a compressed delta moves past the picture"));
        }
        m_x += dx;
        m_y += dy;
    }

    const BmpHeader& m_h;
    const Palette& m_palette;
    QImage& m_image;
    const QString& m_name;
    const uchar* m_data;
    std::int64_t m_pos;
    std::int64_t m_end;
    std::int64_t m_paddedWidth; // pixels in a stored row with its padding
    std::int64_t m_x = 0;
    std::int64_t m_y = 0; // in the file's row order
};

// Many writers declare an alpha mask and leave it zero: that picture is opaque. So is one
// whose alpha is 255 everywhere. Only a real mix makes an ARGB32 picture.
void SettleAlpha(QImage& image) {
    bool anyVisible = false;
    bool anyTransparent = false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(row[x]);
            anyVisible |= a != 0;
            anyTransparent |= a != 255;
        }
    }
    if (anyVisible && anyTransparent) {
        return;
    }
    if (!anyVisible) {
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                row[x] |= kOpaqueBlack;
            }
        }
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
}

} // namespace

QImage DecodeBmp(const QByteArray& bytes, const QString& name) {
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const BmpHeader h = ParseHeader(data, bytes.size(), name);
    CheckLayout(h, bytes.size(), name);
    const Palette palette = h.Bits <= 8 ? ReadPalette(h, data) : Palette();
    const bool alpha = h.Masks[3] != 0 && h.MaskCount == 4;
    QImage image(int(h.Width), int(h.Height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        RaiseDamagedPicture(name, QStringLiteral("not enough memory for the picture"));
    }
    if (IsRle(h)) {
        RleDecoder(h, bytes, palette, image, name).Run();
    } else {
        DecodeUncompressed(h, bytes, palette, image, name);
    }
    if (alpha) {
        SettleAlpha(image);
    }
    return image;
}

QImage DecodeBmpFile(const QString& path) {
    QString why;
    const std::optional<QByteArray> bytes = album::ReadRegularFile(path, kMaxBmpFileBytes, &why);
    if (!bytes) {
        RaiseDamagedPicture(path, why == album::kFileTooLarge
                                      ? QStringLiteral("the file is too large for a bitmap")
                                      : why);
    }
    return DecodeBmp(*bytes, path);
}

QSize ReadBmpFileSize(const QString& path) {
    const std::unique_ptr<QFile> file = OpenPictureFile(path);
    const QByteArray head = file->read(kBmpHeadBytes);
    const BmpHeader h =
        ParseHeader(reinterpret_cast<const uchar*>(head.constData()), head.size(), path);
    CheckLayout(h, file->size(), path);
    return {int(h.Width), int(h.Height)}; // CheckLayout held both to kMaxPixels
}

bool LooksLikeBmp(const QByteArray& head) {
    if (head.size() < 2 || head[0] != 'B' || head[1] != 'M') {
        return false;
    }
    return head.size() < kFileHeaderSize + 4 ||
           IsKnownHeaderSize(
               U32(reinterpret_cast<const uchar*>(head.constData()) + kFileHeaderSize));
}

QSize ReadBmpSize(const QByteArray& head) {
    try {
        const BmpHeader h = ParseHeader(reinterpret_cast<const uchar*>(head.constData()),
                                        head.size(), QStringLiteral("<header>"));
        if (h.Width > std::numeric_limits<int>::max() ||
            h.Height > std::numeric_limits<int>::max()) {
            return {};
        }
        return {int(h.Width), int(h.Height)};
    } catch (const ImageException&) {
        return {};
    }
}

} // namespace folivo::resources
