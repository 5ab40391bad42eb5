/*
 * Keeps the name, new flag and modified flag of the open document, and runs the operations that
 * change them. Each operation asks its questions through the UI object, lets an installed handler
 * do the album work, and records the result with SetState once the handler has succeeded. New,
 * open and the wizard pass through CanClose before they replace the document, which may in turn
 * save it.
 */
#include "editor/file_manager.h"

#include "lang/xlm_messages.h"

#include <QFileInfo>

namespace folivo::editor {

namespace {

// The file type names of the album filter (Filter), shown in the user's language.
[[maybe_unused]] const lang::TxlmMessageId* const kFileTypeNames[] = {
    &XLM_MSG("TFileDialog", "FolivoFile", "Folivo File"),
    &XLM_MSG("TFileDialog", "AllFiles", "All Files")};

} // namespace

TFileManager::TFileManager(IFileManagerUi* ui)
    : m_ui(ui), m_xlm(this, QStringLiteral("TFileManager")) {}

QString TFileManager::Title() const {
    return m_modified ? m_fileName + QStringLiteral(" *") : m_fileName;
}

QString TFileManager::UntitledName() {
    return m_xlm.GetMessage(XLM_MSG("TFileManager", "NewAlbum", "New Album"));
}

// Changes all three values before reporting, so the handler sees a consistent document. It reports
// even when the title is the same, unlike SetModified.
void TFileManager::SetState(const QString& fileName, bool isNew, bool modified) {
    m_fileName = fileName;
    m_isNew = isNew;
    m_modified = modified;
    if (OnTitleChange)
        OnTitleChange(this, Title());
}

void TFileManager::SetModified(bool value) {
    if (value == m_modified)
        return;
    m_modified = value;
    if (OnTitleChange)
        OnTitleChange(this, Title());
}

// More than a question: on success the close handler has run and the name is cleared, so callers
// must go on to install another document or quit.
bool TFileManager::CanClose() {
    if (m_modified) {
        const QString text =
            m_xlm.FormatMessage(XLM_MSG("TFileManager", "FileModified",
                                        "File '%s' had been modified, do you want to save it?"),
                                {m_fileName});
        // Without a UI nobody can agree to lose the changes, so the answer counts as Cancel.
        switch (m_ui ? m_ui->AskYesNoCancel(text) : IFileManagerUi::TAnswer::Cancel) {
        case IFileManagerUi::TAnswer::Yes:
            if (!Save())
                return false;
            break;
        case IFileManagerUi::TAnswer::Cancel:
            return false;
        case IFileManagerUi::TAnswer::No:
            break;
        }
        if (!OnCloseDocument || !OnCloseDocument(this))
            return false;
        SetState(QString(), false, false);
        return true;
    }
    if (OnCloseDocument && OnCloseDocument(this))
        SetState(QString(), false, false);
    return true;
}

bool TFileManager::NewDocument() {
    if (!CanClose() || !OnNewDocument)
        return false;
    const bool ok = OnNewDocument(this);
    if (ok)
        SetState(UntitledName(), true, false);
    return ok;
}

// The wizard is shown before CanClose, so cancelling it leaves the current album as it was.
bool TFileManager::QuickWizard() {
    if (!OnWizardDocument || !m_ui)
        return false;
    album::TQuickWizardInfo info;
    info.AlbumFileName = UntitledName();
    info.GenerateContents = true;
    if (!m_ui->ShowQuickWizard(info) || !CanClose())
        return false;
    if (OnWizardDocument(this, info)) {
        // Marked new and modified, since the generated album has not been saved to a file.
        SetState(info.AlbumFileName, true, true);
        return true;
    }
    // The previous album is already closed here, so a fresh one takes its place; the result is
    // still false.
    NewDocument();
    return false;
}

bool TFileManager::Open() {
    if (!OnOpenDocument || !m_ui)
        return false;
    const QString name = m_ui->AskOpenFileName(Filter, DefaultExt);
    return !name.isEmpty() && OpenFile(name);
}

bool TFileManager::OpenFile(const QString& fileName) {
    if (!OnOpenDocument)
        return false;
    // A new document is skipped because its name is a translated title and not a file on disk.
    if (!m_isNew && fileName.compare(m_fileName, Qt::CaseInsensitive) == 0) {
        const QString text =
            m_xlm.GetMessage(XLM_MSG("TFileManager", "FileAlreadyOpened",
                                     "This file already opened, do you want to open it anyway?"));
        if (!m_ui || !m_ui->AskYesNo(text))
            return false;
    }
    if (!CanClose())
        return false;
    if (OnOpenDocument(this, fileName)) {
        SetState(fileName, false, false);
        if (OnDocumentOpened)
            OnDocumentOpened(this);
        return true;
    }
    // A failed open always leaves a fresh new album.
    NewDocument();
    return false;
}

bool TFileManager::Save() {
    // A file that has since been deleted or moved also leads to the save dialog.
    if (m_isNew || !QFileInfo(m_fileName).isFile())
        return SaveAs();
    if (!OnSaveDocument || !OnSaveDocument(this, m_fileName))
        return false;
    SetState(m_fileName, false, false);
    return true;
}

bool TFileManager::SaveAs() {
    if (!OnSaveDocument || !m_ui)
        return false;
    const QString name = m_ui->AskSaveFileName(Filter, DefaultExt, m_fileName);
    if (name.isEmpty() || !OnSaveDocument(this, name))
        return false;
    SetState(name, false, false);
    return true;
}

} // namespace folivo::editor
