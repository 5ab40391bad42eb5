/*
 * Runs a modal form that edits its own copy of a rotation request. A widget signal leads to a
 * handler, the handler stores the new value in m_request, and UpdatePreview then turns the small
 * fitted copy with it. The full picture is only measured here, never rotated; the caller does that
 * with the request that Execute hands back after OK. Handlers rely on m_request holding the last
 * usable values, so text that does not parse changes neither the request nor the preview.
 */
#include "enhance/rotate_dialog.h"

#include "enhance/dialog_support.h"
#include "enhance/image_effects.h"
#include "shell/messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace folivo::enhance {

namespace {

constexpr const char* kFixedAngles[] = {"0", "90", "180", "270"};

// Red sits in the lowest byte, so 0x000000FF gives pure red and 0x00FF0000 pure blue. The top byte
// is ignored and the colour comes out opaque.
QColor ColourOf(std::uint32_t value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Inverse of ColourOf. Alpha is dropped and the top byte stays zero: red 255, green 128, blue 0
// becomes 0x000080FF.
std::uint32_t ValueOf(const QColor& colour) {
    return std::uint32_t(colour.red()) | std::uint32_t(colour.green()) << 8 |
           std::uint32_t(colour.blue()) << 16;
}

} // namespace

TRotateForm::TRotateForm(const TRotateRequest& request, QWidget* owner)
    : TDialogForm(owner), m_request(request),
      m_preview(FitImage(request.Source, kPreviewSize, kPreviewSize, false, qRgb(0, 0, 0), true)) {
    setObjectName(QStringLiteral("TRotateForm"));
    setWindowTitle(QStringLiteral("Rotate..."));
    // A cancelled QColorDialog returns an invalid colour; turning it into nullopt lets
    // ChooseColour leave the request alone.
    AskColour = [this](const QColor& start) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(start, this);
        return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
    };

    auto* group = new QGroupBox(QStringLiteral("Rotate:"), this);
    group->setObjectName(QStringLiteral("grpRotate"));
    auto* grid = new QGridLayout(group);
    m_edtDegrees = new QLineEdit(group);
    m_edtDegrees->setObjectName(QStringLiteral("edtDegrees"));
    grid->addWidget(new QLabel(QStringLiteral("Degrees:"), group), 0, 0);
    grid->addWidget(m_edtDegrees, 0, 1);
    auto* fixedBox = new QGroupBox(QStringLiteral("Fixed Values:"), group);
    fixedBox->setObjectName(QStringLiteral("rgFixed"));
    auto* fixedGrid = new QGridLayout(fixedBox);
    m_fixed = new QButtonGroup(this);
    // The button id is the index into kFixedAngles, which FixedValueChosen relies on. The buttons
    // fill a 2 x 2 grid: id 2 ("180") lands in row 1, column 0.
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(QLatin1String(kFixedAngles[i]), fixedBox);
        button->setObjectName(QStringLiteral("rbFixed%1").arg(kFixedAngles[i]));
        m_fixed->addButton(button, i);
        fixedGrid->addWidget(button, i / 2, i % 2);
    }
    grid->addWidget(fixedBox, 1, 0, 1, 2);
    m_chkEnlarge = new QCheckBox(QStringLiteral("Enlarge canvas"), group);
    m_chkEnlarge->setObjectName(QStringLiteral("chkEnlarge"));
    grid->addWidget(m_chkEnlarge, 2, 0, 1, 2);
    m_edtCenterX = new QLineEdit(group);
    m_edtCenterX->setObjectName(QStringLiteral("edtCenterX"));
    m_edtCenterY = new QLineEdit(group);
    m_edtCenterY->setObjectName(QStringLiteral("edtCenterY"));
    grid->addWidget(new QLabel(QStringLiteral("Rotationcenter X:"), group), 3, 0);
    grid->addWidget(m_edtCenterX, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Rotationcenter Y:"), group), 4, 0);
    grid->addWidget(m_edtCenterY, 4, 1);
    auto* colour = new QPushButton(QStringLiteral("Color..."), group);
    colour->setObjectName(QStringLiteral("btnColor"));
    // Inside a dialog a push button is auto-default, so Enter could open the colour dialog instead
    // of pressing the form's default button.
    colour->setAutoDefault(false);
    grid->addWidget(colour, 5, 0, 1, 2);

    auto* row = new QHBoxLayout();
    row->addWidget(group);
    m_imgPreview = AddPreviewBox(this, row);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    AddButtonRow(layout);

    m_updating = true;
    m_edtDegrees->setText(QString::number(m_request.Angle));
    m_chkEnlarge->setChecked(m_request.Enlarge);
    m_edtCenterX->setText(QString::number(m_request.CenterX));
    m_edtCenterY->setText(QString::number(m_request.CenterY));
    m_updating = false;
    // Connected only after the fields are filled, so the starting texts do not run the handlers;
    // the single UpdatePreview below draws the first preview.
    connect(m_edtDegrees, &QLineEdit::textChanged, this, &TRotateForm::AngleChanged);
    connect(m_fixed, &QButtonGroup::idClicked, this, &TRotateForm::FixedValueChosen);
    connect(m_chkEnlarge, &QCheckBox::toggled, this, [this](bool on) {
        m_request.Enlarge = on;
        UpdatePreview();
    });
    connect(m_edtCenterX, &QLineEdit::textChanged, this, &TRotateForm::CenterChanged);
    connect(m_edtCenterY, &QLineEdit::textChanged, this, &TRotateForm::CenterChanged);
    connect(colour, &QPushButton::clicked, this, &TRotateForm::ChooseColour);
    UpdatePreview();
    FinishForm();
}

// The caller's request is overwritten only on acceptance; after a cancel it keeps its old values.
bool TRotateForm::Execute(QWidget* owner, TRotateRequest& request) {
    TRotateForm form(request, owner);
    if (form.exec() != QDialog::Accepted)
        return false;
    request = form.Request();
    return true;
}

bool TRotateForm::CanAccept() {
    // Measured from the full picture, since the size of the small preview says nothing about the
    // limit.
    const QSize size = RotatedSize(m_request.Source.width(), m_request.Source.height(),
                                   m_request.Angle, m_request.Enlarge);
    const QString refused = PictureSizeError(size.width(), size.height());
    if (refused.isEmpty())
        return true;
    shell::ShowError(refused, this);
    return false;
}

// Runs on each change of the text. While EditInteger yields nothing, the last good angle stays in
// m_request, and OK would use that one.
void TRotateForm::AngleChanged() {
    if (m_updating)
        return;
    if (const std::optional<int> angle = EditInteger(m_edtDegrees, this)) {
        m_request.Angle = *angle;
        UpdatePreview();
    }
}

// If the field already shows this text, textChanged is not sent and nothing is redrawn.
void TRotateForm::FixedValueChosen(int id) {
    m_edtDegrees->setText(QLatin1String(kFixedAngles[id])); // redraws through AngleChanged
}

// Serves both centre fields and tells them apart by sender(), so it must be reached through a
// signal of one of them, not by a direct call.
void TRotateForm::CenterChanged() {
    if (m_updating)
        return;
    QLineEdit* edit = qobject_cast<QLineEdit*>(sender());
    if (const std::optional<int> value = EditInteger(edit, this)) {
        (edit == m_edtCenterX ? m_request.CenterX : m_request.CenterY) = *value;
        UpdatePreview();
    }
}

void TRotateForm::ChooseColour() {
    if (const std::optional<QColor> chosen = AskColour(ColourOf(m_request.Colour))) {
        m_request.Colour = ValueOf(*chosen);
        UpdatePreview();
    }
}

// The preview turns the fitted copy about the centre scaled to it; an enlarged canvas of the
// small copy is small too, so this stays quick whatever the picture.
void TRotateForm::UpdatePreview() {
    // The lower bound of 1 avoids a division by zero for a null picture, and the double type keeps
    // the ratios below from being cut to whole numbers.
    const double width = std::max(1, m_request.Source.width());
    const double height = std::max(1, m_request.Source.height());
    // With a source 600 wide, a preview 150 wide and CenterX 300, this gives 150 / 600 * 300 = 75.
    // Each axis has its own ratio, because rounding the fitted size can make the two differ
    // slightly.
    const int cx = RoundToInt(m_preview.width() / width * m_request.CenterX);
    const int cy = RoundToInt(m_preview.height() / height * m_request.CenterY);
    // The vertical centre is passed before the horizontal one; keep that order.
    Rotate(m_preview, m_previewResult, m_request.Angle, {}, m_request.Colour, m_request.Enlarge, cy,
           cx);
    ShowPreview(m_imgPreview, m_previewResult);
}

} // namespace folivo::enhance
