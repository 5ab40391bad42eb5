// The player's picture source: the album database's IMAGE rows, looked up by the full path
// the album asks for and, when that is missing, by the picture's key (album/picture_key.h),
// so pictures that lay in the editor's program folder are found in any player's folder.
#pragma once

#include "resources/db_resource_managers.h"

namespace folivo::player {

class TPlayerImageManager : public folivo::resources::TDBImageManager {
public:
    void LoadImage(const QString& name, QImage& bitmap) override;
    void LoadImageForSize(const QString& name, QSize minSize, QImage& bitmap,
                          QSize* fullSize) override;
};

} // namespace folivo::player
