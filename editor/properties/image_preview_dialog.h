// The picture open dialog: a Qt file dialog (Qt's own, not the desktop's, so the preview
// can sit inside it) whose filter lists the image source's formats and which previews the
// selected file in a lowered panel on the right of the file list. A name that is not an
// existing file clears the preview.
#pragma once

#include <QFileDialog>

namespace folivo::editor {

class TImagePreviewPanel;

class TImagePreviewDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TImagePreviewDialog(QWidget* parent);

    // Starts on fileName when it names an existing file.
    void SetStartFile(const QString& fileName);
    TImagePreviewPanel* Preview() const { return m_preview; }

    // The image source's filter ("All Images(...)|...|All Files|*.*||"), or all files when
    // the program has no image source.
    static QString PictureFilter();
    // Asks for a picture, starting on current when it exists; empty when cancelled.
    // Headless (tests): answered by THeadlessAnswers::OpenFile with PictureFilter().
    static QString Execute(QWidget* parent, const QString& current);
    // As Execute with several files selectable, in the dialog's order; headless, the answer
    // holds one name per line.
    static QStringList ExecuteMany(QWidget* parent);

private:
    void SelectionChanged(const QString& path);

    TImagePreviewPanel* m_preview;
};

} // namespace folivo::editor
