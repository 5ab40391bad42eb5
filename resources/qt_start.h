// How every Folivo program lets Qt load plug-ins: from Qt's own plug-in folder only.
//
// Qt looks for its plug-ins (platform, platform theme, style, input method, image formats,
// icon engines, media and print back-ends) in its library paths, and runs a plug-in's code
// when it loads it. By default those paths hold the folder of the running program, the
// folders QT_PLUGIN_PATH names, and the plug-in folder a qt.conf (or qt6.conf) beside the
// program names. An exported album is the player copied into a download folder, so
// "imageformats/", "platformthemes/" or a qt.conf lying beside it would be obeyed; the
// editor's and the tools' folders hold no Qt plug-ins either. PrepareQtStart, called first
// thing in main, before the application object exists, makes Qt's own plug-in folder the
// only one:
//
// - a qt.conf built into the program (":/qt/etc/qt.conf", which Qt reads before looking
//   beside the program) that leaves every Qt path at Qt's own default;
// - QT_PLUGIN_PATH and QT_QPA_PLATFORM_PLUGIN_PATH taken out of the process's environment;
// - the library paths set to Qt's plug-in folder, in a way the application object keeps
//   while it starts (it adds the program's folder on its own otherwise, before it loads the
//   platform), and set again at the end of its constructor.
//
// A portable exported album carries its own Qt: its plug-ins are those of the runtime's
// "plugins" folder (PortableRuntimeFolder).
//
// Folivo's own plug-ins (decoders/*.dcd, htmlxpts/*.flt, libPixmend.so) are not Qt's: the
// editor loads them by full path from its program folder (QCoreApplication's
// applicationDirPath: the running program file's folder, links resolved), never from the
// working folder or an album's folder; the player (and so every exported album) and the
// thumbnailer load none.
//
// Threading: main thread, before any other thread exists.
#pragma once

#include <QString>

namespace folivo::resources {

enum class TQtPluginUse {
    // Qt's plug-in folder for the whole run.
    quQtFolder,
    // Qt's plug-in folder while the application object starts (its platform plug-in), and no
    // folder at all once it exists: no image-format or other plug-in loads afterwards (the
    // thumbnailer, which reads downloaded files).
    quPlatformOnly,
};

// First thing in main, before the application object exists.
void PrepareQtStart(TQtPluginUse use = TQtPluginUse::quQtFolder);

// The folder of the portable runtime this program runs from, or empty. A portable exported
// album's launcher (portable/launcher.cpp) starts the bundled player through the bundled
// loader and names the runtime in FOLIVO_RUNTIME; the name is taken only when the running
// program file is that runtime's loader, so the variable cannot point any other program at a
// folder. Qt's plug-ins then come from its "plugins" folder, the one Qt would use being the
// reader's (or none). Known after PrepareQtStart.
QString PortableRuntimeFolder();

} // namespace folivo::resources
