/*
 * Builds the form that asks how pictures go into a packed album: an explanation, a check box and a
 * size in pixels. The size can be edited only while the box is checked, and FitSide() folds both
 * controls into one number for the caller.
 */
#include "editor/pack_album_dialog.h"

#include "lang/xlm_controller.h"
#include "lang/xlm_forms.h"
#include "resources/picture_fit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace folivo::editor {

TfrmPackAlbum::TfrmPackAlbum(QWidget* parent) : TDialogForm(parent) {
    setWindowTitle(QStringLiteral("Pack Album"));
    auto* layout = new QVBoxLayout(this);
    auto* about = new QLabel(QStringLiteral("Every picture, mask, background and sound the album "
                                            "uses is stored inside the album file, so that it "
                                            "opens with all of them on any computer."),
                             this);
    about->setObjectName(QStringLiteral("lblAbout"));
    about->setWordWrap(true);
    about->setMinimumWidth(380);
    layout->addWidget(about);
    auto* row = new QHBoxLayout;
    m_chkFit = new QCheckBox(QStringLiteral("Fit larger pictures to"), this);
    m_chkFit->setObjectName(QStringLiteral("chkFit"));
    m_spnFit = new QSpinBox(this);
    m_spnFit->setObjectName(QStringLiteral("spnFit"));
    // Set before the value: a spin box starts with a maximum of 99 and would cut 2048 down to
    // that.
    m_spnFit->setRange(resources::kMinFitSide, resources::kMaxFitSide);
    m_spnFit->setValue(kDefaultFitSide);
    m_spnFit->setSuffix(QStringLiteral(" px"));
    // The connection below acts only when the box changes, so the state matching an unchecked box
    // is set by hand.
    m_spnFit->setEnabled(false);
    row->addWidget(m_chkFit);
    row->addWidget(m_spnFit);
    row->addStretch();
    layout->addLayout(row);
    connect(m_chkFit, &QCheckBox::toggled, m_spnFit, &QSpinBox::setEnabled);
    AddButtonRow(layout);
    FinishForm();
}

int TfrmPackAlbum::FitSide() const {
    return m_chkFit->isChecked() ? m_spnFit->value() : 0;
}

XLM_REGISTER_FORM(lang::kXlmEditor, [](QWidget* parent) { return new TfrmPackAlbum(parent); })

} // namespace folivo::editor
