/*
 * Builds the form that asks for a page number and checks the input when the user confirms. The
 * constructor lays out the widgets and registers ShowRange, which writes the allowed range into
 * the label. CanAccept then parses the text, and stores the number for PageNo only if it lies in
 * that range.
 */
#include "editor/flip_to_page_dialog.h"

#include "lang/xlm_controller.h"
#include "lang/xlm_forms.h"
#include "shell/messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace folivo::editor {

TfrmFlipToPage::TfrmFlipToPage(int first, int last, QWidget* parent)
    : TDialogForm(parent), m_first(first), m_last(last) {
    setWindowTitle(QStringLiteral("Flip To Page No..."));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Flip No:"), this);
    group->setObjectName(QStringLiteral("grp1"));
    auto* grid = new QGridLayout(group);
    // Not named: its text is a formatted message, not a translated caption.
    m_lblRange = new QLabel(group);
    auto* lblTo = new QLabel(QStringLiteral("Flip To:"), group);
    lblTo->setObjectName(QStringLiteral("lbl1_2"));
    m_edtPageNo = new QLineEdit(group);
    m_edtPageNo->setObjectName(QStringLiteral("edt1_1"));
    m_edtPageNo->setMinimumWidth(120);
    grid->addWidget(m_lblRange, 0, 0, 1, 2);
    grid->addWidget(lblTo, 1, 0);
    grid->addWidget(m_edtPageNo, 1, 1);
    layout->addWidget(group);
    AddButtonRow(layout);
    m_edtPageNo->setFocus();
    FinishForm();
    // Nothing else calls ShowRange, so the label would stay empty without this callback.
    KeepTranslated([this] { ShowRange(); });
}

void TfrmFlipToPage::ShowRange() {
    m_lblRange->setText(
        FormatMessage(XLM_MSG("TfrmFlipToPage", "FromTo", "From %d To %d"), {m_first, m_last}));
}

bool TfrmFlipToPage::CanAccept() {
    bool ok = false;
    // With pages 1 to 9, " 5 " gives 5 and is accepted, and "12" is out of range. Empty text,
    // "5.5" and 3000000000, which does not fit an int, fail to convert and get the first message.
    const int number = m_edtPageNo->text().trimmed().toInt(&ok);
    QString problem;
    if (!ok)
        problem =
            Message(XLM_MSG("TfrmFlipToPage", "PageNoError", "Page No not a correct numeric!"));
    else if (number < m_first || number > m_last)
        problem =
            Message(XLM_MSG("TfrmFlipToPage", "PageNoOverrange", "Page No not in the page range!"));
    if (!problem.isEmpty()) {
        shell::ShowWarning(problem, this);
        m_edtPageNo->setFocus();
        m_edtPageNo->selectAll();
        return false;
    }
    m_pageNo = number;
    return true;
}

// The factory receives just a parent, so 1 and 9 are sample limits.
XLM_REGISTER_FORM(lang::kXlmEditor,
                  [](QWidget* parent) { return new TfrmFlipToPage(1, 9, parent); })

} // namespace folivo::editor
