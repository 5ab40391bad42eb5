#include "resources/builtin_decoders.h"

#include "resources/image_error.h"
#include "resources/jpeg_codec.h"
#include "resources/smooth_scale.h"

#include <QImageReader>
#include <QSet>

namespace folivo::resources {

namespace {

const QStringList kJpegSuffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                   QStringLiteral("jpe"), QStringLiteral("jfif")};

QString PatternsOf(const QStringList& suffixes) {
    QStringList patterns;
    for (const QString& s : suffixes) {
        patterns << QStringLiteral("*.") + s;
    }
    return patterns.join(u';');
}

std::function<bool(const QString&)> MatchesAnyOf(const QStringList& suffixes) {
    return [suffixes](const QString& extension) {
        return extension.startsWith(u'.') &&
               suffixes.contains(extension.mid(1), Qt::CaseInsensitive);
    };
}

// The suffixes Qt's image plug-ins read on this machine, JPEG left to libjpeg-turbo.
QStringList QtSuffixes() {
    QStringList suffixes;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString s = QString::fromLatin1(format).toLower();
        if (!kJpegSuffixes.contains(s) && !suffixes.contains(s)) {
            suffixes << s;
        }
    }
    return suffixes;
}

} // namespace

QImage DecodeWithQt(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        CheckPictureSize(path, size.width(), size.height());
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        RaiseDamagedPicture(path, reader.errorString());
    }
    return ToPictureFormat(image);
}

std::vector<TDecoderEntry> BuiltInDecoders() {
    std::vector<TDecoderEntry> entries;
    entries.push_back(
        {QStringLiteral("built-in JPEG"), MatchesAnyOf(kJpegSuffixes),
         [] { return PatternsOf(kJpegSuffixes); },
         [](const QString& fileName, QImage& bitmap) { bitmap = DecodeJpegFile(fileName); }});
    const QStringList qtSuffixes = QtSuffixes();
    if (!qtSuffixes.isEmpty()) {
        entries.push_back(
            {QStringLiteral("built-in Qt image readers"), MatchesAnyOf(qtSuffixes),
             [qtSuffixes] { return PatternsOf(qtSuffixes); },
             [](const QString& fileName, QImage& bitmap) { bitmap = DecodeWithQt(fileName); }});
    }
    return entries;
}

} // namespace folivo::resources
