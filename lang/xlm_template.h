// The translator's tools: the template (every text the programs look up, with its English
// text, as a language file) and the check of a language file against it.
//
// The template is collected from the running code: TxlmRecorder is a language filter that
// answers every lookup with its English default and notes it, so creating the windows notes
// every caption, hint and list line their controllers translate (and the messages they look
// up meanwhile); the message registry (xlm_messages.h) adds every message the code can show.
#pragma once

#include "lang/xlm_document.h"
#include "lang/xlm_system.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace folivo::lang {

struct TxlmEntry {
    QString Section;
    QString Name;      // component or message identifier
    QString Attribute; // property ("Caption", "Items[0]") or "_" for a message
    QString Text;
};

class TxlmTemplate {
public:
    // Adds an entry unless one with the same section, name and attribute (any case) exists.
    void Add(const TxlmEntry& entry);
    void AddMessage(const QString& section, const QString& identifier, const QString& text);
    const std::vector<TxlmEntry>& Entries() const { return m_entries; }
    const TxlmEntry* Find(const QString& section, const QString& name,
                          const QString& attribute) const;

    // The language file: General/Language first, then the sections in order of appearance.
    QByteArray ToXml(const QString& languageName = QStringLiteral("English")) const;
    // Every entry of a language file (General included).
    static TxlmTemplate FromDocument(const TxlmDocument& document);

private:
    std::vector<TxlmEntry> m_entries;
};

// The placeholders of a format text in order ("%d", "%s", "%1:s", ...), without width and
// precision; "%%" is no placeholder.
QStringList Placeholders(const QString& text);

struct TxlmCheckResult {
    QStringList Missing;      // in the template, not in the file
    QStringList Unused;       // in the file, looked up by nothing
    QStringList Placeholders; // placeholders differ from the English text
    bool Ok() const { return Missing.isEmpty() && Unused.isEmpty() && Placeholders.isEmpty(); }
};

// Compares a language file with the template. "General" entries are never missing or unused.
TxlmCheckResult CheckLanguage(const TxlmTemplate& english, const TxlmDocument& document);

// A language filter that answers every lookup with its default and notes it in a template.
// Its index is 0, so controllers translate (and so report their texts) as they register.
class TxlmRecorder : public ILangFilter {
public:
    explicit TxlmRecorder(TxlmTemplate& into) : m_into(into) {}
    void Activate() override {}
    int GetLanguageIndex() override { return 0; }
    void GetGeneralInfo(TGeneralInfo&) override {}
    QString TranslateProperty(const QString& section, const QString& component,
                              const QString& property, const QString& def) override;
    QString GetMessage(const QString& section, const QString& identifier,
                       const QString& def) override;

private:
    TxlmTemplate& m_into;
};

} // namespace folivo::lang
