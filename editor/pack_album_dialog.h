// "Pack Album": stores every picture, mask, background and sound the album uses inside the
// album file (album/album_pack.h), so that it opens with all of them on any computer. Large
// photos may be fitted to a size on the way in (kept as JPEG), to keep the file small;
// by default every file goes in as it is.
#pragma once

#include "shell/dialog_form.h"

class QCheckBox;
class QSpinBox;

namespace folivo::editor {

class TfrmPackAlbum : public shell::TDialogForm {
    Q_OBJECT
public:
    explicit TfrmPackAlbum(QWidget* parent);
    // 0: every file as it is; else the longer side pictures are fitted to, in pixels.
    int FitSide() const;
    QCheckBox* FitCheck() const { return m_chkFit; }
    QSpinBox* FitSpin() const { return m_spnFit; }

    static constexpr int kDefaultFitSide = 2048;

private:
    QCheckBox* m_chkFit;
    QSpinBox* m_spnFit;
};

} // namespace folivo::editor
