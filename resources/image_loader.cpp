#include "resources/image_loader.h"

#include "lang/xlm_system.h"
#include "resources/image_error.h"

namespace folivo::resources {

namespace {
TCustomImageManager* g_source = nullptr;
}

void SetImageSource(TCustomImageManager* source) {
    g_source = source;
}

TCustomImageManager* ImageSource() {
    return g_source;
}

void TImageLoader::LoadFromFile(const QString& name, QImage& bitmap) const {
    if (!g_source) {
        throw ImageException(lang::XlmMessage(
            QStringLiteral("TImageLoader"), QStringLiteral("DecoderManagerNotInit"),
            QStringLiteral("DecoderManager not initialized yet!")));
    }
    g_source->LoadImage(name, bitmap);
}

} // namespace folivo::resources
