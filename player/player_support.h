// What the album model needs from the player: dialogs that refuse every edit and ask the
// album's password, a small progress window, the flip sound and the background music.
#pragma once

#include "album/album_collaborators.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;

namespace folivo::resources {
class TBgndMusic;
}

namespace folivo::player {

class TPlayerDialogs : public folivo::album::IAlbumDialogs {
public:
    explicit TPlayerDialogs(QWidget* owner) : m_owner(owner) {}
    bool EditAlbumProperties(folivo::album::TCustomAlbumProperties&) override { return false; }
    bool EditPageProperties(folivo::album::TPageInfo&) override { return false; }
    bool EditImageProperties(folivo::album::TImagePropertiesInfo&) override { return false; }
    bool EditTextProperties(folivo::album::TTextPropertiesInfo&) override { return false; }
    bool EditShapeProperties(folivo::album::TShapePropertiesInfo&) override { return false; }
    bool EditMediaProperties(folivo::album::TMediaPropertiesInfo&) override { return false; }
    std::optional<int> AskPageNumber(int, int) override { return std::nullopt; }
    // "Album Password...": a masked edit. FOLIVO_ALBUM_PASSWORD, when set, answers instead
    // (scripted runs and tests).
    std::optional<QString> AskAlbumPassword() override;
    void ViewImage(const QString&) override;
    std::optional<QString> RetouchImage(const QString&) override;
    QString ExifInformation(const QString&) override;

private:
    QWidget* m_owner;
};

// "Processing...": a text line over a progress bar, no buttons.
class TPlayerProgress : public folivo::album::IProgressWindow {
public:
    explicit TPlayerProgress(QWidget* owner) : m_owner(owner) {}
    ~TPlayerProgress() override;
    void ShowProgress() override;
    void SetProgress(const QString& text, int percent) override;
    void HideProgress() override;
    bool Visible() const { return m_window != nullptr; }

private:
    QWidget* m_owner;
    QPointer<QWidget> m_window;
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
};

class TPlayerSound : public folivo::album::IFlipSoundPlayer {
public:
    void PlayNoInterrupt(const QString& fileName) override;
};

class TPlayerMusic : public folivo::album::IBgndMusic {
public:
    TPlayerMusic();
    ~TPlayerMusic() override;
    void SetMusic(const QString& fileName) override;
    // The window was shown: the music starts.
    void Start(QObject* window);

private:
    std::unique_ptr<folivo::resources::TBgndMusic> m_music;
    QString m_pending;
    bool m_started = false;
};

} // namespace folivo::player
