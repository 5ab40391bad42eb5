/*
 * Draws one page or one spread of an album into a PNG. The arguments become TRenderOptions before
 * a QApplication exists; Render then fills the session's album manager, either from a file or with
 * a demo album built in code. A single page goes straight to RenderAlbumPage. A spread goes
 * through a real book widget that is attached to the manager only while it is drawn, which also
 * lets a page turn be written out frame by frame. Bad arguments give exit code 2, a failure while
 * loading, drawing or saving gives 1.
 */
#include "tools/cli_render.h"

#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/media_rd_item.h"
#include "album/rd_page.h"
#include "album/shape_rd_item.h"
#include "album/text_rd_item.h"
#include "export/page_renderer.h"
#include "pages/page_container.h"
#include "pages/page_flipper.h"
#include "pages/photo_page.h"
#include "resources/jpeg_codec.h"
#include "tools/cli_session.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>
#include <optional>

namespace folivo::tools {

namespace {

using folivo::album::TAlbumManager;
using folivo::album::TRdPage;

// One stream for the argument messages, made at first use. It buffers, and its destructor writes
// out the rest when the program ends normally.
QTextStream& Err() {
    static QTextStream err(stderr);
    return err;
}

// ---- the demo album: everything drawn here, nothing read from disk ----------------------

// A photo-like picture: sky, hills, a sun and some texture, different per seed.
QImage DemoPhoto(int seed, QSize size) {
    QImage image(size, QImage::Format_RGB888);
    // The same seed and size give the same picture. The draws come in a fixed order (hue, sun,
    // ridges, texture), so a new draw in between changes everything after it.
    QRandomGenerator rng(seed);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int hue = int(rng.bounded(360));
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 240));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 60, 255));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 230, 120));
    const int r = size.height() / 8;
    p.drawEllipse(QPoint(int(rng.bounded(size.width())), size.height() / 4), r, r);
    for (int layer = 0; layer < 3; ++layer) {
        QPolygon hill;
        // The ridges start at 5/9, 6/9 and 7/9 of the height, for 1200 at 666, 800 and 933. Each
        // later hill lies lower, is darker and is painted over the one before.
        const int base = size.height() * (5 + layer) / 9;
        hill << QPoint(0, size.height());
        // The picture has to be at least 24 pixels wide, or the step would be 0 and the loop would
        // not end. The demo's widths of 900 and 1600 give steps of 37 and 66.
        for (int x = 0; x <= size.width(); x += size.width() / 24) {
            hill << QPoint(
                x, base + int(30 * std::sin(x * 0.01 + seed + layer * 2) + rng.bounded(20)));
        }
        hill << QPoint(size.width(), size.height());
        p.setBrush(QColor::fromHsv((hue + 120 + layer * 15) % 360, 140, 160 - layer * 40));
        p.drawPolygon(hill);
    }
    // The painter ends before the pixels are changed directly, as an image should not be altered
    // under an active painter.
    p.end();
    // One spot for every forty pixels, 48000 for a picture of 1600x1200. The same pixel can be hit
    // more than once and then gets darker each time.
    for (int i = 0; i < size.width() * size.height() / 40; ++i) {
        const int x = int(rng.bounded(size.width()));
        const int y = int(rng.bounded(size.height()));
        image.setPixelColor(x, y, image.pixelColor(x, y).darker(110));
    }
    return image;
}

// Builds a small album in memory: covers, six inner pages with photos (two masked), notes,
// shapes, a media item and links.
void BuildDemoAlbum(TAlbumManager& manager, const QString& pictureDir) {
    // The pictures are handed to the album by file name, so they have to be written before the
    // items that use them are added. Render keeps the folder until the drawing is over.
    QStringList photos;
    for (int i = 0; i < 6; ++i) {
        const QString name = QDir(pictureDir).filePath(QStringLiteral("photo%1.jpg").arg(i));
        // Photos 2 and 5 are upright, the other four lie on their side.
        const QSize size = i % 3 == 2 ? QSize(900, 1200) : QSize(1600, 1200);
        folivo::resources::SaveJpeg(DemoPhoto(i + 1, size), name, 88);
        photos << name;
    }
    manager.NewAlbum(); // cover, two inner pages, back cover
    // Four pages more than the new album's four make eight: the covers are 0 and 7, the inner
    // pages 1 to 6. Page 6 stays without items.
    for (int i = 0; i < 4; ++i) {
        manager.InsertPage(manager.PageCount() - 1);
    }
    manager.Properties().Name = QStringLiteral("Folivo demo album");

    // AddNote has no parameters for the font, so size and weight are set on the item it returns,
    // and OnRefresh, where one is set, is then called with the changed note. The cast relies on
    // AddNote returning a text item.
    auto addNote = [](TRdPage* page, const QString& text, int l, int t, int w, int h, int size,
                      int color, bool bold) {
        auto* note = static_cast<folivo::album::TTextRdItem*>(
            page->AddNote(text, l, t, w, h, QStringLiteral("<$N>"), color));
        note->Font.Size = size;
        note->Font.Bold = bold;
        if (note->OnRefresh) {
            note->OnRefresh(note);
        }
    };
    // Fills a local item without an owner and hands it to AddCopy; the local ends with the call,
    // so later changes to a shape have to go through the page. addImage below works the same way.
    auto addShape = [](TRdPage* page, int style, int l, int t, int w, int h, int color, int width,
                       int penStyle) {
        folivo::album::TShapeRdItem shape(nullptr);
        shape.Left = l;
        shape.Top = t;
        shape.Width = w;
        shape.Height = h;
        shape.Link = QStringLiteral("<$N>");
        shape.ShapeStyle = std::uint8_t(style);
        shape.LineColor = color;
        shape.LineWidth = width;
        shape.LineStyle = std::uint8_t(penStyle);
        page->AddCopy(shape);
    };
    auto addImage = [](TRdPage* page, const QString& file, int l, int t, int w, int h,
                       const QString& mask, const QString& link) {
        folivo::album::TImageRdItem image(nullptr);
        image.Left = l;
        image.Top = t;
        image.Width = w;
        image.Height = h;
        image.Link = link;
        image.Mask = mask;
        image.SetFileNameDirect(file);
        page->AddCopy(image);
    };

    constexpr int kGold = 0x5AAAC8; // Windows RGB: red in the low byte (200, 170, 90)
    TRdPage* cover = manager.Pages(0);
    addNote(cover, QStringLiteral("Summer\nin the Hills"), 1200, 1400, 7600, 2400, 16, kGold, true);
    addImage(cover, photos[0], 2000, 4200, 6000, 3600, QStringLiteral("Oval"),
             QStringLiteral("<$P>3"));

    TRdPage* p1 = manager.Pages(1);
    addImage(p1, photos[1], 800, 700, 8400, 5000, QString(), QStringLiteral("<$N>"));
    addNote(p1,
            QStringLiteral("The first morning: mist over the valley and a long walk up to "
                           "the ridge before breakfast."),
            800, 6100, 8400, 1800, 7, 0x303030, false);
    addShape(p1, 5, 800, 8200, 8400, 100, 0x808080, 1, 2);

    TRdPage* p2 = manager.Pages(2);
    addImage(p2, photos[2], 900, 600, 4800, 6200, QStringLiteral("Rounded Rectangle"),
             QStringLiteral("<$N>"));
    // The numbers after the page are style, left, top, width, height, colour, line width and line
    // style. Colours follow the byte order noted at kGold, so 0xC05020 is red 32, green 80, blue
    // 192: a blue, not an orange.
    addShape(p2, 2, 6200, 900, 3000, 2300, 0xC05020, 3, 0);
    addShape(p2, 3, 6300, 3600, 2800, 2400, 0x30A030, 2, 0);
    addNote(p2, QStringLiteral("Shapes: ellipse, triangle, round rectangle, lines."), 900, 7200,
            8200, 1000, 6, 0x000000, false);
    addShape(p2, 1, 900, 8300, 3800, 900, 0xC00000, 2, 1);
    addShape(p2, 6, 5200, 8300, 1800, 900, 0x800080, 2, 0);
    addShape(p2, 7, 7200, 8300, 1800, 900, 0x800080, 2, 3);

    TRdPage* p3 = manager.Pages(3);
    addImage(p3, photos[3], 800, 800, 8400, 3800, QString(),
             QStringLiteral("<$U>https://example.org/"));
    addImage(p3, photos[4], 800, 5000, 4000, 3000, QStringLiteral("Heart"), QStringLiteral("<$N>"));
    // Built by hand because addNote has no parameters for an opaque background or italics.
    folivo::album::TTextRdItem boxed(nullptr);
    boxed.Left = 5200;
    boxed.Top = 5000;
    boxed.Width = 4000;
    boxed.Height = 3000;
    boxed.Link = QStringLiteral("<$N>");
    boxed.Transparent = false;
    boxed.BackColor = 0xFFF0E0;
    boxed.Font.Size = 8;
    boxed.Font.Italic = true;
    boxed.SetTextDirect(QStringLiteral("An opaque note with word wrap on a light background."));
    p3->AddCopy(boxed);

    TRdPage* p4 = manager.Pages(4);
    addImage(p4, photos[5], 1500, 1000, 7000, 5200, QStringLiteral("Star"), QStringLiteral("<$N>"));
    // No such file is written: the loop above saves only photo0.jpg to photo5.jpg. The demo thus
    // holds one picture item whose file does not exist.
    addImage(p4, QDir(pictureDir).filePath(QStringLiteral("missing.jpg")), 1500, 6600, 3000, 2000,
             QString(), QStringLiteral("<$N>"));
    folivo::album::TMediaRdItem media(nullptr);
    media.Left = 6500;
    media.Top = 6800;
    media.Width = 1400;
    media.Height = 1100;
    media.Link = QStringLiteral("<$N>");
    // Only a name as well; no sound file is written to the folder.
    media.SetFileNameDirect(QStringLiteral("song.wav"));
    p4->AddCopy(media);

    TRdPage* p5 = manager.Pages(5);
    addShape(p5, 0, 800, 500, 8400, 9000, 0x404040, 1, 0);
    addNote(p5, QStringLiteral("Notes scale with the page."), 1200, 1000, 7600, 1500, 10, 0x800000,
            true);
    addShape(p5, 4, 5000, 3000, 100, 5000, 0x0000A0, 2, 0);

    // Taken from the page count, so it stays the last page when the number of inserted pages
    // changes.
    TRdPage* back = manager.Pages(manager.PageCount() - 1);
    addNote(back, QStringLiteral("The end"), 3000, 4500, 4000, 1000, 12, kGold, false);
}

// What ParseOptions returns has either Album or Demo, either Spread or Page, a valid Size and an
// Output that is not empty. TurnFrames is read only by RenderSpread, so it has no effect together
// with --page.
struct TRenderOptions {
    QString Album;
    bool Demo = false;
    std::optional<int> Spread;
    std::optional<int> Page;
    QSize Size;
    QString Output;
    QString TurnFrames; // prefix of PNGs showing a forward turn from the spread
};

std::optional<QSize> ParseSize(const QString& text) {
    // Lower-cased first, so "800X600" works too. "800x" splits into "800" and an empty part, which
    // toInt then refuses.
    const QStringList parts = text.toLower().split(QLatin1Char('x'));
    if (parts.size() != 2) {
        return std::nullopt;
    }
    bool okW = false;
    bool okH = false;
    const int w = parts[0].toInt(&okW);
    const int h = parts[1].toInt(&okH);
    // Larger pictures than this are refused rather than allocated.
    constexpr int kMaxSide = 16384;
    if (!okW || !okH || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
        return std::nullopt;
    }
    return QSize(w, h);
}

void PrintUsage() {
    Err() << "Usage: folivo-cli render (ALBUM.fvl | --demo) (--spread N | --page N) "
             "--size WxH -o OUT.png\n"
             "  --spread N  the N-th spread: 0 the front cover, 1 pages 1 and 2, ...\n"
             "  --page N    one page by index (0 the front cover)\n"
             "  --turn-frames PREFIX  also write the frames of a turn to the next spread as\n"
             "              PREFIX_01.png, PREFIX_02.png, ...\n";
}

std::optional<TRenderOptions> ParseOptions(const QStringList& args) {
    TRenderOptions options;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Returns the word after the current option and moves i onto it, so the loop does not read
        // it again as an argument of its own. At the end of the list it returns nothing and leaves
        // i alone.
        auto next = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size()) {
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == QLatin1String("--demo")) {
            options.Demo = true;
        } else if (a == QLatin1String("--spread") || a == QLatin1String("--page")) {
            const auto v = next();
            bool ok = false;
            // A missing value and text that is no number both leave ok false, so one test below
            // covers the two.
            const int n = v ? v->toInt(&ok) : 0;
            if (!ok || n < 0) {
                Err() << "folivo-cli render: " << a << " needs a number\n";
                return std::nullopt;
            }
            (a == QLatin1String("--spread") ? options.Spread : options.Page) = n;
        } else if (a == QLatin1String("--size")) {
            const auto v = next();
            const auto size = v ? ParseSize(*v) : std::nullopt;
            if (!size) {
                Err() << "folivo-cli render: --size needs WIDTHxHEIGHT (1..16384)\n";
                return std::nullopt;
            }
            options.Size = *size;
        } else if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            const auto v = next();
            if (!v) {
                Err() << "folivo-cli render: -o needs a file name\n";
                return std::nullopt;
            }
            options.Output = *v;
        } else if (a == QLatin1String("--turn-frames")) {
            const auto v = next();
            if (!v) {
                Err() << "folivo-cli render: --turn-frames needs a file name prefix\n";
                return std::nullopt;
            }
            options.TurnFrames = *v;
        } else if (!a.startsWith(QLatin1Char('-')) && options.Album.isEmpty()) {
            options.Album = a;
        } else {
            Err() << "folivo-cli render: unknown argument '" << a << "'\n";
            return std::nullopt;
        }
    }
    // An album together with --demo compares false with false, and neither of them compares true
    // with true; both are refused. In the same way exactly one of --spread and --page has to be
    // there.
    if ((options.Album.isEmpty() == !options.Demo) ||
        options.Spread.has_value() == options.Page.has_value() || options.Output.isEmpty()) {
        PrintUsage();
        return std::nullopt;
    }
    // A QSize that was never set is invalid, which here means that --size was not given; ParseSize
    // returns no such size. The default waits for the end of the loop because it depends on
    // --page, which may come last.
    if (!options.Size.isValid()) {
        options.Size = options.Page ? QSize(467, 594) : QSize(1600, 1000);
    }
    return options;
}

// The book view at a shown position, and the frames of a turn to the next spread when asked.
QImage RenderSpread(TAlbumManager& manager, int position, const TRenderOptions& options) {
    // The book is a local while the manager lives on in the session, so everything of the book
    // that is set on the manager here has to be taken back before returning.
    folivo::pages::TPageContainer book(nullptr);
    book.resize(options.Size);
    book.show();
    manager.SetLeftView(book.LeftPage());
    manager.SetRightView(book.RightPage());
    // Spread positions start at -1, the front cover, so -3 is none of them. It is shown before the
    // wanted position and once more before the views are detached.
    manager.ShowPages(-3);
    manager.ShowPages(position);
    // Taken before the turn, which moves the book on; the main output shows the spread that was
    // asked for.
    const QImage picture = book.RenderToImage();
    if (!options.TurnFrames.isEmpty()) {
        int frame = 0;
        folivo::pages::TPageFlipper2* flipper = book.Flipper();
        flipper->Sleep = nullptr;
        // Called during FlipToNext, while frame and book, both captured by reference, are still
        // alive. The image passed in is not used: each call draws the whole book again, as for the
        // main picture.
        flipper->OnFrame = [&](const QImage&, int) {
            // The number is padded to two digits: the prefix "turn" gives turn_01.png, then
            // turn_02.png, and from the hundredth frame on three digits.
            const QString name = QStringLiteral("%1_%2.png")
                                     .arg(options.TurnFrames)
                                     .arg(++frame, 2, 10, QLatin1Char('0'));
            book.RenderToImage().save(name, "PNG");
        };
        // The manager has this flipper for the one turn only; it comes from the book and is taken
        // back before the book ends.
        manager.SetFlipper(flipper);
        manager.FlipToNext();
        manager.SetFlipper(nullptr);
    }
    manager.ShowPages(-3);
    manager.SetLeftView(nullptr);
    manager.SetRightView(nullptr);
    return picture;
}

int Render(const TRenderOptions& options) {
    TCliSession session(QStringLiteral("render"));
    TAlbumManager& manager = session.Album();
    // Made in both cases, but only the demo writes into it. The folder is deleted when Render
    // returns, after the picture has been saved.
    QTemporaryDir pictures;
    try {
        if (options.Demo) {
            BuildDemoAlbum(manager, pictures.path());
        } else if (!session.LoadAlbum(options.Album)) {
            return 1;
        }
        QImage picture;
        if (options.Page) {
            // The upper limit can only be checked once the album is loaded; ParseOptions has
            // already refused negative numbers.
            if (*options.Page >= manager.PageCount()) {
                session.Error() << "the album has " << manager.PageCount() << " pages (0.."
                                << manager.PageCount() - 1 << ")\n";
                return 1;
            }
            picture = folivo::exporting::RenderAlbumPage(manager, *options.Page, options.Size);
        } else {
            const int n = manager.PageCount();
            const int lastPosition = n % 2 == 0 ? n - 1 : n;
            // A position is the index of the spread's left page. Spread 0 is -1, the front cover
            // with nothing to its left; spread 1 is 1 and shows pages 1 and 2; spread 2 is 3. With
            // eight pages the last position is 7, the back cover, which is spread 4.
            const int position = *options.Spread == 0 ? -1 : 2 * *options.Spread - 1;
            if (position > lastPosition) {
                // The last position of 7 gives 4 as the highest spread number and so 5 spreads in
                // all.
                session.Error() << "the album has " << (lastPosition + 1) / 2 + 1 << " spreads (0.."
                                << (lastPosition + 1) / 2 << ")\n";
                return 1;
            }
            picture = RenderSpread(manager, position, options);
        }
        // save reports a failure by its result and not by an exception, so the handler below would
        // not notice it.
        if (!picture.save(options.Output, "PNG")) {
            session.Error() << "cannot write " << options.Output << "\n";
            return 1;
        }
    } catch (const std::exception& error) {
        session.Error() << QString::fromUtf8(error.what()) << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int RunRenderCommand(int argc, char** argv, const QStringList& args) {
    const std::optional<TRenderOptions> options = ParseOptions(args);
    if (!options) {
        return 2;
    }
    // The lambda runs before RunWithWidgets returns, so the options it refers to are still alive.
    return RunWithWidgets(argc, argv, [&] { return Render(*options); });
}

} // namespace folivo::tools
