#include "leafdb/leaf_table.h"

#include "leafdb/leaf_database.h"
#include "leafdb/text_compare.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>

namespace folivo::leafdb {

namespace {

bool IsIntegerType(TFieldType t) {
    switch (t) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
        return true;
    default:
        return false;
    }
}

bool IsDateType(TFieldType t) {
    return t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime;
}

void CheckRange(const TLeafFieldDef& def, int64_t v) {
    int64_t lo = INT32_MIN, hi = INT32_MAX;
    if (def.type == TFieldType::ftSmallint) {
        lo = INT16_MIN;
        hi = INT16_MAX;
    } else if (def.type == TFieldType::ftWord) {
        lo = 0;
        hi = UINT16_MAX;
    } else if (def.type == TFieldType::ftLargeint) {
        return;
    }
    if (v < lo || v > hi)
        throw LeafDBException(FormatMessage("%s is not a valid value for field '" + def.name + "'",
                                            std::to_string(v)));
}

// A field's value in its native form.
TLeafValue GetBufferValue(const TRecordBuffer& buf, int field, const TLeafFieldDef& def) {
    const TFieldType t = def.type;
    if (IsStringType(t) || IsBlobType(t) || t == TFieldType::ftWideString)
        return buf.GetText(field);
    if (IsIntegerType(t))
        return buf.GetInteger(field);
    if (t == TFieldType::ftBoolean)
        return buf.GetInteger(field) != 0;
    if (t == TFieldType::ftFloat || t == TFieldType::ftCurrency)
        return buf.GetFloat(field);
    if (t == TFieldType::ftDate)
        return static_cast<double>(buf.GetInteger(field) - kDateTimeEpochDay);
    if (t == TFieldType::ftTime)
        return static_cast<double>(buf.GetInteger(field)) / kMsPerDay;
    if (t == TFieldType::ftDateTime)
        return buf.GetFloat(field) / kMsPerDay - static_cast<double>(kDateTimeEpochDay);
    return {};
}

void SetBufferValue(TRecordBuffer& buf, int field, const TLeafFieldDef& def, const TLeafValue& v) {
    const TFieldType t = def.type;
    if (IsStringType(t) || IsBlobType(t)) {
        buf.SetText(field, ToText(v));
    } else if (IsIntegerType(t)) {
        const int64_t i = ToInteger(v);
        CheckRange(def, i);
        buf.SetInteger(field, i);
    } else if (t == TFieldType::ftBoolean) {
        buf.SetInteger(field, ToBoolean(v) ? 1 : 0);
    } else if (t == TFieldType::ftFloat || t == TFieldType::ftCurrency) {
        buf.SetFloat(field, ToFloat(v));
    } else if (IsDateType(t)) {
        const TDateTime dt = ToDateTime(v);
        if (!IsValidDateTime(dt))
            throw LeafDBException(FormatMessage("'%s' is not a valid date and time", ToText(v)));
        const TDayAndTime split = SplitDateTime(dt);
        if (t == TFieldType::ftDate)
            buf.SetInteger(field, split.dayNumber);
        else if (t == TFieldType::ftTime)
            buf.SetInteger(field, split.ms);
        else
            buf.SetFloat(field, static_cast<double>(split.dayNumber * kMsPerDay + split.ms));
    } else {
        throw LeafDBException(FormatMessage("Field '%s' is of an unsupported type", def.name));
    }
}

std::vector<std::string> SplitNames(const std::string& names) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t semi = names.find(';', start);
        parts.push_back(Trimmed(std::string_view(names).substr(start, semi - start)));
        if (semi == std::string::npos)
            break;
        start = semi + 1;
    }
    return parts;
}

} // namespace

// ---- TLeafField ----

TLeafField::TLeafField(TLeafTable& table, int index, TLeafFieldDef def)
    : m_table(table), m_index(index), m_def(std::move(def)) {}

TLeafValue TLeafField::Value() const {
    return GetBufferValue(m_table.ReadBuffer(), m_index, m_def);
}

void TLeafField::SetValue(const TLeafValue& value) {
    TRecordBuffer& buf = m_table.WriteBuffer(m_index);
    if (IsNull(value)) {
        if (IsBlob())
            buf.Blob(m_index).Assign({});
        else
            std::fill_n(buf.Value(m_index), buf.Items()[m_index].dataSize, 0);
        return;
    }
    SetBufferValue(buf, m_index, m_def, value);
}

std::string TLeafField::AsString() const {
    if (IsStringType(m_def.type) || IsBlob())
        return m_table.ReadBuffer().GetText(m_index);
    const TLeafValue v = Value();
    if (IsDateType(m_def.type))
        return FormatDateTime(m_def.type, std::get<double>(v));
    return ToText(v);
}

std::string TLeafField::AsString(size_t limit) const {
    if (!IsBlob())
        return AsString();
    const TBytes& data = m_table.ReadBuffer().Blob(m_index).Data(limit);
    return std::string(data.begin(), data.end());
}

std::string_view TLeafField::AsStringView() const {
    return m_table.ReadBuffer().TextView(m_index);
}

void TLeafField::SetAsString(std::string_view text) {
    if (IsStringType(m_def.type)) {
        // Straight into the record: the text is cut and padded there, as SetValue would.
        m_table.WriteBuffer(m_index).SetText(m_index, text);
        return;
    }
    SetValue(std::string(text));
}

int64_t TLeafField::AsInteger() const {
    if (IsIntegerType(m_def.type))
        return m_table.ReadBuffer().GetInteger(m_index);
    return ToInteger(Value());
}

void TLeafField::SetAsInteger(int64_t value) {
    if (IsIntegerType(m_def.type)) {
        TRecordBuffer& buf = m_table.WriteBuffer(m_index);
        CheckRange(m_def, value);
        buf.SetInteger(m_index, value);
        return;
    }
    SetValue(value);
}

double TLeafField::AsFloat() const {
    return ToFloat(Value());
}

void TLeafField::SetAsFloat(double value) {
    SetValue(value);
}

bool TLeafField::AsBoolean() const {
    return ToBoolean(Value());
}

void TLeafField::SetAsBoolean(bool value) {
    SetValue(value);
}

TDateTime TLeafField::AsDateTime() const {
    return ToDateTime(Value());
}

void TLeafField::SetAsDateTime(TDateTime value) {
    if (IsDateType(m_def.type) || m_def.type == TFieldType::ftFloat)
        SetValue(value);
    else
        SetValue(FormatDateTime(TFieldType::ftDateTime, value));
}

std::vector<uint8_t> TLeafField::AsBytes() const {
    return AsBytes(kMaxBlobBytes);
}

std::vector<uint8_t> TLeafField::AsBytes(size_t limit) const {
    if (IsBlob())
        return m_table.ReadBuffer().Blob(m_index).Data(limit);
    const std::string text = AsString();
    return std::vector<uint8_t>(text.begin(), text.end());
}

void TLeafField::SetAsBytes(std::vector<uint8_t> bytes) {
    TRecordBuffer& buf = m_table.WriteBuffer(m_index);
    if (IsBlob())
        buf.Blob(m_index).Assign(std::move(bytes));
    else
        SetBufferValue(buf, m_index, m_def, std::string(bytes.begin(), bytes.end()));
}

void TLeafField::LoadFromStream(std::istream& in) {
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    SetAsBytes(std::move(bytes));
}

void TLeafField::SaveToStream(std::ostream& out) const {
    if (IsBlob()) {
        const TBytes& data = m_table.ReadBuffer().Blob(m_index).Data();
        out.write(reinterpret_cast<const char*>(data.data()),
                  static_cast<std::streamsize>(data.size()));
    } else {
        const std::string text = AsString();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
}

void TLeafField::SaveToFile(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        SaveToStream(out);
    if (out)
        out.flush();
    if (!out)
        throw LeafDBException(FormatMessage("Cannot create file %s", path));
}

// ---- TLeafBlobStream ----

TLeafBlobStream::TLeafBlobStream(TLeafTable& table, int field, TBlobStreamMode mode)
    : m_table(table), m_field(field), m_mode(mode) {
    if (mode == TBlobStreamMode::bmWrite) {
        m_table.WriteBuffer(field).Blob(field).Assign({});
    } else if (mode == TBlobStreamMode::bmReadWrite) {
        m_bytes = m_table.WriteBuffer(field).Blob(field).Data();
    } else {
        m_bytes = m_table.ReadBuffer().Blob(field).Data();
    }
}

size_t TLeafBlobStream::Read(void* buffer, size_t len) {
    const size_t n = std::min(len, m_bytes.size() - m_position);
    std::copy_n(m_bytes.data() + m_position, n, static_cast<uint8_t*>(buffer));
    m_position += n;
    return n;
}

void TLeafBlobStream::Write(const void* data, size_t len) {
    if (m_mode == TBlobStreamMode::bmRead)
        throw LeafDBException("Cannot modify a read-only dataset");
    if (m_position + len > m_bytes.size())
        m_bytes.resize(m_position + len);
    std::copy_n(static_cast<const uint8_t*>(data), len, m_bytes.data() + m_position);
    m_position += len;
    m_table.WriteBuffer(m_field).Blob(m_field).Assign(m_bytes);
}

// ---- TLeafTable: binding ----

TLeafTable::TLeafTable() = default;

TLeafTable::~TLeafTable() {
    try {
        Close();
    } catch (const std::exception&) {
        // Closing writes nothing of its own; a failed final flush of the database has
        // nobody to report to here.
    }
}

void TLeafTable::CheckInactive() const {
    if (Active())
        throw LeafDBException("Cannot perform this operation on an open dataset");
}

void TLeafTable::CheckActive() const {
    if (!Active())
        throw LeafDBException("Cannot perform this operation on a closed dataset");
}

void TLeafTable::SetDatabaseName(const std::string& name) {
    CheckInactive();
    m_databaseName = name;
    m_tableName.clear();
    m_indexName.clear();
}

void TLeafTable::SetSessionName(const std::string& name) {
    CheckInactive();
    m_sessionName = name;
}

void TLeafTable::SetMediumType(TLeafDBMediumType type) {
    CheckInactive();
    m_mediumType = type;
    if (TLeafDatabase* db = TLeafSession::Find(m_sessionName).FindDatabase(m_databaseName))
        db->SetMediumType(type);
}

void TLeafTable::SetTableName(const std::string& name) {
    CheckInactive();
    m_tableName = name;
}

void TLeafTable::SetReadOnly(bool readOnly) {
    CheckInactive();
    m_readOnly = readOnly;
}

void TLeafTable::SetIndexName(const std::string& name) {
    if (!Active()) {
        m_indexName = name;
        return;
    }
    FinishBrowsing();
    m_indexName = name;
    ChooseOrder();
    First();
}

// ---- Opening and closing ----

void TLeafTable::Open() {
    if (Active())
        return;
    if (m_databaseName.empty())
        throw LeafDBException("Database name missing");
    TLeafSession& session = TLeafSession::Find(m_sessionName);
    TLeafDatabase& db = session.AcquireDatabase(*this, m_databaseName, m_mediumType);
    m_session = &session;
    m_database = &db;
    try {
        OpenTable();
    } catch (...) {
        m_database = nullptr;
        session.ReleaseDatabase(*this, db);
        throw;
    }
}

void TLeafTable::OpenTable() {
    TLeafTableIO* store = m_database->TableStore(m_tableName);
    if (!store)
        throw LeafDBException(FormatMessage("Table '%s' not found", m_tableName));
    store->OpenTable();
    m_store = store;
    try {
        const TLeafFieldDefs& defs = store->FieldDefs();
        for (size_t i = 0; i < defs.size(); ++i)
            m_fields.push_back(std::make_unique<TLeafField>(*this, static_cast<int>(i), defs[i]));
        m_record = std::make_unique<TRecordBuffer>(defs);
        m_edit = std::make_unique<TRecordBuffer>(defs);
        m_scratch = std::make_unique<TRecordBuffer>(defs);
        m_changed.assign(defs.size(), false);
        for (const TLeafIndexDef& def : store->IndexDefs()) {
            TLeafIndexInfo info;
            info.name = def.name;
            info.options = def.options;
            for (size_t k = 0; k < def.fields.size(); ++k)
                info.fields += (k ? "," : "") + defs.at(def.fields[k]).name;
            m_indexInfos.push_back(std::move(info));
        }
        ChooseOrder();
    } catch (...) {
        CloseTable();
        throw;
    }
    m_state = TDataSetState::dsBrowse;
    First();
}

void TLeafTable::CloseTable() {
    if (m_store)
        m_store->CloseTable();
    m_store = nullptr;
    m_state = TDataSetState::dsInactive;
    m_fields.clear();
    m_indexInfos.clear();
    TSpareLists<TOrderEntry>::Keep(m_order);
    m_indexNumber = -1;
    m_position = -1;
    m_bof = m_eof = true;
    m_record.reset();
    m_edit.reset();
    m_scratch.reset();
    m_changed.clear();
    m_recordRead = false;
}

void TLeafTable::Close() {
    if (!m_database) {
        CloseTable();
        return;
    }
    CloseTable();
    TLeafDatabase* db = m_database;
    m_database = nullptr;
    m_session->ReleaseDatabase(*this, *db);
}

void TLeafTable::DatabaseClosing() {
    CloseTable();
    m_database = nullptr;
}

void TLeafTable::ChooseOrder() {
    int index = m_indexName.empty() ? -1 : m_store->IndexNumber(m_indexName);
    if (index < 0 && !m_naturalOrder) {
        const TLeafIndexDefs& defs = m_store->IndexDefs();
        for (size_t k = 0; k < defs.size() && index < 0; ++k)
            if (defs[k].options & tiPrimary)
                index = static_cast<int>(k);
    }
    m_indexNumber = index;
    CopyList(m_order, m_store->GetOrderList(index + 1));
    SetPosition(m_order.empty() ? -1 : 0);
}

void TLeafTable::Refresh() {
    CheckActive();
    FinishBrowsing();
    const int32_t current = m_position >= 0 ? m_order[m_position].recordNumber : -1;
    CopyList(m_order, m_store->GetOrderList(m_indexNumber + 1));
    const int found = current >= 0 ? FindRecord(current) : -1;
    if (found >= 0)
        SetPosition(found);
    else
        SetPosition(m_order.empty() ? -1
                                    : std::min<int>(std::max(m_position, 0),
                                                    static_cast<int>(m_order.size()) - 1));
    m_bof = m_eof = m_order.empty();
}

// ---- Moving ----

void TLeafTable::SetPosition(int position) {
    m_position = position;
    m_recordRead = false;
}

int TLeafTable::FindRecord(int32_t recordNumber) const {
    for (size_t i = 0; i < m_order.size(); ++i)
        if (m_order[i].recordNumber == recordNumber)
            return static_cast<int>(i);
    return -1;
}

int TLeafTable::StorePosition(int32_t recordNumber) const {
    const TOrderList& natural = m_store->GetOrderList(0);
    // Browsing the natural order in step with the store is the common case.
    if (m_position >= 0 && static_cast<size_t>(m_position) < natural.size() &&
        natural[m_position].recordNumber == recordNumber)
        return m_position;
    const auto it =
        std::lower_bound(natural.begin(), natural.end(), recordNumber,
                         [](const TOrderEntry& e, int32_t r) { return e.recordNumber < r; });
    if (it == natural.end() || it->recordNumber != recordNumber)
        return -1;
    return static_cast<int>(it - natural.begin());
}

void TLeafTable::First() {
    CheckActive();
    FinishBrowsing();
    if (BeforeScroll)
        BeforeScroll(*this);
    SetPosition(m_order.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_order.empty();
    if (AfterScroll)
        AfterScroll(*this);
}

void TLeafTable::Last() {
    CheckActive();
    FinishBrowsing();
    if (BeforeScroll)
        BeforeScroll(*this);
    SetPosition(static_cast<int>(m_order.size()) - 1);
    m_eof = true;
    m_bof = m_order.empty();
    if (AfterScroll)
        AfterScroll(*this);
}

void TLeafTable::Next() {
    CheckActive();
    if (m_state != TDataSetState::dsBrowse)
        FinishBrowsing();
    if (BeforeScroll)
        BeforeScroll(*this);
    if (m_position + 1 < static_cast<int>(m_order.size())) {
        SetPosition(m_position + 1);
        m_bof = m_eof = false;
    } else {
        m_eof = true;
    }
    if (AfterScroll)
        AfterScroll(*this);
}

void TLeafTable::Prior() {
    CheckActive();
    FinishBrowsing();
    if (BeforeScroll)
        BeforeScroll(*this);
    if (m_position > 0) {
        SetPosition(m_position - 1);
        m_bof = m_eof = false;
    } else {
        m_bof = true;
    }
    if (AfterScroll)
        AfterScroll(*this);
}

bool TLeafTable::Eof() const {
    return !Active() || m_eof;
}

bool TLeafTable::Bof() const {
    return !Active() || m_bof;
}

int TLeafTable::RecordCount() const {
    CheckActive();
    return static_cast<int>(m_order.size());
}

int TLeafTable::RecNo() const {
    CheckActive();
    return m_order.empty() ? 0 : m_position + 1;
}

void TLeafTable::SetRecNo(int recNo) {
    CheckActive();
    if (recNo < 1 || recNo > static_cast<int>(m_order.size()) || recNo == m_position + 1)
        return;
    FinishBrowsing();
    if (BeforeScroll)
        BeforeScroll(*this);
    SetPosition(recNo - 1);
    m_bof = m_eof = false;
    if (AfterScroll)
        AfterScroll(*this);
}

TLeafTable::TBookmark TLeafTable::GetBookmark() const {
    CheckActive();
    if (m_position < 0 || m_position >= static_cast<int>(m_order.size()))
        throw LeafDBException("No records");
    return m_order[m_position].recordNumber;
}

void TLeafTable::GotoBookmark(TBookmark bookmark) {
    CheckActive();
    FinishBrowsing();
    const int found = FindRecord(bookmark);
    if (found < 0)
        throw LeafDBException("Bookmark not found");
    if (BeforeScroll)
        BeforeScroll(*this);
    SetPosition(found);
    m_bof = m_eof = false;
    if (AfterScroll)
        AfterScroll(*this);
}

// ---- Fields ----

TLeafField* TLeafTable::FindField(std::string_view name) {
    for (const auto& f : m_fields)
        if (f->FieldName() == name)
            return f.get();
    for (const auto& f : m_fields)
        if (SameNameLocale(f->FieldName(), name))
            return f.get();
    return nullptr;
}

TLeafField& TLeafTable::FieldByName(std::string_view name) {
    CheckActive();
    TLeafField* field = FindField(name);
    if (!field)
        throw LeafDBException(FormatMessage("Field '%s' not found", std::string(name)));
    return *field;
}

TRecordBuffer& TLeafTable::ReadBuffer() {
    CheckActive();
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        return *m_edit;
    if (m_recordRead)
        return *m_record;
    if (m_order.empty()) {
        m_record->Clear();
    } else {
        if (m_position < 0 || m_position >= static_cast<int>(m_order.size()))
            throw LeafDBException("No records");
        const int position = StorePosition(m_order[m_position].recordNumber);
        if (position < 0)
            throw LeafDBException("Record not found");
        m_store->ReadRecord(m_record->Items(), 0, position);
    }
    m_recordRead = true;
    return *m_record;
}

TRecordBuffer& TLeafTable::WriteBuffer(int field) {
    CheckActive();
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        throw LeafDBException("Dataset not in edit or insert mode");
    m_changed.at(field) = true;
    return *m_edit;
}

// ---- Changing ----

void TLeafTable::CheckCanModify() const {
    CheckActive();
    if (m_readOnly || !m_database || m_database->RefusesChanges())
        throw LeafDBException("Cannot modify a read-only dataset");
}

void TLeafTable::FinishBrowsing() {
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    if (std::find(m_changed.begin(), m_changed.end(), true) != m_changed.end())
        Post();
    else
        Cancel();
}

void TLeafTable::InitNewRecord() {
    m_edit->Clear();
    std::fill(m_changed.begin(), m_changed.end(), false);
    // The clock (a time zone conversion) is read only for a table with a field that takes it.
    bool clockRead = false;
    int64_t today = 0;
    int64_t timeOfDay = 0;
    const auto readClock = [&] {
        if (clockRead)
            return;
        clockRead = true;
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        today = DayNumber({local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                           static_cast<unsigned>(local.tm_mday)});
        timeOfDay =
            (local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59)) * 1000LL;
    };
    for (int f = 0; f < FieldCount(); ++f) {
        switch (m_fields[f]->DataType()) {
        case TFieldType::ftDate:
            readClock();
            m_edit->SetInteger(f, today);
            break;
        case TFieldType::ftTime:
            readClock();
            m_edit->SetInteger(f, timeOfDay);
            break;
        case TFieldType::ftDateTime:
            m_edit->SetFloat(f, static_cast<double>(kDateTimeEpochDay * kMsPerDay));
            break;
        default:
            break;
        }
    }
}

void TLeafTable::Append() {
    CheckCanModify();
    FinishBrowsing();
    InitNewRecord();
    m_insertAppend = true;
    m_editRecord = -1;
    m_state = TDataSetState::dsInsert;
}

void TLeafTable::Insert() {
    CheckCanModify();
    FinishBrowsing();
    InitNewRecord();
    m_insertAppend = false;
    // Under the natural order the cursor returns to the record it stood on.
    m_editRecord = m_position >= 0 && m_position < static_cast<int>(m_order.size())
                       ? m_order[m_position].recordNumber
                       : -1;
    m_state = TDataSetState::dsInsert;
}

void TLeafTable::Edit() {
    CheckCanModify();
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        return;
    if (m_order.empty()) {
        Insert();
        return;
    }
    if (m_position < 0 || m_position >= static_cast<int>(m_order.size()))
        throw LeafDBException("No records");
    const int32_t record = m_order[m_position].recordNumber;
    const int position = StorePosition(record);
    if (position < 0)
        throw LeafDBException("Record not found");
    m_store->ReadRecord(m_edit->Items(), 0, position);
    std::fill(m_changed.begin(), m_changed.end(), false);
    m_editRecord = record;
    m_state = TDataSetState::dsEdit;
}

void TLeafTable::Cancel() {
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    m_state = TDataSetState::dsBrowse;
    std::fill(m_changed.begin(), m_changed.end(), false);
}

void TLeafTable::Post() {
    CheckActive();
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        throw LeafDBException("Dataset not in edit or insert mode");
    CheckCanModify();
    TFieldBuffers& items = m_edit->Items();
    // Where the store moves the record in this cursor's order (-1: not told).
    int oldPosition = -1, newPosition = -1;
    bool told = false;
    // Under the natural order the cursor follows the store's list 0 without being told.
    TOrderNotify notify;
    if (m_indexNumber >= 0)
        notify = [&](int index, int from, int to) {
            if (index == m_indexNumber) {
                told = true;
                oldPosition = from;
                newPosition = to;
            }
        };

    if (m_state == TDataSetState::dsInsert) {
        m_store->AppendRecord(items, false, notify);
        const TOrderEntry entry = m_store->GetOrderList(0).back();
        int at = static_cast<int>(m_order.size());
        if (m_indexNumber >= 0 && told)
            at = std::clamp(newPosition, 0, static_cast<int>(m_order.size()));
        RoomForOneMore(m_order);
        m_order.insert(m_order.begin() + at, entry);
        m_state = TDataSetState::dsBrowse;
        int stay = at;
        if (!m_insertAppend && m_indexNumber < 0 && m_editRecord >= 0)
            stay = std::max(FindRecord(m_editRecord), 0);
        SetPosition(stay);
    } else {
        const int position = StorePosition(m_editRecord);
        if (position < 0)
            throw LeafDBException("Record not found");
        // Unchanged blobs are neither loaded nor rewritten.
        for (size_t f = 0; f < items.size(); ++f)
            if (items[f].blob)
                items[f].active = m_changed[f];
        try {
            m_store->UpdateRecord(position, items, false, notify);
        } catch (...) {
            for (TFieldBufferItem& item : items)
                item.active = true;
            throw;
        }
        for (TFieldBufferItem& item : items)
            item.active = true;
        int at = FindRecord(m_editRecord);
        if (told && at >= 0) {
            const TOrderEntry entry = m_order[at];
            m_order.erase(m_order.begin() + at);
            const int target = newPosition > oldPosition ? newPosition - 1 : newPosition;
            at = std::clamp(target, 0, static_cast<int>(m_order.size()));
            m_order.insert(m_order.begin() + at, entry);
        }
        m_state = TDataSetState::dsBrowse;
        SetPosition(at >= 0 ? at : std::min(m_position, static_cast<int>(m_order.size()) - 1));
    }
    std::fill(m_changed.begin(), m_changed.end(), false);
    m_bof = m_eof = false;
    if (m_database)
        m_database->AfterChange();
}

void TLeafTable::Delete() {
    CheckCanModify();
    if (m_state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (m_order.empty())
        throw LeafDBException("Cannot perform this operation on an empty dataset");
    if (m_position < 0 || m_position >= static_cast<int>(m_order.size()))
        throw LeafDBException("No records");
    const int32_t record = m_order[m_position].recordNumber;
    const int position = StorePosition(record);
    if (position < 0)
        throw LeafDBException("Record not found");
    m_state = TDataSetState::dsBrowse;
    m_store->DeleteRecord(position, false);
    m_order.erase(m_order.begin() + m_position);
    SetPosition(std::min(m_position, static_cast<int>(m_order.size()) - 1));
    m_bof = m_eof = m_order.empty();
    m_database->AfterChange();
}

// ---- Searching ----

std::vector<int> TLeafTable::KeyFieldNumbers(const std::string& names) {
    std::vector<int> numbers;
    for (const std::string& name : SplitNames(names))
        numbers.push_back(FieldByName(name).Index());
    return numbers;
}

std::optional<int> TLeafTable::Search(const std::string& keyFields,
                                      const std::vector<TLeafValue>& values,
                                      TLocateOptions options) {
    CheckActive();
    FinishBrowsing();
    const std::vector<int> fields = KeyFieldNumbers(keyFields);
    if (values.size() != fields.size())
        throw LeafDBException("Key values do not match key fields '" + keyFields + "'");
    m_scratch->Clear();
    for (size_t i = 0; i < fields.size(); ++i)
        SetBufferValue(*m_scratch, fields[i], m_fields[fields[i]]->Def(), values[i]);
    return m_store->Locate(fields, m_scratch->Items(), (options & loCaseInsensitive) != 0,
                           (options & loPartialKey) != 0, m_order);
}

bool TLeafTable::Locate(const std::string& keyFields, const std::vector<TLeafValue>& values,
                        TLocateOptions options) {
    CheckActive();
    FinishBrowsing();
    if (BeforeScroll)
        BeforeScroll(*this);
    const std::optional<int> found = Search(keyFields, values, options);
    if (!found)
        return false;
    SetPosition(*found);
    m_bof = m_eof = false;
    if (AfterScroll)
        AfterScroll(*this);
    return true;
}

std::vector<TLeafValue> TLeafTable::Lookup(const std::string& keyFields,
                                           const std::vector<TLeafValue>& values,
                                           const std::string& resultFields) {
    const std::vector<int> results = KeyFieldNumbers(resultFields);
    const std::optional<int> found = Search(keyFields, values, 0);
    if (!found)
        return {};
    const int position = StorePosition(m_order[*found].recordNumber);
    if (position < 0)
        return {};
    TRecordBuffer record(m_store->FieldDefs());
    m_store->ReadRecord(record.Items(), 0, position);
    std::vector<TLeafValue> out;
    for (const int f : results)
        out.push_back(GetBufferValue(record, f, m_fields[f]->Def()));
    return out;
}

std::unique_ptr<TLeafBlobStream> TLeafTable::CreateBlobStream(TLeafField& field,
                                                              TBlobStreamMode mode) {
    CheckActive();
    if (!field.IsBlob())
        throw LeafDBException(FormatMessage("Field '%s' is not a blob field", field.FieldName()));
    return std::make_unique<TLeafBlobStream>(*this, field.Index(), mode);
}

} // namespace folivo::leafdb
