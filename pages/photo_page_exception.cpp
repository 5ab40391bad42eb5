#include "pages/photo_page_exception.h"

#include "lang/xlm_system.h"
#include "shell/app_shell.h"

namespace folivo::pages {

namespace {
// Error boxes and the headless error output name this class (shell::ExceptionClassName).
[[maybe_unused]] const bool kNamed = shell::AddExceptionClassName(
    [](const std::exception& error) {
        return dynamic_cast<const PhotoPageException*>(&error) != nullptr;
    },
    "PhotoPageException");
} // namespace

void RaisePhotoPage(const lang::TxlmMessageId& message, const QVariantList& args) {
    if (args.isEmpty()) {
        throw PhotoPageException(folivo::lang::XlmMessage(message));
    }
    throw PhotoPageException(folivo::lang::XlmFormat(message, args));
}

} // namespace folivo::pages
