// Qt's own texts (the standard buttons of message boxes, the file dialogs) and the formats of
// dates and numbers in the chosen language, so that they match the translated windows.
//
// Qt's translations are read from the system's Qt translations folder (Debian:
// qt6-translations-l10n); a language it has no file for keeps Qt's English texts but still
// takes its locale's formats.
//
// Lifetime: one per program, living as long as the application object. User-interface thread.
#pragma once

#include <QLocale>
#include <QString>
#include <memory>

class QTranslator;

namespace folivo::lang {

class TxlmQtLanguage {
public:
    TxlmQtLanguage();
    ~TxlmQtLanguage();
    TxlmQtLanguage(const TxlmQtLanguage&) = delete;
    TxlmQtLanguage& operator=(const TxlmQtLanguage&) = delete;

    // Switches to the language of a three-letter abbreviation ("DEU"); an empty or unknown
    // one goes back to the system's locale and Qt's English texts.
    void Apply(const QString& abbreviation);
    // Whether Qt's translation of the current language was found and installed.
    bool Translated() const { return m_translator != nullptr; }

    // The folder Qt's translations are read from (tests point it elsewhere).
    QString Folder;

private:
    void Remove();

    std::unique_ptr<QTranslator> m_translator;
    bool m_localeChanged = false;
};

} // namespace folivo::lang
