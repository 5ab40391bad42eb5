/*
 * Gives picture operations row pointers into private buffers instead of the QImage itself. A
 * reader copies the source once, top row first, and a writer collects rows bottom-up, as a bitmap
 * file stores them; both find their rows through the same checked RowIn. TBMPInterface takes its
 * snapshot while it is constructed, so TBMPInterface1 can later replace a destination that is the
 * same picture. Callers construct, fill rows through WRow while reading, then call Release,
 * without which the collected pixels are dropped. The bitmap file functions use the same row
 * padding, and encoding shares its header code with the writer's FileBytes.
 */
#include "enhance/pixel_access.h"

#include "lang/xlm_system.h"
#include "resources/bmp_codec.h"
#include "resources/image_error.h"

#include <QtEndian>
#include <cstring>
#include <new>

namespace folivo::enhance {

namespace {

const QString kSection = QStringLiteral("TDIB");

[[noreturn]] void RaiseGfx(const QString& identifier, const QString& text) {
    throw GFXException(lang::XlmMessage(kSection, identifier, text));
}

// Not a GFXException: the two types are siblings, so a handler for both must catch
// InvalidGraphicException.
[[noreturn]] void RaiseOperation(const QString& identifier, const QString& text) {
    throw InvalidGraphicOperationException(lang::XlmMessage(kSection, identifier, text));
}

[[noreturn]] void RaiseInvalidPixelformat() {
    RaiseGfx(QStringLiteral("InvalidPixelformat"), QStringLiteral("Invalid Pixelformat"));
}

// One Qt format per pixel format. 24-bit must be BGR888, because its bytes lie blue, green, red,
// as in TRGBTriple and in bitmap files; rows can then be copied with memcpy.
QImage::Format QtFormat(TPixelFormat format) {
    switch (format) {
    case pf1bit:
        return QImage::Format_Mono;
    case pf8bit:
        return QImage::Format_Indexed8;
    case pf15bit:
        return QImage::Format_RGB555;
    case pf16bit:
        return QImage::Format_RGB16;
    case pf24bit:
        return QImage::Format_BGR888;
    case pf32bit:
        return QImage::Format_RGB32;
    default:
        RaiseInvalidPixelformat();
    }
}

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kPaletteEntries = 256;

// The file and info headers (and the palette of an 8-bit picture) of EncodeBitmapFile.
QByteArray BitmapFileHead(int width, int height, int bits, const std::vector<QRgb>& palette) {
    // Worked example, 8-bit, 3 x 2: the header takes 40 + 1024 = 1064 bytes and the pixels 4 * 2 =
    // 8, so the pixels start at 1078 and the file has 1086 bytes.
    const int headerSize = kInfoHeaderSize + (bits == 8 ? kPaletteEntries * 4 : 0);
    const std::int64_t pixelBytes = Stride(width, bits) * height;
    // The zero fill supplies the fields not written below (reserved, compression, image size,
    // resolution) and the unused palette entries.
    QByteArray head(kFileHeaderSize + headerSize, '\0');
    auto* p = reinterpret_cast<uchar*>(head.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(kFileHeaderSize + headerSize + pixelBytes), p + 2);
    qToLittleEndian<quint32>(quint32(kFileHeaderSize + headerSize), p + 10);
    qToLittleEndian<quint32>(kInfoHeaderSize, p + 14);
    qToLittleEndian<qint32>(width, p + 18);
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(quint16(bits), p + 28);
    if (bits == 8) {
        qToLittleEndian<quint32>(kPaletteEntries, p + 46);
        qToLittleEndian<quint32>(quint32(palette.size()), p + 50);
        // Needs at most 256 entries, since head has room for no more; PaletteOf keeps to that
        // limit.
        for (size_t i = 0; i < palette.size(); ++i) {
            uchar* entry = p + 54 + 4 * i;
            entry[0] = uchar(qBlue(palette[i]));
            entry[1] = uchar(qGreen(palette[i]));
            entry[2] = uchar(qRed(palette[i]));
        }
    }
    return head;
}

// A null palette gives no entries, and a longer one is cut: of 300 colours the first 256 stay.
std::vector<QRgb> PaletteOf(const QList<QRgb>* palette) {
    std::vector<QRgb> entries;
    if (palette != nullptr)
        entries.assign(palette->begin(), palette->begin() + qMin<qsizetype>(palette->size(), 256));
    return entries;
}

} // namespace

// Rounds the row up to whole 32-bit units. Width 5 at 24 bits: 120 + 31 = 151, masked to 128 bits,
// gives 16 bytes for 15 bytes of pixels.
std::int64_t Stride(std::int64_t width, int bitsPerPixel) {
    return ((width * bitsPerPixel + 31) & ~std::int64_t(31)) / 8;
}

int BitsPerPixel(TPixelFormat format) {
    // Indexed by the enum value, so the order must follow TPixelFormat.
    static constexpr int kBits[] = {0, 1, 4, 8, 15, 16, 24, 32, 0};
    return format <= pfCustom ? kBits[format] : 0;
}

// Several Qt formats share one result, so this is no exact inverse of QtFormat: RGB888 also counts
// as pf24bit although its bytes lie in the other order. A null image gives pfDevice and an
// unlisted format pfCustom, both of which QtFormat refuses.
TPixelFormat PixelFormatOf(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return pf1bit;
    case QImage::Format_Indexed8:
        return pf8bit;
    case QImage::Format_RGB555:
        return pf15bit;
    case QImage::Format_RGB16:
        return pf16bit;
    case QImage::Format_BGR888:
    case QImage::Format_RGB888:
        return pf24bit;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return pf32bit;
    case QImage::Format_Invalid:
        return pfDevice;
    default:
        return pfCustom;
    }
}

QImage ToPixelFormat(const QImage& image, TPixelFormat format) {
    const QImage::Format wanted = QtFormat(format);
    // A picture already in the wanted format is returned as a shared QImage, without copying
    // pixels.
    return image.format() == wanted ? image : image.convertToFormat(wanted);
}

bool CheckPixelFormat(const QImage& image, TPixelFormat format) {
    // Compares the exact Qt format, so an RGB888 picture is refused for pf24bit even though
    // PixelFormatOf reports pf24bit for it.
    if (image.isNull() || image.format() != QtFormat(format))
        RaiseInvalidPixelformat();
    return true;
}

int Clamp(int low, int high, int value) {
    return value < low ? low : (value > high ? high : value);
}

int ClampTrunc(int low, int high, double value) {
    // Both limits are tested before the cast, because converting a double outside the range of int
    // is undefined.
    if (value >= high)
        return high;
    if (value < low)
        return low;
    return int(value); // truncates toward zero
}

// ---- TDIB --------------------------------------------------------------------------------

TDIB::TDIB(QImage& bitmap, TPixelFormat format)
    : m_bitmap(bitmap), m_format(format), m_width(bitmap.width()), m_height(bitmap.height()) {}

TDIB::~TDIB() = default;

// Maps a logical row to its place in the buffer. With height 3 and bottomUp, row 0 lies at index 2
// and row 2 at index 0. The index is checked before the buffer, so a bad index is reported as such
// even when there is no buffer.
std::uint8_t* TDIB::RowIn(std::uint8_t* pixels, int r, bool bottomUp) const {
    if (r < 0 || r >= m_height)
        RaiseOperation(QStringLiteral("ScanLineOutOfRange"),
                       QStringLiteral("Scan line index out of range"));
    if (pixels == nullptr)
        RaiseGfx(QStringLiteral("NoDIB"), QStringLiteral("No DIB"));
    const std::int64_t row = bottomUp ? m_height - r - 1 : r;
    return pixels + row * m_stride;
}

std::unique_ptr<std::uint8_t[]> TDIB::Allocate(std::int64_t size) {
    std::unique_ptr<std::uint8_t[]> block;
    // The nothrow form returns null on failure, so a refused allocation and a size of zero or less
    // end in the same error below.
    if (size > 0 && size <= std::int64_t(PTRDIFF_MAX))
        block.reset(new (std::nothrow) std::uint8_t[size_t(size)]);
    if (block == nullptr)
        RaiseOperation(QStringLiteral("DIBOutOfMemory"), QStringLiteral("DIB out of memory"));
    return block;
}

// ---- TDIBReader --------------------------------------------------------------------------

TDIBReader::TDIBReader(QImage& bitmap, TPixelFormat format) : TDIB(bitmap, format) {
    // This changes the caller's picture itself: ARGB32 read as pf32bit becomes RGB32, for
    // instance. A null picture is skipped, as it has no pixels to convert.
    if (!bitmap.isNull())
        bitmap = ToPixelFormat(bitmap, format);
}

// The copy is made once, so later changes to the picture do not show in the rows. A null picture
// gets no buffer and has height 0, so RowIn refuses every index.
std::uint8_t* TDIBReader::Row(int r) {
    if (m_pixels == nullptr && !m_bitmap.isNull())
        TakeSnapshot();
    return RowIn(m_pixels.get(), r, false);
}

void TDIBReader::TakeSnapshot() {
    m_width = m_bitmap.width();
    m_height = m_bitmap.height();
    const int bits = BitsPerPixel(PixelFormatOf(m_bitmap));
    if (bits == 0)
        RaiseInvalidPixelformat();
    m_stride = Stride(m_width, bits);
    m_pixels = Allocate(m_stride * m_height);
    const size_t used = size_t((std::int64_t(m_width) * bits + 7) / 8);
    for (int y = 0; y < m_height; ++y) {
        std::uint8_t* row = m_pixels.get() + y * m_stride;
        std::memcpy(row, m_bitmap.constScanLine(y), used);
        // Allocate leaves its memory uninitialised, so the padding is cleared here.
        std::memset(row + used, 0, size_t(m_stride) - used);
    }
}

// ---- TDIBWriter --------------------------------------------------------------------------

TDIBWriter::TDIBWriter(QImage& bitmap, const QList<QRgb>* palette, int height, int width,
                       TPixelFormat format)
    : TDIB(bitmap, format), m_palette(PaletteOf(palette)) {
    if (format != pf8bit && format != pf24bit)
        RaiseInvalidPixelformat();
    // The size comes from the arguments, not from the destination, which may still be a null
    // picture.
    if (width <= 0 || height <= 0)
        RaiseGfx(QStringLiteral("BadDimension"), QStringLiteral("Bad dimension"));
    m_width = width;
    m_height = height;
    m_stride = Stride(width, BitsPerPixel(format));
}

TDIBWriter::~TDIBWriter() = default;

// The buffer appears with the first call, even one whose index is then refused. After Release has
// delivered the picture, m_released prevents a new, empty buffer, and a valid index raises "No
// DIB".
std::uint8_t* TDIBWriter::Row(int r) {
    if (m_pixels == nullptr && !m_released)
        Allocate();
    return RowIn(m_pixels.get(), r, true);
}

void TDIBWriter::Allocate() {
    m_pixels = TDIB::Allocate(m_stride * m_height);
    // The padding of each row stays zero, as in any bitmap file.
    std::memset(m_pixels.get(), 0, size_t(m_stride * m_height));
}

QByteArray TDIBWriter::FileBytes() const {
    if (m_pixels == nullptr)
        return {};
    QByteArray file = BitmapFileHead(m_width, m_height, BitsPerPixel(m_format), m_palette);
    // The buffer already has the file's row order and padding, so it is appended as it stands.
    file.append(reinterpret_cast<const char*>(m_pixels.get()), qsizetype(m_stride * m_height));
    return file;
}

// Does nothing when no row was ever asked for, so the destination then keeps its picture.
void TDIBWriter::Release() {
    if (m_pixels == nullptr)
        return;
    // The destination is built straight from the buffer: the same picture the bitmap file
    // of FileBytes() describes, without a second copy of the pixels.
    QImage picture(m_width, m_height, QtFormat(m_format));
    if (picture.isNull())
        RaiseOperation(QStringLiteral("DIBOutOfMemory"), QStringLiteral("DIB out of memory"));
    if (m_format == pf8bit) {
        // The table has 256 entries, so any index byte written is valid; those beyond the palette
        // show black.
        QList<QRgb> colours(kPaletteEntries, qRgb(0, 0, 0));
        std::copy(m_palette.begin(), m_palette.end(), colours.begin());
        picture.setColorTable(colours);
    }
    const size_t used = size_t(std::int64_t(m_width) * BitsPerPixel(m_format) / 8);
    for (int y = 0; y < m_height; ++y)
        std::memcpy(picture.scanLine(y), RowIn(m_pixels.get(), y, true), used);
    m_pixels.reset();
    m_released = true;
    // Assigned last: if the new picture cannot be allocated, the destination and the buffer are
    // both still intact.
    m_bitmap = std::move(picture);
}

QByteArray EncodeBitmapFile(const QImage& image) {
    const bool indexed = image.format() == QImage::Format_Indexed8;
    const QImage picture = indexed ? image : ToPixelFormat(image, pf24bit);
    const int bits = indexed ? 8 : 24;
    std::vector<QRgb> palette;
    if (indexed) {
        const QList<QRgb> colours = picture.colorTable();
        palette = PaletteOf(&colours);
    }
    QByteArray file = BitmapFileHead(picture.width(), picture.height(), bits, palette);
    const std::int64_t stride = Stride(picture.width(), bits);
    const qsizetype head = file.size();
    file.resize(head + qsizetype(stride * picture.height()), '\0');
    const size_t used = size_t(std::int64_t(picture.width()) * bits / 8);
    for (int y = 0; y < picture.height(); ++y) {
        // The top picture row goes last in the file; resize has already zeroed the padding.
        char* row = file.data() + head + (picture.height() - 1 - y) * stride;
        std::memcpy(row, picture.constScanLine(y), used);
    }
    return file;
}

QImage DecodeBitmapFile(const QByteArray& bytes, const QString& name) {
    // Our own layout (24-bit, 40-byte header, bottom-up, no compression) is copied row by
    // row: undo reads a 24-megapixel snapshot without a per-pixel conversion.
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    // The length is tested first, since the fields behind it reach up to byte 33.
    if (bytes.size() >= kFileHeaderSize + kInfoHeaderSize && p[0] == 'B' && p[1] == 'M' &&
        qFromLittleEndian<quint32>(p + 10) == kFileHeaderSize + kInfoHeaderSize &&
        qFromLittleEndian<quint32>(p + 14) == kInfoHeaderSize &&
        qFromLittleEndian<quint16>(p + 28) == 24 && qFromLittleEndian<quint32>(p + 30) == 0) {
        const qint32 width = qFromLittleEndian<qint32>(p + 18);
        const qint32 height = qFromLittleEndian<qint32>(p + 22);
        // A negative height (rows stored top-down) or too few pixel bytes leaves the shortcut and
        // goes to DecodeBmp. The pixel limit also bounds the allocation below. A 1 x 1 file passes
        // with 58 - 54 = 4 bytes against a stride of 4.
        if (width > 0 && height > 0 && std::int64_t(width) * height <= resources::kMaxPixels &&
            bytes.size() - 54 >= Stride(width, 24) * height) {
            QImage picture(width, height, QImage::Format_BGR888);
            if (picture.isNull())
                resources::RaiseDamagedPicture(name, QStringLiteral("out of memory"));
            const std::int64_t stride = Stride(width, 24);
            for (int y = 0; y < height; ++y)
                std::memcpy(picture.scanLine(y), p + 54 + (height - 1 - y) * stride,
                            size_t(width) * 3);
            return picture;
        }
    }
    return resources::DecodeBmp(bytes, name).convertToFormat(QImage::Format_BGR888);
}

// ---- TBMPInterface -----------------------------------------------------------------------

TBMPInterface::TBMPInterface(QImage& bitmap)
    : m_bitmap(bitmap), m_width(bitmap.width()), m_height(bitmap.height()) {
    m_reader = std::make_unique<TDIBReader>(bitmap, PixelFormatOf(bitmap));
    m_rows.resize(size_t(m_height));
    // The first Row call takes the snapshot. The pointers stay valid until Release, because the
    // reader never reallocates its buffer.
    for (int r = 0; r < m_height; ++r)
        m_rows[size_t(r)] = m_reader->Row(r);
}

TBMPInterface::~TBMPInterface() = default;

std::uint8_t* TBMPInterface::Row(int r) {
    if (m_reader == nullptr)
        RaiseGfx(QStringLiteral("NoDIB"), QStringLiteral("No DIB"));
    return m_reader->Row(r);
}

// Needs a 24-bit source, as the offset is three bytes per column: column 3 starts at byte 9. After
// Release the row table is empty and the result is black, where Row would raise.
TRGBTriple TBMPInterface::GetPixel(int row, int column) const {
    if (row < 0 || row >= m_height || column < 0 || column >= m_width || m_rows.empty())
        return {0, 0, 0};
    TRGBTriple pixel;
    std::memcpy(&pixel, m_rows[size_t(row)] + 3 * std::int64_t(column), sizeof pixel);
    return pixel;
}

void TBMPInterface::Release() {
    m_reader.reset();
    m_rows.clear();
}

// ---- TBMPInterface1 ----------------------------------------------------------------------

TBMPInterface1::TBMPInterface1(QImage& source, bool copyFormat, const QList<QRgb>* palette,
                               TPixelFormat format, QImage& destination)
    : TBMPInterface(source), m_destination(destination),
      m_writerFormat(format >= pf15bit && format <= pf32bit ? pf24bit : pf8bit) {
    // By now the base class holds its snapshot of source. When both are the same picture this step
    // is skipped, as it already has the right shape.
    if (copyFormat && &destination != &source) {
        QImage shaped(source.size(), source.format());
        if (source.format() == QImage::Format_Mono || source.format() == QImage::Format_MonoLSB ||
            source.format() == QImage::Format_Indexed8)
            shaped.setColorTable(source.colorTable());
        destination = std::move(shaped);
    }
    // The writer takes its size from the destination, so without copyFormat that must already be
    // non-empty, or "Bad dimension" is raised. Its colours come from palette alone.
    m_writer = std::make_unique<TDIBWriter>(destination, palette, destination.height(),
                                            destination.width(), m_writerFormat);
}

TBMPInterface1::~TBMPInterface1() {
    // An operation that failed half-way leaves the destination as it was.
    m_writer.reset();
}

std::uint8_t* TBMPInterface1::WRow(int r) {
    if (m_writer == nullptr)
        RaiseGfx(QStringLiteral("NoDIB"), QStringLiteral("No DIB"));
    return m_writer->Row(r);
}

void TBMPInterface1::Release() {
    if (m_writer != nullptr) {
        m_writer->Release();
        // Dropping the writer makes a second call harmless and lets WRow raise "No DIB" from now
        // on.
        m_writer.reset();
    }
    TBMPInterface::Release();
}

} // namespace folivo::enhance
