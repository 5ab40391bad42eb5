// A language filter for tests: translations held in maps, keyed "section/component/property"
// and "section/identifier".
#pragma once

#include "lang/xlm_system.h"

#include <QHash>

namespace folivo::lang::testing {

// Answers from its public fields, which a test fills before use, and falls back to the caller's
// default for whatever is absent.
class TestFilter : public ILangFilter {
public:
    int Index = 0;
    // Counts calls, so a test can tell whether and how often the filter was activated.
    int Activations = 0;
    TGeneralInfo Info; // fields left empty/zero are "missing" from the language
    QHash<QString, QString> Properties;
    QHash<QString, QString> Messages;

    void Activate() override { ++Activations; }
    int GetLanguageIndex() override { return Index; }
    // Overwrites only the fields that are set; the others keep what the caller put into info.
    void GetGeneralInfo(TGeneralInfo& info) override {
        if (!Info.Language.isEmpty())
            info.Language = Info.Language;
        if (!Info.FontName.isEmpty())
            info.FontName = Info.FontName;
        if (Info.FontSize > 0)
            info.FontSize = Info.FontSize;
    }
    QString TranslateProperty(const QString& section, const QString& component,
                              const QString& property, const QString& def) override {
        // For example "Main/Button1/Caption". An entry with an empty text is returned as empty;
        // only an absent key gives def.
        return Properties.value(section + '/' + component + '/' + property, def);
    }
    QString GetMessage(const QString& section, const QString& identifier,
                       const QString& def) override {
        return Messages.value(section + '/' + identifier, def);
    }
};

} // namespace folivo::lang::testing
