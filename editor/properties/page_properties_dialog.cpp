/*
 * Shows a page's index, name and background picture for editing and hands the result back as a
 * TPageInfo. The constructor copies the given values into the line edits, the "..." button can
 * replace the background text, and Info() reads the edits when the caller asks for them. The form
 * does not touch the page itself, so whoever opened it must store the result.
 */
#include "editor/properties/page_properties_dialog.h"

#include "editor/properties/image_preview_dialog.h"
#include "lang/xlm_forms.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace folivo::editor {

TfrmPageProperties::TfrmPageProperties(const album::TPageInfo& info, QWidget* parent)
    : TDialogForm(parent), m_pageIndex(info.PageIndex) {
    setWindowTitle(QStringLiteral("Page Properties..."));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Page Properties:"), this);
    group->setObjectName(QStringLiteral("grp1"));
    auto* grid = new QGridLayout(group);

    auto* lblIndex = new QLabel(QStringLiteral("Index:"), group);
    lblIndex->setObjectName(QStringLiteral("lbl1_1"));
    m_edtIndex = new QLineEdit(QString::number(info.PageIndex), group);
    m_edtIndex->setObjectName(QStringLiteral("edt1_1"));
    m_edtIndex->setReadOnly(true);
    m_edtIndex->setFocusPolicy(Qt::NoFocus);
    auto* lblName = new QLabel(QStringLiteral("Name:"), group);
    lblName->setObjectName(QStringLiteral("lbl1_2"));
    m_edtName = new QLineEdit(info.Name, group);
    m_edtName->setObjectName(QStringLiteral("edt1_2"));
    auto* lblBackground = new QLabel(QStringLiteral("Background:"), group);
    lblBackground->setObjectName(QStringLiteral("lbl1_3"));
    m_edtBackground = new QLineEdit(info.Background, group);
    m_edtBackground->setObjectName(QStringLiteral("edt1_3"));
    m_edtBackground->setMinimumWidth(280);
    m_btnBackground = new QPushButton(QStringLiteral("..."), group);
    m_btnBackground->setObjectName(QStringLiteral("btn1_1"));
    // Push buttons in a dialog are auto-default in Qt, so without this Enter in a line edit could
    // open the picture chooser.
    m_btnBackground->setAutoDefault(false);
    m_btnBackground->setFixedWidth(32);
    connect(m_btnBackground, &QPushButton::clicked, this, &TfrmPageProperties::ChooseBackground);

    grid->addWidget(lblIndex, 0, 0);
    grid->addWidget(m_edtIndex, 0, 1, 1, 2);
    grid->addWidget(lblName, 1, 0);
    grid->addWidget(m_edtName, 1, 1, 1, 2);
    grid->addWidget(lblBackground, 2, 0);
    grid->addWidget(m_edtBackground, 2, 1);
    grid->addWidget(m_btnBackground, 2, 2);
    layout->addWidget(group);
    AddButtonRow(layout);
    m_edtName->setFocus();
    FinishForm();
}

// The index comes from the number kept by the constructor, so the text of the read-only box is
// never parsed.
album::TPageInfo TfrmPageProperties::Info() const {
    return {m_pageIndex, m_edtName->text(), m_edtBackground->text()};
}

void TfrmPageProperties::ChooseBackground() {
    const QString file = TImagePreviewDialog::Execute(this, m_edtBackground->text());
    // An empty result leaves the text already in the box as it was.
    if (!file.isEmpty())
        m_edtBackground->setText(file);
}

// The empty TPageInfo lets the form be built from a parent alone, with no page at hand.
XLM_REGISTER_FORM(lang::kXlmEditor, [](QWidget* parent) {
    return new TfrmPageProperties(album::TPageInfo{}, parent);
})

} // namespace folivo::editor
