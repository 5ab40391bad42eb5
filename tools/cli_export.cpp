/*
 * Exports an album as a runnable program from the command line. Parse turns the arguments into a
 * TExportArgs or reports what is wrong with them. RunExportExeCommand then sets up the picture,
 * mask and theme sources, loads the album and lets the exporter write the output. The sources have
 * to be registered before the album is loaded and must outlast it, which the order of the
 * declarations ensures.
 */
#include "tools/cli_export.h"

#include "album/album_manager.h"
#include "album/answering_dialogs.h"
#include "export/exe_exporter.h"
#include "resources/file_image_manager.h"
#include "resources/file_theme_manager.h"
#include "resources/mask_manager.h"
#include "resources/source_registration.h"
#include "resources/theme.h"
#include "resources/user_folders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <optional>

namespace folivo::tools {

namespace {

QTextStream& Err() {
    static QTextStream err(stderr);
    return err;
}

using TExportDialogs = folivo::album::TAnsweringDialogs;

void PrintUsage() {
    Err() << "Usage: folivo-cli export-exe ALBUM.fvl -o OUT [--optimize 0-3] [--quality 0-100]\n"
             "         [--fullscreen|--windowed] [--autoflip] [--delay S] [--password P]\n"
             "         [--runtime portable|system]\n"
             "  --runtime   portable (default): the program carries its own libraries and opens on\n"
             "              any Linux desktop; system: a small program for machines with Folivo\n"
             "  --optimize  page box: 0 full size, 1 640*480, 2 800*600, 3 1024*768 (default 0)\n"
             "  --quality   JPEG quality of the stored pictures (default 75)\n"
             "  --delay     seconds between automatic page turns, 1..90 (default 2)\n"
             "  The password may also come from FOLIVO_ALBUM_PASSWORD.\n";
}

// Album and Output must both be filled for Parse to succeed; the other fields have defaults.
// Password stays unset when none was given, which differs from an empty one.
struct TExportArgs {
    QString Album;
    QString Output;
    std::optional<QString> Password;
    folivo::exporting::ExportOptions Options;
    folivo::exporting::TExeRuntime Runtime = folivo::exporting::TExeRuntime::erPortable;
};

std::optional<TExportArgs> Parse(const QStringList& args) {
    TExportArgs parsed;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Reads the next argument as a whole number and stores it only if it lies within the
        // limits, so a failure leaves the default alone. a still refers to the option after i has
        // moved on: "--delay 95" reports that --delay needs a number 1..90. A missing value leaves
        // ok false and gives the same message.
        auto number = [&](int low, int high, int& into) {
            bool ok = false;
            const int v = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || v < low || v > high) {
                Err() << "folivo-cli export-exe: " << a << " needs a number " << low << ".." << high
                      << "\n";
                return false;
            }
            into = v;
            return true;
        };
        if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            if (i + 1 >= args.size()) {
                return std::nullopt;
            }
            parsed.Output = args[++i];
        } else if (a == QLatin1String("--optimize")) {
            if (!number(0, 3, parsed.Options.OptimizeLevel)) {
                return std::nullopt;
            }
        } else if (a == QLatin1String("--quality")) {
            if (!number(0, 100, parsed.Options.ImageQuality)) {
                return std::nullopt;
            }
        } else if (a == QLatin1String("--delay")) {
            if (!number(1, 90, parsed.Options.AutoFlipDelay)) {
                return std::nullopt;
            }
        } else if (a == QLatin1String("--fullscreen")) {
            parsed.Options.FullScreen = true;
        } else if (a == QLatin1String("--windowed")) {
            // Writes the same field as --fullscreen, so the later of the two wins.
            parsed.Options.FullScreen = false;
        } else if (a == QLatin1String("--autoflip")) {
            parsed.Options.AutoFlipWhenStart = true;
        } else if (a == QLatin1String("--runtime")) {
            // A missing value is passed on as an empty string, which leaves the decision to
            // ParseExeRuntime.
            const auto runtime = folivo::exporting::ParseExeRuntime(
                i + 1 < args.size() ? args[++i] : QString());
            if (!runtime) {
                Err() << "folivo-cli export-exe: --runtime takes portable or system\n";
                return std::nullopt;
            }
            parsed.Runtime = *runtime;
        } else if (a == QLatin1String("--password")) {
            if (i + 1 >= args.size()) {
                return std::nullopt;
            }
            parsed.Password = args[++i];
        } else if (!a.startsWith(QLatin1Char('-')) && parsed.Album.isEmpty()) {
            // Only the first plain argument is taken as the album. A second one, or anything else
            // that begins with a dash, is reported as unknown. An album whose name begins with a
            // dash can be given as ./-name.fvl.
            parsed.Album = a;
        } else {
            Err() << "folivo-cli export-exe: unknown argument '" << a << "'\n";
            return std::nullopt;
        }
    }
    if (parsed.Album.isEmpty() || parsed.Output.isEmpty()) {
        return std::nullopt;
    }
    if (!parsed.Password && qEnvironmentVariableIsSet("FOLIVO_ALBUM_PASSWORD")) {
        // Used only when --password is absent, so the command line wins.
        parsed.Password = qEnvironmentVariable("FOLIVO_ALBUM_PASSWORD");
    }
    return parsed;
}

} // namespace

int RunExportExeCommand(const QStringList& args) {
    const std::optional<TExportArgs> parsed = Parse(args);
    if (!parsed) {
        PrintUsage();
        return 2;
    }
    // The slash at the end matters: the themes folder below is formed by appending its name
    // directly.
    const QString programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    folivo::resources::TFileImageManager images;
    folivo::resources::TFileMaskManager masks(
        programDir, folivo::resources::UserDataFolder(QStringLiteral("masks")));
    folivo::resources::TFileThemeManager2 themes(
        programDir + QStringLiteral("themes"),
        folivo::resources::UserDataFolder(QStringLiteral("themes")));
    try {
        // A failure here is only reported. The export goes on without the themes that could not be
        // loaded, and the exit code is not affected.
        themes.LoadThemes();
    } catch (const std::exception& error) {
        Err() << "folivo-cli export-exe: " << error.what() << " (themes left out)\n";
    }
    // The registrations are declared after the managers they point to, so they are destroyed first
    // and do not outlive them.
    const folivo::resources::TImageSourceRegistration imageSource(&images);
    const folivo::resources::TMaskSourceRegistration maskSource(&masks);
    const folivo::resources::TThemeSourceRegistration themeSource(&themes);
    TExportDialogs dialogs(parsed->Password);
    int code = 0;
    {
        // In a block of its own, the album and its exporter are gone before the function returns,
        // while the sources and dialogs still exist.
        folivo::album::TAlbumManager album;
        // Dialogs and theme are set before the load; the dialogs carry the password, which
        // LoadFromFile has no parameter for.
        album.SetDialogs(&dialogs);
        album.SetTheme(std::make_unique<folivo::resources::TTheme>());
        try {
            album.LoadFromFile(parsed->Album);
            folivo::exporting::TExeExporter exporter(album,
                                                     QFileInfo(parsed->Album).absoluteFilePath());
            exporter.SetRuntime(parsed->Runtime);
            // Warnings are printed and do not change the exit code; only an exception turns it
            // into 1.
            exporter.OnWarning = [](const QString& text) {
                Err() << "folivo-cli export-exe: warning: " << text << "\n";
            };
            // Started after the load, so the time printed covers the export alone.
            QElapsedTimer timer;
            timer.start();
            exporter.ExportTo(parsed->Output, parsed->Options);
            // The temporary stream writes its text out when it is destroyed at the end of this
            // statement. The size is read from the finished file.
            QTextStream(stdout) << "Exported " << parsed->Output << " ("
                                << QFileInfo(parsed->Output).size() << " bytes, " << timer.elapsed()
                                << " ms)\n";
        } catch (const folivo::album::AlbumManagerException& e) {
            // This type is caught first because its text comes from Message() and needs no
            // conversion from bytes.
            Err() << "folivo-cli export-exe: " << e.Message() << "\n";
            code = 1;
        } catch (const std::exception& e) {
            Err() << "folivo-cli export-exe: " << QString::fromUtf8(e.what()) << "\n";
            code = 1;
        }
    }
    return code;
}

} // namespace folivo::tools
