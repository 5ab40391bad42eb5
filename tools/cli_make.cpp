/*
 * Builds an album from pictures and saves it in one run. The arguments are read and checked
 * completely before the QApplication starts. A probe then examines the pictures and serves as the
 * picture loader while the session's album manager generates the pages the way the quick wizard
 * does, and the title is added before saving. Usage errors return 2, exceptions from the later
 * steps 1.
 */
#include "tools/cli_make.h"

#include "album/album_manager.h"
#include "album/album_types.h"
#include "album/folder_files.h"
#include "pages/cover_title.h"
#include "resources/probed_pictures.h"
#include "resources/theme.h"
#include "tools/cli_session.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>
#include <stdexcept>

namespace folivo::tools {

namespace {

constexpr const char* kUsage =
    "Usage: folivo-cli make ALBUM.fvl PICTURE|FOLDER... [--theme {GUID}] [--no-contents]\n"
    "                       [--name NAME] [--title]\n"
    "  one page per picture fitted to the page, contents pages after the cover, and the\n"
    "  theme (default: the Classic theme). Pictures whose header cannot be read are skipped.\n"
    "  --title puts the album's name on the front cover.\n";

// Applies to the contents of folders only; a file named directly is taken whatever its extension.
const QStringList kPicturePatterns = {"*.jpg",  "*.jpeg", "*.png",  "*.bmp", "*.gif",
                                      "*.webp", "*.heic", "*.heif", "*.tif", "*.tiff"};

} // namespace

int RunMakeCommand(int argc, char** argv, const QStringList& args) {
    QTextStream out(stdout), err(stderr);
    QString albumFile, name;
    QString theme = QString::fromLatin1(resources::kDefaultThemeId);
    bool contents = true;
    bool title = false;
    QStringList pictures;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Both options share the check for a value; the conditional below then picks the variable
        // to assign.
        if (a == QLatin1String("--theme") || a == QLatin1String("--name")) {
            if (i + 1 >= args.size()) {
                err << "folivo-cli make: " << a << " needs a value\n" << kUsage;
                return 2;
            }
            (a == QLatin1String("--theme") ? theme : name) = args[++i];
        } else if (a == QLatin1String("--no-contents")) {
            contents = false;
        } else if (a == QLatin1String("--title")) {
            title = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            // Only a double dash marks an option, so a name such as -a.jpg is taken as a file.
            err << "folivo-cli make: unknown option " << a << "\n" << kUsage;
            return 2;
        } else if (albumFile.isEmpty()) {
            albumFile = a;
        } else if (QFileInfo(a).isDir()) {
            // Expanded at once, so a folder that yields no files adds nothing, and with no other
            // pictures the command ends in the usage text.
            pictures << album::FolderFiles(a, kPicturePatterns);
        } else {
            pictures << QFileInfo(a).absoluteFilePath();
        }
    }
    if (albumFile.isEmpty() || pictures.isEmpty()) {
        err << kUsage;
        return 2;
    }
    // An empty --theme value skips this test and reaches the wizard as it is.
    if (!theme.isEmpty() && resources::ParseThemeId(theme).isNull()) {
        err << "folivo-cli make: '" << theme << "' is not a theme id ({GUID})\n";
        return 2;
    }
    // The title is measured in its font, and the session's themes give the cover it sits on.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        resources::TProbedPictures probe(pictures);
        // Runs before the album is generated, so the skipped pictures are named even if a later
        // step throws.
        probe.Probe();
        probe.ReportSkipped(err, QStringLiteral("folivo-cli make: skipped: "));
        TCliSession session(QStringLiteral("make"));
        album::TAlbumManager& manager = session.Album();
        // Lent for the generation only and taken back below. The probe is declared before the
        // session and so outlives it, also when GenerateFromWizard throws.
        manager.SetPictureLoader(&probe);
        album::TQuickWizardInfo info;
        info.FileNames = pictures;
        info.ThemeId = theme;
        // Without --name the file name serves: trips/summer.north.fvl gives summer.north, since
        // only the last extension is dropped.
        info.AlbumFileName = name.isEmpty() ? QFileInfo(albumFile).completeBaseName() : name;
        info.GenerateContents = contents;
        manager.GenerateFromWizard(info);
        manager.SetPictureLoader(nullptr);
        // Has to follow the generation, which makes the cover that the title is put on.
        if (title)
            pages::AddCoverTitle(manager, manager.Properties().Name);
        manager.SaveToFile(QFileInfo(albumFile).absoluteFilePath());
        // The total includes the skipped pictures: ten given with two unreadable prints 8 of 10.
        out << "Saved " << albumFile << ": " << manager.PageCount() << " pages, "
            << probe.Readable() << " of " << pictures.size() << " pictures\n";
        return 0;
    } catch (const album::AlbumManagerException& e) {
        // Caught ahead of std::exception because its text comes from Message(). Both handlers fall
        // through to the return of 1.
        err << "folivo-cli make: " << e.Message() << '\n';
    } catch (const std::exception& e) {
        err << "folivo-cli make: " << e.what() << '\n';
    }
    return 1;
}

} // namespace folivo::tools
