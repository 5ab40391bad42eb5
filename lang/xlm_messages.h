// Message identifiers, registered where they are used.
//
//   throw AlbumManagerException(XlmMessage(XLM_MSG("TAlbumManager", "NoPage", "No page!")));
//
// XLM_MSG names a message (section, identifier, English text) at the place that shows it and
// registers it with the process-wide registry when the program starts, whether or not the
// message is ever shown. The translator's template lists the registry, so it always holds
// exactly the messages the linked code can show.
//
// Registration happens during static initialisation (before main); the registry is read
// afterwards, on the user-interface thread.
#pragma once

#include <QString>
#include <cstddef>
#include <vector>

namespace folivo::lang {

struct TxlmMessageId {
    QString Section;
    QString Identifier;
    QString Text;   // the English text or format
    QString Source; // the source file that shows it (tells the programs apart)
};

class TxlmMessageRegistry {
public:
    // Every registered message, in registration order (duplicates are kept once).
    static const std::vector<const TxlmMessageId*>& All();
    static const TxlmMessageId& Add(const char* section, const char* identifier, const char* text,
                                    const char* source);
};

namespace detail {

template <std::size_t N> struct TxlmLiteral {
    char Data[N]{};
    consteval TxlmLiteral(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            Data[i] = text[i];
    }
};

template <TxlmLiteral Section, TxlmLiteral Identifier, TxlmLiteral Text, TxlmLiteral Source>
struct TxlmRegistered {
    static inline const TxlmMessageId& Value =
        TxlmMessageRegistry::Add(Section.Data, Identifier.Data, Text.Data, Source.Data);
};

} // namespace detail
} // namespace folivo::lang

#define XLM_MSG(section, identifier, text)                                                         \
    (::folivo::lang::detail::TxlmRegistered<section, identifier, text, __FILE__>::Value)
