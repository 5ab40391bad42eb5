/*
 * Asks for a file type and a JPEG quality in a modal dialog. The widgets hold the whole state: the
 * constructor fills them from the given options, Options reads them back, and Execute copies the
 * result to the caller only after OK.
 */
#include "enhance/save_image_dialog.h"

#include "lang/xlm_controller.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace folivo::enhance {

TSaveImageForm::TSaveImageForm(const TSaveOptions& options, QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TSaveImageForm"));
    setWindowTitle(QStringLiteral("Save Image..."));
    auto* group = new QGroupBox(QStringLiteral("Image Type:"), this);
    group->setObjectName(QStringLiteral("grp1"));
    m_rbBitmap = new QRadioButton(QStringLiteral("Bitmap"), group);
    m_rbBitmap->setObjectName(QStringLiteral("rbBitmap"));
    m_rbJpeg = new QRadioButton(QStringLiteral("Jpeg"), group);
    m_rbJpeg->setObjectName(QStringLiteral("rbJpeg"));
    m_tbQuality = new QSlider(Qt::Horizontal, group);
    m_tbQuality->setObjectName(QStringLiteral("tbQuality"));
    // Must come before setValue, because a slider clamps to its current range: the default 0 to 99
    // would turn a quality of 100 into 99. With this range, 120 becomes 100.
    m_tbQuality->setRange(0, 100);
    m_tbQuality->setSingleStep(5);
    m_tbQuality->setPageStep(20);
    m_tbQuality->setTickInterval(10);
    m_tbQuality->setTickPosition(QSlider::TicksBelow);
    m_tbQuality->setValue(options.Quality);
    (options.IsJpeg ? m_rbJpeg : m_rbBitmap)->setChecked(true);
    // The quality means something only for JPEG.
    m_tbQuality->setEnabled(options.IsJpeg);
    // Connected after the first setChecked, which is why the starting enabled state is set by hand
    // above. The radio buttons share a parent and exclude each other, so picking Bitmap switches
    // Jpeg off and disables the slider.
    connect(m_rbJpeg, &QRadioButton::toggled, m_tbQuality, &QSlider::setEnabled);

    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_rbBitmap);
    groupLayout->addWidget(m_rbJpeg);
    groupLayout->addWidget(m_tbQuality);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    (new lang::TxlmController(this))->Loaded();
}

// A disabled slider keeps its value, so the quality survives a choice of Bitmap.
TSaveOptions TSaveImageForm::Options() const {
    return {!m_rbBitmap->isChecked(), m_tbQuality->value()};
}

// A cancel returns false and leaves options untouched.
bool TSaveImageForm::Execute(QWidget* owner, TSaveOptions& options) {
    TSaveImageForm form(options, owner);
    if (form.exec() != QDialog::Accepted)
        return false;
    options = form.Options();
    return true;
}

} // namespace folivo::enhance
