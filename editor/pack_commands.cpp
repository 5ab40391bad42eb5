/*
 * Packs an album into its own file, or writes the packed files out to a folder, and saves the
 * document either way. Both commands change the album first and save afterwards, because the save
 * has to write the new state. An information box appears, and true is returned, only once the save
 * has succeeded.
 */
#include "editor/pack_commands.h"

#include "album/album_manager.h"
#include "editor/file_manager.h"
#include "editor/pack_album_dialog.h"
#include "lang/xlm_system.h"
#include "resources/picture_fit.h"
#include "shell/messages.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>

namespace folivo::editor {

namespace {

// Cancelling gives -1, since 0 is a real answer: every file as it is.
int AskFitSide(QWidget* window) {
    TfrmPackAlbum form(window);
    return form.exec() == QDialog::Accepted ? form.FitSide() : -1;
}

QString PackReport(const album::TPackResult& result) {
    QString text = lang::XlmFormat(
        XLM_MSG("TPackCommands", "Packed", "%d files (%s) are stored inside the album now."),
        {int(result.Packed.size()), QLocale().formattedDataSize(result.Bytes)});
    // Both kinds of left-out file share one line, shown by name without the folder.
    const QStringList left = result.Missing + result.TooLarge;
    if (!left.isEmpty()) {
        QStringList names;
        for (const QString& path : left)
            names << QFileInfo(path).fileName();
        text += QLatin1Char('\n') +
                lang::XlmMessage(XLM_MSG("TPackCommands", "NotPacked",
                                         "Not packed (missing or too large):")) +
                QLatin1Char(' ') + names.join(QStringLiteral(", "));
    }
    return text;
}

} // namespace

bool PackAlbum(album::TAlbumManager& album, TFileManager& document, QWidget* window,
               int fitSide) {
    if (fitSide < 0)
        fitSide = AskFitSide(window);
    // Still negative after asking means the user cancelled; nothing has been changed yet.
    if (fitSide < 0)
        return false;
    album::TPackOptions options;
    // With 0 no Fit function is set. Otherwise it holds its own copy of the side, 2048 for
    // instance.
    if (fitSide > 0) {
        options.Fit = [fitSide](const QString& path, const QByteArray& bytes) {
            return resources::FitPictureFile(path, bytes, fitSide);
        };
    }
    // The earlier state is kept so that a failed save can put it back: an album that was packed
    // already stays packed.
    const bool was = album.SetPacked(true, options);
    document.SetModified(true);
    if (!document.Save()) {
        album.SetPacked(was);
        return false;
    }
    shell::ShowInformation(PackReport(album.LastPack()), window);
    return true;
}

bool UnpackAlbum(album::TAlbumManager& album, TFileManager& document, QWidget* window,
                 QString folder) {
    if (album.Pack() == nullptr)
        return false;
    if (folder.isEmpty()) {
        const QFileInfo file(document.FileName());
        folder = QFileDialog::getExistingDirectory(
            window, lang::XlmMessage(XLM_MSG("TPackCommands", "UnpackInto",
                                             "Write the album's files into")),
            file.absolutePath());
        if (folder.isEmpty())
            return false;
    }
    QStringList written;
    // Stays false both when UnpackTo() throws, which skips the save, and when Save() itself
    // answers false, so one check below covers both.
    bool saved = false;
    shell::RunShowingErrors(
        [&] {
            written = album.UnpackTo(folder);
            saved = document.Save();
        },
        window);
    if (!saved)
        return false;
    shell::ShowInformation(
        lang::XlmFormat(XLM_MSG("TPackCommands", "Unpacked",
                                "%d files were written into %s, and the album uses them now."),
                        {int(written.size()), folder}),
        window);
    return true;
}

} // namespace folivo::editor
