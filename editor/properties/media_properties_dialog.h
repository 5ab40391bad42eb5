// "Media Properties...": the sound file of a media item, a "test" button that plays it,
// and the link tab.
#pragma once

#include "album/album_collaborators.h"
#include "shell/dialog_form.h"

class QLineEdit;
class QPushButton;

namespace folivo::editor {

class TLinkTab;

class TfrmMediaProperties : public shell::TDialogForm {
    Q_OBJECT
public:
    TfrmMediaProperties(const album::TMediaPropertiesInfo& info, QWidget* parent);
    album::TMediaPropertiesInfo Info() const;
    TLinkTab* LinkTab() const { return m_link; }

private:
    void ChooseFile();
    void TestSound();

    QLineEdit* m_edtFile;
    QPushButton* m_btnFile;
    QPushButton* m_btnTest;
    TLinkTab* m_link;
};

} // namespace folivo::editor
