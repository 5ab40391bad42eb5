// TExeExporter: turns the open album into one self-running program.
//
// The program's layout and the rows of its table IMAGE are in album/exe_format.h. Theme
// pictures are fitted into the page box; the album background is kept at full size; page
// backgrounds and item pictures are fitted into their box unless OptimizeLevel is 0; all of
// them are stored as JPEG. Sounds travel with their bytes unchanged, masks as bitmap files.
// A name is stored once, compared without regard to case: a picture used twice keeps the
// size of its first use.
//
// Pictures are decoded, fitted and encoded on all cores (ParallelFor); the rows are written
// in order on the calling thread. Nothing here owns a widget: the editor's dialog and
// folivo-cli both drive it.
//
// Threading: the calling thread must be the user-interface thread (the album, the theme and
// the image and mask sources are used from it only).
#pragma once

#include "lang/xlm_messages.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace folivo::album {
class TAlbumManager;
class IProgressWindow;
} // namespace folivo::album

namespace folivo::lang {
class TxlmObject;
}

namespace folivo::leafdb {
class TLeafDatabase;
}

namespace folivo::resources {
class TImageLoader;
}

namespace folivo::exporting {

// The file system's refusal (template unreadable, output not writable), with its reason.
class ExeExportException : public std::runtime_error {
public:
    explicit ExeExportException(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

struct ExportOptions {
    int OptimizeLevel = 0; // 0 none, 1 640*480, 2 800*600, 3 1024*768
    int ImageQuality = 75; // 0..100
    bool FullScreen = true;
    bool AutoFlipWhenStart = false;
    int AutoFlipDelay = 2; // seconds
};

// The page box of an OptimizeLevel; any level outside 0..3 gets level 0's 467 x 594.
QSize PageBoxFor(int optimizeLevel);

// The size a picture is stored at in a box: its own size when it fits (or the box is
// -1 x -1), else shrunk to the box keeping its aspect ratio with integer division.
QSize FitIntoBox(QSize picture, QSize box);

// The two kinds of program: the portable one carries the player's libraries, fonts and loader
// and opens on any x86-64 Linux desktop (portable/runtime_format.h); the system one is the
// bare player for machines that have Folivo's libraries.
enum class TExeRuntime { erPortable, erSystem };

// The template of a kind of program in the program folder: "FVPlayer-portable.tpl" or
// "FVPlayer.tpl".
QString TemplateFileFor(TExeRuntime runtime);
// How many bytes the portable program adds to the system one; -1 when a template is missing.
qint64 PortableRuntimeCost();
// "portable" or "system" (ignoring case); nothing for anything else.
std::optional<TExeRuntime> ParseExeRuntime(const QString& name);

struct TImageJob;
class TImageJobList;

// The program proposed for an album file: its name with its extension (whatever it is)
// removed, in the album's folder; this platform's programs have no extension. An album
// without one gets ".run", so the album itself is never proposed; a relative or empty name
// (an untitled album) resolves against the user's home folder.
QString DefaultOutputNameFor(const QString& albumFileName);

class TExeExporter {
public:
    // manager: the open album, not owned; albumFileName names the default output.
    TExeExporter(album::TAlbumManager& manager, const QString& albumFileName);
    ~TExeExporter();
    TExeExporter(const TExeExporter&) = delete;
    TExeExporter& operator=(const TExeExporter&) = delete;

    // The program proposed for the album (see DefaultOutputNameFor).
    QString DefaultOutputName() const { return m_defaultOutputName; }

    // The player template; the program folder's "FVPlayer.tpl" (the system program) unless set.
    void SetTemplateFile(const QString& fileName) { m_templateFile = fileName; }
    void SetRuntime(TExeRuntime runtime) { m_templateFile = TemplateFileFor(runtime); }
    const QString& TemplateFile() const { return m_templateFile; }
    // Optional progress window (not owned) and a hook that lets window messages run.
    void SetProgressWindow(album::IProgressWindow* progress) { m_progress = progress; }
    std::function<void()> ProcessMessages;
    // Worker threads for pictures; 0 (default) uses every core.
    void SetThreadCount(int count) { m_threadCount = count; }
    // Told of each file that is left out of the program on purpose (a sound file that is not
    // one, or is too large); the export goes on. Warnings() keeps them all.
    std::function<void(const QString& text)> OnWarning;
    const QStringList& Warnings() const { return m_warnings; }

    // Builds the album database in memory and writes template + database + trailer to
    // fileName. The file appears only when complete, with the executable permission set; an
    // existing file of that name is replaced in one step or, on failure, left untouched.
    // Throws ExeExportException for the file system's refusals and passes the album's and the
    // engine's errors on.
    void ExportTo(const QString& fileName, const ExportOptions& options);

    // The album database alone, as ExportTo builds it.
    QByteArray BuildDatabase(const ExportOptions& options);

private:
    // Progress with a message looked up by identifier (English text as the default).
    void SetProgress(const lang::TxlmMessageId& message, int percent);
    void Warn(const QString& text);

    // BuildDatabase's steps: the tables with the player's settings; the rows of IMAGE to
    // make, in the order the album asks for them; then, a few at a time, the pictures
    // encoded on the workers and the rows written on this thread.
    void CreateTables(leafdb::TLeafDatabase& database, const ExportOptions& options);
    TImageJobList CollectJobs(const ExportOptions& options);
    void CollectThemeJobs(TImageJobList& list, QSize pageBox);
    void CollectSoundJobs(TImageJobList& list);
    void CollectLanguageJobs(TImageJobList& list);
    void CollectPageJobs(TImageJobList& list, const ExportOptions& options);
    void StoreImages(leafdb::TLeafDatabase& database, TImageJobList& list, int quality);
    void EncodePictures(TImageJobList& list, std::size_t start, std::size_t end, int quality,
                        resources::TImageLoader& loader);

    album::TAlbumManager& m_manager;
    QString m_defaultOutputName;
    QString m_templateFile;
    album::IProgressWindow* m_progress = nullptr;
    int m_threadCount = 0;
    QStringList m_warnings;
    std::unique_ptr<folivo::lang::TxlmObject> m_xlm;
};

} // namespace folivo::exporting
