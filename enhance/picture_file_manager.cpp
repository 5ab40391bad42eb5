/*
 * Tracks which picture file is open and whether it is modified, and puts the needed questions
 * around opening, closing, saving and reverting. The work itself is left to events: Fire calls one
 * and records the name as the open, unmodified file only when the event sets ok. Opening and
 * reverting first pass through CloseFile, which may in turn call Save. The window title follows
 * through OnTitleChange.
 */
#include "enhance/picture_file_manager.h"

#include "enhance/save_image_dialog.h"
#include "lang/xlm_system.h"
#include "shell/messages.h"

#include <QFileInfo>

namespace folivo::enhance {

namespace {

const QString kSection = QStringLiteral("TFileManager");

// name with its extension replaced by ext (".jpg"); a name without one gets ext appended.
QString ChangeFileExt(const QString& name, const QString& ext) {
    const QFileInfo info(name);
    const QString suffix = info.suffix();
    // A name like ".bmp" is all suffix with nothing before the dot, so it is treated as having no
    // extension and becomes ".bmp.jpg".
    if (suffix.isEmpty() || info.fileName() == QLatin1Char('.') + suffix)
        return name + ext;
    // The extra 1 is the dot: "photo.bmp" has 9 characters, 9 - 3 - 1 = 5 leaves "photo". Only the
    // last suffix goes, so "a.b.bmp" gives "a.b.jpg".
    return name.left(name.size() - suffix.size() - 1) + ext;
}

} // namespace

TFileManager::TFileManager(QWidget* parent, const QString& filter, const QString& defaultExt)
    : AskSaveOptions(
          [parent](TSaveOptions& options) { return TSaveImageForm::Execute(parent, options); }),
      m_parent(parent), m_filter(filter), m_defaultExt(defaultExt) {}

void TFileManager::SetModified(bool value) {
    if (value == m_modified)
        return;
    // The event runs before m_modified changes, so a handler that reads the flag still sees the
    // old value.
    if (OnTitleChange)
        OnTitleChange(value ? m_fileName + QStringLiteral(" *") : m_fileName);
    m_modified = value;
}

void TFileManager::Reset() {
    m_fileName.clear();
    m_hasFile = false;
    m_modified = false;
    if (OnTitleChange)
        OnTitleChange(QString());
}

bool TFileManager::Fire(const QString& fileName, const std::function<void(bool& ok)>& event) {
    // Starts false, so an unset event, or one that does not confirm, counts as failure and leaves
    // the name and the modified flag alone.
    bool ok = false;
    if (event)
        event(ok);
    if (ok)
        Opened(fileName);
    return ok;
}

void TFileManager::Opened(const QString& fileName) {
    m_fileName = fileName;
    m_hasFile = true;
    m_modified = false;
    if (OnTitleChange)
        OnTitleChange(fileName);
}

bool TFileManager::CloseFile(TSourceKind kind) {
    if (!m_modified) {
        bool ok = true;
        if (OnClose)
            OnClose(ok);
        if (ok)
            Reset();
        return true;
    }
    const auto answer = shell::AskQuestion(
        lang::XlmFormat(kSection, QStringLiteral("FileModified"),
                        QStringLiteral("File \"%s\" had been modified, do you want to save it?"),
                        {m_fileName}),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, m_parent);
    if (answer == QMessageBox::Cancel)
        return false;
    // Save can fail or be cancelled in its own dialogs; closing then stops and the changes stay.
    // The answer No goes on without saving.
    if (answer == QMessageBox::Yes && !Save(kind))
        return false;
    // Unlike the unmodified branch, ok starts false: OnClose has to confirm before a changed
    // picture is given up.
    bool ok = false;
    if (OnClose)
        OnClose(ok);
    if (ok)
        Reset();
    return ok;
}

bool TFileManager::AskOpenAgain(const QString& fileName) const {
    // Names differing only in case count as the same file, so "Photo.BMP" asks when "photo.bmp" is
    // open.
    if (fileName.compare(m_fileName, Qt::CaseInsensitive) != 0)
        return true;
    return shell::AskQuestion(
               lang::XlmMessage(
                   kSection, QStringLiteral("AlreadyOpened"),
                   QStringLiteral("The file already opened, do you want to open it anyway?")),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No, m_parent) == QMessageBox::Yes;
}

bool TFileManager::Open(TSourceKind kind) {
    QString name = shell::AskOpenFileName(m_filter, m_fileName, m_parent);
    if (name.isEmpty())
        return false;
    // A typed name without an extension gets the default one, unless a file with exactly that name
    // exists.
    if (QFileInfo(name).suffix().isEmpty() && !QFileInfo::exists(name))
        name += QLatin1Char('.') + m_defaultExt;
    // Both questions come before the event, and the first refusal ends the chain, so the open
    // picture stays.
    if (!AskOpenAgain(name) || !CloseFile(kind))
        return false;
    return Fire(name, [&](bool& ok) {
        if (OnOpen)
            OnOpen(name, ok);
    });
}

bool TFileManager::OpenBitmap(TSourceKind kind, const QString& fileName, const QImage& bitmap) {
    if (!AskOpenAgain(fileName) || !CloseFile(kind))
        return false;
    // The event gets only the bitmap; fileName becomes the current name once ok is set.
    return Fire(fileName, [&](bool& ok) {
        if (OnOpenBitmap)
            OnOpenBitmap(bitmap, ok);
    });
}

bool TFileManager::Save(TSourceKind kind) {
    if (!m_hasFile)
        return false;
    // A picture from the editor, or one whose file has vanished, has no file to write over, so the
    // user picks a name.
    if (!QFileInfo::exists(m_fileName) || kind == skHostImage)
        return SaveAs();
    TSaveOptions options;
    options.IsJpeg = kind == skJpegFile;
    options.Quality = options.IsJpeg ? 75 : 100;
    const QString name = m_fileName;
    return Fire(name, [&](bool& ok) {
        if (OnSave)
            OnSave(options, ok, name);
    });
}

bool TFileManager::SaveAs() {
    // OnSave is tested here, before any dialog appears, because the call at the end uses it
    // without a test.
    if (!m_hasFile || !OnSave)
        return false;
    TSaveOptions options; // JPEG at 75 to start with
    if (!AskSaveOptions || !AskSaveOptions(options))
        return false;
    const QString ext = options.IsJpeg ? QStringLiteral("jpg") : QStringLiteral("bmp");
    const QString filter = options.IsJpeg ? QStringLiteral("Jpeg Image (*.jpg)|*.jpg||")
                                          : QStringLiteral("Bitmap Image (*.bmp)|*.bmp||");
    // The suggested name follows the chosen format: with "photo.bmp" open and JPEG chosen, the
    // dialog offers "photo.jpg".
    const QString name = shell::AskSaveFileName(
        filter, ChangeFileExt(m_fileName, QLatin1Char('.') + ext), m_parent, ext);
    if (name.isEmpty())
        return false;
    return Fire(name, [&](bool& ok) { OnSave(options, ok, name); });
}

bool TFileManager::Revert(TSourceKind kind) {
    if (!m_hasFile)
        return false;
    // Copied first, because a successful CloseFile resets the state and clears m_fileName.
    const QString name = m_fileName;
    if (!CloseFile(kind))
        return false;
    return Fire(name, [&](bool& ok) {
        if (OnOpen)
            OnOpen(name, ok);
    });
}

} // namespace folivo::enhance
