// The image source: the one object of a program that turns a picture name into a bitmap.
// The editor uses TFileImageManager (files, through decoder plug-ins); the player uses a
// source bound to its album database.
#pragma once

#include <QImage>
#include <QString>

namespace folivo::resources {

class TCustomImageManager {
public:
    virtual ~TCustomImageManager() = default;
    // Loads the picture called name into bitmap; throws ImageException on failure and then
    // leaves bitmap as it was.
    virtual void LoadImage(const QString& name, QImage& bitmap) = 0;
    // The open-dialog filter for the loadable types ("Name|patterns|Name|patterns||").
    virtual void GetFilter(QString& filter) = 0;
};

} // namespace folivo::resources
