// TFileManager: the enhance window's document name and modified state, and the open, save,
// save-as, revert and close dialogs. It does no picture work itself: it fires events that
// the window connects to the image manager, and changes its state only when an event
// reports ok.
//
//   nothing open --Open/OpenBitmap--> open --SetModified(true)--> modified
//   modified --Save/SaveAs--> open;  open or modified --CloseFile--> nothing open
//
// The title (OnTitleChange) follows every change: the file name, with " *" while modified,
// or empty when nothing is open. Questions and file dialogs go through pages/messages.h;
// the save options through AskSaveOptions. User-interface thread only.
#pragma once

#include "enhance/image_manager.h"

#include <QImage>
#include <QString>
#include <functional>

class QWidget;

namespace folivo::enhance {

class TFileManager {
public:
    // parent: the window the questions and dialogs belong to.
    TFileManager(QWidget* parent, const QString& filter, const QString& defaultExt);

    void SetModified(bool value);
    bool CloseFile(TSourceKind kind);
    bool Open(TSourceKind kind);
    bool OpenBitmap(TSourceKind kind, const QString& fileName, const QImage& bitmap);
    bool Save(TSourceKind kind);
    bool SaveAs();
    bool Revert(TSourceKind kind);

    const QString& FileName() const { return m_fileName; }
    bool HasFile() const { return m_hasFile; }
    bool Modified() const { return m_modified; }

    std::function<void(bool& ok)> OnClose;
    std::function<void(const QString& title)> OnTitleChange;
    std::function<void(const QString& fileName, bool& ok)> OnOpen;
    std::function<void(const QImage& bitmap, bool& ok)> OnOpenBitmap;
    std::function<void(const TSaveOptions& options, bool& ok, const QString& fileName)> OnSave;
    // The save options dialog; true on OK with options changed. TSaveImageForm by default.
    std::function<bool(TSaveOptions& options)> AskSaveOptions;

private:
    bool AskOpenAgain(const QString& fileName) const;
    // Fires event; when it reports ok, fileName is the open, unmodified document.
    bool Fire(const QString& fileName, const std::function<void(bool& ok)>& event);
    void Opened(const QString& fileName);
    void Reset();

    QWidget* m_parent;
    QString m_filter;
    QString m_defaultExt;
    QString m_fileName;
    bool m_hasFile = false;
    bool m_modified = false;
};

} // namespace folivo::enhance
