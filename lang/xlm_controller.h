// The language controller of a window: rewrites the window's texts (captions, hints, list
// items) and its font whenever the language changes.
//
// Create one per window, as a child of the window, after the window's controls exist; hook
// its events, then call Loaded(), which registers it with the language system (and so
// translates at once when a language is loaded). It unregisters when destroyed.
//
// Text properties are reached by name:
//   "Caption"  the window title of a window, the title of a group box or menu, else the
//              visible text ("text") of buttons, labels, actions, ...
//   "Hint"     the tool tip
//   "Items"    the lines of a combo box or list widget
// and any other name is the Qt property of that name (a QString, or a QStringList for
// string-list properties).
#pragma once

#include "lang/xlm_system.h"

#include <QObject>
#include <QStringList>
#include <functional>

namespace folivo::lang {

class TxlmController : public QObject, public ILangClient {
    Q_OBJECT
public:
    // owner is required and may carry one controller only (TxlmException otherwise).
    explicit TxlmController(QObject* owner, TxlmSystem& system = TxlmSystem::Instance());
    ~TxlmController() override;

    bool Active = true;
    QStringList IgnoreControls;
    QStringList StringProperties{QStringLiteral("Caption"), QStringLiteral("Hint")};
    QStringList StringsProperties{QStringLiteral("Items")};
    std::function<void(TxlmController*)> OnLanguageChanging;
    std::function<void(TxlmController*)> OnLanguageChanged;
    static QString Version() { return QStringLiteral("0.14"); }

    // The owner is complete: register with the language system.
    void Loaded();
    QObject* Owner() const { return m_owner; }
    // The section of all lookups: the owner's class name without namespaces.
    const QString& Section() const { return m_section; }

    void Translate() override;
    QString TranslateProperty(const QString& component, const QString& property,
                              const QString& def) override;
    using ILangClient::FormatMessage;
    using ILangClient::GetMessage;
    QString GetMessage(const QString& identifier, const QString& def) override;
    QString FormatMessage(const QString& identifier, const QString& defFormat,
                          const QVariantList& args) override;

    // Property access by name, as the controller uses it (exposed for tests and forms).
    static bool ReadText(const QObject* object, const QString& property, QString& value);
    static bool WriteText(QObject* object, const QString& property, const QString& value);
    static bool ReadLines(const QObject* object, const QString& property, QStringList& lines);
    static bool WriteLines(QObject* object, const QString& property, const QStringList& lines);

private:
    void TranslateFont();
    void TranslateComponent(QObject* component, const QString& name);

    TxlmSystem& m_system;
    QObject* m_owner;
    QString m_section;
};

} // namespace folivo::lang
