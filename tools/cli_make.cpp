#include "tools/cli_make.h"

#include "album/album_manager.h"
#include "album/album_types.h"
#include "resources/image_probe.h"
#include "resources/parallel_for.h"
#include "resources/theme.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace folivo::tools {

namespace {

constexpr const char* kUsage =
    "Usage: folivo-cli make ALBUM.fvl PICTURE|FOLDER... [--theme {GUID}] [--no-contents]\n"
    "                       [--name NAME]\n"
    "  one page per picture fitted to the page, contents pages after the cover, and the\n"
    "  theme (default: the Classic theme). Pictures whose header cannot be read are skipped.\n";

const QStringList kPicturePatterns = {"*.jpg",  "*.jpeg", "*.png",  "*.bmp", "*.gif",
                                      "*.webp", "*.heic", "*.heif", "*.tif", "*.tiff"};

// Sizes read from the pictures' headers beforehand, on all cores; the album asks for them
// one by one on its own thread.
class TProbedPictures : public album::IPictureLoader {
public:
    explicit TProbedPictures(const QStringList& files)
        : m_sizes(files.size()), m_errors(files.size()) {
        resources::ParallelFor(files.size(), 0, [&](std::size_t i) {
            m_sizes[i] = resources::ReadImageSize(files[qsizetype(i)], &m_errors[i]);
        });
        for (qsizetype i = 0; i < files.size(); ++i)
            m_index.emplace(files[i], i);
    }
    QSize PictureSize(const QString& fileName) override {
        auto it = m_index.find(fileName);
        if (it == m_index.end() || !m_sizes[it->second].isValid() || m_sizes[it->second].isEmpty())
            throw std::runtime_error("unreadable picture");
        return m_sizes[it->second];
    }
    int Readable() const {
        return static_cast<int>(std::count_if(m_sizes.begin(), m_sizes.end(),
                                              [](QSize s) { return s.isValid() && !s.isEmpty(); }));
    }

    // Why each skipped picture was skipped, one line each.
    void ReportSkipped(QTextStream& err) const {
        for (const QString& error : m_errors)
            if (!error.isEmpty())
                err << "folivo-cli make: skipped: " << error << '\n';
    }

private:
    std::vector<QSize> m_sizes;
    std::vector<QString> m_errors;
    std::unordered_map<QString, qsizetype> m_index;
};

} // namespace

int RunMakeCommand(const QStringList& args) {
    QTextStream out(stdout), err(stderr);
    QString albumFile, name;
    QString theme = QString::fromLatin1(resources::kDefaultThemeId);
    bool contents = true;
    QStringList pictures;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--theme") || a == QLatin1String("--name")) {
            if (i + 1 >= args.size()) {
                err << "folivo-cli make: " << a << " needs a value\n" << kUsage;
                return 2;
            }
            (a == QLatin1String("--theme") ? theme : name) = args[++i];
        } else if (a == QLatin1String("--no-contents")) {
            contents = false;
        } else if (a.startsWith(QLatin1String("--"))) {
            err << "folivo-cli make: unknown option " << a << "\n" << kUsage;
            return 2;
        } else if (albumFile.isEmpty()) {
            albumFile = a;
        } else if (QFileInfo(a).isDir()) {
            for (const QFileInfo& f : QDir(a).entryInfoList(kPicturePatterns, QDir::Files,
                                                            QDir::Name | QDir::IgnoreCase))
                pictures << f.absoluteFilePath();
        } else {
            pictures << QFileInfo(a).absoluteFilePath();
        }
    }
    if (albumFile.isEmpty() || pictures.isEmpty()) {
        err << kUsage;
        return 2;
    }
    if (!theme.isEmpty() && resources::ParseThemeId(theme).isNull()) {
        err << "folivo-cli make: '" << theme << "' is not a theme id ({GUID})\n";
        return 2;
    }
    try {
        TProbedPictures probe(pictures);
        probe.ReportSkipped(err);
        album::TAlbumManager manager;
        manager.SetPictureLoader(&probe);
        album::TQuickWizardInfo info;
        info.FileNames = pictures;
        info.ThemeId = theme;
        info.AlbumFileName = albumFile;
        info.GenerateContents = contents;
        manager.GenerateFromWizard(info);
        manager.Properties().Name = name.isEmpty() ? QFileInfo(albumFile).completeBaseName() : name;
        manager.SaveToFile(QFileInfo(albumFile).absoluteFilePath());
        out << "Saved " << albumFile << ": " << manager.PageCount() << " pages, "
            << probe.Readable() << " of " << pictures.size() << " pictures\n";
        return 0;
    } catch (const album::AlbumManagerException& e) {
        err << "folivo-cli make: " << e.Message() << '\n';
    } catch (const std::exception& e) {
        err << "folivo-cli make: " << e.what() << '\n';
    }
    return 1;
}

} // namespace folivo::tools
