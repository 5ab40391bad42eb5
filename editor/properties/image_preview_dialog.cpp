/*
 * Lets the user pick one or several existing pictures while seeing the highlighted one. Execute
 * and ExecuteMany are the entry points: each first looks for a headless answerer and returns its
 * reply without creating a dialog, otherwise it runs a modal dialog on the stack. Inside the
 * dialog, currentChanged leads to SelectionChanged, which loads or clears the preview panel. The
 * name filter comes from the image source in both modes.
 */
#include "editor/properties/image_preview_dialog.h"

#include "editor/config_file.h"
#include "editor/properties/image_preview_panel.h"
#include "lang/xlm_forms.h"
#include "resources/image_loader.h"
#include "shell/messages.h"

#include <QFileInfo>
#include <QGridLayout>

namespace folivo::editor {

TImagePreviewDialog::TImagePreviewDialog(QWidget* parent) : QFileDialog(parent) {
    setObjectName(QStringLiteral("TImagePreviewDialog"));
    // This has to come before layout() is used below: with a native dialog Qt may have no widget
    // grid to extend, the cast would give null and the preview would not be placed.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilter(shell::ToQtFilter(PictureFilter()));

    m_preview = new TImagePreviewPanel(this);
    m_preview->setObjectName(QStringLiteral("pnlPreview"));
    m_preview->setMinimumSize(200, 200);
    // Qt's own file dialog lays its parts out on a grid: look-in row, then the file list,
    // then the name and type rows. The preview takes a new column beside all but the first.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        // columnCount() is the index of the first free column. For a grid of 4 rows and 3 columns
        // the preview starts at row 1, column 3 and spans 3 rows.
        grid->addWidget(m_preview, 1, grid->columnCount(), grid->rowCount() - 1, 1);
    }
    connect(this, &QFileDialog::currentChanged, this, &TImagePreviewDialog::SelectionChanged);
}

void TImagePreviewDialog::SetStartFile(const QString& fileName) {
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.isFile())
        return;
    setDirectory(info.absolutePath());
    selectFile(info.absoluteFilePath());
    // Called directly so that the preview of the starting file does not depend on selectFile
    // emitting currentChanged.
    SelectionChanged(info.absoluteFilePath());
}

void TImagePreviewDialog::SelectionChanged(const QString& path) {
    // The highlighted entry can also be a folder, which must clear the panel instead of being
    // loaded.
    if (QFileInfo(path).isFile())
        m_preview->SetImageFile(path);
    else
        m_preview->Clear();
}

QString TImagePreviewDialog::PictureFilter() {
    QString filter;
    if (resources::TCustomImageManager* source = resources::ImageSource())
        source->GetFilter(filter);
    // Covers both the absence of an image source and a source that leaves the filter empty.
    if (filter.isEmpty())
        filter = QStringLiteral("All Files|*.*||");
    return filter;
}

QString TImagePreviewDialog::Execute(QWidget* parent, const QString& current) {
    if (shell::THeadlessAnswers* headless = shell::THeadlessAnswers::Current()) {
        // The request is recorded before it is answered; without an OpenFile handler the result is
        // empty, just like a cancelled dialog.
        headless->Records.append({shell::TMessageKind::mkOpenFile, PictureFilter()});
        return headless->OpenFile ? headless->OpenFile(PictureFilter(), current) : QString();
    }
    TImagePreviewDialog dialog(parent);
    dialog.SetStartFile(current);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QStringList TImagePreviewDialog::ExecuteMany(QWidget* parent) {
    if (shell::THeadlessAnswers* headless = shell::THeadlessAnswers::Current()) {
        headless->Records.append({shell::TMessageKind::mkOpenFile, PictureFilter()});
        const QString answer =
            headless->OpenFile ? headless->OpenFile(PictureFilter(), {}) : QString();
        // Empty lines are dropped, so "a.png\n\nb.png" gives two names and an empty answer gives
        // an empty list.
        return answer.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    TImagePreviewDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

XLM_REGISTER_FORM(lang::kXlmEditor, [](QWidget* parent) { return new TImagePreviewDialog(parent); })

} // namespace folivo::editor
