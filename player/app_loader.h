// TAppLoader: the player's start-up. It finds the album database appended to its own program
// file (player + database + 8-byte length, see album/exe_format.h), opens it in memory,
// binds the picture, theme and mask sources to it, creates the album window and loads the
// album into it. The player never writes the album.
//
// Lifetime: one per process; the destructor frees, in this order, the album window, the mask
// source, the theme source, the image source, the database and the stream. User-interface
// thread only.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

namespace folivo::leafdb {
class TLeafDatabase;
class TMemoryStream;
} // namespace folivo::leafdb

namespace folivo::resources {
class TDBThemeManager;
class TDBMaskManager;
} // namespace folivo::resources

namespace folivo::player {

class TfrmMain;
class TPlayerImageManager;
class TPlayerProgress;

// A program file that carries no album, or a damaged one: "Error when reading data!".
class EPlayerDataError : public std::runtime_error {
public:
    EPlayerDataError() : std::runtime_error("Error when reading data!") {}
};

// The album database carried at the end of programFile. Checks the trailer against the file:
// N > 0 and N + 8 within the file, else EPlayerDataError. Reads with other readers and
// writers allowed.
QByteArray ReadAppendedAlbum(const QString& programFile);

// Albums larger than this show the progress window from the first moment.
inline constexpr qint64 kPrepareProgressBytes = 5242880;

class TAppLoader {
public:
    TAppLoader();
    ~TAppLoader();
    TAppLoader(const TAppLoader&) = delete;
    TAppLoader& operator=(const TAppLoader&) = delete;

    // Starts the player for the program's arguments (args[0] is the program). False when the
    // message loop should not run: "/p" (about box only) or an error, which was reported.
    bool Run(const QStringList& args);
    // Reads and opens the album database of programFile; an album over 5 MiB shows the
    // progress window "Preparing data..." until Run has loaded it.
    void LoadAlbum(const QString& programFile);

    TfrmMain* MainWindow() const { return m_window.get(); }
    // The text of the last error reported by Run (empty when none).
    const QString& LastError() const { return m_lastError; }

private:
    std::unique_ptr<folivo::leafdb::TMemoryStream> m_stream;
    std::unique_ptr<folivo::leafdb::TLeafDatabase> m_database;
    std::unique_ptr<TPlayerImageManager> m_images;
    std::unique_ptr<folivo::resources::TDBThemeManager> m_themes;
    std::unique_ptr<folivo::resources::TDBMaskManager> m_masks;
    std::unique_ptr<TfrmMain> m_window;
    std::unique_ptr<TPlayerProgress> m_preparing; // large albums: shown while loading
    QString m_lastError;
};

} // namespace folivo::player
