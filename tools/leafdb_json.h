// A small JSON reader and writer for the leafdb tool: enough for one row object per line
// and for the dump. Plain C++; no dependency.
//
// Reading checks everything (nesting depth, escapes, UTF-8 surrogates, number syntax) and
// throws JsonException with the position; integers that fit 64 bits stay integers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace folivo::tools {

class JsonException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TJson;
using TJsonArray = std::vector<TJson>;
// Keys in file order (a row's fields are set in the order given).
using TJsonObject = std::vector<std::pair<std::string, TJson>>;

struct TJson {
    std::variant<std::nullptr_t, bool, int64_t, double, std::string, std::shared_ptr<TJsonArray>,
                 std::shared_ptr<TJsonObject>>
        value = nullptr;

    bool IsNull() const { return std::holds_alternative<std::nullptr_t>(value); }
    const TJsonObject* Object() const {
        const auto* p = std::get_if<std::shared_ptr<TJsonObject>>(&value);
        return p ? p->get() : nullptr;
    }
    // The member of an object with this key, or null.
    const TJson* Member(std::string_view key) const;
};

TJson ParseJson(std::string_view text);

// Writers: append to out.
void WriteJsonString(std::string& out, std::string_view text);
void WriteJsonNumber(std::string& out, double value);

std::string Base64Encode(const std::vector<uint8_t>& bytes);
// Throws JsonException on characters outside the alphabet or bad padding.
std::vector<uint8_t> Base64Decode(std::string_view text);

} // namespace folivo::tools
