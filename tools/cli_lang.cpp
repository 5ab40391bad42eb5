/*
 * Prints the list of translatable texts and checks translated files against it. Printing copies
 * the template file's bytes to stdout, while checking parses the template through LoadTemplate and
 * compares each language file with it. RunLangCommand owns the map of loaded templates, so several
 * files of one program share one parse, and it returns the worst status among them.
 */
#include "tools/cli_lang.h"

#include "album/exe_format.h"
#include "lang/xlm_forms.h"
#include "lang/xlm_template.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

namespace folivo::tools {
namespace {

// The template of a program, as the build wrote it beside the programs
// (lang/template/, made by folivo-lang-template). Empty, with a message, when it is missing.
std::optional<lang::TxlmTemplate> LoadTemplate(int program) {
    // The path starts from the program's folder, so the QCoreApplication must exist before this
    // runs.
    const QString fileName =
        lang::LangTemplatePath(QCoreApplication::applicationDirPath(), program);
    lang::TxlmParseError error;
    const auto document = lang::TxlmDocument::ParseFile(fileName, &error);
    if (!document) {
        std::fprintf(stderr, "folivo-cli: the language template %s cannot be read: %s\n",
                     qPrintable(fileName), qPrintable(error.Message));
        return std::nullopt;
    }
    // The file's General section is the template's heading, not a text the programs look up.
    const lang::TxlmTemplate file = lang::TxlmTemplate::FromDocument(*document);
    // The entries are copied into a fresh template with General left out in whatever letter case;
    // otherwise CheckLanguage would compare its entries with the translation as well.
    lang::TxlmTemplate result;
    for (const lang::TxlmEntry& entry : file.Entries())
        if (entry.Section.compare(QLatin1String("General"), Qt::CaseInsensitive) != 0)
            result.Add(entry);
    return result;
}

// Checks one file against the template of its program (collected once per program).
int Check(const QString& fileName, std::map<int, lang::TxlmTemplate>& templates) {
    // Findings about the file go to stdout, a template that cannot be loaded to stderr. The local
    // stream is flushed on return, so the reports of several files come out in order.
    QTextStream out(stdout);
    lang::TxlmParseError error;
    const auto document = lang::TxlmDocument::ParseFile(fileName, &error);
    if (!document) {
        out << fileName << ":" << error.Line << ": " << error.Message << "\n";
        return 1;
    }
    // This comparison is exact, unlike those of the section and the file name, which ignore letter
    // case.
    if (document->Root().Name != QLatin1String("XLMPack")) {
        out << fileName << ":" << document->Root().Line << ": the root element is not XLMPack\n";
        return 1;
    }
    // The file name alone decides the program: completeBaseName() drops the last extension, and a
    // name other than the player's is checked as the editor's.
    const bool player = QFileInfo(fileName).completeBaseName().compare(
                            QLatin1String(album::kPlayerLanguageName), Qt::CaseInsensitive) == 0;
    const int program = player ? lang::kXlmPlayer : lang::kXlmEditor;
    // Loaded on first need. A failed load is not stored, so the next file of that program tries
    // again and reports again.
    if (!templates.count(program)) {
        std::optional<lang::TxlmTemplate> loaded = LoadTemplate(program);
        if (!loaded)
            return 1;
        templates.emplace(program, std::move(*loaded));
    }
    const lang::TxlmTemplate& english = templates.at(program);
    const lang::TxlmCheckResult result = lang::CheckLanguage(english, *document);
    // Prints nothing for an empty list, so only the kinds of difference that were found get a
    // heading.
    const auto list = [&out](const char* title, const QStringList& items) {
        if (items.isEmpty())
            return;
        out << title << " (" << items.size() << "):\n";
        for (const QString& item : items)
            out << "  " << item << "\n";
    };
    list("Missing", result.Missing);
    list("Not looked up by anything", result.Unused);
    list("Placeholders differ from the English text", result.Placeholders);
    if (result.Ok())
        out << fileName << ": complete, " << english.Entries().size() << " texts\n";
    return result.Ok() ? 0 : 1;
}

int Usage() {
    QTextStream(stderr) << "Usage: folivo-cli lang template [--player] > Folivo.ENU\n"
                           "       folivo-cli lang check FILE...\n";
    return 2;
}

} // namespace

int RunLangCommand(int argc, char** argv, const QStringList& args) {
    // Must come before args[0] is read below.
    if (args.isEmpty())
        return Usage();
    QCoreApplication app(argc, argv);
    if (args[0] == QLatin1String("template")) {
        const bool player = args.contains(QStringLiteral("--player"));
        const QString fileName = lang::LangTemplatePath(
            QCoreApplication::applicationDirPath(), player ? lang::kXlmPlayer : lang::kXlmEditor);
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "folivo-cli: the language template %s cannot be read: %s\n",
                         qPrintable(fileName), qPrintable(file.errorString()));
            return 1;
        }
        // Passed on as raw bytes, without decoding and encoding again, so the text keeps the
        // encoding of the template file.
        const QByteArray xml = file.readAll();
        std::fwrite(xml.constData(), 1, static_cast<std::size_t>(xml.size()), stdout);
        return 0;
    }
    // A check without files fails this test and ends in the usage text.
    if (args[0] == QLatin1String("check") && args.size() >= 2) {
        std::map<int, lang::TxlmTemplate> templates;
        int status = 0;
        // A broken file does not stop the run: statuses 0, 1, 0 give 1 after all three were
        // checked.
        for (const QString& file : args.mid(1))
            status = std::max(status, Check(file, templates));
        return status;
    }
    return Usage();
}

} // namespace folivo::tools
