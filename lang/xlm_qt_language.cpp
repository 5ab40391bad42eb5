/*
 * Switches Qt's translator and the default locale together, and puts both back on destruction.
 */
#include "lang/xlm_qt_language.h"

#include "lang/xlm_base_filter.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace folivo::lang {

TxlmQtLanguage::TxlmQtLanguage() : Folder(QLibraryInfo::path(QLibraryInfo::TranslationsPath)) {}

TxlmQtLanguage::~TxlmQtLanguage() {
    Remove();
    if (m_localeChanged)
        QLocale::setDefault(QLocale::system());
}

void TxlmQtLanguage::Remove() {
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
}

void TxlmQtLanguage::Apply(const QString& abbreviation) {
    // Comes first so that the early returns below leave no earlier translation installed.
    Remove();
    const QLocale locale = LanguageLocale(abbreviation);
    // An unknown abbreviation arrives as the C locale.
    if (locale == QLocale::c()) {
        QLocale::setDefault(QLocale::system());
        return;
    }
    QLocale::setDefault(locale);
    m_localeChanged = true;
    // English is Qt's own language: there is nothing to load.
    if (locale.language() == QLocale::English)
        return;
    auto translator = std::make_unique<QTranslator>();
    // For de_DE this tries qtbase_de_DE, then shorter names such as qtbase_de. The translator is
    // kept only if loaded and installed, as Qt does not own it.
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), Folder) &&
        QCoreApplication::installTranslator(translator.get()))
        m_translator = std::move(translator);
}

} // namespace folivo::lang
