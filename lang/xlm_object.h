// A language client for non-visual objects that show messages (the album manager, the
// print manager, ...). Its section is the owner's class name.
//
// Lifetime: owned by its owner; registers itself when created and unregisters when freed.
#pragma once

#include "lang/xlm_system.h"

#include <functional>

namespace folivo::lang {

class TxlmObject : public ILangClient {
public:
    // owner is required (TxlmException "Can not create a Language Object without owner!");
    // ownerClassName is the section under which the owner's messages are looked up.
    TxlmObject(const void* owner, const QString& ownerClassName,
               TxlmSystem& system = TxlmSystem::Instance());
    ~TxlmObject() override;
    TxlmObject(const TxlmObject&) = delete;
    TxlmObject& operator=(const TxlmObject&) = delete;

    bool Active = true;
    std::function<void(TxlmObject*)> OnLanguageChanged;

    const QString& Section() const { return m_section; }

    void Translate() override;
    QString TranslateProperty(const QString& component, const QString& property,
                              const QString& def) override;
    using ILangClient::FormatMessage;
    using ILangClient::GetMessage;
    QString GetMessage(const QString& identifier, const QString& def) override;
    QString FormatMessage(const QString& identifier, const QString& defFormat,
                          const QVariantList& args) override;

private:
    TxlmSystem& m_system;
    QString m_section;
};

} // namespace folivo::lang
