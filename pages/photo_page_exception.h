// The exception class of the page views, item views and the selection. Its message is the
// user-visible text, looked up through the language system by identifier.
#pragma once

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

// Throws PhotoPageException with the message identifier looked up under section (the class
// that raises it); defText is the English text, formatted with args.
[[noreturn]] void RaisePhotoPage(const QString& section, const QString& identifier,
                                 const QString& defText, const QVariantList& args = {});

} // namespace folivo::pages
