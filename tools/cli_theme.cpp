/*
 * Turns pictures into a theme file and prints the themes found in a folder, behind a single entry
 * point that picks the subcommand and turns its outcome into an exit status. For a build, each
 * picture is read and brought to JPEG bytes while the options are parsed, then collected under its
 * page name and handed over for saving once the required ones are present. Wrong command lines are
 * answered on the error output with status 2. Failures in reading, decoding or saving travel as
 * exceptions to the entry point, which prints them and returns 1.
 */
#include "tools/cli_theme.h"

#include "album/regular_file.h"
#include "resources/bmp_codec.h"
#include "resources/file_theme_manager.h"
#include "resources/image_error.h"
#include "resources/jpeg_codec.h"
#include "resources/user_folders.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTextStream>

namespace folivo::tools {

namespace {

constexpr const char* kUsage =
    "Usage:\n"
    "  folivo-cli theme build OUT --name NAME --id {GUID} --fcover A.jpg --bcover B.jpg\n"
    "                         --lpage C.jpg --rpage D.jpg [--epage E.jpg]\n"
    "      writes the theme file OUT (put it in the themes folder beside Folivo)\n"
    "  folivo-cli theme list [DIR]\n"
    "      lists name, id and file of the themes in DIR (default: the program's themes)\n";

// The picture as the bytes of a JPEG file: JPEG files are taken as they are, other formats
// are decoded and encoded at high quality.
QByteArray JpegBytes(const QString& path) {
    QString why;
    // The whole file is read first, with a size limit, so that the format is judged by its
    // content: a JPEG named A.png is still taken as it is.
    std::optional<QByteArray> read =
        album::ReadRegularFile(path, resources::kMaxPictureFileBytes, &why);
    if (!read)
        throw resources::ThemeException(
            QStringLiteral("Can not read the picture [%1]: %2").arg(path, why));
    QByteArray bytes = std::move(*read);
    if (resources::LooksLikeJpeg(bytes)) {
        resources::DecodeJpeg(bytes, 0, 0, nullptr, path); // refuse damaged pictures now
        return bytes;
    }
    if (resources::LooksLikeBmp(bytes)) // the variants Qt's reader misses, truncation refused
        return resources::EncodeJpeg(resources::DecodeBmp(bytes, path), 92);
    // The buffer works on bytes itself, not on a copy, so bytes must stay alive and unchanged
    // until the reader is done.
    QBuffer buffer(&bytes);
    // The name's suffix as the first guess, as when the reader opened the name itself.
    QImageReader reader(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
    const QImage image = reader.read();
    if (image.isNull())
        throw resources::ThemeException(
            QStringLiteral("Can not read the picture [%1]: %2").arg(path, reader.errorString()));
    return resources::EncodeJpeg(image, 92);
}

// Nothing is written until every check has passed. As pictures are read during parsing, an
// unreadable one ends the command with status 1 even if a required option is missing too.
int Build(const QStringList& args, QTextStream& err) {
    if (args.isEmpty() || args[0].startsWith(QLatin1String("--"))) {
        err << kUsage;
        return 2;
    }
    const QString out = args[0];
    QString name, id;
    std::map<QString, QByteArray> pictures;
    const std::map<QString, QString> options = {{"--fcover", "FCover"},
                                                {"--bcover", "BCover"},
                                                {"--lpage", "LPage"},
                                                {"--rpage", "RPage"},
                                                {"--epage", "EPage"}};
    // Options come in pairs after OUT: with OUT --name N the size is 3, so i takes 1 and then
    // stops at 3. A repeated option overwrites its earlier value.
    for (int i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            err << "folivo-cli theme build: " << args[i] << " needs a value\n";
            return 2;
        }
        const QString& value = args[i + 1];
        if (args[i] == QLatin1String("--name"))
            name = value;
        else if (args[i] == QLatin1String("--id"))
            id = value;
        else if (auto it = options.find(args[i]); it != options.end())
            pictures[it->second] = JpegBytes(value);
        else {
            err << "folivo-cli theme build: unknown option " << args[i] << "\n" << kUsage;
            return 2;
        }
    }
    // EPage is left out because it is optional. The message derives the option from the key,
    // FCover giving --fcover, so an option's name must stay its key in lower case.
    for (const char* needed : {"FCover", "BCover", "LPage", "RPage"})
        if (!pictures.count(QLatin1String(needed))) {
            err << "folivo-cli theme build: --" << QString::fromLatin1(needed).toLower()
                << " is missing\n";
            return 2;
        }
    if (id.isEmpty()) {
        err << "folivo-cli theme build: --id is missing\n";
        return 2;
    }
    resources::SaveThemeFile(out, name, id, pictures);
    return 0;
}

int List(const QStringList& args, QTextStream& out) {
    // Without a folder: the installed themes and the user's own, as the editor lists them.
    const QString dir = args.isEmpty()
                            ? QCoreApplication::applicationDirPath() + QStringLiteral("/themes")
                            : args[0];
    // A folder given by the caller is listed alone: the second folder is then empty.
    resources::TFileThemeManager2 themes(
        dir, args.isEmpty() ? resources::UserDataFolder(QStringLiteral("themes")) : QString());
    themes.LoadThemes();
    std::vector<const resources::TThemeInfo*> list;
    themes.GetThemeList(list);
    for (const resources::TThemeInfo* theme : list)
        out << theme->Name << '\t' << theme->ID.toString(QUuid::WithBraces).toUpper() << '\t'
            << QDir::toNativeSeparators(theme->FileName) << '\n';
    return 0;
}

} // namespace

int RunThemeCommand(const QStringList& args) {
    QTextStream out(stdout), err(stderr);
    try {
        // The subcommand's name is dropped, so that args[0] is OUT for build and the folder for
        // list.
        if (!args.isEmpty() && args[0] == QLatin1String("build"))
            return Build(args.mid(1), err);
        if (!args.isEmpty() && args[0] == QLatin1String("list"))
            return List(args.mid(1), out);
        err << kUsage;
        return 2;
    } catch (const resources::ThemeException& e) {
        err << "folivo-cli theme: " << e.Message() << '\n';
    } catch (const std::exception& e) {
        err << "folivo-cli theme: " << QString::fromStdString(e.what()) << '\n';
    }
    return 1;
}

} // namespace folivo::tools
