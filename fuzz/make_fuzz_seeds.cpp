// Writes small, sound inputs for the fuzzers that read binary files, one folder each:
//   make_fuzz_seeds <folder>   ->  <folder>/album_open  item_text  jpeg  theme  exe_trailer
// Albums and themes are written by the program's own writers, pictures by its JPEG encoder,
// so the seeds follow the file forms as they change.
#include "album/sealed_file.h"
#include "album/album_manager.h"
#include "album/rd_item.h"
#include "album/rd_page.h"
#include "album/shape_rd_item.h"
#include "resources/file_theme_manager.h"
#include "resources/jpeg_codec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>

using namespace folivo;

namespace {

// QFile::write returns how many bytes it took, so a short write counts as a failure just like a
// failed open. The exception climbs to main, which prints it and returns 1. No folder is made
// here: the one in the path must exist already.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

// A small picture with an edge and a gradient, so the encoder has something to code.
QImage Picture(int width, int height, QImage::Format format, int shade) {
    // Drawn in RGB32 and converted only at the end, so one drawing loop serves each pixel format.
    // For 8 by 8 the black block covers x 0 to 3 and y 0 to 1 (8 / 3 is 2), and the last column
    // gets red 7 * 255 / 8 = 223.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           x < width / 2 && y < height / 3
                               ? qRgb(0, 0, 0)
                               : qRgb((x * 255) / width, (y * 255) / height, shade));
    return image.convertToFormat(format);
}

// The sizes differ on purpose: 8 by 8 is a single JPEG block, while 17 by 9 is no multiple of
// eight, so the blocks at its right and bottom edges are only partly covered by the picture.
void JpegSeeds(const QString& dir) {
    Write(dir + "/rgb8.jpg", resources::EncodeJpeg(Picture(8, 8, QImage::Format_RGB32, 40), 75));
    Write(dir + "/odd.jpg", resources::EncodeJpeg(Picture(17, 9, QImage::Format_RGB888, 200), 30));
    Write(dir + "/gray.jpg",
          resources::EncodeJpeg(Picture(24, 16, QImage::Format_Grayscale8, 0), 90));
    Write(dir + "/alpha.jpg",
          resources::EncodeJpeg(Picture(16, 16, QImage::Format_ARGB32, 120), 5));
}

void ThemeSeeds(const QString& dir) {
    std::map<QString, QByteArray> pictures;
    // Raised by 50 before each use, so the first picture gets 50 and the second 100, and the
    // pictures in one theme differ.
    int shade = 0;
    for (const char* name : resources::kThemePictureNames)
        pictures[QLatin1String(name)] =
            resources::EncodeJpeg(Picture(8, 12, QImage::Format_RGB32, shade += 50), 50);
    resources::SaveThemeFile(dir + "/full.ldt", QStringLiteral("Fuzz"),
                             QLatin1String(resources::kDefaultThemeId), pictures);
    // The map is changed only after full.ldt is saved, so that file keeps the encoded pictures.
    // The second theme then has no LPage entry, and its RPage holds bytes that are no JPEG, which
    // makes a reader deal with an absent and an undecodable picture.
    pictures.erase(QStringLiteral("LPage"));
    pictures[QStringLiteral("RPage")] = QByteArray("not a picture");
    resources::SaveThemeFile(dir + "/partial.ldt", QStringLiteral("Part"),
                             QStringLiteral("{00000000-0000-0000-0000-000000000007}"), pictures);
}

void AlbumSeeds(const QString& dir) {
    album::TAlbumManager plain;
    plain.NewAlbum();
    plain.SaveToFile(dir + "/new.fvl");

    album::TAlbumManager full;
    full.NewAlbum();
    // Pages are counted from 0, as the loop below shows, so this and Pages(2) need a new album to
    // have at least three pages.
    album::TRdPage* page = full.Pages(1);
    page->AddNote(QStringLiteral("Line one\r\nLine two"), 100, 200, 3000, 900,
                  QStringLiteral("<$U>https://example.org"), 255);
    album::TShapeRdItem shape(nullptr);
    shape.Width = 500;
    shape.Height = 20;
    shape.ShapeStyle = album::ssRLLine;
    full.Pages(2)->AddCopy(shape);
    full.Properties().Name = QStringLiteral("Seed");
    full.Properties().ThemeId = QLatin1String(resources::kDefaultThemeId);
    full.SaveToFile(dir + "/items.fvl");

    // The same items as clipboard text, one block each (what a copy puts there).
    const QString textDir = dir + "/../item_text";
    QString clipboard;
    for (int p = 0; p < full.PageCount(); ++p)
        for (int i = 0; i < full.Pages(p)->ItemCount(); ++i) {
            // Each block is the item's own text between an opening and a closing marker line. The
            // same block goes into a file of its own and onto the end of the joined text, so
            // all.txt is the single files in page and item order.
            QString text;
            full.Pages(p)->Items(i)->SaveToText(text);
            text = QStringLiteral("<<*\r\n") + text + QStringLiteral("*>>\r\n");
            clipboard += text;
            // The first item of page index 1 becomes item1_0.txt.
            Write(textDir + QStringLiteral("/item%1_%2.txt").arg(p).arg(i), text.toUtf8());
        }
    Write(textDir + "/all.txt", clipboard.toUtf8());

    album::TAlbumManager locked;
    locked.NewAlbum();
    locked.Properties().SetPassword(QStringLiteral("secret"));
    locked.SaveToFile(dir + "/password.fvl");
}

// Program files: a stand-in for the player, a database, the trailer with its length.
void TrailerSeeds(const QString& dir, const QString& albumDir) {
    // The literal is split after \x7f because E is a hexadecimal digit and would otherwise be read
    // as part of the escape. The 28 is that one byte plus the 27 characters that follow, and must
    // change with the text.
    const QByteArray player = QByteArray("\x7f"
                                         "ELF stand-in for the player",
                                         28);
    // Writes the length as eight bytes, lowest first: 1000 is 0x3E8 and becomes E8 03 and six
    // zeros, and -1 becomes eight FF bytes. The cast to unsigned keeps the shifts well defined for
    // negative lengths.
    auto trailer = [](qint64 length) {
        QByteArray bytes(8, '\0');
        for (int i = 0; i < 8; ++i)
            bytes[i] = char((quint64(length) >> (8 * i)) & 0xFF);
        return bytes;
    };
    // At most the first 64 bytes of the album are used, which keeps the seeds small. The trailers
    // take their length from this cut piece, so the two agree.
    const QByteArray database = Read(albumDir + "/new.fvl").left(64);
    Write(dir + "/album.exe", player + database + trailer(database.size()));
    // Nothing precedes the database here, so its start falls exactly on offset 0.
    Write(dir + "/whole.exe", database + trailer(database.size()));
    // Claims 1000 bytes where only the 28 of the player come before the trailer.
    Write(dir + "/too_long.exe", player + trailer(1000));
    Write(dir + "/negative.exe", player + trailer(-1));
    // Three bytes cannot hold the eight of a trailer.
    Write(dir + "/short.exe", QByteArray("\x01\x00\x00", 3));
}

// Protected album files sealed with the password "fuzz" at the cheapest cost: empty, one chunk,
// and a few chunks of a real album's bytes.
void SealedSeeds(const QString& folder) {
    // One key seals all the seeds. Password and cost must match what sealed_file_fuzzer.cpp
    // accepts (at most 64 KiB, two passes, one lane), or it would return before unsealing them.
    const album::TSealKey key = album::TSealKey::Derive("fuzz", album::TSealCost{8, 1, 1});
    std::vector<std::vector<uint8_t>> plains = {{}, std::vector<uint8_t>(1000, 'a')};
    QFile album(QDir(folder + "/../album_open").filePath("items.fvl"));
    // Unlike Read, a file that does not open is no error here: the album seed is left out and the
    // other two are still written.
    if (album.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = album.readAll();
        plains.emplace_back(bytes.begin(), bytes.end());
    }
    int n = 0;
    for (const std::vector<uint8_t>& plain : plains) {
        const std::vector<uint8_t> sealed = album::SealBytes(plain, key);
        QFile out(QDir(folder).filePath(QStringLiteral("sealed%1").arg(n++)));
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(reinterpret_cast<const char*>(sealed.data()), qint64(sealed.size())) !=
                qint64(sealed.size()))
            throw std::runtime_error("cannot write a sealed seed");
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    try {
        // All folders are made before any writer runs, since QFile does not create them and
        // AlbumSeeds also writes into item_text. mkpath succeeds for a folder that exists, so the
        // tool can run again over old seeds.
        for (const char* sub :
             {"album_open", "item_text", "jpeg", "theme", "exe_trailer", "sealed_file"})
            if (!QDir().mkpath(root + "/" + sub))
                throw std::runtime_error("cannot make the folder " + std::string(sub));
        JpegSeeds(root + "/jpeg");
        ThemeSeeds(root + "/theme");
        // Must run before the next two calls: TrailerSeeds reads new.fvl and throws without it,
        // and SealedSeeds takes items.fvl.
        AlbumSeeds(root + "/album_open");
        TrailerSeeds(root + "/exe_trailer", root + "/album_open");
        SealedSeeds(root + "/sealed_file");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
