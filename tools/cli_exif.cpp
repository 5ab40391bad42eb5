/*
 * Prints the EXIF note of each photo named on the command line, going on after a failed one and
 * remembering the failure in the exit code.
 */
#include "tools/cli_exif.h"

#include "resources/exif_reader.h"

#include <QTextStream>

namespace folivo::tools {

int RunExifCommand(const QStringList& args) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.isEmpty() || args.first() == QLatin1String("--help")) {
        (args.isEmpty() ? err : out) << "Usage: folivo-cli exif PHOTO...\n"
                                        "Prints the EXIF note of each photo (make, model, "
                                        "orientation, dates, comment).\n";
        return args.isEmpty() ? 2 : 0;
    }
    int status = 0;
    for (const QString& photo : args) {
        try {
            const QString text = resources::TExifReader(photo).InfoText();
            if (args.size() > 1) {
                out << photo << ":\n";
            }
            // replace changes a string in place, so it works on a copy of the const text; line
            // ends become plain newlines.
            out << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << '\n';
            if (args.size() > 1) {
                out << '\n';
            }
        } catch (const resources::EExifException& e) {
            // The streams are buffered separately; flushing both keeps the error after the notes
            // of earlier photos.
            out.flush();
            err << "folivo-cli: " << photo << ": " << e.Message() << '\n';
            err.flush();
            status = 1;
        }
    }
    return status;
}

} // namespace folivo::tools
