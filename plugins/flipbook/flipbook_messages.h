// The exporter's own messages. They are looked up by identifier like every message, but not
// registered for the editor's translator's template: the plug-in carries its own copy of
// the language system, which the editor's language files do not reach.
#pragma once

#include "lang/xlm_messages.h"

#define FLIPBOOK_MSG(section, identifier, text)                                                    \
    (::folivo::lang::TxlmMessageId{QStringLiteral(section), QStringLiteral(identifier),           \
                                   QStringLiteral(text), QString()})
