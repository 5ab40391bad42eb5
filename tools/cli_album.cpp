/*
 * Runs the folivo-cli commands that create, describe, protect and unprotect album files, and a
 * demo that makes a whole round trip. RunAlbumCommand parses the arguments, then either builds an
 * album and saves it, or loads one through OpenAlbum and prints it or changes its password. The
 * JSON dump is put together from strings, items first, then pages, then the album. BuildDemoAlbum
 * serves both sample and demo; demo also reads its file back and starts this same program again to
 * draw a spread. Results go through Out(), complaints through Err().
 */
#include "tools/cli_album.h"
#include "tools/terminal_secret.h"

#include "album/album_collaborators.h"
#include "album/album_manager.h"
#include "album/missing_files.h"
#include "album/answering_dialogs.h"
#include "album/image_rd_item.h"
#include "album/item_properties.h"
#include "album/path_macro.h"
#include "album/rd_page.h"
#include "album/shape_rd_item.h"
#include "album/text_rd_item.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <map>
#include <optional>
#include <variant>

namespace folivo::tools {

namespace {

using folivo::album::AlbumManagerException;
using folivo::album::TAlbumManager;
using folivo::album::TRdItem;
using folivo::album::TRdPage;

// One buffered stream for the whole process, made on first use. Text may stay in the buffer until
// a flush or the normal end of the program, so flush before anything else writes to the same
// stdout.
QTextStream& Out() {
    static QTextStream out(stdout);
    return out;
}

// Buffered apart from Out(), so the order of lines between the two streams is not kept unless both
// are flushed.
QTextStream& Err() {
    static QTextStream err(stderr);
    return err;
}

void PrintUsage() {
    Err() << "Usage:\n"
             "  folivo-cli new ALBUM.fvl [--name NAME] [--force]\n"
             "  folivo-cli sample ALBUM.fvl   (a sample album with generated pictures)\n"
             "  folivo-cli info ALBUM.fvl [--password P]\n"
             "  folivo-cli dump ALBUM.fvl [--password P]\n"
             "  folivo-cli protect ALBUM.fvl   (the new password from FOLIVO_ALBUM_NEW_PASSWORD,\n"
             "                                  else FOLIVO_ALBUM_PASSWORD for an ordinary album,\n"
             "                                  else typed at the terminal)\n"
             "  folivo-cli unprotect ALBUM.fvl [--password P]\n"
             "  folivo-cli demo [--out DIR]\n";
}

// ---- JSON by hand: property order matters to readers of the dump ----------------------------

QString JsonString(const QString& text) {
    // Quotes, backslashes and control characters must be escaped for the result to be valid JSON;
    // everything else passes unchanged. For example, a"b becomes "a\"b" with its outer quotes.
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20) {
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    return out + QLatin1Char('"');
}

// One JSON object with its members in the order added.
class TJsonObject {
public:
    // rawValue goes in as it stands, so it must already be JSON: a number, true, or the finished
    // text of an object or array. The key is escaped here. A key added twice appears twice, since
    // nothing looks for duplicates.
    TJsonObject& Add(const QString& key, const QString& rawValue) {
        m_members << JsonString(key) + QLatin1Char(':') + rawValue;
        return *this;
    }
    // For plain text only. A nested array passed here would be quoted and reach the reader as a
    // string; use Add for that.
    TJsonObject& Text(const QString& key, const QString& value) {
        return Add(key, JsonString(value));
    }
    TJsonObject& Int(const QString& key, qint64 value) { return Add(key, QString::number(value)); }
    TJsonObject& Bool(const QString& key, bool value) {
        return Add(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // Joins the members with commas, so an object without members gives {}. The result is a
    // separate string, which lets callers chain calls on a temporary TJsonObject and keep only the
    // text.
    QString ToString() const { return QLatin1Char('{') + m_members.join(',') + QLatin1Char('}'); }

private:
    QStringList m_members;
};

// The names are part of the dump's format, so renaming an enumerator must not change the string
// here without thought for the dump's readers.
QString KindName(folivo::album::TPageKind kind) {
    switch (kind) {
    case folivo::album::TPageKind::pkFrontCover:
        return QStringLiteral("pkFrontCover");
    case folivo::album::TPageKind::pkBackCover:
        return QStringLiteral("pkBackCover");
    case folivo::album::TPageKind::pkLeftPage:
        return QStringLiteral("pkLeftPage");
    case folivo::album::TPageKind::pkRightPage:
        return QStringLiteral("pkRightPage");
    case folivo::album::TPageKind::pkEmptyPage:
        return QStringLiteral("pkEmptyPage");
    }
    // Reached only by a value outside the cases above; the dump then shows an empty kind. With no
    // default in the switch, a compiler that checks enum switches can point out a new kind that
    // was left out.
    return QString();
}

// The item's properties by their stored names, in their stored order: numbers as JSON
// numbers, flags as true/false, paths as held in memory (expanded).
QString ItemJson(const TRdItem& item) {
    using enum folivo::album::TItemPropertyKind;
    TJsonObject o;
    o.Text(QStringLiteral("class"), item.ClassName());
    for (const folivo::album::TItemProperty& property : item.Properties()) {
        const folivo::album::TItemPropertyValue value = property.Get(item);
        // Kind decides which type is taken out of the variant, and std::get throws if the variant
        // holds another one. A new property kind needs a case here, or its properties are left out
        // of the dump.
        switch (property.Kind) {
        case ipInteger:
        case ipByte:
        case ipColor:
            // Bytes and colours are held as int too, so a colour appears in the dump as one plain
            // decimal number.
            o.Int(property.Name, std::get<int>(value));
            break;
        case ipFlag:
            o.Bool(property.Name, std::get<bool>(value));
            break;
        case ipText:
        case ipPath:
            o.Text(property.Name, std::get<QString>(value));
            break;
        }
    }
    return o.ToString();
}

// The files packed inside the album, as a JSON array of their paths.
QString PackedJson(const TAlbumManager& album) {
    QStringList paths;
    // An album without a pack has a null pointer here, and the result is then the empty array [].
    if (const folivo::album::TAlbumPack* pack = album.Pack()) {
        for (const QString& path : pack->Paths())
            paths << JsonString(path);
    }
    return QLatin1Char('[') + paths.join(',') + QLatin1Char(']');
}

// The files the album names that are not here (album/missing_files.h), as a JSON array.
QString MissingJson(const TAlbumManager& album) {
    QStringList missing;
    for (const folivo::album::TMissingFile& file : folivo::album::FindMissingFiles(album)) {
        // Each entry gives the page twice: as the readable place from PlaceName and as the bare
        // index, for programs that look the page up in the dump's pages array.
        missing << TJsonObject()
                       .Text(QStringLiteral("file"), file.FileName())
                       .Text(QStringLiteral("path"), file.Path)
                       .Text(QStringLiteral("page"), PlaceName(album, file.PageIndex))
                       .Int(QStringLiteral("pageIndex"), file.PageIndex)
                       .ToString();
    }
    return QLatin1Char('[') + missing.join(',') + QLatin1Char(']');
}

QString AlbumJson(const TAlbumManager& album) {
    const folivo::album::TCustomAlbumProperties& p = album.Properties();
    // Filled by hand rather than from a property list, so a new album property appears in the dump
    // only once it is added here. The calls fix the order of the members.
    TJsonObject props;
    props.Text(QStringLiteral("VERSION"), p.Version)
        .Text(QStringLiteral("AUTHOR"), p.Author)
        .Text(QStringLiteral("CREATEDATE"), p.CreateDate)
        .Text(QStringLiteral("MODIFYDATE"), p.ModifyDate)
        .Text(QStringLiteral("NAME"), p.Name)
        .Text(QStringLiteral("NOTE"), p.Note)
        .Text(QStringLiteral("THEMEID"), p.ThemeId)
        .Bool(QStringLiteral("ENABLEFLIP"), p.EnableFlip)
        .Bool(QStringLiteral("SHOWIMGVIEWERBTN"), p.ShowImgViewerBtn)
        .Bool(QStringLiteral("SMOOTHRESIZEIMAGE"), p.SmoothResizeImage)
        .Text(QStringLiteral("FLIPSOUND"), p.FlipSound)
        .Text(QStringLiteral("BGNDMUSIC"), p.BgndMusic)
        .Text(QStringLiteral("BGNDIMAGE"), p.BgndImage())
        // Whether there is one, never the stored form: old albums kept it in plain text.
        .Bool(QStringLiteral("PASSWORD"), p.HasPassword())
        .Int(QStringLiteral("PAGECOUNT"), album.PageCount());
    QStringList pages;
    // Works from the inside out: the items of a page become strings, are joined into an array and
    // go into the page's object through Add, which leaves them unquoted. Pages and items keep
    // their album order, so a position in the array is the index in the album.
    for (int i = 0; i < album.PageCount(); ++i) {
        const TRdPage* page = album.Pages(i);
        QStringList items;
        for (int j = 0; j < page->ItemCount(); ++j) {
            items << ItemJson(*page->Items(j));
        }
        TJsonObject o;
        o.Text(QStringLiteral("name"), page->Name)
            .Text(QStringLiteral("kind"), KindName(page->Kind))
            .Text(QStringLiteral("background"), page->Background)
            .Add(QStringLiteral("items"), QLatin1Char('[') + items.join(',') + QLatin1Char(']'));
        pages << o.ToString();
    }
    return TJsonObject()
        .Add(QStringLiteral("properties"), props.ToString())
        .Add(QStringLiteral("pages"), QLatin1Char('[') + pages.join(',') + QLatin1Char(']'))
        .Add(QStringLiteral("missing"), MissingJson(album))
        .Add(QStringLiteral("packed"), PackedJson(album))
        .ToString();
}

void PrintInfo(const TAlbumManager& album) {
    const folivo::album::TCustomAlbumProperties& p = album.Properties();
    // The map starts each new class at zero and keeps the names sorted, so the same album gives
    // the same line whatever order its items are in.
    std::map<QString, int> kinds;
    int items = 0;
    for (int i = 0; i < album.PageCount(); ++i) {
        for (int j = 0; j < album.Pages(i)->ItemCount(); ++j) {
            ++kinds[album.Pages(i)->Items(j)->ClassName()];
            ++items;
        }
    }
    // Builds the bracketed part of the Items line. Four items of a class A and one of a class B
    // print as "5 (A 4, B 1)"; with no items the brackets are left out and only 0 remains.
    QStringList perKind;
    for (const auto& [name, count] : kinds) {
        perKind << QStringLiteral("%1 %2").arg(name).arg(count);
    }
    Out() << "Name:     " << p.Name << "\n"
          << "Author:   " << p.Author << "\n"
          << "Created:  " << p.CreateDate << "\n"
          << "Modified: " << p.ModifyDate << "\n"
          << "Theme:    " << p.ThemeId << "\n"
          << "Pages:    " << album.PageCount() << "\n"
          << "Items:    " << items << (perKind.isEmpty() ? "" : " (") << perKind.join(", ")
          << (perKind.isEmpty() ? "" : ")") << "\n";
    if (const folivo::album::TAlbumPack* pack = album.Pack())
        Out() << "Packed:   " << pack->Paths().size() << " files inside the album\n";
    // Called without its namespace: the compiler finds the function through the type of album.
    const std::vector<folivo::album::TMissingFile> missing = FindMissingFiles(album);
    if (!missing.empty()) {
        Out() << "Missing files:\n";
        for (const folivo::album::TMissingFile& file : missing) {
            Out() << "  " << file.FileName() << "  (" << PlaceName(album, file.PageIndex) << ")\n";
        }
    }
    // The demo starts a child process that writes to the same stdout, so the summary has to be out
    // before that.
    Out().flush();
}

// One set of fields for all commands. Each command reads the ones it needs: Name and Force serve
// new, Out serves demo. An option a command does not read is accepted without effect. Password is
// optional so that "not given" stays distinct from "given but empty".
struct TArgs {
    QString File;
    std::optional<QString> Password;
    QString Name;
    bool Force = false;
    QString Out;
};

// Returns nullopt for any usage error and leaves it to the caller to print the usage text. Options
// and the file may come in any order, and a repeated option keeps its last value.
std::optional<TArgs> ParseArgs(const QStringList& args, bool needFile) {
    TArgs parsed;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it again as an
        // option or a file. For "--name Sun a.fvl", i goes from 0 to 1 here and the loop continues
        // with a.fvl. The value is not inspected, so it may itself begin with two dashes.
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size()) {
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == QLatin1String("--password") || a == QLatin1String("--name") ||
            a == QLatin1String("--out")) {
            const std::optional<QString> v = value();
            if (!v) {
                return std::nullopt;
            }
            if (a == QLatin1String("--password")) {
                parsed.Password = *v;
            } else if (a == QLatin1String("--name")) {
                parsed.Name = *v;
            } else {
                parsed.Out = *v;
            }
        } else if (a == QLatin1String("--force")) {
            // An unknown option, or a second file name, ends up in the branch below and makes the
            // whole line a usage error.
            parsed.Force = true;
        } else if (a.startsWith(QLatin1String("--")) || !parsed.File.isEmpty()) {
            return std::nullopt;
        } else {
            parsed.File = a;
        }
    }
    if (needFile && parsed.File.isEmpty()) {
        return std::nullopt;
    }
    // Kept out of the process list: the password may come from the environment instead.
    if (!parsed.Password && qEnvironmentVariableIsSet("FOLIVO_ALBUM_PASSWORD")) {
        // Only a fallback: a password given on the command line wins over the environment.
        parsed.Password = qEnvironmentVariable("FOLIVO_ALBUM_PASSWORD");
    }
    return parsed;
}

// Opens an album for reading; prints the reason and returns false when it cannot.
bool OpenAlbum(TAlbumManager& album, const TArgs& args, TCliDialogs& dialogs) {
    // Must come before the load. LoadFromFile receives only the path, so the password reaches it
    // through these dialogs. The caller keeps dialogs alive for as long as it uses the album.
    album.SetDialogs(&dialogs);
    try {
        album.LoadFromFile(args.File);
        return true;
    } catch (const AlbumManagerException& e) {
        Err() << "folivo-cli: " << e.Message() << "\n";
    } catch (const std::exception& e) {
        Err() << "folivo-cli: " << e.what() << "\n";
    }
    return false;
}

// ---- the demo -------------------------------------------------------------------------------

// A landscape of soft bands, a sun and hills; no text, so no fonts are needed.
QImage DemoPicture(int seed, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    // The factor spreads neighbouring seeds over the colour circle: seeds 1 to 4 give hues 67,
    // 134, 201 and 268. The remainder here and below keeps each hue within 0..359.
    const int hue = (seed * 67) % 360;
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor::fromHsv(hue, 90, 250));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 60, 200));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((hue + 180) % 360, 120, 255));
    // The seed also moves the sun sideways, in eighths of the width. Seed 1 on a 1200 by 900
    // picture puts it at x = 1200 * 3 / 8 = 450, y = 225, with a radius of 112.
    p.drawEllipse(QPoint(w * (2 + seed % 5) / 8, h / 4), h / 8, h / 8);
    // Three wide ellipses centred below the lower edge, so only their tops show as hills. At a
    // height of 900 the centres lie at y = 1050 and the tops at 600, 675 and 750. Each later hill
    // is lower and darker, and is painted over the ones before it.
    for (int layer = 0; layer < 3; ++layer) {
        p.setBrush(QColor::fromHsv((hue + 100 + layer * 20) % 360, 140, 170 - layer * 40));
        p.drawEllipse(QPoint(w * (layer + 1) / 4, h + h / 6), w / 2, h / 2 - layer * h / 12);
    }
    return image;
}

// Windows colour (red in the low byte) from red, green and blue.
constexpr int Rgb(int r, int g, int b) {
    // Each part must be within 0..255, or its bits spill into the next colour. Rgb(232, 200, 120)
    // gives 0x78C8E8.
    return r | (g << 8) | (b << 16);
}

// The picture's box inside (left, top, width, height) in page units: as large as fits with
// the picture's proportions on a page of the reference size, centred across the box.
void PlacePicture(folivo::album::TRdItem* item, QSize picture, int left, int top, int width,
                  int height) {
    // Page units are ten-thousandths of the page's width or height, so one unit across and one
    // unit down differ in length. The fit is therefore worked out in reference page lengths and
    // turned back into units. On a page of 500 by 800, say, a box of 8200 by 6900 units measures
    // 410 by 552; a 1200 by 900 picture is then limited by the width and becomes about 8200 by
    // 3843 units.
    const double pageW = folivo::album::kReferencePageWidth;
    const double pageH = folivo::album::kReferencePageHeight;
    const double boxW = width * pageW / 10000;
    const double boxH = height * pageH / 10000;
    // The smaller ratio makes both sides fit. The picture's width and height must not be zero, as
    // both are divisors.
    const double scale = std::min(boxW / picture.width(), boxH / picture.height());
    const int w = int(picture.width() * scale * 10000 / pageW);
    const int h = int(picture.height() * scale * 10000 / pageH);
    // Only the horizontal position is centred; the picture hangs from the top of the box, which
    // lets a caption follow right under it.
    item->Left = left + (width - w) / 2;
    item->Top = top;
    item->Width = w;
    item->Height = h;
}

folivo::album::TTextRdItem* AddText(TRdPage* page, const QString& text, QRect box, int size,
                                    int color, bool bold, bool italic,
                                    const QString& link = folivo::album::kNoLink) {
    // The cast is unchecked and relies on AddNote returning a text item. The font is set
    // afterwards because AddNote takes only the text, box, link and colour.
    auto* note = static_cast<folivo::album::TTextRdItem*>(
        page->AddNote(text, box.left(), box.top(), box.width(), box.height(), link, color));
    note->Font.Name = QStringLiteral("DejaVu Serif");
    note->Font.Size = size;
    note->Font.Bold = bold;
    note->Font.Italic = italic;
    return note;
}

QString BuildDemoAlbum(const QString& folder) {
    TAlbumManager album;
    album.NewAlbum();
    // Adds two pages to the four of a new album, giving six: index 0 is the cover, 1 to 4 are the
    // days and 5 is the back. The position is worked out anew for each call because the count has
    // grown.
    album.InsertPage(album.PageCount() - 1);
    album.InsertPage(album.PageCount() - 1);
    album.Properties().Name = QStringLiteral("Summer Days");
    album.Properties().Note =
        QStringLiteral("A sample album with generated pictures, made by folivo-cli.");

    // Cover: the title and a rule in the theme's gold, under its ornament.
    const int gold = Rgb(232, 200, 120);
    TRdPage* cover = album.Pages(0);
    AddText(cover, QStringLiteral("Summer Days"), QRect(2450, 3950, 7000, 900), 12, gold, true,
            false);
    folivo::album::TShapeRdItem rule(nullptr);
    // The rule is 5000 units wide from 2500, so it lies centred on the 10000 of the page. It sits
    // between the title's box, which ends at 4850, and the line below, which starts at 5250.
    rule.Left = 2500;
    rule.Top = 5000;
    rule.Width = 5000;
    rule.Height = 100;
    rule.ShapeStyle = folivo::album::ssHLine;
    rule.LineColor = gold;
    rule.LineWidth = 2;
    rule.Link = folivo::album::kNoLink;
    cover->AddCopy(rule);
    AddText(cover, QStringLiteral("a Folivo sample album"), QRect(2850, 5250, 5000, 600), 7, gold,
            false, true);

    // Four days, a picture each with a caption below it; two pictures cut out by masks, and
    // each caption turns to the next day.
    const struct {
        QSize size;
        const char* caption;
        const char* mask;
    } days[] = {{{1200, 900}, "Day 1: the harbour at noon", ""},
                {{900, 1200}, "Day 2: up the lighthouse", "Oval"},
                {{1200, 800}, "Day 3: the dunes", "Rounded Rectangle"},
                {{1000, 1000}, "Day 4: evening", ""}};
    // i serves as page index, picture number and seed at once. It starts at 1 because page 0 is
    // the cover, hence days[i - 1]. A fifth day would need another page above as well as a new
    // entry and limit.
    for (int i = 1; i <= 4; ++i) {
        const auto& day = days[i - 1];
        const QString picture = QDir(folder).filePath(QStringLiteral("picture%1.png").arg(i));
        if (!DemoPicture(i, day.size.width(), day.size.height()).save(picture, "PNG")) {
            // Stops before SaveToFile, so no album is written that names a picture which could not
            // be saved. Pictures from earlier rounds stay in the folder.
            throw AlbumManagerException(QStringLiteral("Cannot write %1").arg(picture));
        }
        TRdPage* page = album.Pages(i);
        page->Name = QStringLiteral("Day %1").arg(i);
        auto* image = static_cast<folivo::album::TImageRdItem*>(page->AddImageFile(
            picture, day.size.width(), day.size.height(), folivo::album::kNoLink));
        // Has to run before the caption is added, since the caption's box is worked out from the
        // picture's final place.
        PlacePicture(image, day.size, 900, 900, 8200, 6900);
        image->Mask = QString::fromLatin1(day.mask);
        // The caption starts 250 units below the picture and runs from its left edge to 9100, the
        // right edge of the picture box (900 + 8200). Even a picture of the full 6900 units leaves
        // the caption ending at 900 + 6900 + 250 + 700 = 8750. Day 4 has no next day and gets no
        // link.
        AddText(page, QString::fromUtf8(day.caption),
                QRect(image->Left, image->Top + image->Height + 250, 9100 - image->Left, 700), 8,
                Rgb(60, 50, 40), false, true,
                i < 4 ? folivo::album::PageLink(i + 1) : folivo::album::kNoLink);
    }

    TRdPage* back = album.Pages(album.PageCount() - 1);
    AddText(back, QStringLiteral("Made with Folivo"), QRect(3000, 8600, 5000, 600), 7, gold, false,
            true);

    // The name is fixed, so a caller that wants another one has to rename the returned file within
    // the same folder, where the pictures are.
    const QString file = QDir(folder).filePath(QStringLiteral("demo.fvl"));
    album.SaveToFile(file);
    return file;
}

} // namespace

// Keep this list in step with RunAlbumCommand, which treats any command it does not recognise as
// dump. The demo is not listed because it has a function of its own and takes no album file.
bool IsAlbumCommand(const QString& command) {
    return command == QLatin1String("new") || command == QLatin1String("info") ||
           command == QLatin1String("dump") || command == QLatin1String("sample") ||
           command == QLatin1String("protect") || command == QLatin1String("unprotect");
}

namespace {

// The password protect gives an album: from the environment, or typed twice at the terminal.
std::optional<QString> NewPassword(const TArgs& args, bool albumHadPassword) {
    // Checked with IsSet, so a variable set to nothing also ends the search here; ProtectAlbum
    // then refuses the empty password instead of asking at the terminal.
    if (qEnvironmentVariableIsSet("FOLIVO_ALBUM_NEW_PASSWORD"))
        return qEnvironmentVariable("FOLIVO_ALBUM_NEW_PASSWORD");
    // For an album that already has a password, args.Password is the one that opens it, so it is
    // not taken as the new one.
    if (!albumHadPassword && args.Password)
        return args.Password;
    const std::optional<QString> typed = AskSecretOnTerminal(QStringLiteral("New password: "));
    if (!typed)
        return std::nullopt;
    // Compares two optionals, so a second prompt without an answer counts as different too. The
    // empty string returned then makes ProtectAlbum stop before it saves.
    if (AskSecretOnTerminal(QStringLiteral("The new password again: ")) != typed) {
        Err() << "folivo-cli protect: the two passwords differ\n";
        return QString();
    }
    return typed;
}

// protect: the album saved encrypted under a new password; unprotect: saved as an ordinary
// album. Both replace the file safely, as the editor's save does.
int ProtectAlbum(const QString& command, const TArgs& args) {
    const bool protect = command == QLatin1String("protect");
    // Declared before the album, so it is destroyed after it and is still there during the save
    // below.
    TCliDialogs dialogs(args.Password, args.File);
    TAlbumManager album;
    if (!OpenAlbum(album, args, dialogs))
        return 1;
    folivo::album::TCustomAlbumProperties& properties = album.Properties();
    if (protect) {
        // The flag describes the album as loaded, so it must be read before SetPassword changes
        // it.
        const std::optional<QString> password = NewPassword(args, properties.HasPassword());
        // An empty password has to be refused here, because setting an empty one is how unprotect
        // removes the protection.
        if (!password || password->isEmpty()) {
            Err() << "folivo-cli protect: no new password: set FOLIVO_ALBUM_NEW_PASSWORD (or "
                     "FOLIVO_ALBUM_PASSWORD for an ordinary album), or type it at a terminal\n";
            return 1;
        }
        properties.SetPassword(*password);
    } else if (!properties.HasPassword() && properties.SealKey() == nullptr) {
        Out() << args.File << " is not protected\n";
        return 0;
    } else {
        properties.SetPassword(QString());
    }
    try {
        // The first write to the file: every earlier return leaves it as it was.
        album.SaveToFile(args.File);
    } catch (const AlbumManagerException& e) {
        Err() << "folivo-cli: " << e.Message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        Err() << "folivo-cli: cannot write " << args.File << ": " << e.what() << "\n";
        return 1;
    }
    Out() << (protect ? "Protected " : "Unprotected ") << args.File << "\n";
    return 0;
}

} // namespace

int RunAlbumCommand(const QString& command, const QStringList& rawArgs) {
    const std::optional<TArgs> args = ParseArgs(rawArgs, true);
    if (!args) {
        PrintUsage();
        return 2;
    }
    if (command == QLatin1String("sample")) {
        // The album the editor opens for a new user: generated pictures beside it.
        const QFileInfo target(args->File);
        // mkpath also succeeds when the folder already exists, so a false result means that it
        // could not be made.
        if (!QDir().mkpath(target.absolutePath())) {
            Err() << "folivo-cli sample: cannot make " << target.absolutePath() << "\n";
            return 1;
        }
        try {
            const QString built = BuildDemoAlbum(target.absolutePath());
            // BuildDemoAlbum writes demo.fvl into the target's folder. For "sample x/a.fvl" that
            // file is then renamed to x/a.fvl. If the target is demo.fvl itself, this step must be
            // skipped, or the remove would delete the album just built.
            if (QFileInfo(built).absoluteFilePath() != target.absoluteFilePath()) {
                // QFile::rename does not replace an existing file, so the old one has to go first.
                // The result is not needed here: if the file is still there, the rename fails and
                // reports it.
                QFile::remove(target.absoluteFilePath());
                if (!QFile::rename(built, target.absoluteFilePath())) {
                    Err() << "folivo-cli sample: cannot write " << args->File << "\n";
                    return 1;
                }
            }
        } catch (const std::exception& e) {
            Err() << "folivo-cli sample: " << e.what() << "\n";
            return 1;
        }
        Out() << "Saved " << args->File << "\n";
        return 0;
    }
    if (command == QLatin1String("new")) {
        if (QFileInfo::exists(args->File) && !args->Force) {
            Err() << "folivo-cli: " << args->File << " exists; use --force to replace it\n";
            return 1;
        }
        try {
            TAlbumManager album;
            album.NewAlbum();
            // Without --name the album keeps the name NewAlbum gave it.
            if (!args->Name.isEmpty()) {
                album.Properties().Name = args->Name;
            }
            album.SaveToFile(args->File);
        } catch (const AlbumManagerException& e) {
            Err() << "folivo-cli: " << e.Message() << "\n";
            return 1;
        } catch (const std::exception& e) {
            Err() << "folivo-cli: cannot write " << args->File << ": " << e.what() << "\n";
            return 1;
        }
        // The page count is fixed text, so it must be changed along with what NewAlbum creates.
        Out() << "Created " << args->File << " (4 pages)\n";
        return 0;
    }
    if (command == QLatin1String("protect") || command == QLatin1String("unprotect"))
        return ProtectAlbum(command, *args);
    TCliDialogs dialogs(args->Password, args->File);
    TAlbumManager album;
    if (!OpenAlbum(album, *args, dialogs)) {
        return 1;
    }
    if (command == QLatin1String("info")) {
        PrintInfo(album);
    } else {
        // Handles dump, the one listed command left at this point. The JSON is written as a single
        // line.
        Out() << AlbumJson(album) << "\n";
    }
    return 0;
}

int RunDemoCommand(const QStringList& rawArgs) {
    const std::optional<TArgs> args = ParseArgs(rawArgs, false);
    // The demo chooses its own file names, so a file argument is a usage error; only the folder
    // can be given, with --out.
    if (!args || !args->File.isEmpty()) {
        PrintUsage();
        return 2;
    }
    QString folder = args->Out;
    if (folder.isEmpty()) {
        QTemporaryDir dir(QDir(QDir::tempPath()).filePath(QStringLiteral("folivo-demo-XXXXXX")));
        if (!dir.isValid()) {
            Err() << "folivo-cli demo: cannot make a folder in " << QDir::tempPath() << "\n";
            return 1;
        }
        // Needed because dir is destroyed at the end of this block, which would otherwise delete
        // the folder before anything is written into it.
        dir.setAutoRemove(false); // the results are for the user to look at
        folder = dir.path();
    } else if (!QDir().mkpath(folder)) {
        Err() << "folivo-cli demo: cannot make " << folder << "\n";
        return 1;
    }
    Out() << "Folivo headless demo, in " << folder << "\n";
    QString file;
    try {
        file = BuildDemoAlbum(folder);
        Out() << "Saved " << file << " (" << QFileInfo(file).size()
              << " bytes); opening it again:\n";
        Out().flush();
        // A fresh manager, so the summary shows what was read back from the file and not what was
        // still in memory. It needs no dialogs, as the demo album has no password.
        TAlbumManager album;
        album.LoadFromFile(file);
        PrintInfo(album);
    } catch (const std::exception& e) {
        Err() << "folivo-cli demo: " << e.what() << "\n";
        return 1;
    }
    // Drawing needs a GUI application, which this process has not: the render command runs
    // in a process of its own, without a display.
    const QString png = QDir(folder).filePath(QStringLiteral("spread1.png"));
    QProcess render;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A platform chosen by the user is kept; offscreen is only the default.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM"))) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    render.setProcessEnvironment(env);
    // The child's messages go straight to this process's own stdout and stderr, so there is
    // nothing to collect from it.
    render.setProcessChannelMode(QProcess::ForwardedChannels);
    render.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("render"), file, QStringLiteral("--spread"), QStringLiteral("1"),
                  QStringLiteral("--size"), QStringLiteral("1200x760"), QStringLiteral("-o"), png});
    // Waits up to two minutes. The wait also returns false if the program did not start. The exit
    // status is tested before the exit code, because the code means nothing after a crash.
    if (!render.waitForFinished(120000) || render.exitStatus() != QProcess::NormalExit ||
        render.exitCode() != 0) {
        Err() << "folivo-cli demo: rendering the first spread failed\n";
        return 1;
    }
    Out() << "Rendered the first spread into " << png << "\n";
    return 0;
}

} // namespace folivo::tools
