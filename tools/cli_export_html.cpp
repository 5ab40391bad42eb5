/*
 * Turns an argument list into a flip-book web page and an exit code. Parse either fills a
 * TExportHtmlArgs or refuses it, and the QApplication is created only after that, so a usage error
 * never starts the GUI library. Export then finds the language file, loads the album through a
 * session, settles the protection and hands its own copy of the options to the writer, which calls
 * back for permission to replace and for warnings. Exit code 2 stands for bad arguments or an
 * unknown language, 1 for an album or an export that failed.
 */
#include "tools/cli_export_html.h"

#include "album/album_manager.h"
#include "album/answering_dialogs.h"
#include "export/html_exporter.h"
#include "plugins/flipbook/flipbook_filter.h"
#include "plugins/flipbook/flipbook_site.h"
#include "plugins/flipbook/flipbook_texts.h"
#include "tools/cli_session.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <optional>

namespace folivo::tools {

namespace {

using folivo::flipbook::TFlipbookOptions;

// One stream for all helpers here, built on first use, so their messages keep their order among
// themselves.
QTextStream& Err() {
    static QTextStream err(stderr);
    return err;
}

// Printed after each refusal by Parse, so it follows the specific message where there is one. The
// ranges in the text are written by hand, while Parse checks against the TFlipbookOptions
// constants: change both together.
void PrintUsage() {
    Err() << "Usage: folivo-cli export-html ALBUM.fvl -o DIR [--height N] [--quality Q]\n"
             "         [--title T] [--auto-flip S] [--zoom-height N] [--no-sound] [--no-music]\n"
             "         [--single-file] [--protect] [--lang EXT] [--force] [--password P]\n"
             "  --height       page height in pixels, 100..4000 (default 800; pictures are also\n"
             "                 made at twice that for high-resolution screens)\n"
             "  --quality      JPEG quality, 1..100 (default 85)\n"
             "  --title        the page's title (default: the album's name)\n"
             "  --auto-flip    seconds between automatic page turns, 0 = off (default 0)\n"
             "  --zoom-height  a third picture of each page at this height for zooming further:\n"
             "                 more than twice the page height, up to 8000 (default 0: none)\n"
             "  --single-file  one .html file with everything inside; -o names that file\n"
             "  --protect      encrypt the pages with the password (--password, else\n"
             "                 FOLIVO_ALBUM_PASSWORD); a protected album is always exported\n"
             "                 protected, with its own password\n"
             "  --lang         the language of the page's words: DEU, FRA, ESP, CHS, JPN\n"
             "                 (a language file of the program's lang folder; default English)\n"
             "  --force        replace DIR when it holds a web page made earlier; any other\n"
             "                 folder that is not empty gets the page in a new folder inside\n"
             "                 it, named after the album (nothing in it is replaced)\n"
             "  The password may also come from FOLIVO_ALBUM_PASSWORD.\n";
}

struct TExportHtmlArgs {
    QString Album;
    // Unset means that neither the option nor the variable was given. An empty string means one
    // was given empty; the protection checks treat the two alike through value_or.
    std::optional<QString> Password;
    bool Force = false;
    QString Language; // a language file's extension; empty: English
    // Options not named on the command line keep the defaults TFlipbookOptions gives them.
    TFlipbookOptions Options;
};

// The languages the program folder's lang folder holds, by extension.
QStringList ShippedLanguages(const QString& programDir) {
    QStringList extensions;
    const QDir folder(QDir(programDir).filePath(QStringLiteral("lang")));
    // Sorting by name keeps the list in the error message in a stable order.
    for (const QString& name :
         folder.entryList({QStringLiteral("Folivo.*")}, QDir::Files, QDir::Name)) {
        // suffix() is what follows the last dot, so Folivo.deu is listed as DEU.
        extensions << QFileInfo(name).suffix().toUpper();
    }
    return extensions;
}

// Stops at the first bad argument and returns nothing. It runs before a QApplication exists, so it
// must not ask for the program's folder; --lang is therefore only stored here and looked up in
// Export. An option given twice keeps its last value.
std::optional<TExportHtmlArgs> Parse(const QStringList& args) {
    TExportHtmlArgs parsed;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Both lambdas advance the loop's own i past the value they take. The value is not
        // inspected, so a title or a password may begin with a dash.
        auto text = [&](QString& into) {
            if (i + 1 >= args.size()) {
                Err() << "folivo-cli export-html: " << a << " needs a value\n";
                return false;
            }
            into = args[++i];
            return true;
        };
        // The bounds are inclusive: --quality 100 passes, --quality 0 does not. A missing value
        // leaves ok false, so absent, non-numeric and out-of-range values share one message. That
        // message still names the option, because a stays bound to its element after i has moved
        // on.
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
        } else if (a == QLatin1String("--zoom-height")) {
            // Only the outer range is tested here; the comparison with the page height waits until
            // the loop is done.
            ok = number(0, TFlipbookOptions::kMaxZoomHeight, parsed.Options.ZoomHeight);
        } else if (a == QLatin1String("--single-file")) {
            parsed.Options.SingleFile = true;
        } else if (a == QLatin1String("--protect")) {
            parsed.Options.Protect = true;
        } else if (a == QLatin1String("--lang")) {
            ok = text(parsed.Language);
        } else if (a == QLatin1String("--no-sound")) {
            parsed.Options.FlipSound = false;
        } else if (a == QLatin1String("--no-music")) {
            parsed.Options.Music = false;
        } else if (a == QLatin1String("--force")) {
            parsed.Force = true;
        } else if (a == QLatin1String("--password")) {
            // text() fills a plain QString, hence the detour through a local. If it fails, the
            // empty value stored below is dropped with the rest of parsed.
            QString password;
            ok = text(password);
            parsed.Password = password;
        } else if (!a.startsWith(QLatin1Char('-')) && parsed.Album.isEmpty()) {
            // Only the first bare word becomes the album; a second one ends in the
            // unknown-argument branch.
            parsed.Album = a;
        } else {
            Err() << "folivo-cli export-html: unknown argument '" << a << "'\n";
            ok = false;
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    // No message of its own: the usage text that the caller prints is the answer to a missing
    // album or output.
    if (parsed.Album.isEmpty() || parsed.Options.OutputFolder.isEmpty()) {
        return std::nullopt;
    }
    // The option wins over the variable, even when it was given as an empty string.
    if (!parsed.Password && qEnvironmentVariableIsSet("FOLIVO_ALBUM_PASSWORD")) {
        parsed.Password = qEnvironmentVariable("FOLIVO_ALBUM_PASSWORD");
    }
    // Must come after the loop, since --height may follow --zoom-height. With --height 1000 the
    // message asks for more than 2000.
    if (!folivo::flipbook::ZoomHeightFits(parsed.Options.ZoomHeight, parsed.Options.PageHeight)) {
        Err() << "folivo-cli export-html: --zoom-height must be more than twice the page height ("
              << 2 * parsed.Options.PageHeight << ") and at most "
              << TFlipbookOptions::kMaxZoomHeight << ", or 0\n";
        return std::nullopt;
    }
    if (parsed.Options.Protect && parsed.Password.value_or(QString()).isEmpty()) {
        Err() << "folivo-cli export-html: --protect needs a password (FOLIVO_ALBUM_PASSWORD or "
                 "--password)\n";
        return std::nullopt;
    }
    // Without --protect the password stays out of the options; it then serves to open the album,
    // and Export copies it over if the album turns out to be protected.
    if (parsed.Options.Protect) {
        parsed.Options.Password = *parsed.Password;
    }
    return parsed;
}

// The language file of --lang in the program's lang folder; nothing, with the shipped
// languages listed, for one it does not hold.
std::optional<QString> LanguageFile(const QString& extension) {
    // applicationDirPath() needs a living application object, which RunExportHtmlCommand creates
    // before it calls Export.
    const QString programDir = QCoreApplication::applicationDirPath();
    if (std::optional<QString> file = folivo::flipbook::LanguageFileFor(programDir, extension)) {
        return file;
    }
    Err() << "folivo-cli export-html: there is no language '" << extension
          << "'; the languages are ENU (English, the default)";
    for (const QString& shipped : ShippedLanguages(programDir)) {
        Err() << ", " << shipped;
    }
    Err() << "\n";
    return std::nullopt;
}

int Export(const TExportHtmlArgs& args) {
    // A copy, because the language file and a protected album's password may still be added to it.
    TFlipbookOptions options = args.Options;
    if (!args.Language.isEmpty()) {
        // Resolved before the album is opened, so a mistyped language fails at once and as a usage
        // error.
        const std::optional<QString> file = LanguageFile(args.Language);
        if (!file) {
            return 2;
        }
        options.LanguageFile = *file;
    }
    TCliSession session(QStringLiteral("export-html"));
    // --password, else FOLIVO_ALBUM_PASSWORD (Parse took it).
    folivo::album::TAnsweringDialogs dialogs(args.Password);
    if (!session.LoadAlbum(args.Album, &dialogs)) {
        return 1;
    }
    // A protected album's pictures never go out in the clear: the book gets its password.
    if (session.Album().Properties().IsProtected() && !options.Protect) {
        // Parse could not know that the album is protected, so the password is tested again here.
        // This test is also what makes dereferencing args.Password below valid.
        if (args.Password.value_or(QString()).isEmpty()) {
            session.Error() << "the album is protected: give its password (FOLIVO_ALBUM_PASSWORD "
                               "or --password) to protect the web page with\n";
            return 1;
        }
        options.Protect = true;
        options.Password = *args.Password;
    }
    folivo::exporting::THtmlExporterAdapter host(session.Album());
    host.SetProgressSink([](const QString&, int) {}); // no window, no progress lines
    folivo::flipbook::TFlipbookWriter writer(host, options);
    QString declined;
    // Write() reports a refusal only as false, so the folder it asked about is kept in declined
    // for the message below.
    writer.ConfirmReplace = [&args, &declined](const QString& folder) {
        declined = folder;
        return args.Force;
    };
    writer.OnWarning = [](const QString& text) {
        Err() << "folivo-cli export-html: warning: " << text << "\n";
    };
    // The writer ends in two ways besides success: false, taken here as a declined replacement,
    // and an exception, whose text is shown as it is.
    try {
        QElapsedTimer timer;
        timer.start();
        if (!writer.Write()) {
            session.Error() << "the folder " << declined
                            << " holds a web page made earlier; add --force to replace it\n";
            return 1;
        }
        // Reads the local options, not args, so protection that was switched on for a protected
        // album is reported too.
        QTextStream(stdout) << "Exported " << session.Album().PageCount() << " pages to "
                            << writer.PageFile()
                            << (options.Protect ? ", protected with a password" : "") << " ("
                            << timer.elapsed() << " ms)\n";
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
    // Must precede the QApplication, which picks its platform plugin while it is constructed. A
    // variable that is set but empty counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    return Export(*parsed);
}

} // namespace folivo::tools
