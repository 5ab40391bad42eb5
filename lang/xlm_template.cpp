/*
 * Collects texts into a template, writes the template as a language file and checks translations
 * against it. Entries arrive through Add, whether they come from the recorder, from AddMessage or
 * from a parsed document, and the first text for a key wins. CheckLanguage turns the document into
 * a template as well, so both sides are searched with the same Find, once in each direction. ToXml
 * groups the flat entry list back into sections and names.
 */
#include "lang/xlm_template.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace folivo::lang {
namespace {

const QString kGeneral = QStringLiteral("General");
const QString kMessageAttribute = QStringLiteral("_");

// Texts worth translating: something with a letter in it.
bool HasWords(const QString& text) {
    // "100 %" or "..." is left out, but a bare "%d" counts as words because its d is a letter.
    for (const QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

// The name used in check reports: a property gives "TfrmMain/self.Caption", a message just
// "TfrmMain/HelpErr".
QString Key(const TxlmEntry& entry) {
    return entry.Section + QLatin1Char('/') + entry.Name +
           (entry.Attribute == kMessageAttribute ? QString() : QLatin1Char('.') + entry.Attribute);
}

} // namespace

void TxlmTemplate::Add(const TxlmEntry& entry) {
    if (!Find(entry.Section, entry.Name, entry.Attribute))
        m_entries.push_back(entry);
}

void TxlmTemplate::AddMessage(const QString& section, const QString& identifier,
                              const QString& text) {
    Add({section, identifier, kMessageAttribute, text});
}

// The pointer leads into m_entries, so a later Add may invalidate it; nullptr means no match. The
// scan is linear and Add repeats it for every entry, so filling a template takes quadratic time.
const TxlmEntry* TxlmTemplate::Find(const QString& section, const QString& name,
                                    const QString& attribute) const {
    for (const TxlmEntry& entry : m_entries)
        if (entry.Section.compare(section, Qt::CaseInsensitive) == 0 &&
            entry.Name.compare(name, Qt::CaseInsensitive) == 0 &&
            entry.Attribute.compare(attribute, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

QByteArray TxlmTemplate::ToXml(const QString& languageName) const {
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("XLMPack"));
    writer.writeStartElement(kGeneral);
    writer.writeEmptyElement(QStringLiteral("Language"));
    writer.writeAttribute(kMessageAttribute, languageName);
    // Closes General: an element begun with writeEmptyElement needs no end call of its own.
    writer.writeEndElement();
    // Sections in order of first appearance; within one, each name once with its attributes.
    QStringList sections;
    // General is skipped because its element has already been written above.
    for (const TxlmEntry& entry : m_entries)
        if (entry.Section.compare(kGeneral, Qt::CaseInsensitive) != 0 &&
            !sections.contains(entry.Section))
            sections << entry.Section;
    for (const QString& section : sections) {
        writer.writeStartElement(section);
        QStringList names;
        for (const TxlmEntry& entry : m_entries)
            if (entry.Section == section && !names.contains(entry.Name))
                names << entry.Name;
        for (const QString& name : names) {
            writer.writeEmptyElement(name);
            // The writer attaches attributes to the element begun last, so all of a name's
            // attributes must be written before the next element starts.
            for (const TxlmEntry& entry : m_entries)
                if (entry.Section == section && entry.Name == name)
                    writer.writeAttribute(XmlAttributeName(entry.Attribute), entry.Text);
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return bytes;
}

TxlmTemplate TxlmTemplate::FromDocument(const TxlmDocument& document) {
    TxlmTemplate result;
    // Reads exactly two levels below the root, sections and their entries; anything nested deeper
    // is not collected.
    for (const TxlmElement& section : document.Root().Children)
        for (const TxlmElement& entry : section.Children)
            for (const auto& [attribute, value] : entry.Attributes)
                result.Add({section.Name, entry.Name, attribute, value});
    return result;
}

QStringList Placeholders(const QString& text) {
    // Group 1 is the argument index with its colon, group 2 the type letter; minus sign, width and
    // precision are matched but dropped, so "%1:-10.2F" becomes "%1:f". "%%" has to be matched
    // too, though it is skipped below: otherwise the second percent sign of "100%%d" would start a
    // placeholder.
    static const QRegularExpression kPlaceholder(
        QStringLiteral("%(?:%|(\\d+:)?-?(?:\\d+|\\*)?(?:\\.(?:\\d+|\\*))?([a-zA-Z]))"));
    QStringList found;
    auto it = kPlaceholder.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0) == QLatin1String("%%"))
            continue;
        found << QLatin1Char('%') + match.captured(1) + match.captured(2).toLower();
    }
    return found;
}

TxlmCheckResult CheckLanguage(const TxlmTemplate& english, const TxlmDocument& document) {
    TxlmCheckResult result;
    const TxlmTemplate translated = TxlmTemplate::FromDocument(document);
    for (const TxlmEntry& entry : english.Entries()) {
        if (entry.Section.compare(kGeneral, Qt::CaseInsensitive) == 0)
            continue;
        const TxlmEntry* found = translated.Find(entry.Section, entry.Name, entry.Attribute);
        if (!found) {
            result.Missing << Key(entry);
        } else if (Placeholders(found->Text) != Placeholders(entry.Text)) {
            // The lists are compared in order, so "%s: %d" translated as "%d: %s" is reported,
            // while a changed width such as "%5d" for "%d" passes.
            result.Placeholders << Key(entry) + QStringLiteral(": \"") + entry.Text +
                                       QStringLiteral("\" -> \"") + found->Text + QLatin1Char('"');
        }
    }
    // The opposite direction: entries of the file that the template does not know.
    for (const TxlmEntry& entry : translated.Entries()) {
        if (entry.Section.compare(kGeneral, Qt::CaseInsensitive) == 0)
            continue;
        if (!english.Find(entry.Section, entry.Name, entry.Attribute))
            result.Unused << Key(entry);
    }
    return result;
}

QString TxlmRecorder::TranslateProperty(const QString& section, const QString& component,
                                        const QString& property, const QString& def) {
    // The filter for words affects only what is noted; the default is returned either way. The
    // template is held by reference and must outlive the recorder.
    if (HasWords(def))
        m_into.Add({section, component, property, def});
    return def;
}

QString TxlmRecorder::GetMessage(const QString& section, const QString& identifier,
                                 const QString& def) {
    if (HasWords(def))
        m_into.AddMessage(section, identifier, def);
    return def;
}

} // namespace folivo::lang
