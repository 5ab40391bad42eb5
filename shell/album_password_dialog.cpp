/*
 * Builds a small form with one masked field and hands out its text after the form was accepted.
 * The base class supplies the buttons, the language controller and the fixed size.
 */
#include "shell/album_password_dialog.h"

#include "lang/xlm_forms.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace folivo::shell {

TfrmAlbumPassword::TfrmAlbumPassword(QWidget* parent) : TDialogForm(parent) {
    setWindowTitle(QStringLiteral("Album Password..."));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Enter password:"), this);
    group->setObjectName(QStringLiteral("grp1"));
    auto* row = new QHBoxLayout(group);
    auto* label = new QLabel(QStringLiteral("Password:"), group);
    label->setObjectName(QStringLiteral("lbl1_1"));
    m_edtPassword = new QLineEdit(group);
    m_edtPassword->setObjectName(QStringLiteral("edt1_1"));
    m_edtPassword->setEchoMode(QLineEdit::Password);
    m_edtPassword->setMinimumWidth(200);
    row->addWidget(label);
    row->addWidget(m_edtPassword, 1);
    layout->addWidget(group);
    AddButtonRow(layout);
    m_edtPassword->setFocus();
    // Called last, when the named widgets and the layout it works on exist.
    FinishForm();
}

// The typed password should not outlive the form in widget memory.
TfrmAlbumPassword::~TfrmAlbumPassword() {
    // The field is a child widget, and children are deleted by the base destructor after this
    // body, so the pointer is still valid here.
    m_edtPassword->clear();
}

QString TfrmAlbumPassword::Password() const {
    return m_edtPassword->text();
}

XLM_REGISTER_FORM(lang::kXlmBoth, [](QWidget* parent) { return new TfrmAlbumPassword(parent); })

} // namespace folivo::shell
