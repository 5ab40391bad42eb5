/*
 * Implements the media item, a file name with a link, edited through the dialogs object and stored
 * through its property table. Edit changes the fields only after the dialog accepts, and sends no
 * notification itself, unlike SetFileName.
 */
#include "album/media_rd_item.h"

#include "album/album_collaborators.h"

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

TItemProperties TMediaRdItem::Properties() const {
    // FILENAME is plain text here, not a path as for pictures, so rows keep it without macros. The
    // final true makes a copy notify.
    static const std::vector<TItemProperty> properties = WithBaseProperties({
        ItemField<TMediaRdItem, &TMediaRdItem::m_fileName>(
            QStringLiteral("FILENAME"), TItemPropertyKind::ipText, QString(), true),
    });
    return properties;
}

void TMediaRdItem::SetFileName(const QString& fileName) {
    m_fileName = fileName;
    NotifyChanged();
}

} // namespace folivo::album
