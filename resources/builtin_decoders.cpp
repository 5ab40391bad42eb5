/*
 * Builds the lists of decoder entries that the program asks by file extension, and holds the
 * Qt-based decoding behind them. An entry is a set of functions: one tests an extension, one gives
 * the file patterns and one or two load a picture. BuiltInDecoders routes everything except JPEG
 * through DecodeWithQt, which looks at the content first, while OwnDecoders ties each extension to
 * one fixed reader. Pictures loaded through Qt or the bitmap reader are converted with
 * ToPictureFormat before they are returned.
 */
#include "resources/builtin_decoders.h"

#include "resources/bmp_codec.h"
#include "resources/image_error.h"
#include "resources/jpeg_codec.h"
#include "resources/smooth_scale.h"

#include <QImageReader>
#include <QSet>

namespace folivo::resources {

namespace {

const QStringList kJpegSuffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                   QStringLiteral("jpe"), QStringLiteral("jfif")};
const QStringList kBmpSuffixes = {QStringLiteral("bmp"), QStringLiteral("dib")};

// For the JPEG suffixes this gives "*.jpg;*.jpeg;*.jpe;*.jfif".
QString PatternsOf(const QStringList& suffixes) {
    QStringList patterns;
    for (const QString& s : suffixes) {
        patterns << QStringLiteral("*.") + s;
    }
    return patterns.join(u';');
}

std::function<bool(const QString&)> MatchesAnyOf(const QStringList& suffixes) {
    // The list is captured by value because the returned function outlives this call. The
    // extension must include its dot: ".BMP" matches bmp, while "bmp" or an empty string does not.
    return [suffixes](const QString& extension) {
        return extension.startsWith(u'.') &&
               suffixes.contains(extension.mid(1), Qt::CaseInsensitive);
    };
}

// The suffixes Qt's image plug-ins read on this machine, JPEG and bitmaps left to our own
// decoders.
QStringList QtSuffixes() {
    QStringList suffixes;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString s = QString::fromLatin1(format).toLower();
        // Lower case comes first, because these lookups are case-sensitive. Leaving out the JPEG
        // and bitmap suffixes keeps the Qt entry from claiming files that the earlier entries
        // handle.
        if (!kJpegSuffixes.contains(s) && !kBmpSuffixes.contains(s) && !suffixes.contains(s)) {
            suffixes << s;
        }
    }
    return suffixes;
}

} // namespace

namespace {

// Reads the picture the reader is set up for, upright as the camera meant (like our JPEG
// decodes; ReadImageSize answers the same), refusing oversized pictures before decoding.
QImage ReadUpright(QImageReader& reader, const QString& path) {
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The size comes from the header, before memory for the pixels is needed.
    if (size.isValid()) {
        CheckPictureSize(path, size.width(), size.height());
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        RaiseDamagedPicture(path, reader.errorString());
    }
    return ToPictureFormat(image);
}

} // namespace

QImage DecodeWithQt(const QString& path) {
    const std::unique_ptr<QFile> file = OpenPictureFile(path);
    // peek leaves the read position at the start, so the Qt reader below still sees the whole
    // file.
    if (LooksLikeBmp(file->peek(kBmpHeadBytes))) {
        return ToPictureFormat(DecodeBmpFile(path));
    }
    // The reader only borrows the file, which is declared first and therefore destroyed after it.
    QImageReader reader(file.get());
    reader.setDecideFormatFromContent(true);
    return ReadUpright(reader, path);
}

QImage DecodePngFile(const QString& path) {
    const std::unique_ptr<QFile> file = OpenPictureFile(path);
    QImageReader reader(file.get(), "png");
    // Naming the format in the constructor is not enough: with detection left on, the reader would
    // go on to try others by content.
    reader.setAutoDetectImageFormat(false); // PNG or nothing
    return ReadUpright(reader, path);
}

namespace {

// Fills in what the entries have in common. LoadFromFileForSize is left as it is by default; only
// JpegEntry sets it.
template <typename TLoad>
TDecoderEntry EntryFor(const QString& name, const QStringList& suffixes, TLoad loadFromFile) {
    TDecoderEntry entry;
    entry.Name = name;
    entry.IsTypeSupport = MatchesAnyOf(suffixes);
    entry.GetAvailableType = [suffixes] { return PatternsOf(suffixes); };
    entry.LoadFromFile = loadFromFile;
    return entry;
}

TDecoderEntry JpegEntry() {
    TDecoderEntry jpeg = EntryFor(
        QStringLiteral("built-in JPEG"), kJpegSuffixes,
        [](const QString& fileName, QImage& bitmap) { bitmap = DecodeJpegFile(fileName); });
    // Hands the wanted minimum size on to the decoder, and fullSize with it to receive the
    // picture's full size.
    jpeg.LoadFromFileForSize = [](const QString& fileName, QSize minSize, QImage& bitmap,
                                  QSize* fullSize) {
        bitmap = DecodeJpegFile(fileName, minSize.width(), minSize.height(), fullSize);
    };
    return jpeg;
}

} // namespace

std::vector<TDecoderEntry> OwnDecoders() {
    std::vector<TDecoderEntry> entries;
    entries.push_back(JpegEntry());
    entries.push_back(EntryFor(QStringLiteral("built-in bitmap"), kBmpSuffixes,
                               [](const QString& fileName, QImage& bitmap) {
                                   // Straight to the bitmap reader, without looking at the
                                   // content: a .bmp that holds a PNG is refused here, whereas the
                                   // entry in BuiltInDecoders would open it.
                                   bitmap = ToPictureFormat(DecodeBmpFile(fileName));
                               }));
    entries.push_back(EntryFor(
        QStringLiteral("built-in PNG"), {QStringLiteral("png")},
        [](const QString& fileName, QImage& bitmap) { bitmap = DecodePngFile(fileName); }));
    return entries;
}

std::vector<TDecoderEntry> BuiltInDecoders() {
    const auto entryFor = [](const QString& name, const QStringList& suffixes, auto loadFromFile) {
        return EntryFor(name, suffixes, loadFromFile);
    };
    const auto decodeWithQt = [](const QString& fileName, QImage& bitmap) {
        bitmap = DecodeWithQt(fileName);
    };
    std::vector<TDecoderEntry> entries;
    entries.push_back(JpegEntry());
    // Bitmaps by our reader, which reads the variants Qt's does not and refuses truncated
    // files; a ".bmp" that holds another format goes to Qt's readers by its content.
    entries.push_back(entryFor(QStringLiteral("built-in bitmap"), kBmpSuffixes, decodeWithQt));
    const QStringList qtSuffixes = QtSuffixes();
    // Without any Qt format the entry would match nothing and offer an empty pattern.
    if (!qtSuffixes.isEmpty()) {
        entries.push_back(
            entryFor(QStringLiteral("built-in Qt image readers"), qtSuffixes, decodeWithQt));
    }
    return entries;
}

} // namespace folivo::resources
