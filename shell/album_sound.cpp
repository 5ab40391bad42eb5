/*
 * Forwards page-turn sounds to the resource functions, and holds the music's file name until a
 * player exists to take it.
 */
#include "shell/album_sound.h"

#include "resources/sound.h"

namespace folivo::shell {

void TFlipSound::PlayNoInterrupt(const QString& fileName) {
    resources::PlayFlipSound(fileName);
}

void TFlipSound::PrepareSound(const QString& fileName) {
    resources::PrepareFlipSound(fileName);
}

TAlbumMusic::TAlbumMusic(TStart start, bool silent) : m_silent(silent) {
    if (start == TStart::stNow && !m_silent) {
        m_music = std::make_unique<resources::TBgndMusic>();
    }
}

TAlbumMusic::~TAlbumMusic() = default;

void TAlbumMusic::SetMusic(const QString& fileName) {
    // Kept in any case, since Start needs the name when no player exists yet.
    m_pending = fileName;
    if (m_music) {
        m_music->SetMusic(fileName);
    }
}

void TAlbumMusic::Start(QObject* window) {
    if (m_shown) {
        return;
    }
    m_shown = true;
    if (!m_music && !m_silent && !m_pending.isEmpty()) {
        m_music = std::make_unique<resources::TBgndMusic>();
        // The window is set before the file, so the player has its host when the music arrives.
        m_music->SetOwnerWindow(window);
        m_music->SetMusic(m_pending);
    } else if (m_music) {
        m_music->SetOwnerWindow(window);
    }
}

} // namespace folivo::shell
