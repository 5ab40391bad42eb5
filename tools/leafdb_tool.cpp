// leafdb: look into and build LeafDB database files from the command line.
//
//   leafdb info FILE
//   leafdb dump FILE [--table T] [--password P]
//   leafdb check FILE [--password P]
//   leafdb create FILE [--no-compress] [--encrypt Blowfish|Twofish|Gost --password P] [--crc]
//   leafdb add-table FILE TABLE NAME:TYPE[:SIZE] ...
//   leafdb add-index FILE TABLE INDEX FIELD[,FIELD..] [--primary] [--unique] [--descending]
//                    [--case-insensitive]
//   leafdb insert FILE TABLE [--password P] < rows.jsonl
//
// A password may also come from the environment variable LEAFDB_PASSWORD, which other users
// cannot read in the process list. Errors go to stderr with the engine's message; the exit
// status is 1 for an engine or input error and 2 for a usage error.
#include "folivo_version.h"
#include "leafdb/format.h"
#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"
#include "leafdb/verify.h"
#include "tools/leafdb_json.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace folivo::leafdb;
using folivo::tools::TJson;

namespace {

// Must be kept in step with the option lists that main passes to ParseArgs: an option named here
// but missing there is refused as unknown.
constexpr const char* kUsage =
    "usage: leafdb info FILE\n"
    "       leafdb dump FILE [--table T] [--password P]\n"
    "       leafdb check FILE [--password P]\n"
    "       leafdb create FILE [--no-compress] [--encrypt Blowfish|Twofish|Gost --password P] "
    "[--crc]\n"
    "       leafdb add-table FILE TABLE NAME:TYPE[:SIZE] ...\n"
    "       leafdb add-index FILE TABLE INDEX FIELD[,FIELD..] [--primary] [--unique] "
    "[--descending] [--case-insensitive]\n"
    "       leafdb insert FILE TABLE [--password P] < rows.jsonl\n"
    "       leafdb --help | --version\n"
    "The password may also be given in the environment variable LEAFDB_PASSWORD.\n";

// Thrown for a wrong command line. It does not derive from std::exception, so the handlers for
// engine errors let it pass and main can answer with the usage text and status 2.
struct EUsage {
    std::string message;
};

// Serves both directions, type to name and name to type. A type missing here is listed as
// "ftUnknown" and cannot be given to add-table.
const std::pair<const char*, TFieldType> kTypes[] = {
    {"ftString", TFieldType::ftString},     {"ftSmallint", TFieldType::ftSmallint},
    {"ftInteger", TFieldType::ftInteger},   {"ftWord", TFieldType::ftWord},
    {"ftBoolean", TFieldType::ftBoolean},   {"ftFloat", TFieldType::ftFloat},
    {"ftCurrency", TFieldType::ftCurrency}, {"ftDate", TFieldType::ftDate},
    {"ftTime", TFieldType::ftTime},         {"ftDateTime", TFieldType::ftDateTime},
    {"ftAutoInc", TFieldType::ftAutoInc},   {"ftBlob", TFieldType::ftBlob},
    {"ftMemo", TFieldType::ftMemo},         {"ftGraphic", TFieldType::ftGraphic},
    {"ftFmtMemo", TFieldType::ftFmtMemo},   {"ftFixedChar", TFieldType::ftFixedChar},
    {"ftLargeint", TFieldType::ftLargeint},
};

std::string TypeName(TFieldType type) {
    for (const auto& [name, t] : kTypes)
        if (t == type)
            return name;
    // A type outside the table does not stop info or dump; they print this name and go on.
    return "ftUnknown";
}

TFieldType TypeByName(const std::string& name) {
    for (const auto& [n, t] : kTypes)
        if (SameNameAscii(n, name))
            return t;
    throw LeafDBException("Unknown field type '" + name + "'");
}

// Arguments: positionals in order, options with or without a value.
struct TArgs {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;

    // Works for options with a value too. Callers use it to tell an option that was given with an
    // empty value from one that was not given, which Value alone cannot show.
    bool Flag(const std::string& name) const {
        for (const auto& o : options)
            if (o.first == name)
                return true;
        return false;
    }
    // When an option is repeated, the first occurrence counts.
    std::string Value(const std::string& name) const {
        for (const auto& o : options)
            if (o.first == name)
                return o.second;
        return {};
    }
};

// Sorts the arguments after the command word, which is argv[1], into positionals and options; the
// two may be mixed freely. Each command passes the options it knows, so an option of another
// command is a usage error and not silently ignored.
TArgs ParseArgs(int argc, char** argv, const std::vector<std::string>& withValue,
                const std::vector<std::string>& flags) {
    TArgs args;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Only a leading "--" marks an option; "-x" is an ordinary positional.
        if (a.rfind("--", 0) != 0) {
            args.positional.push_back(a);
            continue;
        }
        if (std::find(withValue.begin(), withValue.end(), a) != withValue.end()) {
            if (i + 1 >= argc)
                throw EUsage{a + " needs a value"};
            // The next argument is taken as the value whatever it looks like, so a password may
            // itself begin with "--".
            args.options.emplace_back(a, argv[++i]);
        } else if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
            args.options.emplace_back(a, "");
        } else {
            throw EUsage{"unknown option " + a};
        }
    }
    return args;
}

void NeedPositional(const TArgs& args, size_t min, size_t max) {
    if (args.positional.size() < min || args.positional.size() > max)
        throw EUsage{"wrong number of arguments"};
}

// The option wins over the environment variable. given tells the caller whether either source
// existed, since an empty result could also be a password that was set to nothing.
std::string Password(const TArgs& args, bool& given) {
    given = true;
    if (args.Flag("--password"))
        return args.Value("--password");
    if (const char* env = std::getenv("LEAFDB_PASSWORD"))
        return env;
    given = false;
    return {};
}

// A protected Folivo album holds its database encrypted: say so rather than call it damaged.
void RefuseProtectedAlbum(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // One less than sizeof leaves out the terminating zero of the constant, which the file does
    // not have to contain.
    char head[sizeof kProtectedAlbumMagic - 1] = {};
    // A missing file or one shorter than the mark fails the read and passes silently here; it is
    // left to the later Open to deal with it.
    if (file.read(head, sizeof head) &&
        std::string_view(head, sizeof head) == std::string_view(kProtectedAlbumMagic))
        throw LeafDBException(FormatMessage(
            "'%s' is a protected Folivo album: its database is encrypted with the album's "
            "password. Open it in Folivo, or turn it back into an ordinary album with "
            "folivo-cli unprotect.",
            path));
}

// Connects a database object to an existing file (the password, when given, is checked by
// the first cursor or table operation).
void Connect(TLeafDatabase& db, const std::string& path, const TArgs& args, bool readOnly) {
    // Comes first so that the user gets the specific message about albums before the engine tries
    // to read the file.
    RefuseProtectedAlbum(path);
    db.SetDatabaseName(path);
    db.SetReadOnly(readOnly);
    db.SetKeepConnection(true);
    bool given = false;
    const std::string password = Password(args, given);
    // SetPassword is called only when a password was supplied, and before Open, like the other
    // settings.
    if (given)
        db.SetPassword(password);
    db.Open();
}

// ---- info ----

int Info(const TArgs& args) {
    NeedPositional(args, 1, 1);
    TLeafDatabase db;
    Connect(db, args.positional[0], args, true);
    const TDatabaseHeader& h = db.Header();
    std::printf("File: %s\n", args.positional[0].c_str());
    // The joined string is a temporary that lives until the end of the whole printf expression, so
    // its c_str stays valid during the call. The index line further down relies on the same rule.
    std::printf("Compression: %s\n",
                h.compressed ? (h.compressionName + " (blobs compressed)").c_str() : "none");
    std::printf("Encryption: %s\n", h.encrypted ? h.encryptionName.c_str() : "none");
    std::printf("CRC-32 check: %s\n", h.crcCheck ? "yes" : "no");
    std::printf("Tables: %zu\n", db.TableDefs().size());
    for (const TLeafTableDef& def : db.TableDefs()) {
        TLeafTableIO* store = db.TableStore(def.name);
        // The store is opened before its rows, fields and indexes are read and closed again at the
        // end of the round, so one table at a time is open through this loop.
        store->OpenTable();
        std::printf("  %s: %zu rows\n", def.name.c_str(), store->GetOrderList(0).size());
        for (const TLeafFieldDef& f : store->FieldDefs()) {
            if (IsStringType(f.type))
                std::printf("    %s %s:%d\n", f.name.c_str(), TypeName(f.type).c_str(), f.size);
            else
                std::printf("    %s %s\n", f.name.c_str(), TypeName(f.type).c_str());
        }
        for (const TLeafIndexDef& index : store->IndexDefs()) {
            std::string fields, options;
            // The index definition holds field positions, not names. at() throws on a position
            // outside the field list, where [] would read past its end.
            for (const int32_t k : index.fields)
                fields += (fields.empty() ? "" : ",") + store->FieldDefs().at(k).name;
            const std::pair<uint8_t, const char*> names[] = {
                {tiPrimary, "primary"},
                {tiUnique, "unique"},
                {tiDescending, "descending"},
                {tiCaseInsensitive, "case-insensitive"}};
            // Options are bits and can be combined. Primary and descending together build "
            // [primary, descending"; the closing bracket is added when the line is printed, and
            // only if there was an option.
            for (const auto& [bit, name] : names)
                if (index.options & bit)
                    options += std::string(options.empty() ? " [" : ", ") + name;
            std::printf("    index %s on %s%s\n", index.name.c_str(), fields.c_str(),
                        options.empty() ? "" : (options + "]").c_str());
        }
        store->CloseTable();
    }
    return 0;
}

// ---- dump ----

void DumpValue(std::string& out, TLeafField& field) {
    const TFieldType t = field.DataType();
    switch (t) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
        // Integers bypass WriteJsonNumber, whose double argument cannot hold every integer above
        // 2^53.
        out += std::to_string(field.AsInteger());
        break;
    case TFieldType::ftBoolean:
        out += field.AsBoolean() ? "true" : "false";
        break;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
        folivo::tools::WriteJsonNumber(out, field.AsFloat());
        break;
    default:
        if (field.IsBlob()) {
            // The base64 alphabet has no character that JSON must escape, so the text goes in
            // directly. The wrapping object keeps blob bytes apart from an ordinary string when
            // they are inserted again.
            out += "{\"base64\":\"" + folivo::tools::Base64Encode(field.AsBytes()) + "\"}";
        } else {
            folivo::tools::WriteJsonString(out, field.AsString());
        }
        break;
    }
}

int Dump(const TArgs& args) {
    NeedPositional(args, 1, 1);
    const std::string& path = args.positional[0];
    TLeafDatabase db;
    Connect(db, path, args, true);
    std::vector<std::string> names;
    db.GetTableNames(names);
    const std::string only = args.Value("--table");
    // Checked before any output, so an unknown table gives an error and not an empty dump.
    if (args.Flag("--table") && !db.TableStore(only))
        throw LeafDBException(FormatMessage("Table '%s' not found", only));

    std::string out = "{\"tables\":[";
    bool firstTable = true;
    for (const std::string& name : names) {
        // Compares the stores that the two names lead to, not their spelling, so the filter agrees
        // with whatever TableStore accepts as the same table.
        if (args.Flag("--table") && db.TableStore(only) != db.TableStore(name))
            continue;
        // A fresh cursor for each table, destroyed at the end of the round. It finds the database
        // by path, and its settings are made before Open.
        TLeafTable t;
        t.SetDatabaseName(path);
        t.SetTableName(name);
        t.SetNaturalOrder(true);
        t.Open();
        // The separator is written before an item, because a filtered loop cannot know which table
        // is the last. The flags for indexes, fields, options and rows follow the same pattern.
        out += firstTable ? "\n" : ",\n";
        firstTable = false;
        out += "{\"name\":";
        folivo::tools::WriteJsonString(out, name);
        out += ",\"fields\":[";
        for (int f = 0; f < t.FieldCount(); ++f) {
            TLeafField& field = t.Fields(f);
            out += f ? "," : "";
            out += "{\"name\":";
            folivo::tools::WriteJsonString(out, field.FieldName());
            out += ",\"type\":\"" + TypeName(field.DataType()) + "\"";
            if (IsStringType(field.DataType()))
                out += ",\"size\":" + std::to_string(field.Size());
            out += "}";
        }
        out += "],\"indexes\":[";
        bool firstIndex = true;
        // Here the index fields come as one comma-separated string, unlike the positions used in
        // Info, so "A,B" is split into two JSON strings.
        for (const TLeafIndexInfo& index : t.IndexDefs()) {
            out += firstIndex ? "" : ",";
            firstIndex = false;
            out += "{\"name\":";
            folivo::tools::WriteJsonString(out, index.name);
            out += ",\"fields\":[";
            std::stringstream fields(index.fields);
            std::string part;
            bool firstField = true;
            while (std::getline(fields, part, ',')) {
                out += firstField ? "" : ",";
                firstField = false;
                folivo::tools::WriteJsonString(out, part);
            }
            out += "],\"options\":[";
            const std::pair<uint8_t, const char*> options[] = {
                {tiPrimary, "primary"},
                {tiUnique, "unique"},
                {tiDescending, "descending"},
                {tiCaseInsensitive, "case-insensitive"}};
            bool firstOption = true;
            for (const auto& [bit, label] : options) {
                if (!(index.options & bit))
                    continue;
                // Opens the quote that the append of the label closes, giving "primary","unique"
                // for two set bits.
                out += firstOption ? "\"" : ",\"";
                firstOption = false;
                out += std::string(label) + "\"";
            }
            out += "]}";
        }
        out += "],\"rows\":[";
        bool firstRow = true;
        for (t.First(); !t.Eof(); t.Next()) {
            out += firstRow ? "\n{" : ",\n{";
            firstRow = false;
            for (int f = 0; f < t.FieldCount(); ++f) {
                out += f ? "," : "";
                folivo::tools::WriteJsonString(out, t.Fields(f).FieldName());
                out += ":";
                DumpValue(out, t.Fields(f));
            }
            out += "}";
            // Keeps memory bounded for large tables by writing the text out once it exceeds 1 MiB.
            // The test runs after a whole row, so the buffer can grow past that by one row.
            // Clearing it is harmless because the separators depend on the flags and not on what
            // the buffer holds. An error later in the dump leaves the parts already written on
            // stdout.
            if (out.size() > (1u << 20)) {
                std::fwrite(out.data(), 1, out.size(), stdout);
                out.clear();
            }
        }
        out += "]}";
    }
    out += "]}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Pushes out what stdio still holds; if that fails, the command ends with status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// ---- check ----

int Check(const TArgs& args) {
    NeedPositional(args, 1, 1);
    TLeafDatabase db;
    Connect(db, args.positional[0], args, true);
    db.CheckAccess();
    // The line below is printed whenever this call returns, and the counts are no verdict. Damage
    // can therefore show only as an exception, which main reports with status 1.
    const TVerifyCounts counts = VerifyDatabase(*db.FileIO());
    std::printf("%s: %d tables, %lld records, %lld blob bytes: no damage found\n",
                args.positional[0].c_str(), counts.tables, static_cast<long long>(counts.records),
                static_cast<long long>(counts.blobBytes));
    return 0;
}

// ---- create, add-table, add-index ----

int Create(const TArgs& args) {
    NeedPositional(args, 1, 1);
    TCreateOptions options;
    options.compress = !args.Flag("--no-compress");
    options.crcCheck = args.Flag("--crc");
    if (args.Flag("--encrypt")) {
        bool given = false;
        options.encrypt = true;
        options.encryptionName = args.Value("--encrypt");
        options.password = Password(args, given);
        if (!given)
            throw EUsage{"--encrypt needs a password (--password or LEAFDB_PASSWORD)"};
        // Only tests that the name is known; the result is dropped. Doing so before CreateDatabase
        // means that a misspelt cipher does not leave a new file behind.
        if (!CreateEncryptAlgo(options.encryptionName))
            throw LeafDBException(FormatMessage("Encryption algorithm module '%s' not found",
                                                options.encryptionName));
        // Goes to stderr, so that stdout stays free for a command's results.
        std::fprintf(stderr,
                     "leafdb: note: the database's cipher only hides its content from a casual "
                     "look; anyone with the file can read it without the password.\n");
    }
    TLeafDatabase db;
    if (!db.CreateDatabase(args.positional[0], options))
        throw LeafDBException(FormatMessage("Cannot create file %s", args.positional[0]));
    return 0;
}

// Parses all field specifications before the database is opened, so a bad one leaves the file
// untouched.
int AddTable(const TArgs& args) {
    if (args.positional.size() < 3)
        throw EUsage{"wrong number of arguments"};
    TLeafFieldDefs fields;
    for (size_t i = 2; i < args.positional.size(); ++i) {
        const std::string& spec = args.positional[i];
        // The first colon ends the name, so a field name given here cannot contain one.
        const size_t c1 = spec.find(':');
        if (c1 == std::string::npos)
            throw EUsage{"field '" + spec + "' is not NAME:TYPE[:SIZE]"};
        const size_t c2 = spec.find(':', c1 + 1);
        TLeafFieldDef field;
        // For "Name:ftString:40" the colons are at 4 and 13, and the type is the 8 characters from
        // 5 on. Without a second colon the count is npos, which takes the rest, and the size stays
        // 0.
        const std::string type = spec.substr(c1 + 1, c2 == std::string::npos ? c2 : c2 - c1 - 1);
        int32_t size = 0;
        if (c2 != std::string::npos) {
            const std::string text = spec.substr(c2 + 1);
            char* end = nullptr;
            const long v = std::strtol(text.c_str(), &end, 10);
            // *end catches trailing text, so "40x" and "40:1" are refused. The upper bound keeps
            // the narrowing cast below from changing the value.
            if (text.empty() || *end != '\0' || v < 0 || v > INT32_MAX)
                throw EUsage{"field '" + spec + "': bad size"};
            size = static_cast<int32_t>(v);
        }
        MakeFieldItem(spec.substr(0, c1), TypeByName(type), size, field);
        fields.push_back(field);
    }
    TLeafDatabase db;
    Connect(db, args.positional[0], args, false);
    db.CreateTable(args.positional[1], fields);
    db.Close();
    return 0;
}

int AddIndex(const TArgs& args) {
    NeedPositional(args, 4, 4);
    std::vector<std::string> keys;
    std::stringstream list(args.positional[3]);
    std::string key;
    // The order of the names is kept as the order of the index fields. A trailing comma adds
    // nothing, but "A,,B" passes an empty name on to AddIndex.
    while (std::getline(list, key, ','))
        keys.push_back(key);
    // Each flag sets its own bit, so they combine freely here; whether a combination makes sense
    // is left to the engine.
    uint8_t options = 0;
    options |= args.Flag("--primary") ? tiPrimary : 0;
    options |= args.Flag("--unique") ? tiUnique : 0;
    options |= args.Flag("--descending") ? tiDescending : 0;
    options |= args.Flag("--case-insensitive") ? tiCaseInsensitive : 0;
    TLeafDatabase db;
    Connect(db, args.positional[0], args, false);
    db.AddIndex(args.positional[1], args.positional[2], keys, options);
    db.Close();
    return 0;
}

// ---- insert ----

void SetField(TLeafField& field, const TJson& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The lambda is compiled once for every alternative of the variant. if constexpr drops
            // the branches that do not fit, such as passing an array pointer to SetAsInteger,
            // which would not compile.
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                field.SetValue(TLeafValue{});
            } else if constexpr (std::is_same_v<T, bool>) {
                field.SetAsBoolean(v);
            } else if constexpr (std::is_same_v<T, int64_t>) {
                field.SetAsInteger(v);
            } else if constexpr (std::is_same_v<T, double>) {
                field.SetAsFloat(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                field.SetAsString(v);
            } else if constexpr (std::is_same_v<T, std::shared_ptr<folivo::tools::TJsonObject>>) {
                const TJson* base64 = value.Member("base64");
                const TJson* file = value.Member("file");
                // Stays null when the member is missing or is not a string, so {"base64": 5} ends
                // in the error below.
                const auto* text = base64 ? std::get_if<std::string>(&base64->value) : nullptr;
                const auto* path = file ? std::get_if<std::string>(&file->value) : nullptr;
                // Exactly one key is allowed: an object with both "base64" and "file", or with an
                // unknown extra key, is refused and not half obeyed.
                if (v->size() == 1 && text) {
                    field.SetAsBytes(folivo::tools::Base64Decode(*text));
                } else if (v->size() == 1 && path) {
                    std::ifstream in(*path, std::ios::binary);
                    if (!in)
                        throw LeafDBException(FormatMessage("Cannot open file %s", *path));
                    // The extra parentheses around the first iterator are needed; without them the
                    // line would declare a function.
                    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                               std::istreambuf_iterator<char>());
                    if (in.bad())
                        throw LeafDBException(FormatMessage("Cannot open file %s", *path));
                    field.SetAsBytes(std::move(bytes));
                } else {
                    throw LeafDBException(
                        "field '" + field.FieldName() +
                        "': an object value is {\"base64\": ..} or {\"file\": ..}");
                }
            } else {
                throw LeafDBException("field '" + field.FieldName() + "': arrays are not values");
            }
        },
        value.value);
}

int Insert(const TArgs& args) {
    NeedPositional(args, 2, 2);
    // Every line is read and parsed before the first row is written.
    std::vector<TJson> rows;
    std::string line;
    // Blank lines are counted although they are skipped, because the increment also runs on
    // continue, so the number in an error matches the line in the input.
    for (int number = 1; std::getline(std::cin, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        try {
            TJson row = folivo::tools::ParseJson(line);
            // Thrown inside the try block on purpose, so that it gets the line number like a
            // syntax error. Later code relies on this test when it dereferences row.Object().
            if (!row.Object())
                throw folivo::tools::JsonException("a row is a JSON object");
            rows.push_back(std::move(row));
        } catch (const folivo::tools::JsonException& e) {
            throw LeafDBException("line " + std::to_string(number) + ": " + e.what());
        }
    }
    const std::string& path = args.positional[0];
    TLeafDatabase db;
    Connect(db, path, args, false);
    // The batch spans the whole insertion: it starts before the table is opened and is committed
    // after the table is closed, on the normal path and after a failed row alike.
    TLeafBatch batch(db);
    TLeafTable t;
    t.SetDatabaseName(path);
    t.SetTableName(args.positional[1]);
    t.Open();
    size_t done = 0;
    try {
        for (const TJson& row : rows) {
            t.Append();
            // Fields are set in the order of the line. A repeated key is set again, and fields
            // that the row does not name are not touched by this loop.
            for (const auto& [name, value] : *row.Object())
                SetField(t.FieldByName(name), value);
            t.Post();
            ++done;
        }
    } catch (const std::exception& e) {
        // Abandons the unfinished row first, then closes the table and commits, so that the rows
        // posted earlier are kept as the message says.
        t.Cancel();
        t.Close();
        batch.Commit();
        // If the third row fails, done is 2 and the text says "row 3" with 2 rows before it. This
        // counts parsed rows, so with blank lines in the input it differs from the line number.
        throw LeafDBException("row " + std::to_string(done + 1) + ": " + e.what() + " (" +
                              std::to_string(done) + " rows inserted before it)");
    }
    t.Close();
    batch.Commit();
    db.Close();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Runs before the argument count is checked, so a request that it answers ends here with
    // status 0.
    if (folivo::AnswerStandardOption(argc, argv, "leafdb", kUsage))
        return 0;
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string command = argv[1];
    try {
        if (command == "info")
            return Info(ParseArgs(argc, argv, {"--password"}, {}));
        if (command == "dump")
            return Dump(ParseArgs(argc, argv, {"--table", "--password"}, {}));
        if (command == "check")
            return Check(ParseArgs(argc, argv, {"--password"}, {}));
        if (command == "create")
            return Create(
                ParseArgs(argc, argv, {"--encrypt", "--password"}, {"--no-compress", "--crc"}));
        if (command == "add-table")
            return AddTable(ParseArgs(argc, argv, {"--password"}, {}));
        if (command == "add-index")
            return AddIndex(
                ParseArgs(argc, argv, {"--password"},
                          {"--primary", "--unique", "--descending", "--case-insensitive"}));
        if (command == "insert")
            return Insert(ParseArgs(argc, argv, {"--password"}, {}));
        if (command == "--help" || command == "-h" || command == "help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        throw EUsage{"unknown command " + command};
    } catch (const EUsage& e) {
        // Usage errors repeat the whole usage text on stderr; a help request prints it on stdout
        // with status 0.
        std::fprintf(stderr, "leafdb: %s\n%s", e.message.c_str(), kUsage);
        return 2;
    } catch (const LeafDBAbortException&) {
        // Handled ahead of the general handler so that an abort ends with status 1 and no message
        // from here.
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "leafdb: %s\n", e.what());
        return 1;
    }
}
