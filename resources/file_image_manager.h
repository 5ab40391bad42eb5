// TFileImageManager: the editor's image source. It decodes nothing itself: each file goes
// to the first decoder entry that declares the file's extension supported. Entries are the
// decoder plug-ins ("decoders/*.dcd" beside the program, in load order) followed by the
// built-in decoders, so an installed plug-in can take a format over.
//
// Lifetime: created by the editor's loader before the theme and mask sources; the plug-in
// libraries stay loaded until the process ends. Threading: user-interface thread only.
#pragma once

#include "lang/xlm_object.h"
#include "resources/image_source.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace folivo::resources {

class TSharedLibrary;

// One decoder, plug-in or built-in. LoadFromFile throws ImageException on failure.
struct TDecoderEntry {
    QString Name; // the library's file name, or "built-in ..."
    std::function<bool(const QString& extension)> IsTypeSupport;
    std::function<QString()> GetAvailableType;
    std::function<void(const QString& fileName, QImage& bitmap)> LoadFromFile;
    // Optional (built-in JPEG): a reduced decode that still covers minSize; fullSize gets
    // the true size. Entries without it are loaded at full size.
    std::function<void(const QString& fileName, QSize minSize, QImage& bitmap, QSize* fullSize)>
        LoadFromFileForSize;
};

class TFileImageManager : public TCustomImageManager {
public:
    // Register: the built-in decoders (BuiltInDecoders: JPEG, bitmaps, every format of Qt's
    // image readers); OwnReaders: only JPEG, bitmaps and PNG by OwnDecoders; None: none.
    enum class BuiltIns { Register, OwnReaders, None };

    // decoderFolder: where LoadPlugins looks; empty means "decoders/" in the program's
    // folder. builtIns: which built-in decoders are registered (always after the plug-ins).
    explicit TFileImageManager(const QString& decoderFolder = {},
                               BuiltIns builtIns = BuiltIns::Register);
    ~TFileImageManager() override;
    TFileImageManager(const TFileImageManager&) = delete;
    TFileImageManager& operator=(const TFileImageManager&) = delete;

    // Called with (this, "Loading " + library file name, pause in milliseconds) before each
    // library is loaded; the handler (the splash window) shows the text and pauses.
    std::function<void(TFileImageManager* sender, const QString& text, int pauseMs)> OnProgress;

    // Loads every "*.dcd" library of the decoder folder, in the file system's order. A
    // library that does not load, or lacks one of the three exports, is skipped silently.
    // Plug-in entries go before the built-in ones.
    void LoadPlugins();

    // Throws ImageException: "FileNotExists", "NotSupportFile", or the decoder's error.
    void LoadImage(const QString& fileName, QImage& bitmap) override;
    // LoadImage, through the entry's reduced decode when it has one.
    void LoadImageForSize(const QString& fileName, QSize minSize, QImage& bitmap,
                          QSize* fullSize) override;
    // Appends each entry's patterns and ";" to the text passed in (P), then makes it
    // "All Images(" + P + ")|" + P + "|All Files|*.*||".
    void GetFilter(QString& filter) override;

    const std::vector<TDecoderEntry>& Entries() const { return m_entries; }
    int PluginCount() const { return m_pluginCount; }
    const QString& DecoderFolder() const { return m_decoderFolder; }

    // The text from the last dot of the file name (not of its folders) on, case kept;
    // empty when the file name has no dot.
    static QString ExtensionOf(const QString& fileName);

private:
    // The entry that takes the file; throws "FileNotExists" or "NotSupportFile".
    // The entry for fileName, read through readable (the file itself, or the memory copy of
    // a packed one, whose bytes may be a JPEG fitted from another format).
    const TDecoderEntry& EntryFor(const QString& fileName, const QString& readable);

    QString m_decoderFolder;
    std::vector<std::unique_ptr<TSharedLibrary>> m_libraries;
    std::vector<TDecoderEntry> m_entries;
    int m_pluginCount = 0;
    lang::TxlmObject m_lang;
};

// The entry for a loaded decoder library, or nothing when it lacks one of the three
// exports. The entry calls into the library; the library must outlive it.
std::optional<TDecoderEntry> MakePluginEntry(const TSharedLibrary& library, const QString& name);

} // namespace folivo::resources
