// TMainForm: the enhance window. It holds one picture at a time, handed over by the editor
// (SetSourceImage) or opened from a file, with open, save, save as, revert, undo and redo,
// the image operations, and the scroll and crop tools.
//
// Errors of opening, taking, saving and closing a picture, of undo and redo, and of the
// operations are shown in an error box (pages/messages.h) and change nothing. Closing the
// window asks to save a modified picture first; Cancel keeps the window open.
// User-interface thread only.
#pragma once

#include "enhance/image_manager.h"
#include "enhance/picture_file_manager.h"
#include "enhance/pixmend_api.h"

#include <QHash>
#include <memory>

class QAction;
class QLabel;
class QMenuBar;
class QScrollArea;
class QStatusBar;
class QToolBar;

namespace folivo::enhance {

class TProgressPanel;

class TMainForm : public TPMBaseForm {
    Q_OBJECT
public:
    // programFolder: where temps/ for the undo files is looked for (the application's folder
    // when empty); undo: where the undo list is kept (usMemory for a protected album's
    // picture: then nothing of it is written but what the user saves).
    explicit TMainForm(QWidget* owner, const QString& programFolder = {},
                       TUndoStorage undo = TUndoStorage::usFiles);
    ~TMainForm() override;

    bool SetSourceImage(const QString& fileName, const QImage& image) override;
    bool GetSavedImage(QString& fileName) override;

    // The action of that name ("Act_FileOpen", ...), or nullptr.
    QAction* Action(const QString& name) const { return m_actions.value(name); }
    // Enables, checks and captions the actions for the current state.
    void UpdateActions();

    TImageManager& ImageManager() { return *m_image; }
    TFileManager& FileManager() { return *m_files; }
    QLabel* HintPanel() const { return m_hint; }
    TProgressPanel* ProgressPanel() const { return m_progress; }

    void reject() override;

protected:
    bool event(QEvent* event) override;

private:
    void CreateControls();
    void CreateActions();
    void CreateMenus();
    QAction* AddAction(const QString& name, const QString& caption, const QString& hint, int image);
    void ConnectFileManager();
    // Runs a handler under the hourglass; an error goes to the error box. True when the
    // handler completed.
    bool Guarded(const std::function<void()>& handler);
    void RunOperation(TOperationKind kind);

    QMenuBar* m_menuBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    QScrollArea* m_scrollBox = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_hint = nullptr;
    TProgressPanel* m_progress = nullptr;
    QHash<QString, QAction*> m_actions;
    std::unique_ptr<TImageManager> m_image;
    std::unique_ptr<TFileManager> m_files;
    bool m_saved = false;
    QString m_resultFileName;
};

} // namespace folivo::enhance
