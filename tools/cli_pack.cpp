/*
 * Stores the files of an album inside the album file and writes them out again. Each command
 * checks its arguments first and then runs its work through RunWithWidgets, where a TCliSession
 * loads the album with dialogs that take the password from the environment. The album manager does
 * the storing and extracting; the code here supplies the options, reports what happened and turns
 * exceptions into exit code 1.
 */
#include "tools/cli_pack.h"

#include "album/album_manager.h"
#include "resources/picture_fit.h"
#include "tools/cli_session.h"
#include "tools/terminal_secret.h"

#include <QTextStream>
#include <optional>

namespace folivo::tools {

namespace {

// One stdout stream shared by both commands and built on first use.
QTextStream& Out() {
    static QTextStream out(stdout);
    return out;
}

// The limits are printed from the same constants that ParsePackArgs tests, so the text follows
// them when they change.
void PrintPackUsage() {
    QTextStream(stderr)
        << "Usage: folivo-cli pack ALBUM.fvl [-o OUT.fvl] [--fit PIXELS]\n"
           "  -o     the packed album's file; default: ALBUM.fvl itself\n"
           "  --fit  pictures larger than PIXELS on their longer side are stored fitted to it,\n"
           "         as JPEG ("
        << folivo::resources::kMinFitSide << ".." << folivo::resources::kMaxFitSide
        << "); default: every file as it is\n";
}

struct TPackArgs {
    QString Album;
    QString Output;
    // 0 means that --fit was not given, and Pack then sets no fitting function.
    int Fit = 0;
};

// Refuses without a message of its own; the usage text is the whole answer.
std::optional<TPackArgs> ParsePackArgs(const QStringList& args) {
    TPackArgs parsed;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option in last place has no value, matches neither branch that needs one, and is
        // refused below for its leading dash.
        const bool hasValue = i + 1 < args.size();
        if ((a == QLatin1String("-o") || a == QLatin1String("--output")) && hasValue) {
            parsed.Output = args[++i];
        } else if (a == QLatin1String("--fit") && hasValue) {
            bool ok = false;
            parsed.Fit = args[++i].toInt(&ok);
            if (!ok || parsed.Fit < folivo::resources::kMinFitSide ||
                parsed.Fit > folivo::resources::kMaxFitSide)
                return std::nullopt;
        } else if (a.startsWith(u'-') || !parsed.Album.isEmpty()) {
            return std::nullopt;
        } else {
            parsed.Album = a;
        }
    }
    if (parsed.Album.isEmpty())
        return std::nullopt;
    // Without -o the album is packed in place: pack a.fvl writes to a.fvl.
    if (parsed.Output.isEmpty())
        parsed.Output = parsed.Album;
    return parsed;
}

// Counts in units of 1024 * 1024 with one decimal: 1572864 bytes print as 1.5 MB.
QString Megabytes(qint64 bytes) {
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

int Pack(const TPackArgs& args) {
    TCliSession session(QStringLiteral("pack"));
    TCliDialogs dialogs(PasswordFromEnvironment(), args.Album);
    if (!session.LoadAlbum(args.Album, &dialogs))
        return 1;
    folivo::album::TPackOptions options;
    if (args.Fit > 0) {
        // The size is captured by value, so the function does not depend on args.
        options.Fit = [fit = args.Fit](const QString& path, const QByteArray& bytes) {
            return folivo::resources::FitPictureFile(path, bytes, fit);
        };
    }
    folivo::album::TPackResult result;
    try {
        result = session.Album().PackTo(args.Output, options);
    } catch (const std::exception& e) {
        session.Error() << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    Out() << "Packed " << result.Packed.size() << " files (" << Megabytes(result.Bytes)
          << ") into " << args.Output << "\n";
    // Files left out are listed but do not change the exit code, which stays 0.
    for (const QString& path : result.Missing)
        Out() << "  missing, not packed: " << path << "\n";
    for (const QString& path : result.TooLarge)
        Out() << "  too large, not packed: " << path << "\n";
    return 0;
}

int Unpack(const QString& album, const QString& folder) {
    TCliSession session(QStringLiteral("unpack"));
    TCliDialogs dialogs(PasswordFromEnvironment(), album);
    if (!session.LoadAlbum(album, &dialogs))
        return 1;
    // An album without a pack is no error: it is left unsaved and the command returns 0.
    if (session.Album().Pack() == nullptr) {
        Out() << album << " is not packed\n";
        return 0;
    }
    QStringList written;
    try {
        // The order matters: the album is saved only once the files have been written. If UnpackTo
        // throws, the save is skipped.
        written = session.Album().UnpackTo(folder);
        session.Album().SaveToFile(album);
    } catch (const std::exception& e) {
        session.Error() << QString::fromUtf8(e.what()) << "\n";
        return 1;
    }
    // Packed() is asked after the save, so the message tells the state the album ended up in.
    Out() << "Wrote " << written.size() << " files into " << folder << "; " << album
          << (session.Album().Packed() ? " stays packed (it is protected)" : " is no longer packed")
          << "\n";
    return 0;
}

} // namespace

int RunPackCommand(int argc, char** argv, const QStringList& args) {
    const std::optional<TPackArgs> parsed = ParsePackArgs(args);
    if (!parsed) {
        PrintPackUsage();
        return 2;
    }
    // Capturing by reference is enough, since parsed lives in this function until the call has
    // returned.
    return RunWithWidgets(argc, argv, [&] { return Pack(*parsed); });
}

int RunUnpackCommand(int argc, char** argv, const QStringList& args) {
    // A leading dash is refused so that a mistyped option is not taken for the album or the
    // folder; a folder really named -x can be given as ./-x.
    if (args.size() != 2 || args[0].startsWith(u'-') || args[1].startsWith(u'-')) {
        QTextStream(stderr) << "Usage: folivo-cli unpack ALBUM.fvl FOLDER\n"
                               "  writes the packed files into FOLDER and points the album at "
                               "them\n";
        return 2;
    }
    return RunWithWidgets(argc, argv, [&] { return Unpack(args[0], args[1]); });
}

} // namespace folivo::tools
