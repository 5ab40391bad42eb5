#include "album/media_rd_item.h"

#include "album/album_collaborators.h"
#include "album/album_file.h"
#include "album/property_text.h"

namespace folivo::album {

TMediaRdItem::TMediaRdItem(TRdPage* page) : TRdItem(page) {
    m_viewClass = TItemViewClass::vcMediaPhotoItem;
}

bool TMediaRdItem::Edit() {
    IAlbumDialogs* dialogs = Dialogs();
    if (dialogs == nullptr) {
        return false;
    }
    TMediaPropertiesInfo info{m_fileName, Link};
    if (!dialogs->EditMediaProperties(info)) {
        return false;
    }
    m_fileName = info.FileName;
    Link = info.Link;
    return true;
}

void TMediaRdItem::SaveToText(QString& text) const {
    TRdItem::SaveToText(text);
    AppendTextProperty(text, QStringLiteral("FILENAME"), m_fileName);
}

void TMediaRdItem::LoadFromText(const QStringList& lines) {
    TRdItem::LoadFromText(lines);
    m_fileName = ReadTextProperty(lines, QStringLiteral("FILENAME"));
}

void TMediaRdItem::Assign(const TRdItem& source) {
    TRdItem::Assign(source);
    if (const auto* media = dynamic_cast<const TMediaRdItem*>(&source)) {
        SetFileName(media->m_fileName);
    }
}

void TMediaRdItem::SetFileName(const QString& fileName) {
    m_fileName = fileName;
    NotifyChanged();
}

void TMediaRdItem::LoadFromTable(TItemRows& rows, int pageId, int itemId) {
    TRdItem::LoadFromTable(rows, pageId, itemId);
    ReadRowText(QStringLiteral("FILENAME"), m_fileName);
}

void TMediaRdItem::SaveToTable(TItemRows& rows, int pageId, int itemId) {
    TRdItem::SaveToTable(rows, pageId, itemId);
    WriteRowText(QStringLiteral("FILENAME"), m_fileName);
}

} // namespace folivo::album
