// The image source: the one object of a program that turns a picture name into a bitmap.
// The editor uses TFileImageManager (files, through decoder plug-ins); the player uses a
// source bound to its album database.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace folivo::resources {

class TCustomImageManager {
public:
    virtual ~TCustomImageManager() = default;
    // Loads the picture called name into bitmap; throws ImageException on failure and then
    // leaves bitmap as it was.
    virtual void LoadImage(const QString& name, QImage& bitmap) = 0;
    // LoadImage for a picture that will be shown at minSize or smaller: a source whose
    // decoder can stop early (JPEG's DCT scaling) may return a smaller picture that still
    // covers minSize. fullSize, when given, receives the picture's true size. The default
    // loads at full size.
    virtual void LoadImageForSize(const QString& name, QSize minSize, QImage& bitmap,
                                  QSize* fullSize) {
        (void)minSize;
        LoadImage(name, bitmap);
        if (fullSize) {
            *fullSize = bitmap.size();
        }
    }
    // The open-dialog filter for the loadable types ("Name|patterns|Name|patterns||").
    virtual void GetFilter(QString& filter) = 0;
};

} // namespace folivo::resources
