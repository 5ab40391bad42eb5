/*
 * Owns the items of one page in a vector whose order is the stacking order, with the front item
 * last. Items arrive by dialog, from given values, from property text or as a copy, and these
 * routes attach the page's OnChange and raise OnItemAdded before storing the item. Loading from
 * rows attaches OnChange but raises no OnItemAdded. Saving numbers the items by position, and
 * loading asks for the same numbers in turn. Without a manager the page falls back to the built-in
 * registry and has no dialogs.
 */
#include "album/rd_page.h"

#include "album/album_collaborators.h"
#include "album/album_file.h"
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/path_macro.h"
#include "album/property_text.h"
#include "album/rd_item_class_manager.h"
#include "album/shape_rd_item.h"
#include "album/text_rd_item.h"
#include "lang/xlm_system.h"
#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"

#include <cmath>

namespace folivo::album {

namespace {

const QString kSection = QStringLiteral("TRdPage");

// Default geometry of new items, in page units.
constexpr int kNewItemLeft = 800;
constexpr int kNewItemTop = 500;
constexpr int kImageBoxWidth = 8400;
constexpr int kImageBoxHeight = 9000;
constexpr int kNoteWidth = 2000;
constexpr int kNoteHeight = 700;

[[noreturn]] void RaiseUnknownClass(const QString& name) {
    throw AlbumManagerException(folivo::lang::XlmFormat(
        XLM_MSG("TRdPage", "UnknownItemClass", "Unknown item class name %s !"), {name}));
}

} // namespace

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Working from floor keeps this right
// below zero, where -2.5 gives -2. The rounded value must fit an int, since the cast does not
// check it.
int RoundHalfEven(double value) {
    const double lower = std::floor(value);
    const double diff = value - lower;
    double result = lower;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(lower, 2.0) != 0.0)) {
        result = lower + 1.0;
    }
    return static_cast<int>(result);
}

TItemBox FitImageBox(int w, int h) {
    TItemBox box{kNewItemLeft, kNewItemTop, kImageBoxWidth, kImageBoxHeight};
    // Without a usable picture size the full box is returned at the default left and top, not
    // centred.
    if (w <= 0 || h <= 0) {
        return box;
    }
    // How many times the picture is wider (rw) or taller (rh) than the box, measured on
    // the 467 x 594 reference page.
    const double rw = double(w) * kPageUnits / (double(kImageBoxWidth) * kReferencePageWidth);
    const double rh = double(h) * kPageUnits / (double(kImageBoxHeight) * kReferencePageHeight);
    // The side with the larger ratio fills the box and the other is recomputed to keep the
    // proportions, so small pictures are enlarged too. For a square picture rw is larger: Width
    // stays 8400 and Height becomes 8400 * 467 / 594, rounded to 6604. Equal ratios keep the whole
    // box.
    if (rw < rh) {
        box.Width = RoundHalfEven(double(w) * kPageUnits / (kReferencePageWidth * rh));
    } else if (rw > rh) {
        box.Height = RoundHalfEven(double(h) * kPageUnits / (kReferencePageHeight * rw));
    }
    box.Left = (kPageUnits - box.Width) / 2;
    box.Top = (kPageUnits - box.Height) / 2;
    return box;
}

TRdPage::TRdPage(TAlbumManager* manager) : m_manager(manager) {}

TRdPage::~TRdPage() = default;

TRdItem* TRdPage::Items(int index) const {
    if (index < 0 || index >= ItemCount()) {
        throw AlbumManagerException(folivo::lang::XlmFormat(
            XLM_MSG("TRdPage", "IndexOutOfRange", "Index %d out of range!"), {index}));
    }
    return m_items[index].get();
}

int TRdPage::IndexOfItem(const TRdItem* item) const {
    for (int i = 0; i < ItemCount(); ++i) {
        if (m_items[i].get() == item) {
            return i;
        }
    }
    return -1;
}

int TRdPage::PageIndex() const {
    return m_manager != nullptr ? m_manager->IndexOf(this) : -1;
}

bool TRdPage::Selectable() const {
    return m_manager != nullptr && m_manager->Selectable;
}

IAlbumDialogs* TRdPage::Dialogs() const {
    return m_manager != nullptr ? m_manager->Dialogs() : nullptr;
}

const TRdItemClassManager& TRdPage::ItemClasses() const {
    return m_manager != nullptr ? m_manager->ItemClasses() : TRdItemClassManager::BuiltIn();
}

TRdItem* TRdPage::Append(std::unique_ptr<TRdItem> item) {
    item->OnChange = OnChange;
    // The handler runs before the item is stored, so ItemCount and IndexOfItem do not include it
    // yet.
    if (OnItemAdded) {
        OnItemAdded(this, item.get());
    }
    m_items.push_back(std::move(item));
    // Growth of the vector moves only the unique_ptrs, so this pointer stays valid until the item
    // is deleted or cleared.
    return m_items.back().get();
}

TRdItem* TRdPage::AddNewWithDialog(std::unique_ptr<TRdItem> item, int width, int height) {
    item->Left = kNewItemLeft;
    item->Top = kNewItemTop;
    item->Width = width;
    item->Height = height;
    item->Link = kNoLink;
    // Attached before the dialog so that a confirmed ShowProperties reports the change. At that
    // moment the item is not yet in m_items.
    item->OnChange = OnChange;
    if (!item->ShowProperties()) {
        // Cancelling destroys the new item here, before anything was added to the page.
        return nullptr;
    }
    if (OnItemAdded) {
        OnItemAdded(this, item.get());
    }
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

TRdItem* TRdPage::AddNewImage() {
    return AddNewWithDialog(std::make_unique<TImageRdItem>(this), kImageBoxWidth, kImageBoxHeight);
}

TRdItem* TRdPage::AddNewNote() {
    return AddNewWithDialog(std::make_unique<TTextRdItem>(this), kNoteWidth, kNoteHeight);
}

TRdItem* TRdPage::AddNewShape() {
    return AddNewWithDialog(std::make_unique<TShapeRdItem>(this), kNoteWidth, kNoteHeight);
}

TRdItem* TRdPage::AddImageFile(const QString& fileName, int w, int h, const QString& link) {
    auto item = std::make_unique<TImageRdItem>(this);
    const TItemBox box = FitImageBox(w, h);
    item->Left = box.Left;
    item->Top = box.Top;
    item->Width = box.Width;
    item->Height = box.Height;
    item->Link = link;
    // Attached before SetFileName, so a change reported by that call reaches the page's listener.
    item->OnChange = OnChange;
    item->SetFileName(fileName);
    return Append(std::move(item));
}

TRdItem* TRdPage::AddNote(const QString& text, int left, int top, int width, int height,
                          const QString& link, int fontColor) {
    auto item = std::make_unique<TTextRdItem>(this);
    item->Left = left;
    item->Top = top;
    item->Width = width;
    item->Height = height;
    item->Link = link;
    item->Font.Color = fontColor;
    item->OnChange = OnChange;
    item->SetText(text);
    return Append(std::move(item));
}

std::unique_ptr<TRdItem> TRdPage::CreateOfClass(const QString& className) {
    const TRdItemClass* itemClass = ItemClasses().FindClass(className);
    if (itemClass == nullptr) {
        RaiseUnknownClass(className);
    }
    return itemClass->Create(this);
}

TRdItem* TRdPage::AddItemFromText(const QStringList& lines) {
    std::unique_ptr<TRdItem> item =
        CreateOfClass(ReadTextProperty(lines, QStringLiteral("CLASSNAME")));
    item->LoadFromText(lines); // a failure frees the half-read item on the way out
    return Append(std::move(item));
}

TRdItem* TRdPage::AddCopy(const TRdItem& source) {
    std::unique_ptr<TRdItem> item = CreateOfClass(source.ClassName());
    // Append attaches the page's OnChange only after Assign, which may itself notify while it
    // copies.
    item->Assign(source);
    return Append(std::move(item));
}

int TRdPage::IndexOrRaise(const TRdItem* item) const {
    // Only the pointer is compared, so an item of another page ends in the exception.
    const int index = IndexOfItem(item);
    if (index < 0) {
        throw AlbumManagerException(
            folivo::lang::XlmMessage(XLM_MSG("TRdPage", "CanNotFoundItem", "Can not found item!")));
    }
    return index;
}

void TRdPage::Changed() {
    if (OnChange) {
        OnChange(this);
    }
}

void TRdPage::BringToFront(TRdItem* item) {
    const int index = IndexOrRaise(item);
    // Moves the item to the end and closes the gap: with A B C D and index 1 the result is A C D
    // B. The others keep their relative order.
    std::rotate(m_items.begin() + index, m_items.begin() + index + 1, m_items.end());
    Changed();
}

void TRdPage::SendToBack(TRdItem* item) {
    const int index = IndexOrRaise(item);
    // The mirror case: with A B C D and index 2 the result is C A B D.
    std::rotate(m_items.begin(), m_items.begin() + index, m_items.begin() + index + 1);
    Changed();
}

void TRdPage::DeleteItem(TRdItem* item) {
    const int index = IndexOrRaise(item);
    // Destroys the item, so the caller's pointer is already dangling when OnChange runs.
    m_items.erase(m_items.begin() + index);
    Changed();
}

void TRdPage::ClearItems() {
    m_items.clear();
}

bool TRdPage::EditProperties() {
    IAlbumDialogs* dialogs = Dialogs();
    if (dialogs == nullptr) {
        return false;
    }
    // The dialog works on a copy, so cancelling leaves Name and Background untouched.
    TPageInfo info{PageIndex(), Name, Background};
    if (!dialogs->EditPageProperties(info)) {
        return false;
    }
    Name = info.Name;
    Background = info.Background;
    if (OnBackgroundChanged) {
        OnBackgroundChanged(this);
    }
    Changed();
    return true;
}

// ---- album file rows ----------------------------------------------------------------------

void TRdPage::LoadFromDatabase(folivo::leafdb::TLeafDatabase& database, int pageId) {
    folivo::leafdb::TLeafTable pageCursor;
    folivo::leafdb::TLeafTable itemCursor;
    OpenTableOf(pageCursor, database, kPageTable);
    OpenTableOf(itemCursor, database, kItemTable);
    TPageRows pages(pageCursor);
    TItemRows items(itemCursor, AlbumFolder(database.DatabaseName()));
    LoadFromRows(pages, items, pageId);
}

void TRdPage::SaveToDatabase(folivo::leafdb::TLeafDatabase& database, int pageId) {
    folivo::leafdb::TLeafTable pageCursor;
    folivo::leafdb::TLeafTable itemCursor;
    OpenTableOf(pageCursor, database, kPageTable);
    OpenTableOf(itemCursor, database, kItemTable);
    TPageRows pages(pageCursor);
    TItemRows items(itemCursor, AlbumFolder(database.DatabaseName()));
    SaveToRows(pages, items, pageId);
}

void TRdPage::LoadFromRows(TPageRows& pages, TItemRows& items, int pageId) {
    // The page is emptied first, so a missing page row leaves it without items. A throw further on
    // leaves the items loaded up to then.
    ClearItems();
    const std::optional<TPageRows::TPageRow> row = pages.Read(pageId);
    if (!row) {
        throw AlbumManagerException(folivo::lang::XlmFormat(
            XLM_MSG("TRdPage", "CanNotLoadPage", "Can not load page with PAGEID %d ."), {pageId}));
    }
    Name = row->Name;
    Background = row->Background;
    const QString classRow = QStringLiteral("CLASSNAME");
    folivo::leafdb::TLeafTable& cursor = items.Cursor();
    for (int j = 0; j < row->ItemCount; ++j) {
        // Rows written item after item put the cursor on the class row already.
        const bool here = !cursor.Eof() && items.CurrentIs(pageId, j, classRow);
        // Locate is the fallback for rows stored in another order, which then cost a search
        // instead of failing the load.
        if (!here && !items.Locate(pageId, j, classRow)) {
            throw AlbumManagerException(folivo::lang::XlmMessage(
                XLM_MSG("TRdPage", "CanNotLocateClassName", "Can not locate item's class name")));
        }
        const QString className = items.Value();
        const TRdItemClass* itemClass = ItemClasses().FindClass(className);
        if (itemClass == nullptr) {
            RaiseUnknownClass(className);
        }
        std::unique_ptr<TRdItem> item = itemClass->Create(this);
        item->LoadFromTable(items, pageId, j);
        // The rows object belongs to the caller and may end before the item does, so the item must
        // drop its pointer.
        item->ReleaseRows();
        item->OnChange = OnChange;
        m_items.push_back(std::move(item));
        // Steps off the row the load ended on, which in item-by-item order leads to the next
        // item's class row.
        cursor.Next();
    }
}

void TRdPage::SaveToRows(TPageRows& pages, TItemRows& items, int pageId) {
    // The stored count bounds the loop in LoadFromRows, which expects item ids from 0 to count -
    // 1. The loop index below supplies just those, whatever was deleted or reordered before.
    pages.Write(pageId, {Name, Background, ItemCount()});
    for (int j = 0; j < ItemCount(); ++j) {
        m_items[j]->SaveToTable(items, pageId, j);
        m_items[j]->ReleaseRows();
    }
}

} // namespace folivo::album
