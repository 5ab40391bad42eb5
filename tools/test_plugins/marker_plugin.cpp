// A Qt plug-in that tells when it is loaded, for the test that plants it where Folivo's
// programs must not look (tools/qt_plugin_folders_test.sh). Loading it runs its static
// initialiser, which appends one line to the file FOLIVO_PLUGIN_MARKER names: the plug-in
// folder kind it was built for and the file it was loaded from. The image-format build is
// a real QImageIOPlugin; the others are built with the interface id of their folder
// (FOLIVO_MARKER_KIND, tools/CMakeLists.txt), which is all Qt reads before it loads a
// plug-in. Every build claims the keys of marker_plugin.json (picture formats, platforms,
// themes, styles, input methods, media and print back-ends), so Qt takes it for whatever it
// asks for. Never shipped: built beside the tests.
#include <QImageIOPlugin>
#include <QObject>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

void Mark(const char* what) {
    const char* marker = std::getenv("FOLIVO_PLUGIN_MARKER");
    if (marker == nullptr || *marker == '\0')
        return;
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&Mark), &info);
    if (FILE* file = std::fopen(marker, "a")) {
        std::fprintf(file, "%s %s %s\n", FOLIVO_MARKER_KIND, what,
                     info.dli_fname != nullptr ? info.dli_fname : "?");
        std::fclose(file);
    }
}

struct TLoaded {
    TLoaded() { Mark("loaded"); }
};
const TLoaded g_loaded;

} // namespace

#if defined(FOLIVO_MARKER_IMAGEFORMATS)
class TMarkerImagePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE
                          "marker_plugin.json")

public:
    TMarkerImagePlugin() { Mark("constructed"); }
    Capabilities capabilities(QIODevice*, const QByteArray&) const override { return {}; }
    QImageIOHandler* create(QIODevice*, const QByteArray&) const override { return nullptr; }
};
#else
class TMarkerPlugin : public QObject {
    Q_OBJECT
#if defined(FOLIVO_MARKER_PLATFORMS)
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE
                          "marker_plugin.json")
#elif defined(FOLIVO_MARKER_PLATFORMTHEMES)
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformThemeFactoryInterface.5.1" FILE
                          "marker_plugin.json")
#elif defined(FOLIVO_MARKER_STYLES)
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QStyleFactoryInterface" FILE "marker_plugin.json")
#elif defined(FOLIVO_MARKER_ICONENGINES)
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QIconEngineFactoryInterface" FILE "marker_plugin.json")
#elif defined(FOLIVO_MARKER_GENERIC)
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QGenericPluginFactoryInterface" FILE
                          "marker_plugin.json")
#elif defined(FOLIVO_MARKER_PLATFORMINPUTCONTEXTS)
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPlatformInputContextFactoryInterface.5.1" FILE
                          "marker_plugin.json")
#elif defined(FOLIVO_MARKER_MULTIMEDIA)
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPlatformMediaPlugin" FILE "marker_plugin.json")
#elif defined(FOLIVO_MARKER_PRINTSUPPORT)
    Q_PLUGIN_METADATA(IID "org.qt-project.QPlatformPrinterSupportFactoryInterface.5.1" FILE
                          "marker_plugin.json")
#else
#error "FOLIVO_MARKER_<FOLDER> names the plug-in folder this build is for"
#endif
public:
    TMarkerPlugin() {
        Mark("constructed");
    }
};
#endif

#include "marker_plugin.moc"
