// The pixel access layer of the image operations: they never touch a QImage pixel by pixel
// through Qt, but read rows from a snapshot of the source (TDIBReader) and write rows into a
// buffer of their own (TDIBWriter) that replaces the destination picture only on release.
// Because the two use separate memory, an operation may read and write the same picture.
//
// TBMPInterface bundles a picture with a reader and its row table; TBMPInterface1 adds the
// destination and a writer. One access object serves one operation on one thread.
//
// Row layout in both buffers: rows are Stride(width, bits) bytes apart (padded to 4 bytes);
// 24-bit pixels are three bytes blue, green, red (QImage::Format_BGR888 in memory).
//
// Errors: GFXException ("Invalid Pixelformat", "Bad dimension", "No DIB") and
// InvalidGraphicOperationException ("DIB out of memory", "Scan line index out of range").
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace folivo::enhance {

// The picture's pixel format as the operations name it; values as the bitmap formats of the
// original platform, so the checks "4 to 7 means true colour" read as they always did.
enum TPixelFormat : std::uint8_t {
    pfDevice = 0,
    pf1bit = 1,
    pf4bit = 2,
    pf8bit = 3,
    pf15bit = 4,
    pf16bit = 5,
    pf24bit = 6,
    pf32bit = 7,
    pfCustom = 8,
};

// A picture that cannot serve as the source or destination of a graphic operation.
class InvalidGraphicException : public std::runtime_error {
public:
    explicit InvalidGraphicException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// A graphic operation that cannot be carried out (memory, row index).
class InvalidGraphicOperationException : public InvalidGraphicException {
public:
    using InvalidGraphicException::InvalidGraphicException;
};

// The errors of this layer.
class GFXException : public InvalidGraphicException {
public:
    using InvalidGraphicException::InvalidGraphicException;
};

#pragma pack(push, 1)
struct TRGBTriple {
    std::uint8_t Blue;
    std::uint8_t Green;
    std::uint8_t Red;
};
#pragma pack(pop)
static_assert(sizeof(TRGBTriple) == 3);
using TRGBTripleArray = TRGBTriple[]; // one row of 24-bit pixels

// Bytes per row: rows are padded to a multiple of 4 bytes.
std::int64_t Stride(std::int64_t width, int bitsPerPixel);
int BitsPerPixel(TPixelFormat format); // 0 for pfDevice and pfCustom
TPixelFormat PixelFormatOf(const QImage& image);
// The image in the given format (1, 8, 15, 16, 24 or 32 bits); raises GFXException
// "Invalid Pixelformat" for a format QImage cannot hold (4-bit, device, custom).
QImage ToPixelFormat(const QImage& image, TPixelFormat format);
// True when image has format; otherwise raises GFXException "Invalid Pixelformat".
bool CheckPixelFormat(const QImage& image, TPixelFormat format);

int Clamp(int low, int high, int value);
// high when value >= high, low when value < low, otherwise value truncated toward zero.
int ClampTrunc(int low, int high, double value);

// The common part of reader and writer: the picture served and its size at creation.
class TDIB {
public:
    TDIB(QImage& bitmap, TPixelFormat format);
    virtual ~TDIB();
    TDIB(const TDIB&) = delete;
    TDIB& operator=(const TDIB&) = delete;

    // A pointer to logical row r (0 = top); raises "Scan line index out of range" when r is
    // outside 0..height-1.
    virtual std::uint8_t* Row(int r) = 0;
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    TPixelFormat PixelFormat() const { return m_format; }

protected:
    std::uint8_t* RowIn(std::uint8_t* pixels, int r, bool bottomUp) const;
    // Takes size bytes or raises "DIB out of memory".
    static std::unique_ptr<std::uint8_t[]> Allocate(std::int64_t size);

    QImage& m_bitmap;
    TPixelFormat m_format;
    std::unique_ptr<std::uint8_t[]> m_pixels;
    std::int64_t m_stride = 0;
    int m_width = 0;
    int m_height = 0;
};

// A snapshot of a picture's pixels, taken on the first Row call. The picture is converted to
// format at creation (callers pass its own format, so normally nothing changes).
class TDIBReader : public TDIB {
public:
    TDIBReader(QImage& bitmap, TPixelFormat format);
    std::uint8_t* Row(int r) override;

private:
    void TakeSnapshot();
};

// Collects a new picture of width x height in an 8- or 24-bit buffer; Release replaces the
// destination with it. palette: the colours of an 8-bit picture (at most 256 are taken).
class TDIBWriter : public TDIB {
public:
    TDIBWriter(QImage& bitmap, const QList<QRgb>* palette, int height, int width,
               TPixelFormat format);
    ~TDIBWriter() override;
    std::uint8_t* Row(int r) override;
    // The buffer as a bitmap file (the layout of EncodeBitmapFile); empty before the first
    // Row call.
    QByteArray FileBytes() const;
    // When the buffer exists: the destination becomes the collected picture; then the buffer
    // is freed. Safe to call twice.
    void Release();

private:
    void Allocate();

    std::vector<QRgb> m_palette;
    bool m_released = false;
};

// The bitmap file a writer produces, for the picture as it is (24-bit for anything that is
// not an 8-bit palette picture):
//
//   offset size  field                value
//   0      2     signature            "BM"
//   2      4     file size            14 + header size + pixel bytes
//   6      4     reserved             0
//   10     4     offset of pixels     14 + header size (54, or 1078 with a palette)
//   14     4     header size          40
//   18     4     width
//   22     4     height               positive: rows bottom-up
//   26     2     planes               1
//   28     2     bits per pixel       8 or 24
//   30     4     compression          0
//   34     4     image size           0
//   38     8     resolution x, y      0, 0
//   46     4     colours used         256 for 8-bit, 0 for 24-bit
//   50     4     important colours    palette entries taken (8-bit), 0 for 24-bit
//   54     1024  palette (8-bit)      256 x blue, green, red, 0; missing entries zero
//   54/1078      pixels               Stride x height, bottom row first
//
// A 1 x 1 picture gives 58 bytes.
QByteArray EncodeBitmapFile(const QImage& image);
// A bitmap file as a 24-bit picture (Format_BGR888); the files EncodeBitmapFile writes are
// read straight, any other through the project's bitmap reader. name labels errors. Raises
// resources::ImageException for a damaged file.
QImage DecodeBitmapFile(const QByteArray& bytes, const QString& name);

// A picture with a reader and the row table of every row.
class TBMPInterface {
public:
    explicit TBMPInterface(QImage& bitmap);
    virtual ~TBMPInterface();
    TBMPInterface(const TBMPInterface&) = delete;
    TBMPInterface& operator=(const TBMPInterface&) = delete;

    std::uint8_t* Row(int r);
    // The 24-bit pixel at (row, column); black outside the picture.
    TRGBTriple GetPixel(int row, int column) const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Frees the reader and the row table; Row raises "No DIB" afterwards.
    virtual void Release();

protected:
    QImage& m_bitmap;
    std::unique_ptr<TDIBReader> m_reader;
    std::vector<std::uint8_t*> m_rows;
    int m_width;
    int m_height;
};

// Reads source, writes destination (which may be the same picture). With copyFormat the
// destination first takes the source's format, size and palette. The writer is 24-bit for
// format 15, 16, 24 or 32 bits, otherwise 8-bit with palette.
class TBMPInterface1 : public TBMPInterface {
public:
    TBMPInterface1(QImage& source, bool copyFormat, const QList<QRgb>* palette, TPixelFormat format,
                   QImage& destination);
    ~TBMPInterface1() override;

    std::uint8_t* WRow(int r);
    // The writer replaces the destination, then the reader side is freed.
    void Release() override;

private:
    QImage& m_destination;
    TPixelFormat m_writerFormat;
    std::unique_ptr<TDIBWriter> m_writer;
};

} // namespace folivo::enhance
