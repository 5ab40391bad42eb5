// The album model's picture loader for albums made from files (the quick wizard): a
// picture's size comes from its header, and a picture whose data cannot be decoded is
// refused, so the wizard makes no page for it.
//
// Threading: the thread that owns the process's image source (the user-interface thread).
#pragma once

#include "album/album_collaborators.h"

namespace folivo::resources {

class TFilePictureLoader : public album::IPictureLoader {
public:
    // The size from the header after a small decode of the data proved it readable; throws
    // ImageException naming the file and the reason otherwise.
    QSize PictureSize(const QString& fileName) override;
};

} // namespace folivo::resources
