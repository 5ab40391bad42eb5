#include "plugins/flipbook/flipbook_texts.h"

#include "lang/format_message.h"
#include "lang/xlm_document.h"

#include <QDir>
#include <QFileInfo>

namespace folivo::flipbook {

namespace {

QString Key(const QString& section, const QString& identifier) {
    return section.toLower() + QLatin1Char('\n') + identifier.toLower();
}

// The shipped languages by their files' extensions.
QString TagFor(const QString& extension) {
    static const QHash<QString, QString> kTags = {
        {QStringLiteral("DEU"), QStringLiteral("de")},
        {QStringLiteral("FRA"), QStringLiteral("fr")},
        {QStringLiteral("ESP"), QStringLiteral("es")},
        {QStringLiteral("CHS"), QStringLiteral("zh-Hans")},
        {QStringLiteral("JPN"), QStringLiteral("ja")}};
    return kTags.value(extension.toUpper(), QStringLiteral("en"));
}

} // namespace

TFlipbookTexts TFlipbookTexts::Load(const QString& languageFile) {
    TFlipbookTexts texts;
    if (languageFile.isEmpty()) {
        return texts;
    }
    const std::optional<lang::TxlmDocument> document = lang::TxlmDocument::ParseFile(languageFile);
    if (!document) {
        return texts;
    }
    for (const lang::TxlmElement& section : document->Root().Children) {
        for (const lang::TxlmElement& entry : section.Children) {
            const std::optional<QString> text = entry.Attribute(QStringLiteral("_"));
            if (text && !text->isEmpty()) {
                texts.m_texts.insert(Key(section.Name, entry.Name), *text);
            }
        }
    }
    texts.m_file = languageFile;
    texts.m_tag = TagFor(QFileInfo(languageFile).suffix());
    return texts;
}

QString TFlipbookTexts::Text(const lang::TxlmMessageId& message) const {
    return m_texts.value(Key(message.Section, message.Identifier), message.Text);
}

QString TFlipbookTexts::Format(const lang::TxlmMessageId& message, const QVariantList& args) const {
    if (std::optional<QString> text = lang::FormatText(Text(message), args)) {
        return *text;
    }
    return lang::FormatText(message.Text, args).value_or(message.Text);
}

std::optional<QString> LanguageFileFor(const QString& programDir, const QString& extension) {
    QString ext = extension.trimmed();
    while (ext.startsWith(QLatin1Char('.'))) {
        ext.remove(0, 1);
    }
    if (ext.isEmpty() || ext.compare(QLatin1String("ENU"), Qt::CaseInsensitive) == 0 ||
        ext.compare(QLatin1String("ENG"), Qt::CaseInsensitive) == 0) {
        return QString();
    }
    // A plain name only: the extension must not lead out of the language folder.
    if (ext.contains(QLatin1Char('/')) || ext.contains(QLatin1Char('\\')) || ext.size() > 16) {
        return std::nullopt;
    }
    const QDir folder(QDir(programDir).filePath(QStringLiteral("lang")));
    for (const QString& name : folder.entryList({QStringLiteral("Folivo.*")}, QDir::Files)) {
        if (QFileInfo(name).suffix().compare(ext, Qt::CaseInsensitive) == 0) {
            return folder.filePath(name);
        }
    }
    return std::nullopt;
}

} // namespace folivo::flipbook
