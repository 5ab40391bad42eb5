/*
 * Turns the arguments of export-pdf into a checked command, then loads the album and writes the
 * PDF. Parsing comes first and needs no QApplication, so a usage error ends with exit code 2
 * before a widget or an album exists. Only a complete command goes on to RunWithWidgets, where a
 * session loads the album and the exporter writes it; a failure there gives 1, success 0.
 */
#include "tools/cli_pdf.h"

#include "album/album_manager.h"
#include "export/pdf_exporter.h"
#include "tools/cli_session.h"

#include <QImage>
#include <QRegularExpression>
#include <QTextStream>
#include <optional>

namespace folivo::tools {

namespace {

using folivo::exporting::TPageRangeKind;

struct TPdfCommand {
    QString Album;
    QString Output;
    folivo::exporting::TPdfExportOptions Options;
};

void PrintUsage() {
    QTextStream(stderr)
        << "Usage: folivo-cli export-pdf ALBUM.fvl -o OUT.pdf [--pages all|odd|even|FROM-TO]"
           " [--dpi N]\n"
           "  --pages  which pages, by index from 0 (the front cover); default all\n"
           "  --dpi    the resolution pictures are placed at, "
        << folivo::exporting::kMinPdfDpi << ".." << folivo::exporting::kMaxPdfDpi
        << "; default 300\n";
}

// "all", "odd", "even" or "FROM-TO" into options; false when it is none of them.
bool ParsePages(const QString& text, folivo::exporting::TPdfExportOptions& options) {
    if (text == QLatin1String("all") || text == QLatin1String("odd") ||
        text == QLatin1String("even")) {
        options.Range = text == QLatin1String("all")   ? TPageRangeKind::prAll
                        : text == QLatin1String("odd") ? TPageRangeKind::prOdd
                                                       : TPageRangeKind::prEven;
        return true;
    }
    // At most nine digits a side keep both numbers within an int, so the toInt calls below cannot
    // overflow and need no check. "2-5" gives FromPage 2 and ToPage 5; a sign, a space or a
    // missing side fails the match.
    static const QRegularExpression range(QStringLiteral(R"(^(\d{1,9})-(\d{1,9})$)"));
    const auto m = range.match(text);
    if (!m.hasMatch()) {
        return false;
    }
    options.Range = TPageRangeKind::prPages;
    options.FromPage = m.captured(1).toInt();
    options.ToPage = m.captured(2).toInt();
    return true;
}

// Walks the list once, and an option with a value moves i past it. When an option is given twice,
// the later value wins.
std::optional<TPdfCommand> ParseArguments(const QStringList& args) {
    TPdfCommand command;
    QTextStream err(stderr);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option that comes last without its value has hasValue false, matches none of the
        // option branches and is reported as an unknown argument.
        const bool hasValue = i + 1 < args.size();
        if ((a == QLatin1String("-o") || a == QLatin1String("--output")) && hasValue) {
            command.Output = args[++i];
        } else if (a == QLatin1String("--pages") && hasValue) {
            if (!ParsePages(args[++i], command.Options)) {
                err << "folivo-cli export-pdf: --pages needs all, odd, even or FROM-TO\n";
                return std::nullopt;
            }
        } else if (a == QLatin1String("--dpi") && hasValue) {
            bool ok = false;
            command.Options.Dpi = args[++i].toInt(&ok);
            // Both limits are allowed values. ok is tested too, because toInt gives 0 for text
            // that is no number.
            if (!ok || command.Options.Dpi < folivo::exporting::kMinPdfDpi ||
                command.Options.Dpi > folivo::exporting::kMaxPdfDpi) {
                err << "folivo-cli export-pdf: --dpi needs a number from "
                    << folivo::exporting::kMinPdfDpi << " to " << folivo::exporting::kMaxPdfDpi
                    << "\n";
                return std::nullopt;
            }
        } else if (!a.startsWith(QLatin1Char('-')) && command.Album.isEmpty()) {
            // Only the first bare word lands here; a second one finds Album filled and is refused
            // below.
            command.Album = a;
        } else {
            err << "folivo-cli export-pdf: unknown argument '" << a << "'\n";
            PrintUsage();
            return std::nullopt;
        }
    }
    if (command.Album.isEmpty() || command.Output.isEmpty()) {
        PrintUsage();
        return std::nullopt;
    }
    return command;
}

int ExportPdf(const TPdfCommand& command) {
    TCliSession session(QStringLiteral("export-pdf"));
    if (!session.LoadAlbum(command.Album)) {
        return 1;
    }
    // The exporter's exceptions stop here and become one line on stderr with exit code 1.
    try {
        folivo::exporting::TPdfExporter exporter(session.Album(), command.Album);
        exporter.ExportTo(command.Output, command.Options);
    } catch (const std::exception& error) {
        session.Error() << QString::fromUtf8(error.what()) << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int RunExportPdfCommand(int argc, char** argv, const QStringList& args) {
    const std::optional<TPdfCommand> command = ParseArguments(args);
    if (!command) {
        return 2;
    }
    return RunWithWidgets(argc, argv, [&] { return ExportPdf(*command); });
}

} // namespace folivo::tools
