/*
 * Routes text lookups to the active filter and tells clients when to translate themselves.
 * Property and message lookups, the language index and the general info all branch on the same
 * m_filter pointer, so clearing it turns every answer back to its default at once. SetFilter
 * itself only activates the filter; clients that were registered earlier are translated again
 * through NotifyClients. The free functions at the end forward to the process-wide instance.
 */
#include "lang/xlm_system.h"

#include "lang/format_message.h"

#include <algorithm>

namespace folivo::lang {

TxlmSystem& TxlmSystem::Instance() {
    static TxlmSystem system;
    return system;
}

void TxlmSystem::RegisterClient(ILangClient* client) {
    if (!client || IsRegistered(client))
        return;
    // The client is in the list before its Translate runs, so a Translate that asks IsRegistered
    // or unregisters the client finds it there.
    m_clients.push_back(client);
    if (GetLanguageIndex() >= 0)
        client->Translate();
}

void TxlmSystem::UnregisterClient(ILangClient* client) {
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
}

bool TxlmSystem::IsRegistered(const ILangClient* client) const {
    return std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end();
}

void TxlmSystem::SetFilter(ILangFilter* filter) {
    if (filter == m_filter)
        return;
    // Switching filters takes two calls, SetFilter(nullptr) and then the new one. The throw comes
    // before any change, so the old filter stays active.
    if (m_filter && filter)
        throw TxlmException(QStringLiteral(
            "Can not active the filter when there are already have an activated filter!"));
    // Set before Activate runs, so lookups and notifications made from inside Activate already
    // reach the new filter.
    m_filter = filter;
    if (m_filter)
        m_filter->Activate();
}

int TxlmSystem::GetLanguageIndex() const {
    return m_filter ? m_filter->GetLanguageIndex() : -1;
}

void TxlmSystem::GetGeneralInfo(TGeneralInfo& info) const {
    if (m_filter)
        m_filter->GetGeneralInfo(info);
}

QString TxlmSystem::TranslateProperty(const QString& section, const QString& component,
                                      const QString& property, const QString& def) const {
    return m_filter ? m_filter->TranslateProperty(section, component, property, def) : def;
}

QString TxlmSystem::GetMessage(const QString& section, const QString& identifier,
                               const QString& def) const {
    return m_filter ? m_filter->GetMessage(section, identifier, def) : def;
}

QString TxlmSystem::FormatMessage(const QString& section, const QString& identifier,
                                  const QString& defFormat, const QVariantList& args) const {
    const QString text = GetMessage(section, identifier, defFormat);
    if (auto formatted = FormatText(text, args))
        return *formatted;
    // A translation that does not fit the arguments (or would grow past any message's size)
    // gives way to the English text, which the program's own arguments were made for.
    if (text != defFormat)
        if (auto formatted = FormatText(defFormat, args))
            return *formatted;
    // Also reached without a second attempt when the refused text was defFormat itself, since
    // formatting it again would fail the same way.
    return defFormat;
}

void TxlmSystem::NotifyClients() {
    if (GetLanguageIndex() < 0)
        return;
    // A client may unregister another (a window closing itself) while the list is walked:
    // walk a copy and skip clients that have left meanwhile.
    const std::vector<ILangClient*> clients = m_clients;
    // A copied pointer may dangle by now, so it is only compared with the live list until it is
    // found there. Clients added during the walk are not in the copy; RegisterClient translates
    // those itself.
    for (ILangClient* client : clients)
        if (IsRegistered(client))
            client->Translate();
}

QString XlmMessage(const QString& section, const QString& identifier, const QString& def) {
    return TxlmSystem::Instance().GetMessage(section, identifier, def);
}

QString XlmFormat(const QString& section, const QString& identifier, const QString& defFormat,
                  const QVariantList& args) {
    return TxlmSystem::Instance().FormatMessage(section, identifier, defFormat, args);
}

QString XlmMessage(const TxlmMessageId& message) {
    return XlmMessage(message.Section, message.Identifier, message.Text);
}

QString XlmFormat(const TxlmMessageId& message, const QVariantList& args) {
    return XlmFormat(message.Section, message.Identifier, message.Text, args);
}

} // namespace folivo::lang
