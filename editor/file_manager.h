// The editor's document: its file name, its new and modified states, and the new, open,
// save, save-as and close operations with their questions and dialogs.
//
// The album work itself is done by the event handlers the main window installs (each
// returns whether it succeeded); every question and dialog goes through IFileManagerUi, so
// tests answer them without windows. User-interface thread only.
#pragma once

#include "album/album_collaborators.h"
#include "lang/xlm_object.h"

#include <QString>
#include <functional>

namespace folivo::editor {

class IFileManagerUi {
public:
    enum class TAnswer { Yes, No, Cancel };
    virtual ~IFileManagerUi() = default;
    virtual TAnswer AskYesNoCancel(const QString& text) = 0;
    virtual bool AskYesNo(const QString& text) = 0;
    // The chosen file, or an empty text when the user cancelled.
    virtual QString AskOpenFileName(const QString& filter, const QString& defaultExt) = 0;
    // As above; confirms before an existing file is overwritten.
    virtual QString AskSaveFileName(const QString& filter, const QString& defaultExt,
                                    const QString& proposed) = 0;
    // Shows the quick wizard on info; true when the user confirmed it.
    virtual bool ShowQuickWizard(album::TQuickWizardInfo& info) = 0;
};

class TFileManager {
public:
    explicit TFileManager(IFileManagerUi* ui);

    const QString& FileName() const { return m_fileName; }
    bool IsNew() const { return m_isNew; }
    bool Modified() const { return m_modified; }
    // The window title: the file name, with " *" while modified.
    QString Title() const;

    QString Filter = QStringLiteral("Folivo File (*.fvl)|*.fvl|All Files (*.*)|*.*||");
    QString DefaultExt = QStringLiteral("*.fvl");

    std::function<bool(TFileManager*)> OnCloseDocument;
    std::function<void(TFileManager*, const QString& title)> OnTitleChange;
    std::function<bool(TFileManager*)> OnNewDocument;
    std::function<bool(TFileManager*, album::TQuickWizardInfo& info)> OnWizardDocument;
    std::function<bool(TFileManager*, const QString& fileName)> OnOpenDocument;
    std::function<bool(TFileManager*, const QString& fileName)> OnSaveDocument;
    // After an album opened and the document took its name (not modified).
    std::function<void(TFileManager*)> OnDocumentOpened;

    bool CanClose();
    bool NewDocument();
    bool QuickWizard();
    bool Open();
    bool OpenFile(const QString& fileName);
    bool Save();
    bool SaveAs();
    void SetModified(bool value);
    // The translated untitled name ("New Album").
    QString UntitledName();

private:
    void SetState(const QString& fileName, bool isNew, bool modified);

    IFileManagerUi* m_ui;
    lang::TxlmObject m_xlm;
    QString m_fileName;
    bool m_isNew = true;
    bool m_modified = false;
};

} // namespace folivo::editor
