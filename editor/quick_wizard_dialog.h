// The quick wizard ("Quick Wizard..."): three steps that collect what a new album is made
// of (pictures in album order, a theme, the album's name and options), and the making of
// that album without freezing the window.
//
// User-interface thread.
#pragma once

#include "album/album_collaborators.h"
#include "shell/dialog_form.h"

#include <vector>

class QCheckBox;
class QToolButton;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace folivo::album {
class TAlbumManager;
}
namespace folivo::resources {
struct TThemeInfo;
}

namespace folivo::editor {

class TImagePreviewPanel;

class TfrmQuickWizard : public shell::TDialogForm {
    Q_OBJECT
public:
    TfrmQuickWizard(QWidget* parent, const album::TQuickWizardInfo& info);

    // 0 "Select Images", 1 "Select Themes", 2 "Misc".
    int Step() const;
    void SetStep(int step);
    // The values the user chose (what "Finish" writes back).
    void SaveTo(album::TQuickWizardInfo& info) const;

    // The list's commands; the buttons ask for the files first.
    void AddFiles(const QStringList& names);
    void AddFolder(const QString& folder);
    void RemoveSelected();
    void MoveSelected(bool up);
    QStringList Files() const;

    QTreeWidget* FileList() const { return m_lvFiles; }
    QListWidget* ThemeList() const { return m_lstThemes; }
    TImagePreviewPanel* Preview() const { return m_preview; }
    TImagePreviewPanel* ThemePreview() const { return m_themePreview; }
    QCheckBox* TitleBox() const { return m_chkTitle; }

    static constexpr int kStepCount = 3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildImagesStep();
    QWidget* BuildThemesStep(const QString& themeId);
    QWidget* BuildMiscStep(const album::TQuickWizardInfo& info);
    void ShowThemePreview(int row);
    void ShowFilePreview();
    void ShowColumnTitle();

    QToolButton* m_steps[kStepCount] = {};
    QStackedWidget* m_pages = nullptr;
    QTreeWidget* m_lvFiles = nullptr;
    TImagePreviewPanel* m_preview = nullptr;
    QListWidget* m_lstThemes = nullptr;
    TImagePreviewPanel* m_themePreview = nullptr;
    std::vector<const resources::TThemeInfo*> m_themes;
    QLineEdit* m_edtName = nullptr;
    QCheckBox* m_chkContents = nullptr;
    QCheckBox* m_chkTitle = nullptr;
    bool m_titleSetByHand = false;
    QPushButton* m_btnBack = nullptr;
    QPushButton* m_btnNext = nullptr;
};

// Shows the wizard on info. "Finish": the chosen values are written back and true returned.
// "Cancel": false, and info keeps its values except for an emptied file list.
bool ShowQuickWizard(QWidget* parent, album::TQuickWizardInfo& info);

// Makes the album of info in album: the pictures' sizes are read from their headers on
// every core while the progress window shows how far that got and the window keeps
// painting; pictures whose header says nothing are asked of fallback (a full decode). Then
// GenerateFromWizard (which names the album info.AlbumFileName), and that name as the title
// on the cover when info asks for it and the name is not blank. Errors pass on.
void MakeWizardAlbum(album::TAlbumManager& album, const album::TQuickWizardInfo& info,
                     album::IPictureLoader* fallback, QWidget* owner);

} // namespace folivo::editor
