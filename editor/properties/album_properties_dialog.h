// "Album Properties...": works on the album properties object and writes into it only on
// OK. Tabs "General" (name, note), "Theme" (installed themes with a front-cover preview,
// "Get more themes...") and "Misc" (flip effect, image viewer button, flip sound, music,
// background picture, open password).
//
// Theme selection on opening: the first theme, then none for an empty THEMEID, else the
// theme whose identifier equals THEMEID; an unknown THEMEID keeps the first theme.
//
// Password box: never shows or holds the stored digest. With a password set it shows a
// placeholder; on OK an untouched placeholder keeps the password, an empty box removes it,
// and any other text becomes the new password.
#pragma once

#include "shell/dialog_form.h"

#include <QString>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace folivo::album {
class TCustomAlbumProperties;
}
namespace folivo::resources {
struct TThemeInfo;
}

namespace folivo::editor {

class TImagePreviewPanel;

class TfrmAlbumProperties : public shell::TDialogForm {
    Q_OBJECT
public:
    TfrmAlbumProperties(const album::TCustomAlbumProperties& properties, QWidget* parent);
    ~TfrmAlbumProperties() override;

    // Writes every field into properties (call after OK).
    void SaveTo(album::TCustomAlbumProperties& properties) const;
    TImagePreviewPanel* ThemePreview() const { return m_themePreview; }

    // The address behind "Get more themes...".
    static QString ThemesAddress();

private:
    void BuildGeneralTab(QTabWidget* tabs, const album::TCustomAlbumProperties& properties);
    void BuildThemeTab(QTabWidget* tabs, const album::TCustomAlbumProperties& properties);
    void BuildMiscTab(QTabWidget* tabs, const album::TCustomAlbumProperties& properties);
    void ThemeChanged(int index);
    void GetMoreThemes();
    void PlaySound(QLineEdit* box);
    void OpenFile(QLineEdit* box, const QString& filter);
    void OpenBackground();

    std::vector<const resources::TThemeInfo*> m_themes;
    bool m_hadPassword;
    bool m_passwordEdited = false;
    QLineEdit* m_edtName;
    QPlainTextEdit* m_mmoNote;
    QComboBox* m_cboTheme;
    TImagePreviewPanel* m_themePreview;
    QPushButton* m_btnMoreThemes;
    QCheckBox* m_chkFlip;
    QCheckBox* m_chkViewer;
    QLineEdit* m_edtFlipSound;
    QLineEdit* m_edtMusic;
    QLineEdit* m_edtBackground;
    QLineEdit* m_edtPassword;
};

} // namespace folivo::editor
