#include "tools/cli_lang.h"

#include "album/exe_format.h"
#include "lang/xlm_forms.h"
#include "lang/xlm_template.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace folivo::tools {
namespace {

// Which program a message belongs to, by the folder of the code that shows it: the player is
// made of album/, pages/, resources/, lang/ and player/; the editor of everything but player/.
int ProgramsOf(const QString& source) {
    QString path = source;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    path.prepend(QLatin1Char('/'));
    if (path.contains(QLatin1String("/player/")))
        return lang::kXlmPlayer;
    for (const char* editorOnly : {"/editor/", "/export/", "/tools/", "/plugins/"})
        if (path.contains(QLatin1String(editorOnly)))
            return lang::kXlmEditor;
    return lang::kXlmBoth;
}

// Creates every window of the program under a recording filter, then adds the registered
// messages.
lang::TxlmTemplate CollectTemplate(int program) {
    lang::TxlmTemplate result;
    lang::TxlmRecorder recorder(result);
    lang::TxlmSystem& system = lang::TxlmSystem::Instance();
    system.SetFilter(&recorder);
    for (const lang::TxlmFormFactory& form : lang::TxlmFormRegistry::All()) {
        if ((form.Programs & program) == 0)
            continue;
        try {
            std::unique_ptr<QWidget> window(form.Create(nullptr));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "folivo-cli lang: a window failed to open: %s\n", error.what());
        }
    }
    system.SetFilter(nullptr);
    for (const lang::TxlmMessageId* message : lang::TxlmMessageRegistry::All())
        if (ProgramsOf(message->Source) & program)
            result.AddMessage(message->Section, message->Identifier, message->Text);
    return result;
}

// Checks one file against the template of its program (collected once per program).
int Check(const QString& fileName, std::map<int, lang::TxlmTemplate>& templates) {
    QTextStream out(stdout);
    lang::TxlmParseError error;
    const auto document = lang::TxlmDocument::ParseFile(fileName, &error);
    if (!document) {
        out << fileName << ":" << error.Line << ": " << error.Message << "\n";
        return 1;
    }
    if (document->Root().Name != QLatin1String("XLMPack")) {
        out << fileName << ":" << document->Root().Line << ": the root element is not XLMPack\n";
        return 1;
    }
    const bool player = QFileInfo(fileName).completeBaseName().compare(
                            QLatin1String(album::kPlayerLanguageName), Qt::CaseInsensitive) == 0;
    const int program = player ? lang::kXlmPlayer : lang::kXlmEditor;
    if (!templates.count(program))
        templates.emplace(program, CollectTemplate(program));
    const lang::TxlmTemplate& english = templates.at(program);
    const lang::TxlmCheckResult result = lang::CheckLanguage(english, *document);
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
    if (args.isEmpty())
        return Usage();
    // The windows are made (never shown) to note their texts: no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (args[0] == QLatin1String("template")) {
        const bool player = args.contains(QStringLiteral("--player"));
        const QByteArray xml =
            CollectTemplate(player ? lang::kXlmPlayer : lang::kXlmEditor).ToXml();
        std::fwrite(xml.constData(), 1, static_cast<std::size_t>(xml.size()), stdout);
        return 0;
    }
    if (args[0] == QLatin1String("check") && args.size() >= 2) {
        std::map<int, lang::TxlmTemplate> templates;
        int status = 0;
        for (const QString& file : args.mid(1))
            status = std::max(status, Check(file, templates));
        return status;
    }
    return Usage();
}

} // namespace folivo::tools
