// TRotateForm: "Rotate...", the angle (typed or one of the fixed values), the enlarged
// canvas, the rotation centre and the background colour, with a live 150 x 150 preview that
// rotates the fitted copy of the picture on every change. OK refuses an enlarged canvas past
// the picture size limit with a message and keeps the form open. User-interface thread only.
#pragma once

#include "shell/dialog_form.h"

#include <QColor>
#include <QImage>
#include <cstdint>
#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace folivo::enhance {

struct TRotateRequest {
    QImage Source;
    int Angle = 45;
    bool Enlarge = true;
    int CenterX = 0;
    int CenterY = 0;
    std::uint32_t Colour = 0; // 0x00BBGGRR
};

class TRotateForm : public shell::TDialogForm {
    Q_OBJECT
public:
    TRotateForm(const TRotateRequest& request, QWidget* owner);

    const TRotateRequest& Request() const { return m_request; }
    // The picture the preview box shows last (before stretching to the box).
    const QImage& PreviewResult() const { return m_previewResult; }
    // Asks for a colour starting from the given one; nothing when cancelled. A colour dialog
    // unless replaced (tests).
    std::function<std::optional<QColor>(const QColor& start)> AskColour;

    static bool Execute(QWidget* owner, TRotateRequest& request);

protected:
    bool CanAccept() override;

private:
    void AngleChanged();
    void FixedValueChosen(int id);
    void CenterChanged();
    void ChooseColour();
    void UpdatePreview();

    TRotateRequest m_request;
    QImage m_preview;
    QImage m_previewResult;
    bool m_updating = false;
    QLineEdit* m_edtDegrees;
    QButtonGroup* m_fixed;
    QCheckBox* m_chkEnlarge;
    QLineEdit* m_edtCenterX;
    QLineEdit* m_edtCenterY;
    QLabel* m_imgPreview;
};

} // namespace folivo::enhance
