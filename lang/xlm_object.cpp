/*
 * Ties an owner's messages to the language system: registered for its whole life, the object
 * forwards lookups with its section filled in.
 */
#include "lang/xlm_object.h"

namespace folivo::lang {

TxlmObject::TxlmObject(const void* owner, const QString& ownerClassName, TxlmSystem& system)
    : m_system(system), m_section(ownerClassName) {
    // The owner is only tested, not stored. Throwing before registration matters, as the
    // destructor does not run for a half-built object.
    if (!owner)
        throw TxlmException(QStringLiteral("Can not create a Language Object without owner!"));
    m_system.RegisterClient(this);
}

TxlmObject::~TxlmObject() {
    m_system.UnregisterClient(this);
}

// Does nothing while inactive or without a handler; lookups ignore Active.
void TxlmObject::Translate() {
    if (Active && OnLanguageChanged)
        OnLanguageChanged(this);
}

QString TxlmObject::TranslateProperty(const QString& component, const QString& property,
                                      const QString& def) {
    return m_system.TranslateProperty(m_section, component, property, def);
}

QString TxlmObject::GetMessage(const QString& identifier, const QString& def) {
    return m_system.GetMessage(m_section, identifier, def);
}

QString TxlmObject::FormatMessage(const QString& identifier, const QString& defFormat,
                                  const QVariantList& args) {
    return m_system.FormatMessage(m_section, identifier, defFormat, args);
}

} // namespace folivo::lang
