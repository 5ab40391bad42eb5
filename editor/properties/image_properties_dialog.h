// "Image Properties...": the picture file with its preview cut through the chosen mask, the
// mask list (first entry empty: no mask), "Pixmend..." to retouch the picture, and the link
// tab. A mask name the list does not hold leaves no entry selected; OK then stores no mask.
#pragma once

#include "album/album_collaborators.h"
#include "shell/dialog_form.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace folivo::editor {

class TImagePreviewPanel;
class TLinkTab;

class TfrmImageProperties : public shell::TDialogForm {
    Q_OBJECT
public:
    // retouch: the photo-enhance command (owner, file name) -> saved name; it may throw.
    using TRetouch = std::function<std::optional<QString>(QWidget*, const QString&)>;

    TfrmImageProperties(const album::TImagePropertiesInfo& info, TRetouch retouch, QWidget* parent);
    album::TImagePropertiesInfo Info() const;
    TLinkTab* LinkTab() const { return m_link; }
    TImagePreviewPanel* Preview() const { return m_preview; }

private:
    void ChooseFile();
    void Retouch();
    void RefreshPreview();

    TRetouch m_retouch;
    TImagePreviewPanel* m_preview;
    QLineEdit* m_edtFile;
    QLabel* m_lblPacked;
    QPushButton* m_btnFile;
    QComboBox* m_cboMask;
    QPushButton* m_btnPixmend;
    TLinkTab* m_link;
};

} // namespace folivo::editor
