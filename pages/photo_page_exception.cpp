#include "pages/photo_page_exception.h"

#include "lang/xlm_system.h"

namespace folivo::pages {

void RaisePhotoPage(const QString& section, const QString& identifier, const QString& defText,
                    const QVariantList& args) {
    if (args.isEmpty()) {
        throw PhotoPageException(folivo::lang::XlmMessage(section, identifier, defText));
    }
    throw PhotoPageException(folivo::lang::XlmFormat(section, identifier, defText, args));
}

} // namespace folivo::pages
