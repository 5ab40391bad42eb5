// A media item: a sound file shown as an icon. Loading the record starts the sound at once,
// looping, through the process's wave-sound player; destroying the view stops whatever wave
// sound plays (one plays at a time in the process).
#pragma once

#include "pages/photo_item.h"

namespace folivo::pages {

class TMediaPhotoItem : public TPhotoItem {
    Q_OBJECT
public:
    TMediaPhotoItem(folivo::album::TRdItem* item, TPhotoPage* page);
    ~TMediaPhotoItem() override;

    void DrawTo(QPainter& painter, const QRect& rect) override;
    void LoadFromItem(folivo::album::TRdItem* item) override;
    const QString& FileName() const { return m_fileName; }

private:
    QString m_fileName;
    QImage m_icon;
};

} // namespace folivo::pages
