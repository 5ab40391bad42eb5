// The album's sounds as both applications play them: the page-turn sound and the background
// music, adapted to the album model's interfaces.
//
// Threading: user-interface thread only.
#pragma once

#include "album/album_collaborators.h"

#include <QString>
#include <memory>

class QObject;

namespace folivo::resources {
class TBgndMusic;
}

namespace folivo::shell {

// Plays the page-turn sound through the process's wave player, never cutting one short.
class TFlipSound : public album::IFlipSoundPlayer {
public:
    void PlayNoInterrupt(const QString& fileName) override;
    void PrepareSound(const QString& fileName) override;
};

// The album's background music. The editor plays it from the start; the player waits until
// its window shows (Start), so an album that fails to open never makes a sound, and a silent
// run makes no media player at all.
class TAlbumMusic : public album::IBgndMusic {
public:
    enum class TStart { stNow, stWhenShown };
    explicit TAlbumMusic(TStart start, bool silent = false);
    ~TAlbumMusic() override;

    void SetMusic(const QString& fileName) override;
    // The window was first shown: the music takes it as its host and, when it waited for
    // the window, starts. Later calls change nothing.
    void Start(QObject* window);
    // The music object, or nullptr while none has been made (waiting, silent, or nothing
    // to play).
    resources::TBgndMusic* Music() const { return m_music.get(); }

private:
    std::unique_ptr<resources::TBgndMusic> m_music;
    QString m_pending;
    bool m_shown = false;
    bool m_silent;
};

} // namespace folivo::shell
