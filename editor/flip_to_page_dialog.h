// "Flip To Page No...": asks a page number between the first and the last page. OK refuses
// text that is not an integer ("PageNoError") and numbers outside the range
// ("PageNoOverrange") with a warning and keeps the form open.
#pragma once

#include "shell/dialog_form.h"

class QLabel;
class QLineEdit;

namespace folivo::editor {

class TfrmFlipToPage : public shell::TDialogForm {
    Q_OBJECT
public:
    TfrmFlipToPage(int first, int last, QWidget* parent);
    // The number typed; meaningful after the form was accepted.
    int PageNo() const { return m_pageNo; }

protected:
    bool CanAccept() override;

private:
    void ShowRange();

    int m_first;
    int m_last;
    int m_pageNo = 0;
    QLabel* m_lblRange;
    QLineEdit* m_edtPageNo;
};

} // namespace folivo::editor
