// "Album Password...": asks the open password of a protected album.
#pragma once

#include "shell/dialog_form.h"

class QLineEdit;

namespace folivo::shell {

class TfrmAlbumPassword : public TDialogForm {
    Q_OBJECT
public:
    explicit TfrmAlbumPassword(QWidget* parent);
    ~TfrmAlbumPassword() override;
    QString Password() const;

private:
    QLineEdit* m_edtPassword;
};

} // namespace folivo::shell
