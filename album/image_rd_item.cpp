/*
 * Implements the picture item: its property table, its editing and three extra commands. Edit and
 * the commands go through the object that Dialogs() returns; without one, Edit reports false while
 * the commands throw. A retouched picture comes back under the file name that the dialog reports,
 * and the item takes it over through SetFileName.
 */
#include "album/image_rd_item.h"

#include "album/album_collaborators.h"
#include "album/path_macro.h"
#include "album/rd_page.h"
#include "lang/xlm_system.h"

namespace folivo::album {

namespace {
const QString kSection = QStringLiteral("TImageRdItem");
}

TImageRdItem::TImageRdItem(TRdPage* page) : TRdItem(page) {
    m_viewClass = TItemViewClass::vcImagePhotoItem;
}

bool TImageRdItem::Edit() {
    IAlbumDialogs* dialogs = Dialogs();
    if (dialogs == nullptr) {
        return false;
    }
    // The dialog works on a copy, so a refused edit leaves the item's fields as they were.
    TImagePropertiesInfo info{m_fileName, Link, Mask};
    if (!dialogs->EditImageProperties(info)) {
        return false;
    }
    // Stored directly, so Edit itself does not call NotifyChanged.
    m_fileName = info.FileName;
    Link = info.Link;
    Mask = info.Mask;
    return true;
}

void TImageRdItem::RaiseNotSupported() const {
    throw AlbumManagerException(folivo::lang::XlmMessage(
        XLM_MSG("TImageRdItem", "NotSupportFunction", "Do not support this function!")));
}

bool TImageRdItem::GetExtendFunction1(QString& caption) const {
    caption = folivo::lang::XlmMessage(XLM_MSG("TImageRdItem", "ViewImage", "View Image..."));
    return true;
}

void TImageRdItem::ExecuteExtendFunction1() {
    IAlbumDialogs* dialogs = Dialogs();
    if (dialogs == nullptr) {
        // This call does not return, so dialogs is not null below.
        RaiseNotSupported();
    }
    dialogs->ViewImage(m_fileName);
}

bool TImageRdItem::GetExtendFunction2(QString& caption) const {
    caption = folivo::lang::XlmMessage(XLM_MSG("TImageRdItem", "Pixmend", "Pixmend..."));
    return true;
}

void TImageRdItem::ExecuteExtendFunction2() {
    IAlbumDialogs* dialogs = Dialogs();
    if (dialogs == nullptr) {
        RaiseNotSupported();
    }
    // Without a value the item keeps its file name and nothing is notified.
    if (const std::optional<QString> saved = dialogs->RetouchImage(m_fileName)) {
        SetFileName(*saved);
    }
}

bool TImageRdItem::GetExtendFunction3(QString& caption) const {
    caption = folivo::lang::XlmMessage(
        XLM_MSG("TImageRdItem", "CreateExifNote", "Create exif information note"));
    return true;
}

// Needs a page as well as dialogs, since the note is added to the page. Halving drops a remainder:
// with Top 10 and Height 101 the note starts at 60 and is 50 high, ending one unit above the
// picture's lower edge.
void TImageRdItem::ExecuteExtendFunction3() {
    IAlbumDialogs* dialogs = Dialogs();
    if (dialogs == nullptr || Page() == nullptr) {
        RaiseNotSupported();
    }
    const QString text = dialogs->ExifInformation(m_fileName);
    // The note covers the lower half of the picture.
    Page()->AddNote(text, Left, Top + Height / 2, Width, Height / 2, kNoLink, kExifNoteColor);
}

TItemProperties TImageRdItem::Properties() const {
    using enum TItemPropertyKind;
    // Built on the first call and shared by all picture items; being static, it outlives the span
    // returned here.
    static const std::vector<TItemProperty> properties = WithBaseProperties({
        ItemField<TImageRdItem, &TImageRdItem::m_fileName>(QStringLiteral("FILENAME"), ipPath,
                                                           QString(), true),
        ItemField<TImageRdItem, &TImageRdItem::Mask>(QStringLiteral("MASK"), ipText, QString()),
    });
    return properties;
}

void TImageRdItem::SetFileName(const QString& fileName) {
    m_fileName = fileName;
    NotifyChanged();
}

} // namespace folivo::album
