// folivo-lang-template PROGRAM_DIR: writes the language templates of the editor and the player
// (every text each program looks up, with its English text, as a language file) into the
// program folder, as lang/template/Folivo.xml and FVPlayer.xml. A build step: it links both
// programs whole, so that every window and message they register is here, and writes what
// folivo-cli's "lang template" prints and "lang check" compares with; folivo-cli itself carries
// neither program.
#include "lang/xlm_forms.h"
#include "lang/xlm_messages.h"
#include "lang/xlm_template.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QWidget>
#include <cstdio>
#include <memory>

namespace {

using namespace folivo;

// Which program a message belongs to, by the folder of the code that shows it: the player is
// made of album/, shell/, pages/, resources/, lang/ and player/; the editor of everything but
// player/.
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
            std::fprintf(stderr, "folivo-lang-template: a window failed to open: %s\n",
                         error.what());
        }
    }
    system.SetFilter(nullptr);
    for (const lang::TxlmMessageId* message : lang::TxlmMessageRegistry::All())
        if (ProgramsOf(message->Source) & program)
            result.AddMessage(message->Section, message->Identifier, message->Text);
    return result;
}

bool Write(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    std::fprintf(stderr, "folivo-lang-template: %s: %s\n", qPrintable(fileName),
                 qPrintable(file.errorString()));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: folivo-lang-template PROGRAM_DIR\n");
        return 2;
    }
    // The windows are made (never shown) to note their texts: no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString programDir = QString::fromLocal8Bit(argv[1]);
    for (int program : {lang::kXlmEditor, lang::kXlmPlayer}) {
        const QString fileName = lang::LangTemplatePath(programDir, program);
        if (!QDir().mkpath(QFileInfo(fileName).path()) ||
            !Write(fileName, CollectTemplate(program).ToXml()))
            return 1;
    }
    return 0;
}
