#include "album/album_file.h"

#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"
#include "leafdb/memory_registry.h"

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
using folivo::leafdb::TLeafValue;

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

// The stored text of a field without a copy when it is a string field (scratch unused),
// else its text form in scratch.
std::string_view StoredText(folivo::leafdb::TLeafField& field, std::string& scratch) {
    if (folivo::leafdb::IsStringType(field.DataType())) {
        return field.AsStringView();
    }
    scratch = field.AsString();
    return scratch;
}

// The size of a string field as the open table defines it (an album written by another
// program may use other sizes); the schema's size when it is not a string field.
int StringSize(folivo::leafdb::TLeafField& field, int fallback) {
    return field.DataType() == TFieldType::ftString && field.Size() > 0 ? field.Size() : fallback;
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
        throw TRowFormatError("'" + text.toStdString() + "' is not a valid integer value");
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
    if (m_pageId->AsInteger() != pageId || m_itemId->AsInteger() != itemId) {
        return false;
    }
    const std::string_view stored = StoredText(*m_propName, m_scratch);
    // An ASCII name equals the stored text exactly when their bytes do (stored bytes that are
    // not ASCII never decode to ASCII); any other name is compared decoded.
    if (NameBytes(name)) {
        return stored == m_nameBytes;
    }
    return QString::fromUtf8(stored.data(), qsizetype(stored.size())) == name;
}

bool TItemRows::Locate(int pageId, int itemId, const QString& name) {
    return m_cursor.Locate(
        "PAGEID;ITEMID;PROPNAME",
        {TLeafValue(int64_t(pageId)), TLeafValue(int64_t(itemId)), TLeafValue(Std(name))},
        folivo::leafdb::loCaseInsensitive);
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
    const std::string_view stored = StoredText(*m_propValue, m_scratch);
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
    for (int n = 1; !CurrentPieceIsWhole(StoredText(*m_propValue, m_scratch)) &&
                    PieceMayContinue(piece, m_valueSize);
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
    const std::string_view stored = StoredText(*m_propValue, m_scratch);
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
    const std::string_view stored = StoredText(*m_propValue, m_scratch);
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
    const bool here = !m_cursor.Eof() && m_pageIdField->AsInteger() == pageId;
    if (!here && !m_cursor.Locate("PAGEID", {TLeafValue(int64_t(pageId))}, 0)) {
        return std::nullopt;
    }
    TPageRow row;
    row.Name = FromStd(m_name->AsString());
    row.Background = FromStd(m_background->AsString());
    const int64_t count = m_itemCount->AsInteger();
    row.ItemCount = count < 0 ? 0 : count > INT32_MAX ? INT32_MAX : int(count);
    m_cursor.Next();
    return row;
}

void TPageRows::Write(int pageId, const TPageRow& row) {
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
    return m_cursor.Locate("NAME", {TLeafValue(Std(key))}, folivo::leafdb::loCaseInsensitive);
}

std::optional<QString> TInfoRows::Read(const QString& key) {
    if (!LocateKey(key)) {
        return std::nullopt;
    }
    QString value = FromStd(m_value->AsString());
    QString piece = value;
    for (int n = 1; PieceMayContinue(piece, m_valueSize); ++n) {
        if (!LocateKey(ContinuationName(key, n))) {
            break;
        }
        piece = FromStd(m_value->AsString());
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
        m_value->SetAsString(Std(pieces[n]));
        m_cursor.Post();
    }
    for (int n = int(pieces.size()); LocateKey(ContinuationName(key, n)); ++n) {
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
