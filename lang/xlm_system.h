// The process-wide language system: message lookup and run-time translation.
//
// Every user-visible text is looked up by (section, identifier) together with its English
// default; the section is the class name of the window or object that shows it. Lookups go
// to the one active language filter (the language-file reader); without a filter, or when
// the filter has no entry, the English default is the answer. Lookups never fail.
//
// Threading: user-interface thread only; the client list and the filter are not locked.
// Ownership: the system owns neither its clients nor its filter; their owners free them
// and must unregister (clients) or clear the filter before doing so.
#pragma once

#include "lang/xlm_messages.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <stdexcept>
#include <vector>

namespace folivo::lang {

// Raised for misuse of the language system (never for a missing translation).
class TxlmException : public std::runtime_error {
public:
    explicit TxlmException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// General entries of a language: display name and the font a window should use.
struct TGeneralInfo {
    QString Language;
    int Charset = 1; // a font character-set number; informational on this platform
    QString FontName;
    int FontSize = 0;
};

// The active language (implemented by the language-file reader).
class ILangFilter {
public:
    virtual ~ILangFilter() = default;
    // The filter has become the active one: load its language list and select the saved one.
    virtual void Activate() = 0;
    // Index of the loaded language in the filter's list; -1 when none is loaded.
    virtual int GetLanguageIndex() = 0;
    // Replaces the fields of info with the language's general entries; a field the
    // language lacks keeps the value it came with.
    virtual void GetGeneralInfo(TGeneralInfo& info) = 0;
    virtual QString TranslateProperty(const QString& section, const QString& component,
                                      const QString& property, const QString& def) = 0;
    virtual QString GetMessage(const QString& section, const QString& identifier,
                               const QString& def) = 0;
};

// A window or object that translates itself (controller or language object). The client
// supplies its own section: the class name of its owner.
class ILangClient {
public:
    virtual ~ILangClient() = default;
    virtual void Translate() = 0;
    virtual QString TranslateProperty(const QString& component, const QString& property,
                                      const QString& def) = 0;
    virtual QString GetMessage(const QString& identifier, const QString& def) = 0;
    virtual QString FormatMessage(const QString& identifier, const QString& defFormat,
                                  const QVariantList& args) = 0;
    // A registered message of this client's section (XLM_MSG with the owner's class name).
    QString GetMessage(const TxlmMessageId& message) {
        return GetMessage(message.Identifier, message.Text);
    }
    QString FormatMessage(const TxlmMessageId& message, const QVariantList& args) {
        return FormatMessage(message.Identifier, message.Text, args);
    }
};

class TxlmSystem {
public:
    // The one instance of the process; it lives for the whole run.
    static TxlmSystem& Instance();

    TxlmSystem() = default;
    TxlmSystem(const TxlmSystem&) = delete;
    TxlmSystem& operator=(const TxlmSystem&) = delete;

    // Appends the client and translates it at once (when a language is loaded).
    void RegisterClient(ILangClient* client);
    void UnregisterClient(ILangClient* client);
    bool IsRegistered(const ILangClient* client) const;
    int ClientCount() const { return static_cast<int>(m_clients.size()); }

    // Sets the active filter, or clears it with nullptr. Setting the filter that is already
    // active does nothing; setting a different one while one is active throws
    // TxlmException. A newly set filter is activated.
    void SetFilter(ILangFilter* filter);
    ILangFilter* Filter() const { return m_filter; }

    int GetLanguageIndex() const;
    void GetGeneralInfo(TGeneralInfo& info) const;
    QString TranslateProperty(const QString& section, const QString& component,
                              const QString& property, const QString& def) const;
    QString GetMessage(const QString& section, const QString& identifier, const QString& def) const;
    // GetMessage, then the result formatted with args (FormatText). A translated text that
    // FormatText refuses (it does not fit the arguments, or it would be huge) gives way to
    // defFormat formatted; a defFormat that does not fit either is returned unformatted.
    QString FormatMessage(const QString& section, const QString& identifier,
                          const QString& defFormat, const QVariantList& args) const;

    // Calls every client's Translate in registration order, when a language is loaded.
    void NotifyClients();

private:
    std::vector<ILangClient*> m_clients;
    ILangFilter* m_filter = nullptr;
};

// Shorthands for code that shows a message on behalf of a class without owning a client.
QString XlmMessage(const QString& section, const QString& identifier, const QString& def);
QString XlmFormat(const QString& section, const QString& identifier, const QString& defFormat,
                  const QVariantList& args);
// The same for a registered message (XLM_MSG).
QString XlmMessage(const TxlmMessageId& message);
QString XlmFormat(const TxlmMessageId& message, const QVariantList& args);

} // namespace folivo::lang
