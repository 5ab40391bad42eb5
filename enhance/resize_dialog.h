// TResizeForm: "Resize...", the new size of the picture (in pixels, or in percent of the
// present size) and the filter. Width and height follow each other through the aspect ratio
// when "Maintain aspect ratio of:" is checked, the two percentages when "Synchron" is
// checked. Every change rewrites all five edits from the form's numbers under the updating
// flag, so the rewriting fires no handler. OK refuses a size below 1 x 1 or past the picture
// size limit with a message and keeps the form open. User-interface thread only.
#pragma once

#include "shell/dialog_form.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace folivo::enhance {

struct TResizeRequest {
    int Width = 0;
    int Height = 0;
    std::uint8_t Filter = 6; // index into the filter list; 6 is "MitchellFilter"
};

class TResizeForm : public shell::TDialogForm {
    Q_OBJECT
public:
    // The picture's size is the request's size; the form opens on it at 100 %.
    TResizeForm(const TResizeRequest& request, QWidget* owner);

    TResizeRequest Request() const;
    // Shows the form on request; true on OK with request replaced by the choice.
    static bool Execute(QWidget* owner, TResizeRequest& request);

protected:
    bool CanAccept() override;

private:
    void WidthChanged();
    void HeightChanged();
    void RatioChanged();
    void WidthPercentChanged();
    void HeightPercentChanged();
    void UpdatePercentages();
    void UpdateSizes();
    void Rewrite();

    int m_imageWidth;
    int m_imageHeight;
    int m_newWidth;
    int m_newHeight;
    int m_widthPercent = 100;
    int m_heightPercent = 100;
    double m_ratio;
    bool m_updating = false;

    QLineEdit* m_edtWidth;
    QLineEdit* m_edtHeight;
    QLineEdit* m_edtRatio;
    QLineEdit* m_edtWidthPercent;
    QLineEdit* m_edtHeightPercent;
    QCheckBox* m_chkAspect;
    QCheckBox* m_chkSynchron;
    QComboBox* m_cboFilter;
};

} // namespace folivo::enhance
