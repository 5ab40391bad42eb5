// A page record: name, kind, own background picture and the ordered list of its items.
// The order of Items is the paint order: the first item lies at the bottom.
//
// Ownership: the album manager owns its pages; a page owns its items and frees them with
// itself. Manager() is not owned and may be nullptr (a page outside any album).
#pragma once

#include "album/album_types.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace folivo::leafdb {
class TLeafDatabase;
}

namespace folivo::album {

class TAlbumManager;
class TItemRows;
class TPageRows;
class TRdItem;
class TRdItemClassManager;
class IAlbumDialogs;

class TRdPage : public TAlbumObject {
public:
    explicit TRdPage(TAlbumManager* manager);
    ~TRdPage() override;
    TRdPage(const TRdPage&) = delete;
    TRdPage& operator=(const TRdPage&) = delete;

    int ItemCount() const { return static_cast<int>(m_items.size()); }
    // Raises AlbumManagerException "Index %d out of range!" outside 0..ItemCount-1.
    TRdItem* Items(int index) const;
    int IndexOfItem(const TRdItem* item) const;
    // The page's index in its album, -1 without one.
    int PageIndex() const;
    // Edit mode: the album's Selectable flag; false without an album.
    bool Selectable() const;
    TAlbumManager* Manager() const { return m_manager; }
    // The album's dialogs, or nullptr.
    IAlbumDialogs* Dialogs() const;
    // The registry that names item classes: the album's, else the built-in one.
    const TRdItemClassManager& ItemClasses() const;

    // A new item with default geometry, confirmed through its dialog. Cancelled (or no
    // dialogs): the page is unchanged and nullptr is returned.
    TRdItem* AddNewImage();
    TRdItem* AddNewNote();
    TRdItem* AddNewShape();
    // An image item fitted to a picture of w x h pixels and centred (no dialog).
    TRdItem* AddImageFile(const QString& fileName, int w, int h, const QString& link);
    // A note from given values (no dialog); other text properties keep their defaults.
    TRdItem* AddNote(const QString& text, int left, int top, int width, int height,
                     const QString& link, int fontColor);
    // An item from property text (paste). Raises AlbumManagerException for an unknown class
    // name or a malformed property; the page is then unchanged.
    TRdItem* AddItemFromText(const QStringList& lines);
    // An item of the source's class with the source's values (drag between pages).
    TRdItem* AddCopy(const TRdItem& source);

    // Each raises "Can not found item!" when the item is not on this page and fires
    // OnChange(page) after the change.
    void BringToFront(TRdItem* item);
    void SendToBack(TRdItem* item);
    void DeleteItem(TRdItem* item);
    // Frees all items; no event.
    void ClearItems();

    // The page's rows of an album file: one PAGE row (pageId, Name, Background, item count)
    // and the ITEM rows of every item in paint order (ITEMID 0..n-1). These open their own
    // cursors on database; a whole album goes through the Rows forms, which share the
    // cursors of one load or save. Load frees the items first and raises
    // AlbumManagerException "Can not load page with PAGEID %d .", "Can not locate item's class
    // name" or "Unknown item class name %s !"; an item that fails to load is freed and the
    // error passed on (items read before it stay).
    void LoadFromDatabase(folivo::leafdb::TLeafDatabase& database, int pageId);
    void SaveToDatabase(folivo::leafdb::TLeafDatabase& database, int pageId);
    void LoadFromRows(TPageRows& pages, TItemRows& items, int pageId);
    void SaveToRows(TPageRows& pages, TItemRows& items, int pageId);

    // Page properties dialog on name and background; on OK fires OnBackgroundChanged and
    // OnChange. False when cancelled or without dialogs.
    bool EditProperties();

    QString Background; // own background picture; empty: the theme's picture of Kind
    TPageKind Kind = TPageKind::pkRightPage;
    QString Name;
    // Called by the add operations just before the new item is appended.
    std::function<void(TRdPage* page, TRdItem* item)> OnItemAdded;
    TNotifyEvent OnChange;
    std::function<void(TRdPage* page)> OnBackgroundChanged;

private:
    // The common end of every add operation: wire, announce and append.
    TRdItem* Append(std::unique_ptr<TRdItem> item);
    TRdItem* AddNewWithDialog(std::unique_ptr<TRdItem> item, int width, int height);
    std::unique_ptr<TRdItem> CreateOfClass(const QString& className);
    int IndexOrRaise(const TRdItem* item) const;
    void Changed();

    std::vector<std::unique_ptr<TRdItem>> m_items;
    TAlbumManager* m_manager;
};

// Fitting of a picture into the default image box (8400 x 9000 page units at 800, 500):
// the box shrinks in one direction to the picture's aspect ratio and is centred.
struct TItemBox {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TItemBox&) const = default;
};
TItemBox FitImageBox(int w, int h);

// Nearest integer; a value exactly halfway goes to the even one. For values in int range.
int RoundHalfEven(double value);

} // namespace folivo::album
