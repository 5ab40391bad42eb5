// A media item: a sound or video file played while its page is shown.
#pragma once

#include "album/rd_item.h"

namespace folivo::album {

class TMediaRdItem : public TRdItem {
public:
    explicit TMediaRdItem(TRdPage* page);

    QString ClassName() const override { return QStringLiteral("TMediaRdItem"); }
    bool Edit() override;
    void SaveToText(QString& text) const override;
    void LoadFromText(const QStringList& lines) override;
    void Assign(const TRdItem& source) override;
    void LoadFromTable(TItemRows& rows, int pageId, int itemId) override;
    void SaveToTable(TItemRows& rows, int pageId, int itemId) override;

    const QString& FileName() const { return m_fileName; }
    // Stores the name, then fires OnChange and OnRefresh.
    void SetFileName(const QString& fileName);
    void SetFileNameDirect(const QString& fileName) { m_fileName = fileName; }

private:
    QString m_fileName;
};

} // namespace folivo::album
