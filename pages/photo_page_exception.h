// The exception class of the page views, item views and the selection. Its message is the
// user-visible text, looked up through the language system by identifier.
#pragma once

#include "lang/xlm_messages.h"

#include <QString>
#include <QVariantList>
#include <stdexcept>

namespace folivo::pages {

class PhotoPageException : public std::runtime_error {
public:
    explicit PhotoPageException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// Throws PhotoPageException with the message (XLM_MSG under the class that raises it),
// formatted with args.
[[noreturn]] void RaisePhotoPage(const lang::TxlmMessageId& message, const QVariantList& args = {});

} // namespace folivo::pages
