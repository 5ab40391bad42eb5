// TImageLoader: the one entry for decoding a named picture, forwarding to the process's
// image source.
//
// Threading: the image source is used from the user-interface thread only (the image
// cache's worker hands its requests to that thread).
#pragma once

#include "resources/image_source.h"

namespace folivo::resources {

// The process's image source, or nullptr before the program's loader has made one. The
// loader owns the source and clears it (nullptr) before freeing it.
void SetImageSource(TCustomImageManager* source);
TCustomImageManager* ImageSource();

class TImageLoader {
public:
    // The source's LoadImage; throws ImageException "DecoderManager not initialized yet!"
    // when there is no source, or the source's error.
    void LoadFromFile(const QString& name, QImage& bitmap) const;
    // The source's LoadImageForSize (see TCustomImageManager), same errors.
    void LoadFromFileForSize(const QString& name, QSize minSize, QImage& bitmap,
                             QSize* fullSize = nullptr) const;
};

} // namespace folivo::resources
