/*
 * Keeps the list of window factories and builds the path of each program's language template.
 */
#include "lang/xlm_forms.h"

namespace folivo::lang {
namespace {

std::vector<TxlmFormFactory>& Forms() {
    // Created on first use, so registrations from other source files' static initialisers find it
    // ready.
    static std::vector<TxlmFormFactory> forms;
    return forms;
}

} // namespace

QString LangTemplatePath(const QString& programDir, int program) {
    return programDir + (program == kXlmPlayer ? QStringLiteral("/lang/template/FVPlayer.xml")
                                               : QStringLiteral("/lang/template/Folivo.xml"));
}

const std::vector<TxlmFormFactory>& TxlmFormRegistry::All() {
    return Forms();
}

// The result merely gives XLM_REGISTER_FORM's constant an initialiser.
bool TxlmFormRegistry::Add(int programs, std::function<QWidget*(QWidget* parent)> create) {
    Forms().push_back({programs, std::move(create)});
    return true;
}

} // namespace folivo::lang
