/*
 * Plays background music and short sounds, and turns failures into silence so that a missing
 * device or a bad file does not stop the program. TBgndMusic drives a music control, which plays
 * through the audio engine or hands files the engine cannot open to an optional fallback.
 * TWavePlayer drives a wave device for sounds and is shared through Instance. Music and sounds
 * have separate channels, so stopping one leaves the other alone.
 */
#include "resources/sound.h"

#include "album/regular_file.h"
#include "resources/audio_channel.h"
#include "resources/audio_decoder.h"

#include <QCoreApplication>

namespace folivo::resources {
namespace {

// The factory is a local static, built on first use, so it can be set or read at any point of the
// start-up.
TMusicControlFactory& MusicFallback() {
    static TMusicControlFactory factory;
    return factory;
}

// Sends each file to one of two players. SetFile decides which and records it in m_refused; Play
// follows that choice, so SetFile has to come first.
class EngineMusicControl : public IMusicControl {
public:
    explicit EngineMusicControl(TAudioOutputFactory output)
        : m_channel("music", std::move(output)) {}
    void SetFile(const QString& fileName) override {
        m_fileName = fileName;
        // Only where a fallback exists is the file tried here: the header alone, at once.
        m_refused = MusicFallback() && !TSoundReader::Open(fileName);
        if (!m_refused)
            return;
        if (!m_fallbackTried) {
            // Set before the factory is called, so a factory that throws or returns nothing is not
            // asked again for later files.
            m_fallbackTried = true; // one that cannot work here said why, once
            m_fallback = MusicFallback()();
            if (m_fallback) {
                // The fallback is made late and has missed earlier calls, so it is given the
                // current mute state and window here.
                m_fallback->SetMuted(m_channel.Muted());
                if (m_host != nullptr)
                    m_fallback->SetHost(m_host);
            }
        }
        if (m_fallback)
            m_fallback->SetFile(fileName);
    }
    void Play() override {
        if (!m_refused)
            m_channel.Play(m_fileName, true);
        else if (m_fallback)
            m_fallback->Play();
    }
    void Stop() override {
        // Both players are stopped, because SetFile may have changed m_refused since the last Play
        // and the other one could still be sounding.
        m_channel.Stop();
        if (m_fallback)
            m_fallback->Stop();
    }
    void SetMuted(bool muted) override {
        m_channel.SetMuted(muted);
        if (m_fallback)
            m_fallback->SetMuted(muted);
    }
    bool Muted() const override { return m_channel.Muted(); }
    void SetHost(QObject* window) override {
        m_host = window;
        if (m_fallback)
            m_fallback->SetHost(window);
    }

private:
    TAudioChannel m_channel;
    QString m_fileName;
    std::unique_ptr<IMusicControl> m_fallback; // made on the first file the engine refuses
    bool m_fallbackTried = false;
    bool m_refused = false; // the file is the fallback's, or silent without one
    QObject* m_host = nullptr;
};

class EngineWaveDevice : public IWaveDevice {
public:
    explicit EngineWaveDevice(TAudioOutputFactory output)
        : m_channel("sounds", std::move(output)) {}
    void Play(const QString& fileName, bool loop) override { m_channel.Play(fileName, loop); }
    void Stop() override { m_channel.Stop(); }
    bool IsPlaying() const override { return m_channel.IsPlaying(); }
    void Preload(const QString& fileName) override { m_channel.Preload(fileName); }

private:
    TAudioChannel m_channel;
};

} // namespace

std::unique_ptr<IMusicControl> CreateMusicControl(TAudioOutputFactory output) {
    return std::make_unique<EngineMusicControl>(std::move(output));
}

// Takes effect at the next SetFile of a control; one that has already tried a fallback keeps the
// result it got.
void SetMusicFallback(TMusicControlFactory factory) {
    MusicFallback() = std::move(factory);
}

std::unique_ptr<IWaveDevice> CreateWaveDevice(TAudioOutputFactory output) {
    return std::make_unique<EngineWaveDevice>(std::move(output));
}

TBgndMusic::TBgndMusic() {
    try {
        m_control = CreateMusicControl();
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

// A name that differs from the current one only in case counts as the same, and the music plays on
// without a restart.
void TBgndMusic::SetMusic(const QString& fileName) {
    if (fileName.compare(m_fileName, Qt::CaseInsensitive) == 0)
        return;
    if (m_control) {
        try {
            // Stopping comes first, so the old music ends even when the new name leads to no
            // regular file.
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
    // Stored even after a failure, so asking again for the same unplayable file does nothing.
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
    // Lives for the whole run; its worker ends before the application object does.
    static TWavePlayer* player = [] {
        std::unique_ptr<IWaveDevice> device;
        try {
            device = CreateWaveDevice();
        } catch (...) {
            // no thread for it: silence
        }
        auto* p = new TWavePlayer(std::move(device));
        // The old device comes back from SetDevice as a temporary and is destroyed at once. The
        // player itself is never deleted, so later calls still find it and do nothing without a
        // device.
        qAddPostRoutine([] { Instance().SetDevice(nullptr); });
        return p;
    }();
    return *player;
}

TWavePlayer::TWavePlayer(std::unique_ptr<IWaveDevice> device) : m_device(std::move(device)) {}

TWavePlayer::~TWavePlayer() = default;

// Remembers the result for the last name, so a Preload followed by Play of the same file hands the
// device the same name. An empty result for a real name is not kept but looked up again. The
// reference holds the new name after a call with another file.
const QString& TWavePlayer::Readable(const QString& fileName) {
    if (fileName != m_readableFor || (m_readable.Name.isEmpty() && !fileName.isEmpty())) {
        m_readable = album::ReadableName(fileName);
        m_readableFor = fileName;
    }
    return m_readable.Name;
}

// True means the device took the request without throwing. A missing device, a name that is no
// regular file, or a busy device with noInterrupt set gives false.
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

// After the swap the parameter holds the previous device, which goes to the caller without being
// stopped.
std::unique_ptr<IWaveDevice> TWavePlayer::SetDevice(std::unique_ptr<IWaveDevice> device) {
    std::swap(device, m_device);
    return device;
}

// Does not interrupt: a flip that comes while the shared player is still sounding stays silent
// instead of cutting the sound off.
void PlayFlipSound(const QString& fileName) {
    TWavePlayer::Instance().Play(fileName, false, true);
}

void PrepareFlipSound(const QString& fileName) {
    TWavePlayer::Instance().Preload(fileName);
}

} // namespace folivo::resources
