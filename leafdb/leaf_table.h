// TLeafTable: the cursor over the live records of one table.
//
// Binding, in the order the system sets it: MediumType, DatabaseName (a database of the
// session, or a file path / memory name for which the session makes a temporary database),
// TableName, then Open(). Binding can change only while the cursor is closed.
//
// States (the function behind each transition):
//
//   closed --Open--> browsing --Append/Insert--> inserting --Post/Cancel--> browsing
//                       |  ^                                                 |
//                       |  +---------------- Post/Cancel ------- editing <--Edit
//                       +--Close--> closed         (Close from any state cancels)
//
// The cursor keeps its own copy of its order (taken at Open, when the index changes and at
// Refresh); its own appends, edits and deletes keep the copy right; other cursors' changes
// show after Refresh. Field values are read from the file each time the cursor moves to a
// record (lazily: on the first field access), blobs on first use.
//
// Positions: after Open and First the cursor stands on the first record with Bof() true;
// Next() on the last record sets Eof() and stays there; an empty table is Bof and Eof.
//
// Errors: LeafDBException with the engine's messages ("Table '%s' not found", "Field '%s' not
// found", "Cannot modify a read-only dataset", "Dataset not in edit or insert mode", ...).
// A failed Post (for example a duplicate unique key) leaves the cursor in its editing state.
//
// Lifetime: the destructor closes the cursor. A cursor must not outlive its session; it may
// outlive its database (the database closes it when disconnecting).
#pragma once

#include "leafdb/leaf_session.h"
#include "leafdb/leaf_value.h"
#include "leafdb/record_buffer.h"
#include "leafdb/table_io.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace folivo::leafdb {

class TLeafDatabase;
class TLeafTable;

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum class TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

// One field of a cursor's current record (or of the record being edited).
class TLeafField {
public:
    TLeafField(TLeafTable& table, int index, TLeafFieldDef def);

    const TLeafFieldDef& Def() const { return m_def; }
    const std::string& FieldName() const { return m_def.name; }
    TFieldType DataType() const { return m_def.type; }
    int32_t Size() const { return m_def.size; }
    int Index() const { return m_index; }
    bool IsBlob() const { return IsBlobType(m_def.type); }

    // Text: strings as stored; numbers in decimal; Booleans "True"/"False"; dates, times
    // and date-times as "YYYY-MM-DD", "HH:MM:SS", "YYYY-MM-DD HH:MM:SS"; blobs their bytes.
    // Setting text longer than a string field's size cuts it (on a character boundary).
    std::string AsString() const;
    // The same, but the content of a blob field is read only up to limit bytes: a longer
    // one is refused as damage before it is inflated (a reader that wants a short text).
    std::string AsString(size_t limit) const;
    // Text for a string field holding a NUL character is refused ("Field '%s' cannot hold
    // a NUL character"): it would be cut there.
    void SetAsString(std::string_view text);
    // The text of an ftString or ftFixedChar field without a copy, for readers of many rows.
    // Valid until the cursor moves or the record changes; other types throw LeafDBException.
    std::string_view AsStringView() const;
    // Integer: text fields are read as a decimal integer ("'%s' is not a valid integer
    // value" otherwise); floating values are rounded.
    int64_t AsInteger() const;
    void SetAsInteger(int64_t value);
    double AsFloat() const;
    void SetAsFloat(double value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value);
    TLeafValue Value() const;
    void SetValue(const TLeafValue& value);

    // Blob content (any field: its bytes as text).
    std::vector<uint8_t> AsBytes() const;
    std::vector<uint8_t> AsBytes(size_t limit) const;
    void SetAsBytes(std::vector<uint8_t> bytes);
    void LoadFromStream(std::istream& in);
    void SaveToStream(std::ostream& out) const;
    // Throws LeafDBException when the file cannot be written.
    void SaveToFile(const std::string& path) const;

private:
    TLeafTable& m_table;
    int m_index;
    TLeafFieldDef m_def;
};

// A memory copy of a blob field's content. In bmWrite and bmReadWrite modes every write
// copies the whole stream back into the field (marking it changed); the change reaches the
// file when the record is posted. The stream must not outlive the cursor's editing state.
class TLeafBlobStream {
public:
    TLeafBlobStream(TLeafTable& table, int field, TBlobStreamMode mode);
    size_t Read(void* buffer, size_t len);
    // "Cannot modify a read-only dataset" in bmRead mode.
    void Write(const void* data, size_t len);
    void Seek(size_t position) { m_position = std::min(position, m_bytes.size()); }
    size_t Position() const { return m_position; }
    size_t Size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    TLeafTable& m_table;
    int m_field;
    TBlobStreamMode m_mode;
    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
};

struct TLeafIndexInfo {
    std::string name;
    std::string fields; // key field names separated by ","
    uint8_t options = 0;
};

class TLeafTable {
public:
    using TDataSetNotify = std::function<void(TLeafTable& sender)>;
    using TBookmark = int32_t; // the record number

    // The cursor belongs to the session named by SessionName (empty: the default session).
    TLeafTable();
    ~TLeafTable();
    TLeafTable(const TLeafTable&) = delete;
    TLeafTable& operator=(const TLeafTable&) = delete;

    // ---- Binding: "Cannot perform this operation on an open dataset" while open ----
    const std::string& DatabaseName() const { return m_databaseName; }
    // Clears TableName and IndexName.
    void SetDatabaseName(const std::string& name);
    const std::string& SessionName() const { return m_sessionName; }
    void SetSessionName(const std::string& name);
    TLeafDBMediumType MediumType() const { return m_mediumType; }
    // Also sets the MediumType of the session's database of this name, when there is one.
    void SetMediumType(TLeafDBMediumType type);
    const std::string& TableName() const { return m_tableName; }
    void SetTableName(const std::string& name);
    const std::string& IndexName() const { return m_indexName; }
    // On an open cursor: finishes browsing, chooses the order, goes to the first record.
    void SetIndexName(const std::string& name);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // Browse in record (append) order even when the table has a primary index (for tools
    // that show a table as it is stored). Takes effect when the order is next chosen.
    bool NaturalOrder() const { return m_naturalOrder; }
    void SetNaturalOrder(bool natural) { m_naturalOrder = natural; }

    // ---- Opening ----
    // Nothing when already open. LeafDBAbortException when the user cancels the password prompt.
    void Open();
    void Close();
    bool Active() const { return m_state != TDataSetState::dsInactive; }
    TDataSetState State() const { return m_state; }
    TLeafDatabase* Database() const { return m_database; }
    // Takes a fresh copy of the order (other cursors' changes), keeping the current record
    // when it still exists.
    void Refresh();

    // ---- Moving ----
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const;
    bool Bof() const;
    int RecordCount() const;
    // 1-based; 0 on an empty table.
    int RecNo() const;
    void SetRecNo(int recNo);
    TBookmark GetBookmark() const;
    // "Bookmark not found" when the record is no longer in the cursor's order.
    void GotoBookmark(TBookmark bookmark);

    // ---- Fields ----
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    TLeafField& Fields(int index) { return *m_fields.at(index); }
    // Name without regard to case; "Field '%s' not found".
    TLeafField& FieldByName(std::string_view name);
    TLeafField* FindField(std::string_view name);
    const std::vector<TLeafIndexInfo>& IndexDefs() const { return m_indexInfos; }

    // ---- Changing ----
    void Append();
    void Insert();
    // On an empty table: Insert.
    void Edit();
    void Post();
    void Cancel();
    // The cursor then stands on the following record, or on the new last record.
    void Delete();

    // ---- Searching ----
    // keyFields: names separated by ";"; values: one per key field, converted to the
    // fields' types. Found: the cursor moves there, true. Not found: it stays, false.
    bool Locate(const std::string& keyFields, const std::vector<TLeafValue>& values,
                TLocateOptions options);
    // The same search without moving; the values of the result fields (names separated by
    // ";") of the found record, or an empty list when nothing is found.
    std::vector<TLeafValue> Lookup(const std::string& keyFields,
                                   const std::vector<TLeafValue>& values,
                                   const std::string& resultFields);

    std::unique_ptr<TLeafBlobStream> CreateBlobStream(TLeafField& field, TBlobStreamMode mode);

    TDataSetNotify BeforeScroll, AfterScroll;

    // ---- Used by the database ----
    // The database is disconnecting: close without releasing it.
    void DatabaseClosing();

private:
    friend class TLeafField;
    friend class TLeafBlobStream;

    void CheckActive() const;
    void CheckInactive() const;
    void CheckCanModify() const;
    void CheckBrowseOrEdit() const;
    void OpenTable();
    void CloseTable();
    void ChooseOrder();
    void FinishBrowsing();
    void InitNewRecord();
    void SetPosition(int position);
    int FindRecord(int32_t recordNumber) const;
    // The natural position of a record in the store; -1 when it is gone.
    int StorePosition(int32_t recordNumber) const;
    // The buffer that field access reads: the record being edited, else the current record
    // (read from the file when the cursor moved since).
    TRecordBuffer& ReadBuffer();
    TRecordBuffer& WriteBuffer(int field);
    void FieldChanged(int field);
    std::vector<int> KeyFieldNumbers(const std::string& names);
    std::optional<int> Search(const std::string& keyFields, const std::vector<TLeafValue>& values,
                              TLocateOptions options);

    std::string m_databaseName;
    std::string m_sessionName;
    TLeafDBMediumType m_mediumType = TLeafDBMediumType::mtDisk;
    std::string m_tableName;
    std::string m_indexName;
    bool m_readOnly = false;
    bool m_naturalOrder = false;

    TDataSetState m_state = TDataSetState::dsInactive;
    TLeafSession* m_session = nullptr;
    TLeafDatabase* m_database = nullptr;
    TLeafTableIO* m_store = nullptr;
    std::vector<std::unique_ptr<TLeafField>> m_fields;
    std::vector<TLeafIndexInfo> m_indexInfos;
    int m_indexNumber = -1; // -1: natural order
    TOrderList m_order;
    int m_position = -1;
    bool m_bof = true;
    bool m_eof = true;
    std::unique_ptr<TRecordBuffer> m_record; // current record
    bool m_recordRead = false;
    std::unique_ptr<TRecordBuffer> m_edit; // record being edited or inserted
    std::vector<bool> m_changed;           // per field, while editing
    bool m_insertAppend = false;           // Append (true) or Insert (false)
    int32_t m_editRecord = -1;             // the record being edited
    std::unique_ptr<TRecordBuffer> m_scratch;
};

} // namespace folivo::leafdb
