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
            if (album::IsRegularFile(fileName)) {
                m_control->SetFile(fileName);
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

bool TWavePlayer::Play(const QString& fileName, bool loop, bool noInterrupt) {
    if (!m_device || !album::IsRegularFile(fileName))
        return false;
    if (noInterrupt && m_device->IsPlaying())
        return false;
    try {
        m_device->Play(fileName, loop);
    } catch (...) {
        return false;
    }
    return true;
}

void TWavePlayer::Preload(const QString& fileName) {
    if (!m_device || !album::IsRegularFile(fileName))
        return;
    try {
        m_device->Preload(fileName);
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

bool LooksLikeSound(const QByteArray& head) {
    if (head.size() < 12) {
        return false;
    }
    const auto at = [&head](int offset, const char* magic) {
        return head.mid(offset, int(qstrlen(magic))) == QByteArray(magic);
    };
    const auto byte = [&head](int i) { return static_cast<unsigned char>(head[i]); };
    if (at(0, "RIFF") && (at(8, "WAVE") || at(8, "RMID"))) {
        return true;
    }
    if (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC"))) {
        return true;
    }
    if (at(0, "ID3") || at(0, "OggS") || at(0, "fLaC") || at(0, "MThd") || at(4, "ftyp")) {
        return true;
    }
    // ASF (WMA): the header object's GUID.
    if (head.startsWith(QByteArray::fromHex("3026B2758E66CF11"))) {
        return true;
    }
    // An MPEG audio frame: 11 sync bits, a version other than "reserved", a layer, a bitrate
    // index other than "bad" and a sampling rate other than "reserved".
    return byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0 && (byte(1) & 0x18) != 0x08 &&
           (byte(1) & 0x06) != 0 && (byte(2) & 0xF0) != 0xF0 && (byte(2) & 0x0C) != 0x0C;
}

QByteArray ReadSoundFile(const QString& fileName, qint64 maxBytes, QString* why) {
    const auto refuse = [why](const char* reason) {
        if (why != nullptr) {
            *why = QString::fromLatin1(reason);
        }
        return QByteArray();
    };
    QString reason;
    std::optional<QByteArray> bytes = album::ReadRegularFile(fileName, maxBytes, &reason);
    if (!bytes) {
        return refuse(reason == album::kFileTooLarge ? "too large" : "cannot be read");
    }
    if (!LooksLikeSound(*bytes)) {
        return refuse("not a sound file");
    }
    return *bytes;
}

} // namespace folivo::resources
