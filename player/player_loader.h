// TAppLoader: the player's start-up. It finds the album database appended to its own program
// file (player + database + 8-byte length, see album/exe_format.h), opens it in memory,
// binds the picture, theme and mask sources to it, creates the album window and loads the
// album into it. The player never writes the album.
//
// Lifetime: one per process; the destructor frees, in this order, the album window, the mask
// source, the theme source, the image source, the database and the stream. User-interface
// thread only.
#pragma once

#include "shell/app_shell.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

namespace folivo::leafdb {
class TLeafDatabase;
class TMemoryStream;
} // namespace folivo::leafdb

namespace folivo::shell {
class TProgressWindow;
} // namespace folivo::shell

namespace folivo::lang {
class TxlmQtLanguage;
class TxlmXmlFilter;
} // namespace folivo::lang

namespace folivo::player {

class TfrmMain;

// A program file that carries no album, or a damaged one: "Error when reading data!".
class PlayerDataException : public std::runtime_error {
public:
    PlayerDataException() : std::runtime_error("Error when reading data!") {}
};

// The album database carried at the end of programFile. Checks the trailer against the file:
// N > 0 and N + 8 within the file, else PlayerDataException. Reads with other readers and
// writers allowed.
// onLength, when given, learns the album's length N before it is read.
QByteArray ReadAppendedAlbum(const QString& programFile,
                             const std::function<void(qint64 length)>& onLength = {});

// The program file that carries the album: the one a portable program's launcher handed over
// as an open descriptor (FOLIVO_PROGRAM_FD, taken only when running from its runtime: see
// resources/qt_start.h), else the running program file. The variable is taken out of the
// environment.
QString ProgramFile();

// Albums larger than this show the progress window from the first moment.
inline constexpr qint64 kPrepareProgressBytes = 5242880;

class TAppLoader : public folivo::shell::TAppShell {
public:
    TAppLoader();
    ~TAppLoader();

    // Starts the player for the program's arguments (args[0] is the program). False when the
    // message loop should not run: "/p" (about box only) or an error, which was reported.
    bool Run(const QStringList& args);
    // Reads and opens the album database of programFile; an album database over 5 MiB shows
    // the progress window "Preparing data..." until Run has loaded it. A protected album's
    // database is encrypted: its password is asked (FOLIVO_ALBUM_PASSWORD answers first, and
    // alone), three tries at most, and the album is opened in memory only.
    void LoadAlbum(const QString& programFile);

    TfrmMain* MainWindow() const { return m_window.get(); }

private:
    void UseAlbumLanguage();
    void Start();
    void EndPreparing();

    std::unique_ptr<folivo::leafdb::TMemoryStream> m_stream;
    std::unique_ptr<folivo::leafdb::TLeafDatabase> m_database;
    std::unique_ptr<TfrmMain> m_window;
    folivo::lang::TxlmXmlFilter* m_filter = nullptr;             // owned by the window
    std::unique_ptr<folivo::lang::TxlmQtLanguage> m_qtLanguage;  // Qt's buttons in that language
    std::unique_ptr<folivo::shell::TProgressWindow> m_preparing; // large albums: while loading
};

} // namespace folivo::player
