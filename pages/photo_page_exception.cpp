#include "pages/photo_page_exception.h"

#include "lang/xlm_system.h"

namespace folivo::pages {

void RaisePhotoPage(const lang::TxlmMessageId& message, const QVariantList& args) {
    if (args.isEmpty()) {
        throw PhotoPageException(folivo::lang::XlmMessage(message));
    }
    throw PhotoPageException(folivo::lang::XlmFormat(message, args));
}

} // namespace folivo::pages
