// TDeformationForm: "Deformation...", one of the effects "Spray", "Sand" and "Sinus" with
// its settings and a live 150 x 150 preview of the effect on the fitted copy (Spray and
// Sand draw new random numbers every time). A threshold edit feeds its track bar, which
// holds it within 0..256; the track bar's position is the threshold and is written back into
// the edit. User-interface thread only.
#pragma once

#include "enhance/image_operation.h"
#include "shell/dialog_form.h"

#include <QImage>
#include <cstdint>

class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QStackedWidget;

namespace folivo::enhance {

enum TDeformationEffect : std::uint8_t { deSpray = 0, deSand = 1, deSinus = 2 };

struct TDeformationRequest {
    QImage Source;
    std::uint8_t Effect = deSpray;
    int SprayThreshold = 0;
    int SandThreshold = 0;
    int VAmp = 0;
    int HAmp = 0;
    int VDelta = 0;
    int HDelta = 0;
    int VStart = 0;
    int HStart = 0;
};

class TDeformationForm : public shell::TDialogForm {
    Q_OBJECT
public:
    TDeformationForm(const TDeformationRequest& request, QWidget* owner);

    const TDeformationRequest& Request() const { return m_request; }
    const QImage& PreviewResult() const { return m_previewResult; }

    static bool Execute(QWidget* owner, TDeformationRequest& request);

private:
    QWidget* ThresholdPage(const char* name, int TDeformationRequest::*field);
    QWidget* SinusPage();
    void SelectEffect(int effect);
    void UpdatePreview();

    TDeformationRequest m_request;
    QImage m_preview;
    QImage m_previewResult;
    bool m_updating = false;
    QStackedWidget* m_pages;
    QLabel* m_imgPreview;
};

// The request's effect applied to source.
QImage ApplyDeformation(const TDeformationRequest& request, const QImage& source,
                        const TProgressCallback& progress = {});

} // namespace folivo::enhance
