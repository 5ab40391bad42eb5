#include "album/album_file.h"

#include "album/album_pack.h"

#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"
#include "leafdb/memory_registry.h"
#include "leafdb/text_compare.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>

namespace folivo::album {

using folivo::leafdb::TFieldType;
using folivo::leafdb::TLeafDatabase;
using folivo::leafdb::TLeafFieldDef;
using folivo::leafdb::TLeafFieldDefs;
using folivo::leafdb::TLeafTable;

namespace {

TLeafFieldDef Field(const char* name, TFieldType type, int size = 0) {
    TLeafFieldDef def;
    folivo::leafdb::MakeFieldItem(name, type, size, def);
    return def;
}

std::string Std(const QString& text) {
    return text.toStdString();
}

QString FromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The UTF-8 bytes of text into out, whose buffer is reused from call to call. Plain ASCII
// (every property name, numbers, most values) is copied as it is; other text goes through
// Qt's converter. True when the text was plain ASCII.
bool Utf8Into(const QString& text, std::string& out) {
    const qsizetype n = text.size();
    const QChar* in = text.constData();
    out.resize(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i].unicode();
        if (c >= 0x80) {
            const QByteArray bytes = text.toUtf8();
            out.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
            return false;
        }
        out[static_cast<size_t>(i)] = static_cast<char>(c);
    }
    return true;
}

// Calls piece(bytes) for each piece of at most maxBytes bytes of a UTF-8 text, cut on
// character boundaries; the whole text (even empty) when it fits or maxBytes cannot hold
// every character.
template <typename F> void ForEachPiece(std::string_view bytes, int maxBytes, F&& piece) {
    const auto size = bytes.size();
    if (maxBytes <= 3 || size <= static_cast<size_t>(maxBytes)) {
        piece(bytes);
        return;
    }
    size_t start = 0;
    while (start < size) {
        const size_t limit = std::min(start + static_cast<size_t>(maxBytes), size);
        size_t end = limit;
        // Step back over continuation bytes (10xxxxxx): never cut inside a character.
        while (end < size && end > start &&
               (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) {
            --end;
        }
        if (end == start) {
            end = limit; // no character starts in the window: not UTF-8, cut where it fits
        }
        piece(bytes.substr(start, end - start));
        start = end;
    }
}

// The text of a field; a blob field (a foreign file's) is read no further than limit bytes.
std::string TextOf(folivo::leafdb::TLeafField& field, int limit) {
    return field.IsBlob() ? field.AsString(static_cast<size_t>(std::max(limit, 0)))
                          : field.AsString();
}

// The stored text of a field without a copy when it is a string field (scratch unused),
// else its text form in scratch (a blob read no further than limit bytes).
std::string_view StoredText(folivo::leafdb::TLeafField& field, std::string& scratch, int limit) {
    if (folivo::leafdb::IsStringType(field.DataType())) {
        return field.AsStringView();
    }
    scratch = TextOf(field, limit);
    return scratch;
}

// An id or count: the integer field of an album, or the number a foreign file keeps as text.
int64_t FieldInteger(folivo::leafdb::TLeafField& field) {
    constexpr int kNumberBytes = 32;
    if (field.IsBlob()) {
        return ParseRowInteger(FromStd(field.AsString(kNumberBytes)));
    }
    return field.AsInteger();
}

// Puts the cursor on the row numbered recNo, also from the end-of-table state.
void MoveTo(TLeafTable& cursor, int recNo) {
    if (cursor.Eof() || cursor.Bof()) {
        cursor.First();
    }
    cursor.SetRecNo(recNo);
}

// Calls row(recNo) on every row in the cursor's order, then puts the cursor back where it
// stood (at the end of the table again when it was there).
template <typename F> void ForEachRow(TLeafTable& cursor, F&& row) {
    const int before = cursor.RecNo();
    const bool atEnd = cursor.Eof();
    for (cursor.First(); !cursor.Eof(); cursor.Next()) {
        row(cursor.RecNo());
    }
    if (before > 0) {
        cursor.First();
        cursor.SetRecNo(before);
        if (atEnd) {
            cursor.Next();
        }
    }
}

// The size of a string field as the open table defines it (an album written by another
// program may use other sizes); the schema's size when it is not a string field.
int StringSize(folivo::leafdb::TLeafField& field, int fallback) {
    return field.DataType() == TFieldType::ftString && field.Size() > 0 ? field.Size() : fallback;
}

std::wstring Folded(std::string_view text) {
    return folivo::leafdb::FoldedText(text);
}

} // namespace

TLeafFieldDefs InfoFieldDefs() {
    return {Field("NAME", TFieldType::ftString, kInfoNameSize),
            Field("VALUE", TFieldType::ftString, kInfoValueSize)};
}

TLeafFieldDefs PageFieldDefs() {
    return {Field("PAGEID", TFieldType::ftInteger),
            Field("NAME", TFieldType::ftString, kPageNameSize),
            Field("BACKGROUND", TFieldType::ftString, kPageBackgroundSize),
            Field("ITEMCOUNT", TFieldType::ftInteger)};
}

TLeafFieldDefs ItemFieldDefs() {
    return {Field("PAGEID", TFieldType::ftInteger), Field("ITEMID", TFieldType::ftInteger),
            Field("PROPNAME", TFieldType::ftString, kPropNameSize),
            Field("PROPVALUE", TFieldType::ftString, kPropValueSize)};
}

TLeafFieldDefs PackFieldDefs() {
    return {Field(kPackNameField, TFieldType::ftString, kPackNameSize),
            Field(kPackValueField, TFieldType::ftBlob)};
}

folivo::leafdb::TCreateOptions AlbumCreateOptions() {
    folivo::leafdb::TCreateOptions options;
    options.compress = true;
    options.compressionLevel = 0;
    options.compressionName = "ZLIB";
    options.encrypt = false;
    options.encryptionName = "Gost";
    options.password.clear();
    options.crcCheck = false;
    return options;
}

void CreateAlbumTables(TLeafDatabase& database) {
    database.CreateTable(kInfoTable, InfoFieldDefs());
    database.CreateTable(kPageTable, PageFieldDefs());
    database.CreateTable(kItemTable, ItemFieldDefs());
}

QString AlbumFolder(const std::string& databaseName) {
    if (folivo::leafdb::IsMemoryDatabaseName(databaseName)) {
        return QStringLiteral(":");
    }
    const QString name = FromStd(databaseName);
    const qsizetype cut =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.left(cut + 1);
}

void OpenTableOf(TLeafTable& cursor, const TLeafDatabase& database, const char* tableName) {
    cursor.SetSessionName(database.SessionName());
    cursor.SetMediumType(database.MediumType());
    cursor.SetDatabaseName(database.DatabaseName());
    cursor.SetTableName(tableName);
    cursor.Open();
}

int ParseRowInteger(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok) {
        throw RowFormatException("'" + text.toStdString() + "' is not a valid integer value");
    }
    return value;
}

QStringList SplitForField(const QString& value, int maxBytes) {
    const QByteArray bytes = value.toUtf8();
    if (maxBytes <= 3 || bytes.size() <= maxBytes) {
        return {value};
    }
    QStringList pieces;
    ForEachPiece(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), maxBytes,
                 [&](std::string_view piece) {
                     pieces << QString::fromUtf8(piece.data(), qsizetype(piece.size()));
                 });
    return pieces;
}

bool PieceMayContinue(const QString& piece, int maxBytes) {
    // A cut piece lost at most the three leading bytes of a four-byte character.
    return maxBytes > 3 && piece.toUtf8().size() > maxBytes - 4;
}

QString ContinuationName(const QString& name, int n) {
    return name + QLatin1Char('#') + QString::number(n);
}

// ---- ITEM -------------------------------------------------------------------------------

TItemRows::TItemRows(TLeafTable& cursor, QString albumFolder)
    : m_cursor(cursor), m_folder(std::move(albumFolder)), m_pageId(&cursor.FieldByName("PAGEID")),
      m_itemId(&cursor.FieldByName("ITEMID")), m_propName(&cursor.FieldByName("PROPNAME")),
      m_propValue(&cursor.FieldByName("PROPVALUE")),
      m_valueSize(StringSize(*m_propValue, kPropValueSize)) {}

bool TItemRows::NameBytes(const QString& name) {
    // A property name is looked at several times in a row (the next row, then the one
    // located): it is converted once.
    if (name != m_name) {
        m_name = name;
        m_nameAscii = Utf8Into(name, m_nameBytes);
    }
    return m_nameAscii;
}

bool TItemRows::CurrentIs(int pageId, int itemId, const QString& name) {
    if (m_cursor.Eof() && m_cursor.Bof()) {
        return false; // empty table
    }
    if (FieldInteger(*m_pageId) != pageId || FieldInteger(*m_itemId) != itemId) {
        return false;
    }
    const std::string_view stored =
        StoredText(*m_propName, m_scratch, StringSize(*m_propName, kPropNameSize));
    // An ASCII name equals the stored text exactly when their bytes do (stored bytes that are
    // not ASCII never decode to ASCII); any other name is compared decoded.
    if (NameBytes(name)) {
        return stored == m_nameBytes;
    }
    return QString::fromUtf8(stored.data(), qsizetype(stored.size())) == name;
}

int TItemRows::NameId(std::string_view name, bool add) {
    const auto known = m_nameIds.find(name);
    if (known != m_nameIds.end()) {
        return known->second;
    }
    const std::wstring folded = Folded(name);
    auto id = m_foldedIds.find(folded);
    if (id == m_foldedIds.end()) {
        if (!add) {
            return -1; // not cached: rows written later may bring the name
        }
        id = m_foldedIds.emplace(folded, int(m_foldedIds.size())).first;
    }
    m_nameIds.emplace(std::string(name), id->second);
    return id->second;
}

bool TItemRows::Locate(int pageId, int itemId, const QString& name) {
    if (!m_rows) {
        m_rows.emplace();
        const int nameSize = StringSize(*m_propName, kPropNameSize);
        ForEachRow(m_cursor, [&](int recNo) {
            const std::string_view stored = StoredText(*m_propName, m_scratch, nameSize);
            m_rows->Add(
                TRowKey{FieldInteger(*m_pageId), FieldInteger(*m_itemId), NameId(stored, true)},
                recNo);
        });
        m_rows->Sort();
    }
    NameBytes(name);
    const int nameId = NameId(m_nameBytes, false);
    if (nameId < 0) {
        return false;
    }
    const std::optional<int> row = m_rows->Find(TRowKey{pageId, itemId, nameId});
    if (!row) {
        return false;
    }
    MoveTo(m_cursor, *row);
    return true;
}

std::string_view TItemRows::StoredValue() {
    return StoredText(*m_propValue, m_scratch, m_valueSize);
}

bool TItemRows::FindProperty(int pageId, int itemId, const QString& name) {
    const int before = m_cursor.RecNo();
    m_cursor.Next();
    if (!m_cursor.Eof() && CurrentIs(pageId, itemId, name)) {
        return true;
    }
    if (Locate(pageId, itemId, name)) {
        return true;
    }
    if (before > 0 && m_cursor.RecNo() != before) {
        m_cursor.SetRecNo(before);
    }
    return false;
}

QString TItemRows::Value() {
    const std::string_view stored = StoredValue();
    return QString::fromUtf8(stored.data(), qsizetype(stored.size()));
}

bool TItemRows::CurrentPieceIsWhole(std::string_view stored) const {
    // Decoding and encoding again at most triples a length (an invalid byte becomes a
    // three-byte replacement character), so a piece this short was never cut.
    return m_valueSize <= 3 || 3 * stored.size() <= static_cast<size_t>(m_valueSize - 4);
}

QString TItemRows::JoinPieces(int pageId, int itemId, const QString& name) {
    QString value = Value();
    QString piece = value;
    for (int n = 1; !CurrentPieceIsWhole(StoredValue()) && PieceMayContinue(piece, m_valueSize);
         ++n) {
        if (!FindProperty(pageId, itemId, ContinuationName(name, n))) {
            break;
        }
        piece = Value();
        value += piece;
    }
    return value;
}

std::optional<QString> TItemRows::ReadText(int pageId, int itemId, const QString& name) {
    if (!FindProperty(pageId, itemId, name)) {
        return std::nullopt;
    }
    return JoinPieces(pageId, itemId, name);
}

std::optional<int> TItemRows::ReadInteger(int pageId, int itemId, const QString& name) {
    if (!FindProperty(pageId, itemId, name)) {
        return std::nullopt;
    }
    const std::string_view stored = StoredValue();
    // "-" and one to nine digits: what the text parser makes of it is plain.
    const size_t sign = !stored.empty() && stored[0] == '-' ? 1 : 0;
    const size_t digits = stored.size() - sign;
    if (digits >= 1 && digits <= 9 && CurrentPieceIsWhole(stored) &&
        std::all_of(stored.begin() + static_cast<std::ptrdiff_t>(sign), stored.end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
        int value = 0;
        for (size_t i = sign; i < stored.size(); ++i) {
            value = value * 10 + (stored[i] - '0');
        }
        return sign ? -value : value;
    }
    return ParseRowInteger(JoinPieces(pageId, itemId, name));
}

std::optional<bool> TItemRows::ReadEquals(int pageId, int itemId, const QString& name,
                                          std::string_view text) {
    if (!FindProperty(pageId, itemId, name)) {
        return std::nullopt;
    }
    const std::string_view stored = StoredValue();
    // Stored bytes that are not ASCII never decode to ASCII text.
    if (CurrentPieceIsWhole(stored)) {
        return stored == text;
    }
    return JoinPieces(pageId, itemId, name) ==
           QLatin1StringView(text.data(), qsizetype(text.size()));
}

void TItemRows::Write(int pageId, int itemId, const QString& name, const QString& value) {
    Utf8Into(value, m_valueBytes);
    WriteBytes(pageId, itemId, name, m_valueBytes);
}

void TItemRows::WriteInteger(int pageId, int itemId, const QString& name, int value) {
    char text[16];
    const auto end = std::to_chars(std::begin(text), std::end(text), value).ptr;
    WriteBytes(pageId, itemId, name, std::string_view(text, static_cast<size_t>(end - text)));
}

void TItemRows::WriteBytes(int pageId, int itemId, const QString& name, std::string_view value) {
    m_rows.reset();
    int n = 0;
    ForEachPiece(value, m_valueSize, [&](std::string_view piece) {
        m_cursor.Append();
        m_pageId->SetAsInteger(pageId);
        m_itemId->SetAsInteger(itemId);
        if (n == 0) {
            NameBytes(name);
            m_propName->SetAsString(m_nameBytes);
        } else {
            std::string continuation;
            Utf8Into(ContinuationName(name, n), continuation);
            m_propName->SetAsString(continuation);
        }
        m_propValue->SetAsString(piece);
        m_cursor.Post();
        ++n;
    });
}

// ---- PAGE -------------------------------------------------------------------------------

TPageRows::TPageRows(TLeafTable& cursor)
    : m_cursor(cursor), m_pageIdField(&cursor.FieldByName("PAGEID")),
      m_name(&cursor.FieldByName("NAME")), m_background(&cursor.FieldByName("BACKGROUND")),
      m_itemCount(&cursor.FieldByName("ITEMCOUNT")) {}

std::optional<TPageRows::TPageRow> TPageRows::Read(int pageId) {
    // Pages were written in order, so the cursor nearly always stands on the row already.
    const bool here = !m_cursor.Eof() && FieldInteger(*m_pageIdField) == pageId;
    if (!here) {
        if (!m_rows) {
            m_rows.emplace();
            ForEachRow(m_cursor,
                       [&](int recNo) { m_rows->Add(FieldInteger(*m_pageIdField), recNo); });
            m_rows->Sort();
        }
        const std::optional<int> found = m_rows->Find(pageId);
        if (!found) {
            return std::nullopt;
        }
        MoveTo(m_cursor, *found);
    }
    TPageRow row;
    row.Name = FromStd(TextOf(*m_name, StringSize(*m_name, kPageNameSize)));
    row.Background = FromStd(TextOf(*m_background, StringSize(*m_background, kPageBackgroundSize)));
    const int64_t count = FieldInteger(*m_itemCount);
    row.ItemCount = count < 0 ? 0 : count > INT32_MAX ? INT32_MAX : int(count);
    m_cursor.Next();
    return row;
}

void TPageRows::Write(int pageId, const TPageRow& row) {
    m_rows.reset();
    m_cursor.Append();
    m_pageIdField->SetAsInteger(pageId);
    m_name->SetAsString(Std(row.Name));
    m_background->SetAsString(Std(row.Background));
    m_itemCount->SetAsInteger(row.ItemCount);
    m_cursor.Post();
}

// ---- INFO -------------------------------------------------------------------------------

TInfoRows::TInfoRows(TLeafTable& cursor)
    : m_cursor(cursor), m_name(&cursor.FieldByName("NAME")), m_value(&cursor.FieldByName("VALUE")),
      m_valueSize(StringSize(*m_value, kInfoValueSize)) {}

bool TInfoRows::LocateKey(const QString& key) {
    if (!m_rows) {
        m_rows.emplace();
        const int nameSize = StringSize(*m_name, kInfoNameSize);
        ForEachRow(m_cursor,
                   [&](int recNo) { m_rows->emplace(Folded(TextOf(*m_name, nameSize)), recNo); });
    }
    const auto row = m_rows->find(Folded(Std(key)));
    if (row == m_rows->end()) {
        return false;
    }
    MoveTo(m_cursor, row->second);
    return true;
}

std::optional<QString> TInfoRows::Read(const QString& key) {
    if (!LocateKey(key)) {
        return std::nullopt;
    }
    QString value = FromStd(TextOf(*m_value, m_valueSize));
    QString piece = value;
    for (int n = 1; PieceMayContinue(piece, m_valueSize); ++n) {
        if (!LocateKey(ContinuationName(key, n))) {
            break;
        }
        piece = FromStd(TextOf(*m_value, m_valueSize));
        value += piece;
    }
    return value;
}

void TInfoRows::Write(const QString& key, const QString& value) {
    const QStringList pieces = SplitForField(value, m_valueSize);
    for (int n = 0; n < pieces.size(); ++n) {
        const QString name = n == 0 ? key : ContinuationName(key, n);
        if (LocateKey(name)) {
            m_cursor.Edit();
        } else {
            m_cursor.Append();
            m_name->SetAsString(Std(name));
        }
        m_rows.reset();
        m_value->SetAsString(Std(pieces[n]));
        m_cursor.Post();
    }
    for (int n = int(pieces.size()); LocateKey(ContinuationName(key, n)); ++n) {
        m_rows.reset();
        m_cursor.Delete();
    }
}

std::optional<bool> ParseInfoBoolean(const QString& text) {
    bool ok = false;
    const qlonglong number = text.trimmed().toLongLong(&ok, 10);
    if (ok) {
        return number != 0;
    }
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    return std::nullopt;
}

} // namespace folivo::album
