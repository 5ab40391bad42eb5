// The item record base class. An item lies on one page (its owner) and is persisted as an
// ordered list of named text properties, "CLASSNAME" first; the kinds append their own
// after the base ones. Items hold no drawing state.
//
// Ownership: the page owns its items; Page() is the owner, not owned.
#pragma once

#include "album/album_types.h"
#include "album/item_properties.h"

#include <QString>
#include <QStringList>

namespace folivo::album {

class TRdPage;
class IAlbumDialogs;
class TItemRows;

// The view that shows an item kind; the page views refuse an item without one.
enum class TItemViewClass {
    vcNone,
    vcImagePhotoItem,
    vcTextPhotoItem,
    vcShapePhotoItem,
    vcMediaPhotoItem,
};

class TRdItem : public TAlbumObject {
public:
    explicit TRdItem(TRdPage* page);
    ~TRdItem() override = default;
    TRdItem(const TRdItem&) = delete;
    TRdItem& operator=(const TRdItem&) = delete;

    // "TImageRdItem", "TTextRdItem", ...: the key of the item-class registry.
    virtual QString ClassName() const = 0;

    // Opens the kind's properties dialog on a copy of the values and takes them back when
    // the user confirms; fires no events. False when cancelled or when no dialogs are
    // attached (the player).
    virtual bool Edit() = 0;

    // Up to three extra commands of the item's context menu. The base offers none and
    // raises AlbumManagerException "Not enable extend function!" when one is executed.
    virtual bool GetExtendFunction1(QString& caption) const;
    virtual void ExecuteExtendFunction1();
    virtual bool GetExtendFunction2(QString& caption) const;
    virtual void ExecuteExtendFunction2();
    virtual bool GetExtendFunction3(QString& caption) const;
    virtual void ExecuteExtendFunction3();

    // The kind's property table: "LEFT", "TOP", "WIDTH", "HEIGHT", "LINK", then the kind's
    // own (item_properties.h). The operations below all follow it.
    virtual TItemProperties Properties() const;

    // Appends the property lines: "CLASSNAME", then every property of the table.
    virtual void SaveToText(QString& text) const;
    // Reads every property of the table, present or not. A missing or malformed integer (or a
    // byte outside 0..255) raises AlbumManagerException; the item may then be half-read and
    // the caller frees it. Both loads hold the geometry to ±kMaxItemUnits.
    virtual void LoadFromText(const QStringList& lines);
    // Copies geometry and link, and every other property when the source is of the same kind;
    // a file name or note text copied fires OnChange and OnRefresh.
    virtual void Assign(const TRdItem& source);

    // The item's rows of the album file's ITEM table (album_file.h). Both first record the
    // rows, pageId and itemId (PageId, ItemId), which the row primitives below use until
    // ReleaseRows. Load reads the properties of the table, each only when its row exists (a
    // missing one keeps its current value); the page has already consumed the "CLASSNAME"
    // row. A stored number that is none, or a byte outside 0..255, raises RowFormatException;
    // engine failures pass as LeafDBException. Save writes "CLASSNAME", then every property of
    // the table, one row each. Paths are expanded on load and written with path macros,
    // relative to the rows' folder.
    virtual void LoadFromTable(TItemRows& rows, int pageId, int itemId);
    virtual void SaveToTable(TItemRows& rows, int pageId, int itemId);
    void ReleaseRows() { m_rows = nullptr; }
    // Holds Left, Top, Width and Height to ±kMaxItemUnits.
    void ClampGeometry();

    // Edit; on OK fires OnChange then OnRefresh. Returns the result of Edit.
    bool ShowProperties();

    TRdPage* Page() const { return m_page; }
    TItemViewClass ViewClass() const { return m_viewClass; }

    int Height = 0;
    int Left = 0;
    QString Link; // link text, "<$N>" by default
    // Only meaningful while the item reads or writes its album-file rows.
    int ItemId = 0;
    int PageId = 0;
    TNotifyEvent OnChange;  // album changed; set from the page
    TNotifyEvent OnRefresh; // set by the item's view: take the properties again
    int Top = 0;
    int Width = 0;

protected:
    // The dialogs attached to the album this item belongs to, or nullptr.
    IAlbumDialogs* Dialogs() const;
    // OnChange, then OnRefresh, each when set.
    void NotifyChanged();
    [[noreturn]] void RaiseNotEnabled() const;

    // Row primitives for LoadFromTable / SaveToTable. A Read takes the value and returns true
    // only when the property's row exists. Integers and colours are decimal; booleans are
    // written "TRUE"/"FALSE" and read true exactly for "TRUE".
    TItemRows& Rows() const;
    bool ReadRowText(const QString& name, QString& value);
    bool ReadRowInteger(const QString& name, int& value);
    bool ReadRowBoolean(const QString& name, bool& value);
    void WriteRowText(const QString& name, const QString& value);
    void WriteRowInteger(const QString& name, int value);
    void WriteRowBoolean(const QString& name, bool value);

    TItemViewClass m_viewClass = TItemViewClass::vcNone;

private:
    TRdPage* m_page;
    TItemRows* m_rows = nullptr; // only while the item reads or writes its rows
};

} // namespace folivo::album
