/*
 * Reads language files as XML documents and answers lookups from the one that is loaded. Parse is
 * the common way to a document, for examining a file as well as for loading it, and hides whether
 * the bytes come from ReadFile or from disk. LoadFile keeps the result in m_document, which Entry
 * searches for both kinds of lookup. A missing document, section, entry or attribute ends in the
 * caller's default.
 */
#include "lang/xlm_xml_filter.h"

#include <utility>

namespace folivo::lang {
namespace {

const QString kRoot = QStringLiteral("XLMPack");

} // namespace

TxlmXmlFilter::TxlmXmlFilter(QObject* owner, TxlmSystem& system) : TxlmBaseFilter(owner, system) {}

TxlmXmlFilter::~TxlmXmlFilter() {
    // Done here because, once the base destructor runs, virtual calls no longer reach this class's
    // overrides and m_document is already destroyed.
    Shutdown();
}

std::optional<TxlmDocument> TxlmXmlFilter::Parse(const QString& file) {
    if (!ReadFile)
        return TxlmDocument::ParseFile(file);
    const std::optional<QByteArray> bytes = ReadFile(file);
    if (!bytes)
        return std::nullopt;
    return TxlmDocument::Parse(*bytes);
}

bool TxlmXmlFilter::FileExists(const QString& file) {
    // With a ReadFile set, the test for existence reads the whole file and discards the bytes.
    return ReadFile ? ReadFile(file).has_value() : TxlmBaseFilter::FileExists(file);
}

bool TxlmXmlFilter::IsLanguageFile(const QString& file) {
    const std::optional<TxlmDocument> document = Parse(file);
    return document && document->Root().Name == kRoot;
}

QString TxlmXmlFilter::GetLanguageName(const QString& file) {
    const std::optional<TxlmDocument> document = Parse(file);
    if (!document)
        return {};
    const TxlmElement* general = document->Root().Child(QStringLiteral("General"));
    const TxlmElement* language = general ? general->Child(QStringLiteral("Language")) : nullptr;
    return language ? language->Attribute(QStringLiteral("_")).value_or(QString()) : QString();
}

bool TxlmXmlFilter::LoadFile(const QString& file) {
    // Replaces the old document even when parsing fails, so after a failed load lookups return
    // their defaults.
    m_document = Parse(file);
    return m_document.has_value();
}

void TxlmXmlFilter::UnloadFile() {
    m_document.reset();
}

namespace {
// Sections whose class was renamed: language files written before the rename still translate
// the window under its old name.
constexpr std::pair<const char*, const char*> kFormerSectionNames[] = {
    {"TfrmScannerImport", "TfrmTwainImport"},
};
} // namespace

// The returned pointer leads into m_document and must not be kept across LoadFile or UnloadFile.
const TxlmElement* TxlmXmlFilter::Entry(const QString& section, const QString& name) const {
    if (!m_document)
        return nullptr;
    const TxlmElement* sectionElement = m_document->Root().Child(section);
    // The former name is tried only when the file has no section under the current one. A file
    // with both uses TfrmScannerImport alone, even for entries that only TfrmTwainImport has.
    for (const auto& [current, former] : kFormerSectionNames)
        if (!sectionElement && section == QLatin1String(current))
            sectionElement = m_document->Root().Child(QLatin1String(former));
    return sectionElement ? sectionElement->Child(name) : nullptr;
}

QString TxlmXmlFilter::TranslateProperty(const QString& section, const QString& component,
                                         const QString& property, const QString& def) {
    const TxlmElement* entry = Entry(section, component);
    return entry ? entry->Attribute(property).value_or(def) : def;
}

QString TxlmXmlFilter::GetMessage(const QString& section, const QString& identifier,
                                  const QString& def) {
    const TxlmElement* entry = Entry(section, identifier);
    return entry ? entry->Attribute(QStringLiteral("_")).value_or(def) : def;
}

} // namespace folivo::lang
