// folivo-cli: drives Folivo from scripts and without a display.
#include "folivo_version.h"
#include "resources/qt_start.h"
#include "tools/cli_album.h"
#include "tools/cli_exif.h"
#include "tools/cli_export.h"
#include "tools/cli_export_html.h"
#include "tools/cli_lang.h"
#include "tools/cli_make.h"
#include "tools/cli_pack.h"
#include "tools/cli_pdf.h"
#include "tools/cli_render.h"
#include "tools/cli_theme.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstring>
#include <utility>

namespace {

// Shown on the error output when no command is given, on the standard output for help, and passed
// to AnswerStandardOption. A command added to main needs its entry here by hand.
constexpr const char* kUsage =
    "Usage: folivo-cli COMMAND [ARGS]\n"
    "Commands:\n"
    "  version   print the version\n"
    "  demo      run the headless demo: make, save, reopen and draw an album\n"
    "  new       save a new album (new ALBUM.fvl [--name NAME] [--force])\n"
    "  info      name, author, dates, theme, pages and items of an album\n"
    "  dump      an album as JSON (dump ALBUM.fvl [--password P])\n"
    "  protect   encrypt an album under a password (protect ALBUM.fvl; the password from\n"
    "            FOLIVO_ALBUM_NEW_PASSWORD or FOLIVO_ALBUM_PASSWORD, or typed unseen)\n"
    "  unprotect make a protected album an ordinary one (unprotect ALBUM.fvl)\n"
    "  pack      store an album's pictures and sounds inside it, to take it anywhere\n"
    "            (pack ALBUM.fvl [-o OUT.fvl] [--fit PIXELS])\n"
    "  unpack    write a packed album's files into a folder and point it at them\n"
    "            (unpack ALBUM.fvl FOLDER)\n"
    "  render    draw the book view or one page into a PNG (render --help)\n"
    "  make      an album from pictures or folders of pictures (make --help)\n"
    "  theme     build theme files from pictures, list themes (theme --help)\n"
    "  exif      the EXIF note of photos (exif PHOTO...)\n"
    "  export-exe  an album as a self-running program (export-exe ALBUM.fvl -o OUT)\n"
    "  export-pdf  an album as a PDF file (export-pdf ALBUM.fvl -o OUT.pdf\n"
    "              [--pages all|odd|even|FROM-TO] [--dpi N])\n"
    "  export-html an album as a flip-book web page (export-html ALBUM.fvl -o DIR)\n"
    "  lang      translator's tools: the template and the check of a language file\n"
    "            (lang template [--player] > Folivo.ENU, lang check FILE...)\n"
    "Options: --help, --version. Errors go to the error output as \"folivo-cli: ...\";\n"
    "the exit status is 1 for an error and 2 for a wrong command line.\n";

} // namespace

// Commands are looked up in two stages, since a process can hold only one application object: the
// widget commands are matched on the raw arguments before any exists, and the others after
// QCoreApplication is made. A command's return value becomes the exit status.
int main(int argc, char** argv) {
    // This has to come before either application object, as constructing a QApplication already
    // loads the platform plug-in.
    folivo::resources::PrepareQtStart(); // Qt's plug-ins from Qt's folder only
    // Drawing pages, listing windows and making albums need widgets and so a QApplication; every
    // other command runs on Qt Core.
    using TWidgetCommand = int (*)(int, char**, const QStringList&);
    // Each function gets the raw argc and argv, which a QApplication is constructed from, besides
    // its own arguments. A command that needs widgets belongs in this table: further down, the
    // QCoreApplication would be in its way.
    const std::pair<const char*, TWidgetCommand> widgetCommands[] = {
        {"render", folivo::tools::RunRenderCommand},
        {"export-pdf", folivo::tools::RunExportPdfCommand},
        {"export-html", folivo::tools::RunExportHtmlCommand},
        {"lang", folivo::tools::RunLangCommand},
        {"make", folivo::tools::RunMakeCommand},
        {"pack", folivo::tools::RunPackCommand},
        {"unpack", folivo::tools::RunUnpackCommand},
    };
    for (const auto& [name, run] : widgetCommands) {
        // The count is tested first because argv[1] is null when no command was given, and strcmp
        // must not see that.
        if (argc >= 2 && std::strcmp(argv[1], name) == 0) {
            QStringList rest;
            // With no application object yet, the arguments are converted here by hand. For render
            // a.fvl --page 2, argc is 5 and rest holds a.fvl, --page and 2.
            for (int i = 2; i < argc; ++i) {
                rest << QString::fromLocal8Bit(argv[i]);
            }
            return run(argc, argv, rest);
        }
    }
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // Guards every args[1] below.
    if (args.size() < 2) {
        QTextStream(stderr) << kUsage;
        return 2;
    }
    if (args[1] == QLatin1String("help")) {
        QTextStream(stdout) << kUsage;
        return 0;
    }
    // Widget commands have returned by now, so render --help is answered by the render command and
    // not with the general text. A true result means the option was answered and nothing is left
    // to do.
    if (folivo::AnswerStandardOption(argc, argv, "folivo-cli", kUsage))
        return 0;
    if (args[1] == QLatin1String("export-exe"))
        return folivo::tools::RunExportExeCommand(args.mid(2));
    if (args[1] == QLatin1String("theme"))
        return folivo::tools::RunThemeCommand(args.mid(2));
    if (args[1] == QLatin1String("exif"))
        return folivo::tools::RunExifCommand(args.mid(2));
    if (args[1] == QLatin1String("version")) {
        QTextStream(stdout) << "folivo-cli " << folivo::kVersion << "\n";
        return 0;
    }
    if (args[1] == QLatin1String("demo")) {
        return folivo::tools::RunDemoCommand(args.mid(2));
    }
    // One function serves several album commands, so it is given the command's name as well as the
    // arguments after it.
    if (folivo::tools::IsAlbumCommand(args[1])) {
        return folivo::tools::RunAlbumCommand(args[1], args.mid(2));
    }
    // Reached only when no command matched; like a missing command, this counts as a wrong command
    // line.
    QTextStream(stderr) << "folivo-cli: unknown command '" << args[1]
                        << "' (folivo-cli --help lists the commands)\n";
    return 2;
}
