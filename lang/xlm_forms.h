// The windows whose texts the language files translate, registered beside their code so the
// translator's template can create each one and note what its controller translates.
//
//   XLM_REGISTER_FORM(kXlmEditor, [](QWidget* parent) { return new TfrmFlipToPage(1, 9, parent); })
//
// The factory makes the window with harmless sample contents; the template creates it while
// a recording filter is active and frees it again. Registration happens during static
// initialisation; the list is read afterwards.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace folivo::lang {

// The programs a text belongs to.
enum TxlmProgram : int { kXlmEditor = 1, kXlmPlayer = 2, kXlmBoth = 3 };

// Where the build writes a program's language template, beside the programs:
// <programDir>/lang/template/Folivo.xml (the editor) or FVPlayer.xml (the player).
QString LangTemplatePath(const QString& programDir, int program);

struct TxlmFormFactory {
    int Programs = kXlmEditor;
    std::function<QWidget*(QWidget* parent)> Create;
};

class TxlmFormRegistry {
public:
    static const std::vector<TxlmFormFactory>& All();
    static bool Add(int programs, std::function<QWidget*(QWidget* parent)> create);
};

} // namespace folivo::lang

#define XLM_FORM_CAT2(a, b) a##b
#define XLM_FORM_CAT(a, b) XLM_FORM_CAT2(a, b)
#define XLM_REGISTER_FORM(programs, factory)                                                       \
    namespace {                                                                                    \
    [[maybe_unused]] const bool XLM_FORM_CAT(kXlmFormRegistered, __LINE__) =                       \
        ::folivo::lang::TxlmFormRegistry::Add(programs, factory);                                  \
    }
