// TSaveImageForm: "Save Image...", the choice between a bitmap and a JPEG file and the JPEG
// quality, asked before the save-as file dialog. User-interface thread only.
#pragma once

#include "enhance/image_manager.h"

#include <QDialog>

class QRadioButton;
class QSlider;

namespace folivo::enhance {

class TSaveImageForm : public QDialog {
    Q_OBJECT
public:
    TSaveImageForm(const TSaveOptions& options, QWidget* owner);

    // The options as chosen: IsJpeg unless "Bitmap" is selected, Quality from the slider.
    TSaveOptions Options() const;

    // Shows the dialog on options; true on OK with options replaced by the choice.
    static bool Execute(QWidget* owner, TSaveOptions& options);

private:
    QRadioButton* m_rbBitmap;
    QRadioButton* m_rbJpeg;
    QSlider* m_tbQuality;
};

} // namespace folivo::enhance
