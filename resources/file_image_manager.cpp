/*
 * Turns picture files into images by running the first decoder in an ordered list that accepts the
 * file's extension. The constructor fills the list with built-in decoders, and LoadPlugins puts
 * wrapped library exports ahead of them, so plug-ins take part in loads and in the filter text
 * only after it has run. A load first resolves the name to a readable one, EntryFor then checks
 * that and picks the entry, and the entry's callback decodes. A plug-in writes its pixels straight
 * into a QImage obtained through AllocateForPlugin, and its failures are turned into picture
 * errors here.
 */
#include "resources/file_image_manager.h"

#include "album/regular_file.h"
#include "resources/builtin_decoders.h"
#include "resources/decoder_plugin_api.h"
#include "resources/image_error.h"
#include "resources/jpeg_codec.h"
#include "resources/shared_library.h"
#include "resources/smooth_scale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>

namespace folivo::resources {

namespace {

const QString kSection = QStringLiteral("TFileImageManager");
constexpr size_t kErrorBufferSize = 1024;

// The host side of FolivoImageSink: hands out a QImage's own pixel buffer, after checking
// the size the plug-in asks for.
struct SinkState {
    QImage Image;
};

// Called back by the plug-in during its decode. The image stays in SinkState, so the returned
// pointer is good only while that state lives and until another call replaces the image. Refusals
// and exceptions both come back as null, because nothing may be thrown through a noexcept
// function.
unsigned char* AllocateForPlugin(void* context, int width, int height, int format,
                                 int* stride) noexcept {
    auto* state = static_cast<SinkState*>(context);
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the
    // limit.
    if (!state || !stride || width <= 0 || height <= 0 ||
        static_cast<std::int64_t>(width) * height > kMaxPixels) {
        return nullptr;
    }
    QImage::Format qtFormat;
    if (format == FOLIVO_PIXELS_RGB24) {
        qtFormat = QImage::Format_RGB888;
    } else if (format == FOLIVO_PIXELS_RGBA32) {
        qtFormat = QImage::Format_RGBA8888;
    } else {
        return nullptr;
    }
    try {
        QImage image(width, height, qtFormat);
        if (image.isNull()) {
            return nullptr;
        }
        // The image is moved into the state before its stride and pointer are read, so both
        // describe the buffer that is kept. Qt pads rows to four bytes: an RGB24 picture 5 pixels
        // wide has a stride of 16, not 15, and the plug-in has to step by it.
        state->Image = std::move(image);
        *stride = static_cast<int>(state->Image.bytesPerLine());
        return state->Image.bits();
    } catch (...) {
        return nullptr;
    }
}

} // namespace

std::optional<TDecoderEntry> MakePluginEntry(const TSharedLibrary& library, const QString& name) {
    auto isTypeSupport =
        reinterpret_cast<FolivoIsTypeSupportFn>(library.Symbol(FOLIVO_EXPORT_IS_TYPE_SUPPORT));
    auto getAvailableType = reinterpret_cast<FolivoGetAvailableTypeFn>(
        library.Symbol(FOLIVO_EXPORT_GET_AVAILABLE_TYPE));
    auto loadFromFile =
        reinterpret_cast<FolivoLoadFromFileFn>(library.Symbol(FOLIVO_EXPORT_LOAD_FROM_FILE));
    if (!isTypeSupport || !getAvailableType || !loadFromFile) {
        return std::nullopt;
    }
    // The exports are C functions; a plug-in written in C++ may still let an exception out
    // against the contract. Where the runtime lets it reach us we turn it into a load error
    // rather than let it end the editor.
    TDecoderEntry entry;
    entry.Name = name;
    entry.IsTypeSupport = [isTypeSupport](const QString& extension) {
        try {
            // The UTF-8 text is a temporary that dies when the call returns, so a plug-in must not
            // keep the pointer.
            return isTypeSupport(extension.toUtf8().constData()) != 0;
        } catch (...) {
            return false;
        }
    };
    entry.GetAvailableType = [getAvailableType]() {
        try {
            const char* text = getAvailableType();
            return text ? QString::fromUtf8(text) : QString();
        } catch (...) {
            return QString();
        }
    };
    entry.LoadFromFile = [loadFromFile, name](const QString& fileName, QImage& bitmap) {
        // A fresh state for each call, so an image left from an earlier decode can't pass for this
        // one's result.
        SinkState state;
        FolivoImageSink sink{&state, AllocateForPlugin};
        char error[kErrorBufferSize] = {};
        int result = FOLIVO_DECODE_FAILED;
        try {
            result = loadFromFile(fileName.toUtf8().constData(), &sink, error, sizeof error);
        } catch (const std::exception& e) {
            RaiseDamagedPicture(
                fileName,
                QStringLiteral("the decoder %1 failed: %2").arg(name, QString::fromUtf8(e.what())));
        } catch (...) {
            RaiseDamagedPicture(fileName, QStringLiteral("the decoder %1 failed").arg(name));
        }
        // A plug-in may fill all 1024 bytes; the forced terminator at index 1023 keeps fromUtf8
        // inside the buffer.
        error[kErrorBufferSize - 1] = '\0';
        if (result != FOLIVO_DECODE_OK) {
            const QString reason = QString::fromUtf8(error);
            RaiseDamagedPicture(fileName, reason.isEmpty()
                                              ? QStringLiteral("the decoder %1 failed").arg(name)
                                              : reason);
        }
        // Reached when the plug-in reports success without a successful allocation.
        if (state.Image.isNull()) {
            RaiseDamagedPicture(fileName,
                                QStringLiteral("the decoder %1 returned no picture").arg(name));
        }
        bitmap = ToPictureFormat(state.Image);
    };
    return entry;
}

TFileImageManager::TFileImageManager(const QString& decoderFolder, BuiltIns builtIns)
    : m_decoderFolder(decoderFolder), m_lang(this, kSection) {
    if (m_decoderFolder.isEmpty()) {
        m_decoderFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/decoders");
    }
    if (builtIns == BuiltIns::Register) {
        m_entries = BuiltInDecoders();
    } else if (builtIns == BuiltIns::OwnReaders) {
        m_entries = OwnDecoders();
    }
}

// Defined here, where TSharedLibrary is complete, as the unique_ptr members need. m_entries is
// declared after m_libraries and so is destroyed first, before the library objects its callbacks
// depend on.
TFileImageManager::~TFileImageManager() = default;

void TFileImageManager::LoadPlugins() {
    const QDir folder(m_decoderFolder);
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.dcd")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        if (OnProgress) {
            OnProgress(this, QStringLiteral("Loading ") + file.fileName(), 5);
        }
        std::unique_ptr<TSharedLibrary> library = TSharedLibrary::Open(file.absoluteFilePath());
        if (!library) {
            continue;
        }
        std::optional<TDecoderEntry> entry = MakePluginEntry(*library, file.fileName());
        // The library is kept even when it gave no entry.
        m_libraries.push_back(std::move(library));
        if (entry) {
            // Inserting at the plug-in count keeps load order: with A loaded before built-ins J
            // and P, B goes to index 1, giving A, B, J, P. The insertion invalidates references
            // into m_entries, including those EntryFor returns.
            m_entries.insert(m_entries.begin() + m_pluginCount, std::move(*entry));
            ++m_pluginCount;
        }
    }
}

QString TFileImageManager::ExtensionOf(const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // "photo.tar.JPG" gives ".JPG" and "photo." gives ".".
    return dot < 0 ? QString() : name.mid(dot);
}

const TDecoderEntry& TFileImageManager::EntryFor(const QString& fileName,
                                                 const QString& readable) {
    // Plug-ins get the name and open the file themselves: only a regular file reaches them.
    if (readable.isEmpty() || !album::IsRegularFile(readable)) {
        throw ImageException(m_lang.FormatMessage(
            XLM_MSG("TFileImageManager", "FileNotExists", "File [%s] not exists!"), {fileName}));
    }
    QString extension = ExtensionOf(fileName);
    // A differing readable name means the bytes may not match the original extension. If they
    // start like a JPEG, "x.png" is looked up as ".jpg"; otherwise, or when the copy can't be
    // opened, the original extension stands.
    if (readable != fileName) {
        QFile copy(readable);
        if (copy.open(QIODevice::ReadOnly) && LooksLikeJpeg(copy.read(4)))
            extension = QStringLiteral(".jpg");
    }
    for (const TDecoderEntry& entry : m_entries) {
        if (entry.IsTypeSupport(extension)) {
            return entry;
        }
    }
    throw ImageException(m_lang.FormatMessage(
        XLM_MSG("TFileImageManager", "NotSupportFile", "Not support the file [%s]!"), {fileName}));
}

void TFileImageManager::LoadImage(const QString& fileName, QImage& bitmap) {
    const album::TReadableName readable = album::ReadableName(fileName);
    EntryFor(fileName, readable.Name).LoadFromFile(readable.Name, bitmap);
}

void TFileImageManager::LoadImageForSize(const QString& fileName, QSize minSize, QImage& bitmap,
                                         QSize* fullSize) {
    const album::TReadableName readable = album::ReadableName(fileName);
    const TDecoderEntry& entry = EntryFor(fileName, readable.Name);
    // An empty std::function throws when called, hence the test; plug-in entries never set this
    // one.
    if (entry.LoadFromFileForSize) {
        entry.LoadFromFileForSize(readable.Name, minSize, bitmap, fullSize);
        return;
    }
    entry.LoadFromFile(readable.Name, bitmap);
    // Callers may pass null. The decode above was at full size, so the bitmap's own size is the
    // true one.
    if (fullSize) {
        *fullSize = bitmap.size();
    }
}

void TFileImageManager::GetFilter(QString& filter) {
    // With an empty filter and entries giving "*.jpg" and "*.bmp", the patterns become
    // "*.jpg;*.bmp;", with the last semicolon kept.
    QString patterns = filter;
    for (const TDecoderEntry& entry : m_entries) {
        patterns += entry.GetAvailableType() + u';';
    }
    filter = QStringLiteral("All Images(") + patterns + QStringLiteral(")|") + patterns +
             QStringLiteral("|All Files|*.*||");
}

} // namespace folivo::resources
