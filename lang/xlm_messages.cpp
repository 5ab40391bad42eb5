/*
 * Keeps one process-wide list of messages and hands out references that stay valid as it grows.
 */
#include "lang/xlm_messages.h"

#include <deque>

namespace folivo::lang {
namespace {

struct TRegistry {
    // A vector would move its elements when growing and leave the pointers in All dangling.
    std::deque<TxlmMessageId> Storage; // stable addresses
    std::vector<const TxlmMessageId*> All;
};

TRegistry& Registry() {
    static TRegistry registry;
    return registry;
}

} // namespace

const std::vector<const TxlmMessageId*>& TxlmMessageRegistry::All() {
    return Registry().All;
}

const TxlmMessageId& TxlmMessageRegistry::Add(const char* section, const char* identifier,
                                              const char* text, const char* source) {
    TRegistry& registry = Registry();
    const QString s = QString::fromUtf8(section);
    const QString i = QString::fromUtf8(identifier);
    const QString t = QString::fromUtf8(text);
    // Source is not compared: a message used in two files keeps the first one's, while a differing
    // text makes a second entry.
    for (const TxlmMessageId* known : registry.All)
        if (known->Section == s && known->Identifier == i && known->Text == t)
            return *known;
    registry.Storage.push_back({s, i, t, QString::fromUtf8(source)});
    registry.All.push_back(&registry.Storage.back());
    return registry.Storage.back();
}

} // namespace folivo::lang
