/*
 * Supplies the entries common to all item kinds, joins them with a kind's own and looks entries up
 * by name. A kind calls WithBaseProperties once to fill its static table and then hands out spans
 * of it.
 */
#include "album/item_properties.h"

#include "album/path_macro.h"
#include "album/rd_item.h"

#include <algorithm>

namespace folivo::album {

TItemProperties BaseItemProperties() {
    using enum TItemPropertyKind;
    // Static because the caller gets a span, which does not own the entries.
    static const std::vector<TItemProperty> properties = {
        ItemField<TRdItem, &TRdItem::Left>(QStringLiteral("LEFT"), ipInteger, 0),
        ItemField<TRdItem, &TRdItem::Top>(QStringLiteral("TOP"), ipInteger, 0),
        ItemField<TRdItem, &TRdItem::Width>(QStringLiteral("WIDTH"), ipInteger, 0),
        ItemField<TRdItem, &TRdItem::Height>(QStringLiteral("HEIGHT"), ipInteger, 0),
        ItemField<TRdItem, &TRdItem::Link>(QStringLiteral("LINK"), ipText, QString(kNoLink)),
    };
    return properties;
}

std::vector<TItemProperty> WithBaseProperties(std::initializer_list<TItemProperty> own) {
    const TItemProperties base = BaseItemProperties();
    std::vector<TItemProperty> properties(base.begin(), base.end());
    properties.insert(properties.end(), own.begin(), own.end());
    return properties;
}

const TItemProperty* FindItemProperty(TItemProperties properties, const QString& name) {
    // The match is exact, case included, and the result points into the caller's table.
    const auto found = std::ranges::find(properties, name, &TItemProperty::Name);
    return found != properties.end() ? &*found : nullptr;
}

} // namespace folivo::album
