/*
 * Lets the user toggle two flags and shows their effect on a small copy of the picture. Each click
 * changes m_request and then redraws through ApplyFlip, which works on a picture of any size, so
 * the same code serves preview and full picture. Execute hands back only the chosen flags with the
 * request; it does not alter the picture itself.
 */
#include "enhance/flip_dialog.h"

#include "enhance/dialog_support.h"
#include "enhance/image_effects.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

namespace folivo::enhance {

QImage ApplyFlip(const TFlipRequest& request, const QImage& source,
                 const TProgressCallback& progress) {
    // The effects run in place on this copy, so the caller's picture stays as it is. With both
    // flags set, progress is passed to two complete runs, one after the other.
    QImage picture = source;
    if (request.Mirror)
        Mirror(picture, picture, progress);
    if (request.Flip)
        Flip(picture, picture, progress);
    return picture;
}

TFlipForm::TFlipForm(const TFlipRequest& request, QWidget* owner)
    : TDialogForm(owner), m_request(request),
      m_preview(FitImage(request.Source, kPreviewSize, kPreviewSize, false, qRgb(0, 0, 0), true)) {
    setObjectName(QStringLiteral("TFlipForm"));
    setWindowTitle(QStringLiteral("Flip..."));
    auto* row = new QHBoxLayout();
    m_imgPreview = AddPreviewBox(this, row);
    auto* group = new QGroupBox(QStringLiteral("Flip:"), this);
    group->setObjectName(QStringLiteral("grpFlip"));
    auto* buttons = new QVBoxLayout(group);
    for (auto [name, caption, flag] : {std::tuple{"btnMirror", "Mirror", &TFlipRequest::Mirror},
                                       std::tuple{"btnFlip", "Flip", &TFlipRequest::Flip}}) {
        auto* button = new QPushButton(QLatin1String(caption), group);
        button->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default otherwise, and Enter could toggle a flag
        // instead of confirming.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        // flag is captured by value because the loop's variables are gone when the click comes.
        connect(button, &QPushButton::clicked, this, [this, flag] {
            m_request.*flag = !(m_request.*flag);
            UpdatePreview();
        });
    }
    row->addWidget(group);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    AddButtonRow(layout);
    UpdatePreview();
    FinishForm();
}

bool TFlipForm::Execute(QWidget* owner, TFlipRequest& request) {
    TFlipForm form(request, owner);
    // request is overwritten only on acceptance; cancelling leaves the caller's flags untouched.
    if (form.exec() != QDialog::Accepted)
        return false;
    request = form.Request();
    return true;
}

void TFlipForm::UpdatePreview() {
    // Always starts from the untouched m_preview, because the flags describe the whole state;
    // applying them to the last result would add up the clicks.
    m_previewResult = ApplyFlip(m_request, m_preview);
    ShowPreview(m_imgPreview, m_previewResult);
}

} // namespace folivo::enhance
