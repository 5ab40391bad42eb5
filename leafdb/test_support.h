// Helpers shared by the engine's tests: an in-memory database with the album tables, raw
// little-endian reads of the file bytes, and expectations on engine errors.
#pragma once

#include "leafdb/failing_file.h"
#include "leafdb/file_object.h"
#include "leafdb/leafdb_file_io.h"
#include "leafdb/table_io.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace folivo::leafdb::testing {

// Reads at an absolute file offset without a range check: pos and the bytes read from there must
// lie inside the vector.
inline int32_t RawI32(const std::vector<uint8_t>& bytes, int64_t pos) {
    return GetI32(bytes.data() + pos);
}

inline std::string RawText(const std::vector<uint8_t>& bytes, int64_t pos, size_t width) {
    return GetFixedText(bytes.data() + pos, width);
}

inline TLeafFieldDef Field(std::string name, TFieldType type, int32_t size = 0) {
    return TLeafFieldDef{std::move(name), type, size, 0};
}

// Only compress must be given: Options(true) asks for compression without encryption or CRC check.
// The algorithm name and password are stored even when encrypt is false.
inline TCreateOptions Options(bool compress, bool encrypt = false, std::string algo = "Gost",
                              std::string password = "", bool crc = false) {
    TCreateOptions o;
    o.compress = compress;
    o.encrypt = encrypt;
    o.encryptionName = std::move(algo);
    o.password = std::move(password);
    o.crcCheck = crc;
    return o;
}

// The album schema.
inline TLeafFieldDefs InfoFields() {
    return {Field("NAME", TFieldType::ftString, 50), Field("VALUE", TFieldType::ftString, 500)};
}
inline TLeafFieldDefs PageFields() {
    return {Field("PAGEID", TFieldType::ftInteger), Field("NAME", TFieldType::ftString, 100),
            Field("BACKGROUND", TFieldType::ftString, 100),
            Field("ITEMCOUNT", TFieldType::ftInteger)};
}
inline TLeafFieldDefs ItemFields() {
    return {Field("PAGEID", TFieldType::ftInteger), Field("ITEMID", TFieldType::ftInteger),
            Field("PROPNAME", TFieldType::ftString, 50),
            Field("PROPVALUE", TFieldType::ftString, 500)};
}

// A memory database that tests open, change, close and reopen.
struct TMemDb {
    // The password is kept because Reopen presents it on each open. EXPECT is used since gtest's
    // ASSERT macros return from the function and do not compile in a constructor.
    explicit TMemDb(const TCreateOptions& options = {}) : password(options.password) {
        EXPECT_TRUE(TLeafDBFileIO::CreateDatabase(stream, options));
        Reopen();
    }
    void Reopen() {
        // Tables go first, then the database they were built on, and only then is the stream
        // opened again. References obtained from Table are dead after this.
        tables.clear();
        db.reset();
        db = TLeafDBFileIO::OpenStream(stream);
        EXPECT_TRUE(db->CheckPassword(password));
    }
    // The bytes as they are once everything is flushed.
    const std::vector<uint8_t>& Bytes() {
        db->Flush();
        // This refers to the live buffer, not a snapshot: copy it to compare the states before and
        // after a change.
        return stream.Bytes();
    }
    // The reference survives later calls, because the vector holds pointers and its growth does
    // not move the tables. Reopen ends it.
    TLeafTableIO& Table(const std::string& name) {
        auto table = std::make_unique<TLeafTableIO>(*db, name);
        table->OpenTable();
        tables.push_back(std::move(table));
        return *tables.back();
    }
    // Members are destroyed in reverse order, so tables go before db, and db before the stream
    // beneath it. Keep the stream first.
    TMemoryStream stream;
    std::string password;
    std::unique_ptr<TLeafDBFileIO> db;
    std::vector<std::unique_ptr<TLeafTableIO>> tables;
};

// Passes only when the statement throws a LeafDBException whose text equals message exactly; other
// exception types leave the macro uncaught.
#define EXPECT_LEAFDB_ERROR(statement, message)                                                    \
    do {                                                                                           \
        try {                                                                                      \
            statement;                                                                             \
            ADD_FAILURE() << "no error, expected: " << (message);                                  \
        } catch (const ::folivo::leafdb::LeafDBException& e) {                                     \
            EXPECT_EQ(std::string(e.what()), std::string(message));                                \
        }                                                                                          \
    } while (0)

} // namespace folivo::leafdb::testing
