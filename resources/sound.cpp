#include "resources/sound.h"

#include "album/regular_file.h"
#include "resources/media_backend.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>

namespace folivo::resources {
namespace {

class MediaMusicControl : public IMusicControl {
public:
    MediaMusicControl() : m_output(new QAudioOutput(&m_host)), m_player(new QMediaPlayer(&m_host)) {
        m_player->setAudioOutput(m_output);
        m_player->setLoops(QMediaPlayer::Infinite);
    }
    void SetFile(const QString& fileName) override {
        m_player->setSource(QUrl::fromLocalFile(fileName));
    }
    void Play() override { m_player->play(); }
    void Stop() override { m_player->stop(); }
    void SetMuted(bool muted) override { m_output->setMuted(muted); }
    bool Muted() const override { return m_output->isMuted(); }
    // Qt plays without a host window; the hosting window only ties the objects' lifetime.
    void SetHost(QObject*) override {}

private:
    QObject m_host; // parent of the player objects
    QAudioOutput* m_output;
    QMediaPlayer* m_player;
};

class SoundEffectDevice : public IWaveDevice {
public:
    void Preload(const QString& fileName) override {
        if (IsPreloaded(fileName, false))
            return;
        if (m_effect == m_preloaded.get())
            m_effect = nullptr;
        m_preloaded = std::make_unique<QSoundEffect>();
        m_preloaded->setSource(QUrl::fromLocalFile(fileName)); // loads in the background
    }
    void Play(const QString& fileName, bool loop) override {
        if (m_effect != nullptr)
            m_effect->stop();
        if (IsPreloaded(fileName, loop)) {
            // Loaded when it was set: it starts now, even while the UI thread is busy.
            m_owned.reset();
            m_effect = m_preloaded.get();
        } else {
            // A fresh effect per sound: QSoundEffect loads asynchronously and keeps playing
            // its old source until the new one is ready otherwise.
            m_owned = std::make_unique<QSoundEffect>();
            m_owned->setSource(QUrl::fromLocalFile(fileName));
            m_effect = m_owned.get();
        }
        m_effect->setLoopCount(loop ? QSoundEffect::Infinite : 1);
        m_effect->play();
    }
    void Stop() override {
        if (m_effect != nullptr)
            m_effect->stop();
        m_effect = nullptr;
        m_owned.reset();
    }
    bool IsPlaying() const override {
        // A sound still loading counts as playing: it is about to be heard.
        return m_effect != nullptr &&
               (m_effect->isPlaying() || m_effect->status() == QSoundEffect::Loading);
    }

private:
    bool IsPreloaded(const QString& fileName, bool loop) const {
        return !loop && m_preloaded && m_preloaded->source() == QUrl::fromLocalFile(fileName);
    }

    std::unique_ptr<QSoundEffect> m_preloaded; // the page-turn sound, loaded once
    std::unique_ptr<QSoundEffect> m_owned;     // any other sound
    QSoundEffect* m_effect = nullptr;          // the one playing: one of the two
};

} // namespace

std::unique_ptr<IMusicControl> CreateMediaMusicControl() {
    const QString problem = MusicBackendProblem();
    if (!problem.isEmpty()) {
        ReportSilence("music", problem);
        return nullptr;
    }
    return std::make_unique<MediaMusicControl>();
}

TBgndMusic::TBgndMusic() {
    try {
        m_control = CreateMediaMusicControl();
    } catch (...) {
        m_control.reset(); // no control: music stays silent
    }
}

TBgndMusic::TBgndMusic(std::unique_ptr<IMusicControl> control) : m_control(std::move(control)) {}

TBgndMusic::~TBgndMusic() = default;

void TBgndMusic::SetOwnerWindow(QObject* window) {
    if (window == m_owner)
        return;
    m_owner = window;
    if (m_control)
        m_control->SetHost(window);
}

void TBgndMusic::SetMusic(const QString& fileName) {
    if (fileName.compare(m_fileName, Qt::CaseInsensitive) == 0)
        return;
    if (m_control) {
        try {
            m_control->Stop();
            m_playing = album::ReadableName(fileName);
            if (!m_playing.Name.isEmpty() && album::IsRegularFile(m_playing.Name)) {
                m_control->SetFile(m_playing.Name);
                m_control->Play();
            }
        } catch (...) {
            // silence
        }
    }
    m_fileName = fileName;
}

bool TBgndMusic::IsMuted() const {
    return m_control && m_control->Muted();
}

void TBgndMusic::SetMuted(bool muted) {
    if (m_control)
        m_control->SetMuted(muted);
}

TWavePlayer& TWavePlayer::Instance() {
    // Lives for the whole run; its Qt objects go before the application object does.
    static TWavePlayer* player = [] {
        const QString problem = WaveBackendProblem();
        ReportSilence("sounds", problem);
        auto* p =
            new TWavePlayer(problem.isEmpty() ? std::make_unique<SoundEffectDevice>() : nullptr);
        qAddPostRoutine([] { Instance().SetDevice(nullptr); });
        return p;
    }();
    return *player;
}

TWavePlayer::TWavePlayer(std::unique_ptr<IWaveDevice> device) : m_device(std::move(device)) {}

TWavePlayer::~TWavePlayer() = default;

const QString& TWavePlayer::Readable(const QString& fileName) {
    if (fileName != m_readableFor || (m_readable.Name.isEmpty() && !fileName.isEmpty())) {
        m_readable = album::ReadableName(fileName);
        m_readableFor = fileName;
    }
    return m_readable.Name;
}

bool TWavePlayer::Play(const QString& fileName, bool loop, bool noInterrupt) {
    if (!m_device || !album::IsRegularFile(fileName))
        return false;
    if (noInterrupt && m_device->IsPlaying())
        return false;
    try {
        m_device->Play(Readable(fileName), loop);
    } catch (...) {
        return false;
    }
    return true;
}

void TWavePlayer::Preload(const QString& fileName) {
    if (!m_device || !album::IsRegularFile(fileName))
        return;
    try {
        m_device->Preload(Readable(fileName));
    } catch (...) {
    }
}

void TWavePlayer::Stop() {
    if (m_device)
        m_device->Stop();
}

bool TWavePlayer::IsPlaying() const {
    return m_device && m_device->IsPlaying();
}

std::unique_ptr<IWaveDevice> TWavePlayer::SetDevice(std::unique_ptr<IWaveDevice> device) {
    std::swap(device, m_device);
    return device;
}

void PlayFlipSound(const QString& fileName) {
    TWavePlayer::Instance().Play(fileName, false, true);
}

void PrepareFlipSound(const QString& fileName) {
    TWavePlayer::Instance().Preload(fileName);
}

} // namespace folivo::resources
