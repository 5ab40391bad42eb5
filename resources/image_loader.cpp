/*
 * Holds one process-wide pointer to the image source and forwards each load to it.
 */
#include "resources/image_loader.h"

#include "lang/xlm_system.h"
#include "resources/image_error.h"

namespace folivo::resources {

namespace {
// Not owned here and not guarded by a lock.
TCustomImageManager* g_source = nullptr;
}

void SetImageSource(TCustomImageManager* source) {
    g_source = source;
}

TCustomImageManager* ImageSource() {
    return g_source;
}

namespace {
TCustomImageManager& Source() {
    // Tested on every call, because the source can be set back to nullptr at any time; a load
    // after that throws instead of using a null pointer.
    if (!g_source) {
        throw ImageException(lang::XlmMessage(XLM_MSG("TImageLoader", "DecoderManagerNotInit",
                                                      "DecoderManager not initialized yet!")));
    }
    return *g_source;
}
} // namespace

void TImageLoader::LoadFromFile(const QString& name, QImage& bitmap) const {
    Source().LoadImage(name, bitmap);
}

void TImageLoader::LoadFromFileForSize(const QString& name, QSize minSize, QImage& bitmap,
                                       QSize* fullSize) const {
    Source().LoadImageForSize(name, minSize, bitmap, fullSize);
}

} // namespace folivo::resources
