// For tests: a language file loaded as the programs load it, made the language system's
// filter for the object's life (the settings go to a folder of its own, nothing is saved).
#pragma once

#include "lang/xlm_xml_filter.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>
#include <memory>

namespace folivo::lang::testing {

class ShippedLanguage {
public:
    // file: a language file such as ".../data/lang/Folivo.DEU".
    explicit ShippedLanguage(const QString& file) {
        const QFileInfo info(file);
        m_filter = std::make_unique<TxlmXmlFilter>(&m_owner);
        m_filter->LanguagePath = info.absolutePath();
        m_filter->ProgramFile = QDir(info.absolutePath()).filePath(info.completeBaseName());
        m_filter->SettingsFile = m_settings.filePath(QStringLiteral("LangManager.ini"));
        m_filter->SaveSettings = false;
        m_filter->SetLanguageExt(QLatin1Char('.') + info.suffix());
        m_filter->Loaded();
    }
    bool Loaded() const { return m_filter->HasDocument(); }
    TxlmXmlFilter& Filter() { return *m_filter; }

private:
    QTemporaryDir m_settings;
    QObject m_owner;
    std::unique_ptr<TxlmXmlFilter> m_filter; // freed before its owner
};

} // namespace folivo::lang::testing
