// A media item: a sound or video file played while its page is shown.
#pragma once

#include "album/rd_item.h"

namespace folivo::album {

class TMediaRdItem : public TRdItem {
public:
    explicit TMediaRdItem(TRdPage* page);

    QString ClassName() const override { return QStringLiteral("TMediaRdItem"); }
    bool Edit() override;
    // Base, then "FILENAME", stored unchanged in both forms (no path macros).
    TItemProperties Properties() const override;

    const QString& FileName() const { return m_fileName; }
    // Stores the name, then fires OnChange and OnRefresh.
    void SetFileName(const QString& fileName);
    void SetFileNameDirect(const QString& fileName) { m_fileName = fileName; }

private:
    QString m_fileName;
};

} // namespace folivo::album
