#include "tools/cli_export_html.h"

#include "album/album_manager.h"
#include "album/answering_dialogs.h"
#include "export/html_exporter.h"
#include "plugins/flipbook/flipbook_site.h"
#include "tools/cli_session.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>
#include <optional>

namespace folivo::tools {

namespace {

using folivo::flipbook::TFlipbookOptions;

QTextStream& Err() {
    static QTextStream err(stderr);
    return err;
}

void PrintUsage() {
    Err() << "Usage: folivo-cli export-html ALBUM.fvl -o DIR [--height N] [--quality Q]\n"
             "         [--title T] [--auto-flip S] [--no-sound] [--no-music] [--force]\n"
             "         [--password P]\n"
             "  --height     page height in pixels, 100..4000 (default 800; pictures are also\n"
             "               made at twice that for high-resolution screens)\n"
             "  --quality    JPEG quality, 1..100 (default 85)\n"
             "  --title      the page's title (default: the album's name)\n"
             "  --auto-flip  seconds between automatic page turns, 0 = off (default 0)\n"
             "  --force      replace DIR when it holds a web page made earlier; any other\n"
             "               folder that is not empty gets the page in a new folder inside\n"
             "               it, named after the album (nothing in it is replaced)\n"
             "  The password may also come from FOLIVO_ALBUM_PASSWORD.\n";
}

struct TExportHtmlArgs {
    QString Album;
    std::optional<QString> Password;
    bool Force = false;
    TFlipbookOptions Options;
};

std::optional<TExportHtmlArgs> Parse(const QStringList& args) {
    TExportHtmlArgs parsed;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto text = [&](QString& into) {
            if (i + 1 >= args.size()) {
                Err() << "folivo-cli export-html: " << a << " needs a value\n";
                return false;
            }
            into = args[++i];
            return true;
        };
        auto number = [&](int low, int high, int& into) {
            bool ok = false;
            const int v = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            if (!ok || v < low || v > high) {
                Err() << "folivo-cli export-html: " << a << " needs a number " << low << ".."
                      << high << "\n";
                return false;
            }
            into = v;
            return true;
        };
        bool ok = true;
        if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            ok = text(parsed.Options.OutputFolder);
        } else if (a == QLatin1String("--height")) {
            ok = number(TFlipbookOptions::kMinPageHeight, TFlipbookOptions::kMaxPageHeight,
                        parsed.Options.PageHeight);
        } else if (a == QLatin1String("--quality")) {
            ok = number(1, 100, parsed.Options.Quality);
        } else if (a == QLatin1String("--title")) {
            ok = text(parsed.Options.Title);
        } else if (a == QLatin1String("--auto-flip")) {
            ok = number(0, TFlipbookOptions::kMaxAutoFlipSeconds, parsed.Options.AutoFlipSeconds);
        } else if (a == QLatin1String("--no-sound")) {
            parsed.Options.FlipSound = false;
        } else if (a == QLatin1String("--no-music")) {
            parsed.Options.Music = false;
        } else if (a == QLatin1String("--force")) {
            parsed.Force = true;
        } else if (a == QLatin1String("--password")) {
            QString password;
            ok = text(password);
            parsed.Password = password;
        } else if (!a.startsWith(QLatin1Char('-')) && parsed.Album.isEmpty()) {
            parsed.Album = a;
        } else {
            Err() << "folivo-cli export-html: unknown argument '" << a << "'\n";
            ok = false;
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    if (parsed.Album.isEmpty() || parsed.Options.OutputFolder.isEmpty()) {
        return std::nullopt;
    }
    if (!parsed.Password && qEnvironmentVariableIsSet("FOLIVO_ALBUM_PASSWORD")) {
        parsed.Password = qEnvironmentVariable("FOLIVO_ALBUM_PASSWORD");
    }
    return parsed;
}

int Export(const TExportHtmlArgs& args) {
    TCliSession session(QStringLiteral("export-html"));
    folivo::album::TAnsweringDialogs dialogs(args.Password);
    session.Album().SetDialogs(&dialogs);
    if (!session.LoadAlbum(args.Album)) {
        return 1;
    }
    folivo::exporting::THtmlExporterAdapter host(session.Album());
    host.SetProgressSink([](const QString&, int) {}); // no window, no progress lines
    folivo::flipbook::TFlipbookWriter writer(host, args.Options);
    QString declined;
    writer.ConfirmReplace = [&args, &declined](const QString& folder) {
        declined = folder;
        return args.Force;
    };
    writer.OnWarning = [](const QString& text) {
        Err() << "folivo-cli export-html: warning: " << text << "\n";
    };
    try {
        QElapsedTimer timer;
        timer.start();
        if (!writer.Write()) {
            session.Error() << "the folder " << declined
                            << " holds a web page made earlier; add --force to replace it\n";
            return 1;
        }
        QTextStream(stdout) << "Exported " << session.Album().PageCount() << " pages to "
                            << QDir(writer.SiteFolder()).filePath(QStringLiteral("index.html"))
                            << " (" << timer.elapsed() << " ms)\n";
    } catch (const std::exception& error) {
        session.Error() << QString::fromUtf8(error.what()) << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int RunExportHtmlCommand(int argc, char** argv, const QStringList& args) {
    const std::optional<TExportHtmlArgs> parsed = Parse(args);
    if (!parsed) {
        PrintUsage();
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    return Export(*parsed);
}

} // namespace folivo::tools
