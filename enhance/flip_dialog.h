// TFlipForm: "Flip...", the buttons "Mirror" and "Flip" each toggle their flag (pressing twice
// cancels) and redraw the 150 x 150 preview: the fitted copy mirrored, then flipped.
// User-interface thread only.
#pragma once

#include "enhance/image_operation.h"
#include "shell/dialog_form.h"

#include <QImage>

class QLabel;

namespace folivo::enhance {

struct TFlipRequest {
    QImage Source;
    bool Mirror = false;
    bool Flip = false;
};

class TFlipForm : public shell::TDialogForm {
    Q_OBJECT
public:
    TFlipForm(const TFlipRequest& request, QWidget* owner);

    const TFlipRequest& Request() const { return m_request; }
    const QImage& PreviewResult() const { return m_previewResult; }

    static bool Execute(QWidget* owner, TFlipRequest& request);

private:
    void UpdatePreview();

    TFlipRequest m_request;
    QImage m_preview;
    QImage m_previewResult;
    QLabel* m_imgPreview;
};

// The request applied to a copy of its source: mirrored first, then flipped.
QImage ApplyFlip(const TFlipRequest& request, const QImage& source,
                 const TProgressCallback& progress = {});

} // namespace folivo::enhance
