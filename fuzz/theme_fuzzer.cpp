// Bytes opened as a theme file, the editor's road: the file lies in the themes folder, the
// theme manager registers it (PROPERTIES: NAME, ID) and the theme loads its five pictures
// (IMAGES: JPEG blobs) and stretches each over a page. A refused file is a fine outcome; a
// crash, a sanitizer report, a hang or a huge allocation is a finding, and so is a theme that
// does not have its five pictures after loading (a bad picture must become a white one).
#include "fuzz/fuzz_app.h"
#include "resources/file_theme_manager.h"
#include "resources/source_registration.h"
#include "resources/theme.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace folivo::resources;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    folivo::fuzz::EnsureApplication();
    static QTemporaryDir dir;
    if (size > (1u << 20) || !dir.isValid())
        return 0; // shipped themes are far smaller
    {
        QFile file(dir.filePath(QStringLiteral("fuzz.ldt")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            return 0;
    }
    TFileThemeManager2 themes(dir.path());
    try {
        themes.LoadThemes();
    } catch (const ThemeException&) {
        return 0;
    }
    std::vector<const TThemeInfo*> list;
    themes.GetThemeList(list);
    const TThemeSourceRegistration registration(&themes);
    for (const TThemeInfo* info : list) {
        for (const char* picture : kThemePictureNames) {
            try {
                QImage image;
                themes.LoadThemeImage(info->ID.toString(QUuid::WithBraces), QLatin1String(picture),
                                      image);
            } catch (const std::exception&) {
            }
        }
        TTheme theme;
        theme.LoadTheme(info->ID.toString(QUuid::WithBraces));
        for (int kind = 0; kind < int(kThemePictureNames.size()); ++kind) {
            QImage page(31, 40, QImage::Format_RGB32);
            theme.DrawPicture(kind, page);
            QImage picture;
            theme.GetPicture(kind, picture);
            if (picture.isNull() || page.size() != QSize(31, 40))
                std::abort(); // every kind has a picture, and the page keeps its size
        }
    }
    return 0;
}
