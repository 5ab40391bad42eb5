// TCliSession: what a folivo-cli command needs to open and draw an album without a display,
// set up in the order the editor's loader uses and taken down in reverse: the file-based
// picture and mask sources, the shipped themes (pictures drawn in code when there are
// none), page services that play no sound, answers for every message box, and an album
// manager with its theme and image cache.
//
// The caller creates the QApplication first (page views are widgets, offscreen without a
// display). Messages go to stderr as "folivo-cli COMMAND: reason".
//
// Threading: user-interface thread.
#pragma once

#include <QString>
#include <QTextStream>
#include <functional>
#include <memory>

namespace folivo::album {
class TAlbumManager;
class IAlbumDialogs;
}

namespace folivo::tools {

class TCliSession {
public:
    enum class TPictureReaders {
        prAll,     // the editor's built-in decoders (every format Qt's image readers know)
        prOwnOnly, // JPEG, bitmaps and PNG only, by Folivo's own readers (the thumbnailer)
    };
    // command: the command's name for messages ("render", "export-pdf"). readers: which
    // decoders read the album's pictures (never the decoder plug-ins).
    explicit TCliSession(const QString& command, TPictureReaders readers = TPictureReaders::prAll);
    ~TCliSession();
    TCliSession(const TCliSession&) = delete;
    TCliSession& operator=(const TCliSession&) = delete;

    folivo::album::TAlbumManager& Album();
    // Whether the shipped themes were found (else the pages show pictures drawn in code).
    bool HasThemes() const;
    // Loads fileName into Album(); says why not on stderr and returns false when it cannot.
    // A protected album's password comes from dialogs, or by default from
    // FOLIVO_ALBUM_PASSWORD alone (nothing is asked).
    bool LoadAlbum(const QString& fileName, folivo::album::IAlbumDialogs* dialogs = nullptr);
    // "folivo-cli COMMAND: " on stderr, for the caller to finish the line.
    QTextStream& Error();

private:
    struct TState;
    QString m_command;
    std::unique_ptr<TState> m_state;
};

// Runs body inside a QApplication (offscreen unless QT_QPA_PLATFORM is set) and returns its
// exit code: the commands that draw pages need widgets.
int RunWithWidgets(int argc, char** argv, const std::function<int()>& body);

} // namespace folivo::tools
