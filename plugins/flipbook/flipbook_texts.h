// The exporter's texts in the reader's language: its messages, its options window's captions
// and the words of the web page it writes. The plug-in carries its own copy of the language
// system, which the editor's loaded language does not reach, so it reads the language file
// itself (the editor names it through THtmlExportEnvironment, folivo-cli through --lang).
// Its messages are registered (XLM_MSG) like every other, so the translator's template and
// the shipped language files hold them.
#pragma once

#include "lang/xlm_messages.h"

#include <QHash>
#include <QString>
#include <QVariantList>
#include <optional>

namespace folivo::flipbook {

class TFlipbookTexts {
public:
    // English.
    TFlipbookTexts() = default;
    // The texts of a language file (a Folivo.XXX); English, with nothing else said, when the
    // name is empty and for a file that cannot be read (hostile files are refused by the
    // language reader's limits).
    static TFlipbookTexts Load(const QString& languageFile);

    // The message in this language, or its English text.
    QString Text(const lang::TxlmMessageId& message) const;
    // The same formatted with args ("%s", "%d" as everywhere); the English format when the
    // translation does not fit the arguments.
    QString Format(const lang::TxlmMessageId& message, const QVariantList& args) const;
    // The language's tag for <html lang>: "de", "fr", "es", "zh-Hans", "ja"; "en" otherwise.
    const QString& Tag() const { return m_tag; }
    // The language file the texts came from (empty for English).
    const QString& File() const { return m_file; }

private:
    QHash<QString, QString> m_texts; // "section\nidentifier" -> text
    QString m_tag = QStringLiteral("en");
    QString m_file;
};

// The shipped language file of a language extension ("DEU", ".deu") in the program folder's
// "lang" folder; empty for "" and "ENU"/"ENG" (English), and nothing for an extension with no
// file (the caller says so).
std::optional<QString> LanguageFileFor(const QString& programDir, const QString& extension);

} // namespace folivo::flipbook
