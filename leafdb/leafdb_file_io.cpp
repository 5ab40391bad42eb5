/*
 * Creates, opens and extends a database file and carries fields and blobs through compression and
 * encryption. Creation writes the fixed prefix in one piece; opening reads it back through the
 * buffer, checks it and loads the table directory into two parallel lists of offsets and names.
 * Adding a table or an index takes the write lock, loads the directory again, checks the request
 * and only then writes. For an encrypted file CheckPassword sets the key, so it has to come before
 * fields and blobs are decoded. Inconsistent values found in the file are raised through Damaged,
 * bad arguments as a plain LeafDBException.
 */
#include "leafdb/leafdb_file_io.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

namespace folivo::leafdb {

// Refuses empty names and control characters, NUL among them. The cast matters where char is
// signed: a UTF-8 byte such as 0xC3 would be negative there and count as below 32.
bool IsValidName(std::string_view name) {
    if (name.empty())
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 32; });
}

// Only a to z are folded, by subtracting 32; all other bytes must match exactly. So "name" equals
// "NAME", but an accented letter in UTF-8 differs from its capital.
bool SameNameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

// Gives a name the form it has in the file, which is what lookups must compare with. Without a
// NUL, find returns npos and substr takes the whole text.
std::string StoredName(std::string_view name) {
    return std::string(CutUtf8(name.substr(0, name.find('\0')), kMaxNameLength));
}

// ---- Creation ----

bool TLeafDBFileIO::CreateDatabase(TLeafFile& target, const TCreateOptions& options) {
    std::vector<uint8_t> prefix(kPrefixSize, 0);
    std::memcpy(prefix.data() + kSignatureOffset, kSignature, sizeof kSignature);
    std::memcpy(prefix.data() + kVersionOffset, kVersion, sizeof kVersion);

    if (options.encrypt) {
        // A separate manager: the key of this block is the password's, mode 0.
        TEncryptMgr mgr;
        mgr.Select(options.encryptionName);
        mgr.SetMode(0);
        mgr.InitKey(options.password);
        mgr.EncryptBuffer(prefix.data() + kReservedBlockOffset, kEncryptedReservedSize);
    }

    uint8_t* hdr = prefix.data() + kDatabaseHeaderOffset;
    std::random_device seed;
    std::mt19937 rng(seed());
    std::uniform_int_distribution<int> filler(kFillerMin, kFillerMax);
    for (int i = 0; i < kHdrFillerSize; ++i)
        hdr[kHdrFiller + i] = static_cast<uint8_t>(filler(rng));
    hdr[kHdrCompressFlag] = options.compress ? 1 : 0;
    hdr[kHdrCompressLevel] = options.compressionLevel;
    PutFixedText(hdr + kHdrCompressName, kNameFieldSize, options.compressionName);
    hdr[kHdrEncryptFlag] = options.encrypt ? 1 : 0;
    hdr[kHdrEncryptMode] = 0;
    PutFixedText(hdr + kHdrEncryptName, kNameFieldSize, options.encryptionName);
    PutFixedText(hdr + kHdrCheckText, kHdrCheckTextSize, PasswordCheckText(options.password));
    hdr[kHdrCrcFlag] = options.crcCheck ? 1 : 0;
    // The table directory stays all zero.

    try {
        // A target that already has content is refused before anything is written, so an existing
        // database is not overwritten. A LeafDBException from the file gives the same false as a
        // target in use.
        if (target.Size() != 0)
            return false;
        target.WriteAt(0, prefix.data(), prefix.size());
    } catch (const LeafDBException&) {
        return false;
    }
    return true;
}

bool TLeafDBFileIO::CreateDatabaseFile(const std::string& path, const TCreateOptions& options) {
    // Tested before the file is created, so that an unknown algorithm leaves no new file behind.
    if (options.encrypt && !CreateEncryptAlgo(options.encryptionName))
        throw LeafDBException(
            FormatMessage("Encryption algorithm module '%s' not found", options.encryptionName));
    auto file = TDiskFile::Create(path);
    if (!file)
        return false;
    return CreateDatabase(*file, options);
}

// ---- Opening ----

TLeafDBFileIO::TLeafDBFileIO(TLeafFile& file, std::unique_ptr<TLeafFile> owned)
    : m_owned(std::move(owned)), m_file(file), m_buffer(file) {}

TLeafDBFileIO::~TLeafDBFileIO() {
    try {
        m_buffer.Flush();
    } catch (const std::exception&) {
        // Nothing to report to in a destructor; callers that care call Flush() first.
    }
}

std::unique_ptr<TLeafDBFileIO> TLeafDBFileIO::OpenFile(const std::string& path, bool readOnly) {
    auto file =
        TDiskFile::Open(path, readOnly ? TDiskFile::TMode::ReadOnly : TDiskFile::TMode::ReadWrite);
    // The reference is taken before the pointer is moved. With *file and std::move(file) in one
    // argument list the order would be open, and *file could read a pointer already emptied.
    // Moving the pointer leaves the file object where it is, so ref stays valid.
    TLeafFile& ref = *file;
    std::unique_ptr<TLeafDBFileIO> db(new TLeafDBFileIO(ref, std::move(file)));
    db->Open();
    return db;
}

// The caller keeps ownership of the file, which must outlive the returned object: its destructor
// still flushes the buffer.
std::unique_ptr<TLeafDBFileIO> TLeafDBFileIO::OpenStream(TLeafFile& file) {
    std::unique_ptr<TLeafDBFileIO> db(new TLeafDBFileIO(file, nullptr));
    db->Open();
    return db;
}

// Hands on the place of the failed check; without these two arguments ThrowDamaged would record
// this line for every report.
void TLeafDBFileIO::Damaged(const std::string& what, int64_t offset, const char* srcFile,
                            int srcLine) {
    ThrowDamaged(FileName(), what, offset, srcFile, srcLine);
}

void TLeafDBFileIO::Open() {
    const int64_t size = m_buffer.Size();
    uint8_t head[kSignatureSize + kVersionSize] = {};
    if (size < static_cast<int64_t>(sizeof head))
        throw LeafDBException(FormatMessage("Database file '%s' is a invalid LeafDB", FileName()));
    m_buffer.Read(0, head, sizeof head);
    if (GetFixedText(head + kSignatureOffset, kSignatureSize) != kSignature)
        throw LeafDBException(FormatMessage("Database file '%s' is a invalid LeafDB", FileName()));
    const std::string version = GetFixedText(head + kVersionOffset, kVersionSize);
    if (version == "1.00")
        throw LeafDBException("Version 1.00 is not compatible");
    // Compared as text from the left, which gives the right order for versions of equal width,
    // such as "1.00" and "2.00".
    if (std::strcmp(version.c_str(), kVersion) > 0)
        throw LeafDBException("Version of database file is too High");
    // Checked after signature and version, so that a short file of another kind is reported as no
    // LeafDB file and not as a damaged one.
    if (size < kPrefixSize)
        Damaged("file shorter than its fixed prefix", size);

    uint8_t hdr[kDatabaseHeaderSize];
    m_buffer.Read(kDatabaseHeaderOffset, hdr, sizeof hdr);
    // Only the value 1 switches a feature on; any other byte counts as off. The same holds for the
    // encryption and CRC flags.
    m_header.compressed = hdr[kHdrCompressFlag] == 1;
    m_header.compressionLevel = hdr[kHdrCompressLevel];
    m_header.compressionName = GetFixedText(hdr + kHdrCompressName, kNameFieldSize);
    m_header.encrypted = hdr[kHdrEncryptFlag] == 1;
    m_header.encryptionMode = hdr[kHdrEncryptMode];
    m_header.encryptionName = GetFixedText(hdr + kHdrEncryptName, kNameFieldSize);
    m_header.crcCheck = hdr[kHdrCrcFlag] == 1;
    m_header.checkText = GetFixedText(hdr + kHdrCheckText, kHdrCheckTextSize);
    if (m_header.compressed)
        m_compress.Select(m_header.compressionName);
    // Algorithm and mode are known from the header, but the key is not: it is missing until
    // CheckPassword accepts a password.
    if (m_header.encrypted) {
        m_encrypt.Select(m_header.encryptionName);
        m_encrypt.SetMode(m_header.encryptionMode);
    }
    ReloadDirectory();
}

void TLeafDBFileIO::ReloadDirectory() {
    uint8_t dir[kDirectorySize];
    m_buffer.Read(kDirectoryOffset, dir, sizeof dir);
    const int32_t count = GetI32(dir + kDirTableCount);
    if (count < 0 || count > kMaxTables)
        Damaged("table count " + std::to_string(count), kDirectoryOffset + kDirTableCount);
    // The new lists are built aside and moved in at the end, so a damaged directory throws without
    // leaving the members half replaced or of different lengths.
    std::vector<int32_t> offsets(static_cast<size_t>(count));
    std::vector<std::string> names(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int32_t offset = GetI32(dir + kDirTableOffsets + 4 * i);
        // A table header lies behind the fixed prefix and must fit into the file as a whole, so
        // the last valid offset is the file size less one header.
        if (offset < kPrefixSize || offset > m_buffer.Size() - kTableHeaderSize)
            Damaged("table header offset " + std::to_string(offset),
                    kDirectoryOffset + kDirTableOffsets + 4 * i);
        offsets[i] = offset;
        uint8_t name[kNameFieldSize];
        m_buffer.Read(offset + kThName, name, sizeof name);
        names[i] = GetFixedText(name, sizeof name);
    }
    m_tableOffsets = std::move(offsets);
    m_tableNames = std::move(names);
}

// A file without encryption accepts any password and sets no key. Otherwise the password is judged
// by its check text alone, and InitKey runs only after a match, so a wrong password leaves the
// present key in place.
bool TLeafDBFileIO::CheckPassword(std::string_view password) {
    if (!m_header.encrypted)
        return true;
    if (PasswordCheckText(password) != m_header.checkText)
        return false;
    std::lock_guard guard(m_critical);
    m_encrypt.InitKey(password);
    return true;
}

// ---- Write lock ----

void TLeafDBFileIO::SetLockRetry(int retryCount, int waitMs) {
    // Negative values become 0, and a retry count of 0 makes Lock wait without limit; a negative
    // count therefore does the same.
    m_lockRetryCount = std::max(0, retryCount);
    m_lockWaitMs = std::max(0, waitMs);
}

// Nested calls only raise the depth; the file itself is locked once, by the outermost. With a
// retry count of 3 there are four attempts and three waits: the fourth failure throws. The depth
// is set only after success, so a timeout leaves nothing to unlock.
void TLeafDBFileIO::Lock() {
    if (m_lockDepth > 0) {
        ++m_lockDepth;
        return;
    }
    int failures = 0;
    while (!m_file.TryLock()) {
        ++failures;
        if (m_lockRetryCount != 0 && failures > m_lockRetryCount)
            throw LeafDBException("Wait for unlock time out");
        std::this_thread::sleep_for(std::chrono::milliseconds(m_lockWaitMs));
    }
    m_lockDepth = 1;
}

void TLeafDBFileIO::Unlock() {
    if (m_lockDepth == 0)
        return;
    // Only the outermost call goes on from here. It flushes before it releases the file, so that
    // the next holder does not read a state still waiting in this buffer. If the flush fails, the
    // file lock is released all the same and the error passed on. A call without a lock does
    // nothing.
    if (--m_lockDepth > 0)
        return;
    try {
        if (m_writeThrough)
            m_buffer.Flush();
    } catch (...) {
        m_file.Unlock();
        throw;
    }
    m_file.Unlock();
}

// If Lock throws, the object was never constructed and its destructor does not run, so no
// unmatched Unlock follows.
TLeafDBFileIO::TWriteLock::TWriteLock(TLeafDBFileIO& db) : m_db(db) {
    m_db.Lock();
}

TLeafDBFileIO::TWriteLock::~TWriteLock() {
    try {
        m_db.Unlock();
    } catch (const std::exception&) {
        // A failed write-through surfaces at the next flush.
    }
}

// ---- Tables and indexes ----

int TLeafDBFileIO::FindTable(const std::string& name) const {
    // The name is shortened as it was when stored; otherwise a table created under an overlong
    // name could not be found by that name. Only the loaded lists are searched, so callers that
    // change the file reload them first.
    const std::string stored = StoredName(name);
    for (size_t i = 0; i < m_tableNames.size(); ++i)
        if (SameNameAscii(m_tableNames[i], stored))
            return static_cast<int>(i);
    return -1;
}

void TLeafDBFileIO::WriteDirectory() {
    // The directory is written whole, starting from zeros, so slots beyond the count hold 0.
    uint8_t dir[kDirectorySize] = {};
    PutI32(dir + kDirTableCount, static_cast<int32_t>(m_tableOffsets.size()));
    for (size_t i = 0; i < m_tableOffsets.size(); ++i)
        PutI32(dir + kDirTableOffsets + 4 * i, m_tableOffsets[i]);
    m_buffer.Write(kDirectoryOffset, dir, sizeof dir);
}

void TLeafDBFileIO::AddTable(const std::string& tableName, const TLeafFieldDefs& fields) {
    if (!IsValidName(tableName))
        throw LeafDBException(FormatMessage("Invalid table name '%s'", tableName));
    if (IsReadOnly())
        throw LeafDBException("Cannot modify a read-only database");
    int autoIncField = -1;
    {
        TWriteLock lock(*this);
        if (fields.size() > static_cast<size_t>(kMaxFields))
            throw LeafDBException("Too many fields");
        if (fields.empty())
            throw LeafDBException("Field name expected");
        // All field checks come before the first write, so a refused definition leaves the file as
        // it was.
        for (const TLeafFieldDef& f : fields) {
            if (!IsSupportedFieldType(f.type))
                throw LeafDBException(
                    FormatMessage("Field '%s' is of an unsupported type", f.name));
            if (!IsValidName(f.name))
                throw LeafDBException(FormatMessage("Invalid field name '%s'", f.name));
            // Strings need a size from 1 to kMaxStringSize and blobs must give 0. For other types
            // the size is not checked but stored as 0 below: a ftDate field given size 8 is
            // written with 0.
            if ((IsStringType(f.type) && (f.size < 1 || f.size > kMaxStringSize)) ||
                (IsBlobType(f.type) && f.size != 0))
                throw LeafDBException("Invalid field size");
        }
        // Names are compared as stored: two names that agree in their first 32 bytes would
        // be the same name in the file.
        for (size_t i = 0; i < fields.size(); ++i)
            for (size_t j = i + 1; j < fields.size(); ++j)
                if (SameNameAscii(StoredName(fields[i].name), StoredName(fields[j].name)))
                    throw LeafDBException(
                        FormatMessage("Duplicate field name '%s'", fields[j].name));
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].type != TFieldType::ftAutoInc)
                continue;
            if (autoIncField >= 0)
                throw LeafDBException("Duplicate AutoInc field");
            autoIncField = static_cast<int>(i);
        }

        // The lists may be older than the file. They are read again under the lock, since the
        // table limit, the duplicate check and the rewritten directory all rest on them.
        ReloadDirectory();
        if (TableCount() >= kMaxTables)
            throw LeafDBException("Too many tables");
        if (FindTable(tableName) >= 0)
            throw LeafDBException(FormatMessage("Duplicate table name '%s'", tableName));

        // The new header goes to the end of the file, so the present size is its offset. Taking
        // the header's size off the limit keeps the file within kMaxFileSize after the append.
        const int64_t offset = m_buffer.Size();
        if (offset > kMaxFileSize - kTableHeaderSize)
            throw LeafDBException(FormatMessage("Database file '%s' is too large", FileName()));
        // Fields not set below stay 0: the table starts with no records, no indexes and no record
        // tab, which ReadTableHeader accepts while the record count is 0.
        std::vector<uint8_t> th(kTableHeaderSize, 0);
        PutFixedText(th.data() + kThName, kNameFieldSize, StoredName(tableName));
        PutI32(th.data() + kThFieldCount, static_cast<int32_t>(fields.size()));
        for (size_t i = 0; i < fields.size(); ++i) {
            uint8_t* fe = th.data() + kThFieldEntries + i * kFieldEntrySize;
            PutFixedText(fe + kFeName, kNameFieldSize, StoredName(fields[i].name));
            fe[kFeType] = static_cast<uint8_t>(fields[i].type);
            PutI32(fe + kFeSize, IsStringType(fields[i].type) ? fields[i].size : 0);
            fe[kFeProcessingMode] = fields[i].processingMode;
        }
        // The offset is recorded before the header exists there. WriteDirectory only rewrites part
        // of the prefix and does not lengthen the file; anything appended before the header would
        // make the recorded offset point at the wrong place.
        m_tableOffsets.push_back(static_cast<int32_t>(offset));
        m_tableNames.push_back(StoredName(tableName));
        WriteDirectory();
        m_buffer.Append(th.data(), th.size());
    }
    // An AutoInc field gets a primary index named after it. This waits until the header is in
    // place, because AddIndex looks the table up by name and reads its header; the new table has
    // no records, so the index is still allowed.
    if (autoIncField >= 0) {
        const std::string& field = fields[autoIncField].name;
        AddIndex(tableName, field, {field}, tiPrimary);
    }
}

void TLeafDBFileIO::AddIndex(const std::string& tableName, const std::string& indexName,
                             const std::vector<std::string>& keyFields, uint8_t options) {
    if (!IsValidName(tableName))
        throw LeafDBException(FormatMessage("Invalid table name '%s'", tableName));
    if (!IsValidName(indexName))
        throw LeafDBException(FormatMessage("Invalid index name '%s'", indexName));
    if (IsReadOnly())
        throw LeafDBException("Cannot modify a read-only database");
    TWriteLock lock(*this);
    ReloadDirectory();
    const int number = FindTable(tableName);
    if (number < 0)
        throw LeafDBException(FormatMessage("Table '%s' not found", tableName));
    const TTableHeader header = ReadTableHeader(number);
    if (header.indexes.size() >= static_cast<size_t>(kIndexSlots))
        throw LeafDBException("Too many indexes");
    for (const TIndexEntry& index : header.indexes)
        if (SameNameAscii(index.def.name, StoredName(indexName)))
            throw LeafDBException(FormatMessage("Duplicate index name '%s'", indexName));
    if (options & tiPrimary)
        for (const TIndexEntry& index : header.indexes)
            if (index.def.options & tiPrimary)
                throw LeafDBException("Duplicate primary index");
    // Adding an index only writes its entry and puts no existing records into it, so the table
    // must still be empty.
    if (header.recordCount > 0)
        throw LeafDBException("Fail to create index");
    if (keyFields.empty())
        throw LeafDBException("Field name expected");
    for (size_t i = 0; i < keyFields.size(); ++i)
        for (size_t j = i + 1; j < keyFields.size(); ++j)
            if (SameNameAscii(keyFields[i], keyFields[j]))
                throw LeafDBException(FormatMessage("Duplicate field name '%s'", keyFields[j]));
    std::vector<int32_t> numbers;
    // Keys are stored as positions in the table's field list, in the order given, so that order
    // decides which field of the key comes first.
    for (const std::string& key : keyFields) {
        const auto it =
            std::find_if(header.fields.begin(), header.fields.end(), [&](const TLeafFieldDef& f) {
                return SameNameAscii(f.name, StoredName(key));
            });
        if (it == header.fields.end())
            throw LeafDBException(FormatMessage("Field '%s' not found", key));
        numbers.push_back(static_cast<int32_t>(it - header.fields.begin()));
    }

    uint8_t entry[kIndexEntrySize] = {};
    PutFixedText(entry + kIeName, kNameFieldSize, StoredName(indexName));
    entry[kIeOptions] = options;
    // Unused places get -1, because 0 is a valid field number. A key on fields 2 and 0 is stored
    // as 2, 0 and then -1 in the rest; ReadTableHeader stops at the first -1.
    for (int k = 0; k < kMaxKeyFields; ++k)
        PutI32(entry + kIeKeyFields + 4 * k,
               k < static_cast<int>(numbers.size()) ? numbers[k] : -1);
    PutI32(entry + kIeIndexTabOffset, static_cast<int32_t>(m_buffer.Size()));
    PutI32(entry + kIeFirstRecord, 0);
    const int64_t slot = header.offset + kThIndexEntries +
                         static_cast<int64_t>(header.indexes.size()) * kIndexEntrySize;
    // The slot lies just behind the entries counted so far, so it is not read as an index until
    // the count, written after it, takes it in.
    m_buffer.Write(slot, entry, sizeof entry);
    uint8_t count[4];
    PutI32(count, static_cast<int32_t>(header.indexes.size() + 1));
    m_buffer.Write(header.offset + kThIndexCount, count, sizeof count);
}

TTableHeader TLeafDBFileIO::ReadTableHeader(int number) {
    if (number < 0 || number >= TableCount())
        throw LeafDBException("Table not found");
    TTableHeader h;
    h.offset = m_tableOffsets[number];
    if (h.offset < kPrefixSize || h.offset > m_buffer.Size() - kTableHeaderSize)
        Damaged("table header beyond the end", h.offset);
    const std::vector<uint8_t> raw = m_buffer.Read(h.offset, kTableHeaderSize);
    const uint8_t* th = raw.data();
    h.name = GetFixedText(th + kThName, kNameFieldSize);
    h.recordTabOffset = GetI32(th + kThRecordTabOffset);
    h.recordCount = GetI32(th + kThRecordCount);
    h.autoIncValue = GetI32(th + kThAutoIncValue);
    const int32_t fieldCount = GetI32(th + kThFieldCount);
    if (fieldCount < 1 || fieldCount > kMaxFields)
        Damaged("field count " + std::to_string(fieldCount), h.offset + kThFieldCount);
    for (int i = 0; i < fieldCount; ++i) {
        const uint8_t* fe = th + kThFieldEntries + i * kFieldEntrySize;
        TLeafFieldDef f;
        f.name = GetFixedText(fe + kFeName, kNameFieldSize);
        // The type byte is taken over unchecked and tested two lines on, before the field joins
        // the list. The size is read for strings only, so whatever other types have stored there
        // does not matter.
        f.type = static_cast<TFieldType>(fe[kFeType]);
        f.size = IsStringType(f.type) ? GetI32(fe + kFeSize) : 0;
        f.processingMode = fe[kFeProcessingMode];
        if (!IsSupportedFieldType(f.type))
            Damaged("field type " + std::to_string(fe[kFeType]),
                    h.offset + kThFieldEntries + i * kFieldEntrySize + kFeType);
        if (IsStringType(f.type) && (f.size < 1 || f.size > kMaxStringSize))
            Damaged("field size " + std::to_string(f.size),
                    h.offset + kThFieldEntries + i * kFieldEntrySize + kFeSize);
        h.fields.push_back(std::move(f));
    }
    const int32_t indexCount = GetI32(th + kThIndexCount);
    if (indexCount < 0 || indexCount > kIndexSlots)
        Damaged("index count " + std::to_string(indexCount), h.offset + kThIndexCount);
    if (h.recordCount < 0)
        Damaged("record count " + std::to_string(h.recordCount), h.offset + kThRecordCount);
    // Every record needs at least its tab item: a count beyond what the file could hold is
    // a lie, whatever the chain says.
    const int64_t maxRecords =
        (m_buffer.Size() / kRecordTabBlockSize + 1) * static_cast<int64_t>(kTabItemsPerBlock);
    if (h.recordCount > maxRecords)
        Damaged("record count " + std::to_string(h.recordCount), h.offset + kThRecordCount);
    // The offset is checked only once there are records; an empty table may still hold 0 here. The
    // whole block must fit, not just its first byte.
    if (h.recordCount > 0 && (h.recordTabOffset < kPrefixSize ||
                              h.recordTabOffset > m_buffer.Size() - kRecordTabBlockSize))
        Damaged("record tab offset " + std::to_string(h.recordTabOffset),
                h.offset + kThRecordTabOffset);
    for (int i = 0; i < indexCount; ++i) {
        const int64_t at = h.offset + kThIndexEntries + i * kIndexEntrySize;
        const uint8_t* ie = th + kThIndexEntries + i * kIndexEntrySize;
        TIndexEntry e;
        e.def.name = GetFixedText(ie + kIeName, kNameFieldSize);
        e.def.options = ie[kIeOptions];
        for (int k = 0; k < kMaxKeyFields; ++k) {
            const int32_t field = GetI32(ie + kIeKeyFields + 4 * k);
            if (field == -1)
                break;
            if (field < 0 || field >= fieldCount)
                Damaged("key field " + std::to_string(field), at + kIeKeyFields + 4 * k);
            e.def.fields.push_back(field);
        }
        e.indexTabOffset = GetI32(ie + kIeIndexTabOffset);
        e.firstRecord = GetI32(ie + kIeFirstRecord);
        // As with the record tab, the index positions mean nothing while the table is empty. With
        // 5 records the first record must be 0 to 4.
        if (h.recordCount > 0) {
            if (e.indexTabOffset < kPrefixSize ||
                e.indexTabOffset > m_buffer.Size() - kIndexTabBlockSize)
                Damaged("index tab offset " + std::to_string(e.indexTabOffset),
                        at + kIeIndexTabOffset);
            if (e.firstRecord < 0 || e.firstRecord >= h.recordCount)
                Damaged("first record " + std::to_string(e.firstRecord), at + kIeFirstRecord);
        }
        h.indexes.push_back(std::move(e));
    }
    return h;
}

// ---- Field and blob transforms ----

TBytes TLeafDBFileIO::EncodeBlob(std::span<const uint8_t> content, bool compress, bool encrypt) {
    // The compressor and cipher are shared by all transforms, hence the lock. Compression comes
    // first because encrypted bytes hardly shrink; DecodeBlob undoes the two steps in reverse
    // order.
    std::lock_guard guard(m_critical);
    TBytes bytes =
        compress ? m_compress.CompressStream(content) : TBytes(content.begin(), content.end());
    if (encrypt)
        bytes = m_encrypt.EncryptStream(bytes);
    return bytes;
}

TBytes TLeafDBFileIO::DecodeBlob(std::span<const uint8_t> stored, bool compress, bool encrypt,
                                 int64_t fileOffset, size_t limit) {
    std::lock_guard guard(m_critical);
    // Uncompressed content is measured before it is copied or decrypted. For compressed content
    // the stored size says little, so the limit goes to DecompressStream instead.
    if (!compress && stored.size() > limit)
        Damaged("blob of " + std::to_string(stored.size()) +
                    " bytes, more than the reader takes (" + std::to_string(limit) + ")",
                fileOffset);
    TBytes bytes = encrypt ? m_encrypt.DecryptStream(stored) : TBytes(stored.begin(), stored.end());
    if (compress) {
        try {
            bytes = m_compress.DecompressStream(bytes, limit);
        } catch (const DataDecodeException& e) {
            Damaged(std::string("blob: ") + e.what(), fileOffset);
        }
    }
    return bytes;
}

TBytes TLeafDBFileIO::DecodeBlob(TBytes&& stored, bool compress, bool encrypt, int64_t fileOffset,
                                 size_t limit) {
    // Spares a copy where the caller gives up its buffer: plain content within the limit is handed
    // back as it is. Whatever needs decrypting or real decompression goes to the other overload,
    // and so does oversized plain content, which is reported as damaged there.
    if (encrypt)
        return DecodeBlob(std::span<const uint8_t>(stored), compress, encrypt, fileOffset, limit);
    if (!compress && stored.size() <= limit)
        return std::move(stored);
    // The extra 4 bytes are the length in front, so content of exactly limit bytes can still take
    // the short way below.
    if (!compress || stored.size() > limit + 4)
        return DecodeBlob(std::span<const uint8_t>(stored), compress, encrypt, fileOffset, limit);
    // Stored as it is behind a negative length: drop the length in place.
    if (stored.size() >= 4 && GetI32(stored.data()) < 0 &&
        static_cast<int64_t>(-static_cast<int64_t>(GetI32(stored.data()))) ==
            static_cast<int64_t>(stored.size()) - 4) {
        // For example, a length of -10 followed by 10 bytes makes 14 in all, and 10 equals 14 - 4.
        // The length is widened to 64 bits before it is negated, since the lowest 32-bit value has
        // no positive counterpart in 32 bits.
        stored.erase(stored.begin(), stored.begin() + 4);
        return std::move(stored);
    }
    return DecodeBlob(std::span<const uint8_t>(stored), compress, encrypt, fileOffset, limit);
}

// Works in place on the caller's bytes, under the same lock as the blobs, because the cipher and
// its key are shared with them.
void TLeafDBFileIO::EncryptField(uint8_t* data, size_t len) {
    std::lock_guard guard(m_critical);
    m_encrypt.EncryptBuffer(data, len);
}

void TLeafDBFileIO::DecryptField(uint8_t* data, size_t len) {
    std::lock_guard guard(m_critical);
    m_encrypt.DecryptBuffer(data, len);
}

} // namespace folivo::leafdb
