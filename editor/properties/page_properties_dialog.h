// "Page Properties...": the page's index (read only), name and own background picture.
#pragma once

#include "album/album_collaborators.h"
#include "shell/dialog_form.h"

class QLineEdit;
class QPushButton;

namespace folivo::editor {

class TfrmPageProperties : public shell::TDialogForm {
    Q_OBJECT
public:
    TfrmPageProperties(const album::TPageInfo& info, QWidget* parent);
    // The values of the form: the given index with the name and background as edited.
    album::TPageInfo Info() const;

private:
    void ChooseBackground();

    int m_pageIndex;
    QLineEdit* m_edtIndex;
    QLineEdit* m_edtName;
    QLineEdit* m_edtBackground;
    QPushButton* m_btnBackground;
};

} // namespace folivo::editor
