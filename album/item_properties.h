// The property table of an item kind: one entry per stored property, in the order written
// and read. The table drives the property text (SaveToText/LoadFromText), the album-file
// rows (SaveToTable/LoadFromTable), the copy (Assign) and every other listing of an item's
// properties. "CLASSNAME" is the item's class, written first by the base class; it is no
// entry of the table.
#pragma once

#include <QString>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

namespace folivo::album {

class TRdItem;

enum class TItemPropertyKind : std::uint8_t {
    ipInteger, // decimal
    ipByte,    // decimal, 0..255: anything else is refused like a malformed number
    ipColor,   // decimal colour, Windows RGB layout (red in the low byte)
    ipFlag,    // "True"/"False" in text, "TRUE"/"FALSE" in rows
    ipText,    // unchanged in both forms
    ipPath,    // a file name: unchanged in text, with path macros in rows
};

// An integer (integer, byte, colour), a flag or a text (text, path).
using TItemPropertyValue = std::variant<int, bool, QString>;

struct TItemProperty {
    QString Name;
    TItemPropertyKind Kind;
    TItemPropertyValue Default; // the value of a new item
    TItemPropertyValue (*Get)(const TRdItem& item);
    // Stores the value without events (loading, copying).
    void (*Set)(TRdItem& item, const TItemPropertyValue& value);
    // A copy (Assign) fires OnChange and OnRefresh right after storing the value, as the
    // kind's notifying setter does.
    bool NotifiesOnCopy = false;
};

using TItemProperties = std::span<const TItemProperty>;

// "LEFT", "TOP", "WIDTH", "HEIGHT", "LINK": the first entries of every kind's table.
TItemProperties BaseItemProperties();
// The base entries followed by a kind's own.
std::vector<TItemProperty> WithBaseProperties(std::initializer_list<TItemProperty> own);

// The entry of name in properties, or nullptr.
const TItemProperty* FindItemProperty(TItemProperties properties, const QString& name);

// Get and Set for the field reached from a TItem through the member pointers Path (e.g.
// &TTextRdItem::Font, &TFontInfo::Size). Integral fields travel as int, bool as bool,
// QString as itself.
template <class TItem, auto... Path> struct TItemField {
    template <class TObject, class TMember, class... TRest>
    static auto& Walk(TObject& object, TMember member, TRest... rest) {
        if constexpr (sizeof...(TRest) == 0) {
            return object.*member;
        } else {
            return Walk(object.*member, rest...);
        }
    }
    static TItemPropertyValue Get(const TRdItem& item) {
        const auto& field = Walk(static_cast<const TItem&>(item), Path...);
        using TField = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::same_as<TField, bool> || std::same_as<TField, QString>) {
            return field;
        } else {
            return static_cast<int>(field);
        }
    }
    static void Set(TRdItem& item, const TItemPropertyValue& value) {
        auto& field = Walk(static_cast<TItem&>(item), Path...);
        using TField = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::same_as<TField, bool> || std::same_as<TField, QString>) {
            field = std::get<TField>(value);
        } else {
            field = static_cast<TField>(std::get<int>(value));
        }
    }
};

// A table entry for a plain field of TItem.
template <class TItem, auto... Path>
TItemProperty ItemField(const QString& name, TItemPropertyKind kind,
                        TItemPropertyValue defaultValue, bool notifiesOnCopy = false) {
    return {name,
            kind,
            std::move(defaultValue),
            &TItemField<TItem, Path...>::Get,
            &TItemField<TItem, Path...>::Set,
            notifiesOnCopy};
}

} // namespace folivo::album
