// The album file: one LeafDB database with the tables INFO (album properties as name/value
// rows), PAGE (one row per page) and ITEM (one row per item property).
//
//   INFO  NAME ftString(50), VALUE ftString(500)
//   PAGE  PAGEID ftInteger, NAME ftString(100), BACKGROUND ftString(100), ITEMCOUNT ftInteger
//   ITEM  PAGEID ftInteger, ITEMID ftInteger, PROPNAME ftString(50), PROPVALUE ftString(500)
//
// No indexes; every field with processing mode 0. Created with compressed blobs ("ZLIB",
// level 0), no encryption ("Gost" recorded), no password, no CRC check. PAGEID and ITEMID
// are positions at the time of saving (0..n-1); the page count is INFO "PAGECOUNT".
//
// Long values. A string field holds at most its size in UTF-8 bytes, cut on a character
// boundary. A longer value keeps its first piece in the row exactly as an older reader
// expects and continues in further rows named "<name>#1", "<name>#2", ... (PROPNAME in ITEM,
// NAME in INFO), each piece as long as the field takes. A piece within three bytes of the
// field's size may have been cut, so only then does a reader look for the next piece.
//
// Rows out of place. A reader looks for a property in the next row first; a row that is
// missing or elsewhere is looked up in a map of the table built in one ordered pass on the
// first miss, so that an album whose items lack or reorder their rows opens in linear time.
// The map finds what a locate without regard to case would: the first such row in the
// cursor's order.
//
// Values are read only up to their field's size: a foreign file that keeps them in blob
// fields cannot make a reader inflate more than that (the engine reports it as damage).
//
// The row helpers below work on cursors the caller opened and keeps; they throw
// LeafDBException from the engine and RowFormatException for a value of the wrong form.
#pragma once

#include "album/exe_format.h"
#include "leafdb/leaf_session.h"
#include "leafdb/leafdb_file_io.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace folivo::leafdb {
class TLeafDatabase;
class TLeafTable;
class TLeafField;
} // namespace folivo::leafdb

namespace folivo::album {

inline constexpr char kInfoTable[] = "INFO";
inline constexpr char kPageTable[] = "PAGE";
inline constexpr char kItemTable[] = "ITEM";
// kImageTable, written by the executable export only, is in exe_format.h; kPackTable, in
// packed albums only, in album_pack.h.

inline constexpr int kInfoNameSize = 50;
inline constexpr int kInfoValueSize = 500;
inline constexpr int kPageNameSize = 100;
inline constexpr int kPageBackgroundSize = 100;
inline constexpr int kPropNameSize = 50;
inline constexpr int kPropValueSize = 500;

// A stored value of the wrong form (a number that is not one). Loading an album file turns
// it into "FileNotCorrect".
class RowFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

folivo::leafdb::TLeafFieldDefs InfoFieldDefs();
folivo::leafdb::TLeafFieldDefs PageFieldDefs();
folivo::leafdb::TLeafFieldDefs ItemFieldDefs();
// The table of a packed album's files (album_pack.h).
folivo::leafdb::TLeafFieldDefs PackFieldDefs();
folivo::leafdb::TCreateOptions AlbumCreateOptions();
// Creates INFO, PAGE and ITEM in this order (the first call connects the database).
void CreateAlbumTables(folivo::leafdb::TLeafDatabase& database);

// The folder "<$USERHOME>" stands for: the database name up to and including its last "/"
// or "\"; ":" for a memory database (no file name begins with it, so nothing is written
// relative to it).
QString AlbumFolder(const std::string& databaseName);

// Binds a closed cursor to the database (session, medium, name) and the table, and opens it.
void OpenTableOf(folivo::leafdb::TLeafTable& cursor, const folivo::leafdb::TLeafDatabase& database,
                 const char* tableName);

// Integer of a stored text, as the integer parser reads it (leading/trailing blanks allowed,
// nothing else). RowFormatException "'%s' is not a valid integer value" otherwise.
int ParseRowInteger(const QString& text);

// A value cut into pieces of at most maxBytes UTF-8 bytes each, on character boundaries.
// The empty text gives one empty piece.
QStringList SplitForField(const QString& value, int maxBytes);
// Whether a piece read back may continue in a further row.
bool PieceMayContinue(const QString& piece, int maxBytes);
// "<name>#<n>" for n >= 1.
QString ContinuationName(const QString& name, int n);

// Record numbers by a key read from the file, for the rows a load finds out of place. Sorted
// rather than hashed: the keys are whatever the file's writer chose, and with a fixed hash a
// writer can choose keys that all land in one bucket and make every look-up walk them all.
template <typename Key> class TRowIndex {
public:
    void Add(const Key& key, int recNo) { m_rows.emplace_back(key, recNo); }
    // Call once every row is added; among rows with equal keys the first added is found.
    void Sort() {
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    std::optional<int> Find(const Key& key) const {
        const auto row = std::lower_bound(
            m_rows.begin(), m_rows.end(), key,
            [](const std::pair<Key, int>& a, const Key& b) { return a.first < b; });
        if (row == m_rows.end() || row->first != key) {
            return std::nullopt;
        }
        return row->second;
    }

private:
    std::vector<std::pair<Key, int>> m_rows;
};

// The ITEM cursor of one load or save, with the fields looked up once. Items read and write
// their rows through it (TRdItem::LoadFromTable / SaveToTable).
class TItemRows {
public:
    // cursor: open on the ITEM table; it stays the caller's.
    TItemRows(folivo::leafdb::TLeafTable& cursor, QString albumFolder);

    folivo::leafdb::TLeafTable& Cursor() const { return m_cursor; }
    const QString& Folder() const { return m_folder; }

    // Whether the cursor stands on a row with these ids and exactly this name.
    bool CurrentIs(int pageId, int itemId, const QString& name);
    // Moves to the row with these ids and the name without regard to case; false (cursor
    // unmoved) when there is none.
    bool Locate(int pageId, int itemId, const QString& name);
    // The next row when it is the property, else the row located anywhere. When the property
    // is missing the cursor goes back where it stood, so the next property is again found by
    // one step.
    bool FindProperty(int pageId, int itemId, const QString& name);
    QString Value();

    // The value of a property joined from its pieces; nothing when the property is missing.
    std::optional<QString> ReadText(int pageId, int itemId, const QString& name);
    // The property read as ParseRowInteger reads its text (RowFormatException when it is not a
    // number); nothing when it is missing. A plain short number is taken from the stored
    // bytes without building its text.
    std::optional<int> ReadInteger(int pageId, int itemId, const QString& name);
    // Whether the property's text is exactly text (ASCII); nothing when it is missing.
    std::optional<bool> ReadEquals(int pageId, int itemId, const QString& name,
                                   std::string_view text);
    // Appends and posts the property's row (and the rows of its further pieces).
    void Write(int pageId, int itemId, const QString& name, const QString& value);
    // The same for the decimal text of value.
    void WriteInteger(int pageId, int itemId, const QString& name, int value);

private:
    // The value of the current row joined with its further pieces.
    QString JoinPieces(int pageId, int itemId, const QString& name);
    // Whether the current row's value is too short to have been cut (see PieceMayContinue).
    bool CurrentPieceIsWhole(std::string_view stored) const;
    // The stored text of the current row's value, read no further than the field's size.
    std::string_view StoredValue();
    void WriteBytes(int pageId, int itemId, const QString& name, std::string_view value);
    // m_nameBytes holds name's UTF-8 (converted only when name changes); true when ASCII.
    bool NameBytes(const QString& name);

    // (PAGEID, ITEMID, PROPNAME folded) -> RecNo of the first such row; built on the first
    // miss, dropped when rows are written. A folded name is held as a small number: an
    // album has a few dozen names over hundreds of thousands of rows, and folding is
    // locale-aware, so each distinct name is folded once.
    struct TRowKey {
        int64_t Page;
        int64_t Item;
        int Name;
        auto operator<=>(const TRowKey&) const = default;
    };
    // The number of name's folded form (bytes as stored); -1 when add is false and no row
    // has that folded name.
    int NameId(std::string_view name, bool add);
    std::optional<TRowIndex<TRowKey>> m_rows;
    std::map<std::string, int, std::less<>> m_nameIds;
    std::map<std::wstring, int> m_foldedIds;

    folivo::leafdb::TLeafTable& m_cursor;
    QString m_folder;
    folivo::leafdb::TLeafField* m_pageId;
    folivo::leafdb::TLeafField* m_itemId;
    folivo::leafdb::TLeafField* m_propName;
    folivo::leafdb::TLeafField* m_propValue;
    int m_valueSize;
    // UTF-8 of the name and value in hand, buffers kept from row to row.
    QString m_name;
    bool m_nameAscii = true;
    std::string m_nameBytes;
    std::string m_valueBytes;
    std::string m_scratch;
};

// The PAGE cursor of one load or save.
class TPageRows {
public:
    explicit TPageRows(folivo::leafdb::TLeafTable& cursor);

    struct TPageRow {
        QString Name;
        QString Background;
        int ItemCount = 0;
    };
    // The row of pageId: the current row when it is that page, else located. Nothing when
    // the table has no such row. Leaves the cursor on the following row.
    std::optional<TPageRow> Read(int pageId);
    void Write(int pageId, const TPageRow& row);

private:
    // PAGEID -> RecNo of the first row of that page, built on the first page out of place.
    std::optional<TRowIndex<int64_t>> m_rows;

    folivo::leafdb::TLeafTable& m_cursor;
    folivo::leafdb::TLeafField* m_pageIdField;
    folivo::leafdb::TLeafField* m_name;
    folivo::leafdb::TLeafField* m_background;
    folivo::leafdb::TLeafField* m_itemCount;
};

// The INFO cursor: keys located by name without regard to case.
class TInfoRows {
public:
    explicit TInfoRows(folivo::leafdb::TLeafTable& cursor);

    // The value joined from its pieces; nothing when the key has no row.
    std::optional<QString> Read(const QString& key);
    // Replaces the key's value (edit and post) or appends a new row; further pieces go to
    // "<key>#n" rows, and pieces left over from a longer earlier value are deleted.
    void Write(const QString& key, const QString& value);

private:
    bool LocateKey(const QString& key);

    // NAME folded -> RecNo of the first such row; built on the first look-up, dropped when
    // rows are written.
    std::optional<std::map<std::wstring, int>> m_rows;

    folivo::leafdb::TLeafTable& m_cursor;
    folivo::leafdb::TLeafField* m_name;
    folivo::leafdb::TLeafField* m_value;
    int m_valueSize;
};

// INFO booleans: a number (zero false, else true) or "True"/"False" in any letter case;
// nothing for any other text.
std::optional<bool> ParseInfoBoolean(const QString& text);
inline QString InfoBooleanText(bool value) {
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

} // namespace folivo::album
