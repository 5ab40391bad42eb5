#include "resources/jpeg_codec.h"

#include "lang/xlm_system.h"
#include "resources/exif_orientation.h"
#include "resources/exif_reader.h"
#include "resources/image_error.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h wants FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace folivo::resources {

namespace {

// A progressive JPEG re-reads the whole coefficient buffer for every scan; real files have
// about ten scans, hostile ones thousands of tiny ones that keep the decoder busy for
// minutes. Anything past this is refused as damaged.
constexpr int kMaxScans = 500;
constexpr int kReadChunk = 64 * 1024;

// libjpeg reports fatal errors through error_exit, which must not return; we leave the
// library by longjmp back into the function that called it, which then throws. Between
// setjmp and any libjpeg call that may jump, the calling functions below create no local
// objects with destructors: all state lives in the heap structures that own the
// decompressor, so nothing is skipped by the jump.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpOut(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    JumpOut(cinfo);
}

// Warnings are data that libjpeg repaired (and we keep its repair), except running out of
// data: a truncated file would come out half grey, which we report instead of showing.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "the file is truncated");
        JumpOut(cinfo);
    }
}

void OnProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "too many scans");
        JumpOut(cinfo);
    }
}

void InstallErrorManager(jpeg_common_struct* cinfo, ErrorManager& err) {
    cinfo->err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    err.message[0] = '\0';
}

// Streams a file to libjpeg in chunks, so reading a header does not read the whole file.
struct DeviceSource {
    jpeg_source_mgr pub{};
    QIODevice* device = nullptr;
    JOCTET buffer[kReadChunk];
};

void SourceInit(j_decompress_ptr) {}
void SourceTerm(j_decompress_ptr) {}

boolean SourceFill(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<DeviceSource*>(cinfo->src);
    const qint64 n = src->device->read(reinterpret_cast<char*>(src->buffer), kReadChunk);
    if (n <= 0) {
        WARNMS(cinfo, JWRN_JPEG_EOF); // leaves through OnMessage
        // Not reached with our error manager; the standard answer is a fake end marker.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        src->pub.next_input_byte = src->buffer;
        src->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = static_cast<size_t>(n);
    return TRUE;
}

void SourceSkip(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<DeviceSource*>(cinfo->src);
    while (count > 0) {
        if (src->pub.bytes_in_buffer == 0) {
            SourceFill(cinfo);
        }
        const size_t step = std::min<size_t>(static_cast<size_t>(count), src->pub.bytes_in_buffer);
        src->pub.next_input_byte += step;
        src->pub.bytes_in_buffer -= step;
        count -= static_cast<long>(step);
    }
}

struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    DeviceSource source;
    QImage image;
    std::vector<JOCTET> cmykRow;
    // The data of the first EXIF APP1 segment; empty when there is none.
    std::vector<JOCTET> exif;
    bool created = false;

    ~Decompressor() {
        if (created) {
            jpeg_destroy_decompress(&cinfo);
        }
    }
};

enum class Source { Memory, Device };

// One byte from libjpeg's source. Our sources never suspend: the end of the data leaves
// through OnMessage, so a byte is always there when this returns.
JOCTET NextByte(j_decompress_ptr cinfo) {
    jpeg_source_mgr* src = cinfo->src;
    if (src->bytes_in_buffer == 0 &&
        (!(*src->fill_input_buffer)(cinfo) || src->bytes_in_buffer == 0)) {
        ERREXIT(cinfo, JERR_INPUT_EMPTY);
    }
    --src->bytes_in_buffer;
    return *src->next_input_byte++;
}

// libjpeg's handler for APP1 segments: keeps the data of the first one that is EXIF and
// skips all others, so a file of many APP1 segments costs no more memory than one. Runs
// inside libjpeg (see ErrorManager): it keeps its state in the Decompressor only.
boolean ReadApp1Segment(j_decompress_ptr cinfo) {
    auto* d = static_cast<Decompressor*>(cinfo->client_data);
    const int high = NextByte(cinfo);
    const int low = NextByte(cinfo);
    long remaining = long(high << 8 | low) - 2;
    if (d->exif.empty() && remaining >= kExifHeaderSize) {
        JOCTET head[kExifHeaderSize];
        for (JOCTET& byte : head) {
            byte = NextByte(cinfo);
        }
        remaining -= kExifHeaderSize;
        if (std::memcmp(head, kExifHeader, kExifHeaderSize) == 0) {
            d->exif.assign(head, head + kExifHeaderSize);
            d->exif.resize(kExifHeaderSize + static_cast<size_t>(remaining));
            for (long i = 0; i < remaining; ++i) {
                d->exif[kExifHeaderSize + static_cast<size_t>(i)] = NextByte(cinfo);
            }
            return TRUE;
        }
    }
    if (remaining > 0) {
        (*cinfo->src->skip_input_data)(cinfo, remaining);
    }
    return TRUE;
}

int OrientationOf(const Decompressor& d) {
    return ExifOrientation(QByteArrayView(reinterpret_cast<const char*>(d.exif.data()),
                                          static_cast<qsizetype>(d.exif.size())));
}

// The one place that drives libjpeg's decompressor. With headerOnly the header is read and
// d->image stays null. See ErrorManager for the rule on locals in this function.
void RunDecompressor(Decompressor* d, const QByteArray* bytes, QIODevice* device, int minWidth,
                     int minHeight, QSize* fullSize, const QString* name, bool headerOnly) {
    jpeg_decompress_struct* cinfo = &d->cinfo;
    InstallErrorManager(reinterpret_cast<jpeg_common_struct*>(cinfo), d->err);
    if (setjmp(d->err.jump)) {
        RaiseDamagedPicture(*name, QString::fromLocal8Bit(d->err.message));
    }
    jpeg_create_decompress(cinfo);
    d->created = true;
    d->progress.progress_monitor = OnProgress;
    cinfo->progress = &d->progress;
    cinfo->client_data = d;
    jpeg_set_marker_processor(cinfo, JPEG_APP0 + 1, ReadApp1Segment);

    if (bytes) {
        jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(bytes->constData()),
                     static_cast<unsigned long>(bytes->size()));
    } else {
        d->source.device = device;
        d->source.pub.init_source = SourceInit;
        d->source.pub.fill_input_buffer = SourceFill;
        d->source.pub.skip_input_data = SourceSkip;
        d->source.pub.resync_to_restart = jpeg_resync_to_restart;
        d->source.pub.term_source = SourceTerm;
        cinfo->src = &d->source.pub;
    }

    jpeg_read_header(cinfo, TRUE);
    const int width = static_cast<int>(cinfo->image_width);
    const int height = static_cast<int>(cinfo->image_height);
    // Sizes are answered upright, and the wanted size is an upright one.
    const int orientation = OrientationOf(*d);
    if (fullSize) {
        *fullSize = UprightSize(QSize(width, height), orientation);
    }
    if (headerOnly) {
        return;
    }
    CheckPictureSize(*name, width, height);

    cinfo->scale_num = 1;
    cinfo->scale_denom = static_cast<unsigned>(
        SwapsSides(orientation) ? ChooseJpegScaleDenom(width, height, minHeight, minWidth)
                                : ChooseJpegScaleDenom(width, height, minWidth, minHeight));
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(cinfo);

    const int outWidth = static_cast<int>(cinfo->output_width);
    const int outHeight = static_cast<int>(cinfo->output_height);
    if (cinfo->output_components != (cmyk ? 4 : 3)) {
        RaiseDamagedPicture(*name, QStringLiteral("unexpected colour layout"));
    }
    d->image = QImage(outWidth, outHeight, QImage::Format_RGB888);
    if (d->image.isNull()) {
        RaiseDamagedPicture(*name, QStringLiteral("not enough memory"));
    }
    if (cmyk) {
        d->cmykRow.resize(static_cast<size_t>(outWidth) * 4);
    }
    // Adobe writes CMYK inverted (0 = full ink); plain CMYK files are rare but exist.
    const bool inverted = cinfo->saw_Adobe_marker;
    while (cinfo->output_scanline < cinfo->output_height) {
        const int y = static_cast<int>(cinfo->output_scanline);
        uchar* line = d->image.scanLine(y);
        JSAMPROW row = cmyk ? d->cmykRow.data() : line;
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) {
            RaiseDamagedPicture(*name, QStringLiteral("the file is truncated"));
        }
        if (cmyk) {
            const JOCTET* s = d->cmykRow.data();
            for (int x = 0; x < outWidth; ++x, s += 4, line += 3) {
                const int k = inverted ? s[3] : 255 - s[3];
                for (int c = 0; c < 3; ++c) {
                    const int ink = inverted ? s[c] : 255 - s[c];
                    line[c] = static_cast<uchar>((ink * k + 127) / 255);
                }
            }
        }
    }
    jpeg_finish_decompress(cinfo);
    if (orientation != 1) {
        d->image = OrientUpright(d->image, orientation);
        if (d->image.isNull()) {
            RaiseDamagedPicture(*name, QStringLiteral("not enough memory"));
        }
    }
}

} // namespace

int ChooseJpegScaleDenom(int width, int height, int minWidth, int minHeight) {
    if ((minWidth <= 0 && minHeight <= 0) || width <= 0 || height <= 0) {
        return 1;
    }
    for (int denom : {8, 4, 2}) {
        const int w = (width + denom - 1) / denom;
        const int h = (height + denom - 1) / denom;
        if (w >= minWidth && h >= minHeight) {
            return denom;
        }
    }
    return 1;
}

QImage DecodeJpeg(const QByteArray& bytes, int minWidth, int minHeight, QSize* fullSize,
                  const QString& name) {
    if (bytes.isEmpty()) {
        RaiseDamagedPicture(name, QStringLiteral("the file is empty"));
    }
    auto d = std::make_unique<Decompressor>();
    RunDecompressor(d.get(), &bytes, nullptr, minWidth, minHeight, fullSize, &name, false);
    return std::move(d->image);
}

namespace {

std::unique_ptr<QFile> OpenJpegFile(const QString& path) {
    std::unique_ptr<QFile> file = OpenPictureFile(path);
    if (file->size() == 0) {
        RaiseDamagedPicture(path, QStringLiteral("the file is empty"));
    }
    return file;
}

} // namespace

QImage DecodeJpegFile(const QString& path, int minWidth, int minHeight, QSize* fullSize) {
    const std::unique_ptr<QFile> file = OpenJpegFile(path);
    auto d = std::make_unique<Decompressor>();
    RunDecompressor(d.get(), nullptr, file.get(), minWidth, minHeight, fullSize, &path, false);
    return std::move(d->image);
}

QSize ReadJpegSize(const QByteArray& bytes, const QString& name) {
    if (bytes.isEmpty()) {
        RaiseDamagedPicture(name, QStringLiteral("the file is empty"));
    }
    QSize size;
    auto d = std::make_unique<Decompressor>();
    RunDecompressor(d.get(), &bytes, nullptr, 0, 0, &size, &name, true);
    return size;
}

QSize ReadJpegFileSize(const QString& path) {
    const std::unique_ptr<QFile> file = OpenJpegFile(path);
    QSize size;
    auto d = std::make_unique<Decompressor>();
    RunDecompressor(d.get(), nullptr, file.get(), 0, 0, &size, &path, true);
    return size;
}

bool LooksLikeJpeg(const QByteArray& head) {
    return head.size() >= 3 && static_cast<uchar>(head[0]) == 0xFF &&
           static_cast<uchar>(head[1]) == 0xD8 && static_cast<uchar>(head[2]) == 0xFF;
}

namespace {

struct Compressor {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    unsigned char* buffer = nullptr; // malloc'ed by libjpeg's memory destination
    unsigned long size = 0;
    bool created = false;

    ~Compressor() {
        if (created) {
            jpeg_destroy_compress(&cinfo);
        }
        std::free(buffer);
    }
};

void RunCompressor(Compressor* c, const QImage* rgb, int quality) {
    jpeg_compress_struct* cinfo = &c->cinfo;
    InstallErrorManager(reinterpret_cast<jpeg_common_struct*>(cinfo), c->err);
    if (setjmp(c->err.jump)) {
        throw ImageException(QString::fromLocal8Bit(c->err.message));
    }
    jpeg_create_compress(cinfo);
    c->created = true;
    jpeg_mem_dest(cinfo, &c->buffer, &c->size);
    cinfo->image_width = static_cast<JDIMENSION>(rgb->width());
    cinfo->image_height = static_cast<JDIMENSION>(rgb->height());
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    cinfo->optimize_coding = TRUE;
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(rgb->constScanLine(static_cast<int>(cinfo->next_scanline)));
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
}

// The picture as 24-bit RGB; transparency is laid on white, as a JPEG has none.
QImage FlattenToRgb(const QImage& image) {
    if (!image.hasAlphaChannel()) {
        return image.convertToFormat(QImage::Format_RGB888);
    }
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QImage rgb(rgba.size(), QImage::Format_RGB888);
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* s = rgba.constScanLine(y);
        uchar* t = rgb.scanLine(y);
        for (int x = 0; x < rgba.width(); ++x, s += 4, t += 3) {
            const int a = s[3];
            for (int c = 0; c < 3; ++c) {
                t[c] = static_cast<uchar>((s[c] * a + 255 * (255 - a) + 127) / 255);
            }
        }
    }
    return rgb;
}

} // namespace

QByteArray EncodeJpeg(const QImage& image, int quality) {
    if (image.isNull()) {
        throw ImageException(QStringLiteral("Can not save an empty picture as JPEG"));
    }
    const QImage rgb = FlattenToRgb(image);
    auto c = std::make_unique<Compressor>();
    RunCompressor(c.get(), &rgb, std::clamp(quality, 1, 100));
    return QByteArray(reinterpret_cast<const char*>(c->buffer), static_cast<qsizetype>(c->size));
}

void SaveJpeg(const QImage& image, const QString& path, int quality) {
    const QByteArray bytes = EncodeJpeg(image, quality);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw ImageException(lang::XlmFormat(
            XLM_MSG("TImageLoader", "CanNotWriteFile", "Can not write the file [%s]: %s"),
            {path, file.errorString()}));
    }
}

} // namespace folivo::resources
