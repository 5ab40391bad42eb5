/*
 * Keeps one set of numbers (new size, ratio, two percentages) in step with five text edits. An
 * edit's change signal runs its handler, which parses that edit, updates its number and the
 * numbers tied to it, then ends in UpdatePercentages or UpdateSizes; both finish in Rewrite, which
 * puts the whole set back into the edits. The new width and height are the result: percentages are
 * worked out from them, or they from the percentages, depending on which edit was typed in. When
 * an edit yields no value, its handler leaves all the numbers as they were.
 */
#include "enhance/resize_dialog.h"

#include "enhance/dialog_support.h"
#include "enhance/image_operation.h"
#include "enhance/resample_kernels.h"
#include "shell/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace folivo::enhance {

namespace {

// Takes two grid columns, the caption in `column` and the edit in the next. The caller must leave
// room: Width at 0 fills 0 and 1, the "X" sits at 2, and Height starts at 3.
QLineEdit* AddEdit(QWidget* parent, const char* name, QGridLayout* grid, const QString& caption,
                   int row, int column) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaximumWidth(90);
    grid->addWidget(new QLabel(caption, parent), row, column);
    grid->addWidget(edit, row, column + 1);
    return edit;
}

} // namespace

// The cast to double keeps the fraction: 800 x 600 gives 1.333, where integer division would give
// 1. A zero height falls back to a ratio of 1.
TResizeForm::TResizeForm(const TResizeRequest& request, QWidget* owner)
    : TDialogForm(owner), m_imageWidth(request.Width), m_imageHeight(request.Height),
      m_newWidth(request.Width), m_newHeight(request.Height),
      m_ratio(request.Height != 0 ? double(request.Width) / request.Height : 1.0) {
    setObjectName(QStringLiteral("TResizeForm"));
    setWindowTitle(QStringLiteral("Resize..."));

    auto* size = new QGroupBox(QStringLiteral("Actual Size:"), this);
    size->setObjectName(QStringLiteral("grpSize"));
    auto* sizeGrid = new QGridLayout(size);
    m_edtWidth = AddEdit(size, "edtWidth", sizeGrid, QStringLiteral("Width:"), 0, 0);
    sizeGrid->addWidget(new QLabel(QStringLiteral("X"), size), 0, 2);
    m_edtHeight = AddEdit(size, "edtHeight", sizeGrid, QStringLiteral("Height:"), 0, 3);
    m_chkAspect = new QCheckBox(QStringLiteral("Maintain aspect ratio of:"), size);
    m_chkAspect->setObjectName(QStringLiteral("chkAspect"));
    m_chkAspect->setChecked(true);
    m_edtRatio = new QLineEdit(size);
    m_edtRatio->setObjectName(QStringLiteral("edtRatio"));
    m_edtRatio->setMaximumWidth(120);
    sizeGrid->addWidget(m_chkAspect, 1, 0, 1, 2);
    sizeGrid->addWidget(m_edtRatio, 1, 2, 1, 2);
    sizeGrid->addWidget(new QLabel(QStringLiteral("to 1"), size), 1, 4);

    auto* percent = new QGroupBox(QStringLiteral("Percentage:"), this);
    percent->setObjectName(QStringLiteral("grpPercent"));
    auto* percentGrid = new QGridLayout(percent);
    m_edtWidthPercent =
        AddEdit(percent, "edtWidthPercent", percentGrid, QStringLiteral("Width:"), 0, 0);
    m_edtHeightPercent =
        AddEdit(percent, "edtHeightPercent", percentGrid, QStringLiteral("Height:"), 0, 2);
    m_chkSynchron = new QCheckBox(QStringLiteral("Synchron"), percent);
    m_chkSynchron->setObjectName(QStringLiteral("chkSynchron"));
    m_chkSynchron->setChecked(true);
    percentGrid->addWidget(m_chkSynchron, 0, 4);

    auto* type = new QGroupBox(QStringLiteral("Resize type:"), this);
    type->setObjectName(QStringLiteral("grpType"));
    m_cboFilter = new QComboBox(type);
    m_cboFilter->setObjectName(QStringLiteral("cboFilter"));
    for (int filter = 0; filter < kResizeFilterCount; ++filter)
        m_cboFilter->addItem(QLatin1String(FilterName(filter)));
    // Items are added in filter order from 0, so the combo index is the filter number, here and in
    // Request(). A number past the list selects rfMitchell.
    m_cboFilter->setCurrentIndex(request.Filter < kResizeFilterCount ? int(request.Filter)
                                                                     : int(rfMitchell));
    (new QVBoxLayout(type))->addWidget(m_cboFilter);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(size);
    layout->addWidget(percent);
    layout->addWidget(type);
    AddButtonRow(layout);

    // Fills the edits before any handler is connected. The check boxes get no handler: ticking one
    // changes no number until the next edit.
    Rewrite();
    connect(m_edtWidth, &QLineEdit::textChanged, this, &TResizeForm::WidthChanged);
    connect(m_edtHeight, &QLineEdit::textChanged, this, &TResizeForm::HeightChanged);
    connect(m_edtRatio, &QLineEdit::textChanged, this, &TResizeForm::RatioChanged);
    connect(m_edtWidthPercent, &QLineEdit::textChanged, this, &TResizeForm::WidthPercentChanged);
    connect(m_edtHeightPercent, &QLineEdit::textChanged, this, &TResizeForm::HeightPercentChanged);
    FinishForm();
}

TResizeRequest TResizeForm::Request() const {
    return {m_newWidth, m_newHeight, std::uint8_t(m_cboFilter->currentIndex())};
}

// On cancel the caller's request stays untouched.
bool TResizeForm::Execute(QWidget* owner, TResizeRequest& request) {
    TResizeForm form(request, owner);
    if (form.exec() != QDialog::Accepted)
        return false;
    request = form.Request();
    return true;
}

// Tests the stored numbers, not the text in the edits.
bool TResizeForm::CanAccept() {
    const QString refused = PictureSizeError(m_newWidth, m_newHeight);
    if (refused.isEmpty())
        return true;
    shell::ShowError(refused, this);
    return false;
}

void TResizeForm::WidthChanged() {
    if (m_updating)
        return;
    const std::optional<int> value = EditInteger(m_edtWidth, this);
    if (!value)
        return;
    // With an 800 x 600 picture, typing 400 gives 400 / 1.333 = 300 and both percentages become
    // 50. With the box unchecked the height stays, and m_ratio keeps its value either way.
    m_newWidth = *value;
    if (m_chkAspect->isChecked())
        m_newHeight = RoundToInt(m_newWidth / m_ratio);
    UpdatePercentages();
}

void TResizeForm::HeightChanged() {
    if (m_updating)
        return;
    const std::optional<int> value = EditInteger(m_edtHeight, this);
    if (!value)
        return;
    m_newHeight = *value;
    if (m_chkAspect->isChecked())
        m_newWidth = RoundToInt(m_newHeight * m_ratio);
    UpdatePercentages();
}

// The height follows the ratio whether or not the box is checked: typing a ratio says which
// shape is wanted.
void TResizeForm::RatioChanged() {
    if (m_updating)
        return;
    const std::optional<double> value = EditFloat(m_edtRatio, this);
    if (!value)
        return;
    // The width is the fixed side: at 800 wide, a ratio of 4 gives a height of 200.
    m_ratio = *value;
    m_newHeight = RoundToInt(m_newWidth / m_ratio);
    UpdatePercentages();
}

void TResizeForm::WidthPercentChanged() {
    if (m_updating)
        return;
    const std::optional<int> value = EditInteger(m_edtWidthPercent, this);
    if (!value)
        return;
    m_widthPercent = *value;
    if (m_chkSynchron->isChecked())
        m_heightPercent = m_widthPercent;
    UpdateSizes();
}

void TResizeForm::HeightPercentChanged() {
    if (m_updating)
        return;
    const std::optional<int> value = EditInteger(m_edtHeightPercent, this);
    if (!value)
        return;
    m_heightPercent = *value;
    if (m_chkSynchron->isChecked())
        m_widthPercent = m_heightPercent;
    UpdateSizes();
}

// Percentages are whole numbers, but the typed size is not recomputed from them here: 801 on an
// 800 wide picture stays 801 beside 100 %.
void TResizeForm::UpdatePercentages() {
    m_widthPercent = RoundToInt(m_newWidth / (m_imageWidth / 100.0));
    m_heightPercent = RoundToInt(m_newHeight / (m_imageHeight / 100.0));
    Rewrite();
}

// Starts from the picture's own size, not the current new size, so successive edits do not
// compound: 50 and then 25 on 800 gives 200. Both sides are recomputed, and m_ratio plays no part.
void TResizeForm::UpdateSizes() {
    m_newWidth = RoundToInt(m_imageWidth / 100.0 * m_widthPercent);
    m_newHeight = RoundToInt(m_imageHeight / 100.0 * m_heightPercent);
    Rewrite();
}

// QLineEdit emits textChanged for changes made by the program too, so without the flag each write
// would re-enter a handler halfway through the rewriting.
void TResizeForm::Rewrite() {
    m_updating = true;
    SetEditText(m_edtWidth, QString::number(m_newWidth));
    SetEditText(m_edtHeight, QString::number(m_newHeight));
    SetEditText(m_edtRatio, QString::number(m_ratio, 'g', 15));
    SetEditText(m_edtWidthPercent, QString::number(m_widthPercent));
    SetEditText(m_edtHeightPercent, QString::number(m_heightPercent));
    m_updating = false;
}

} // namespace folivo::enhance
