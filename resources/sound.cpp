#include "resources/sound.h"

#include "lang/xlm_messages.h"
#include "lang/xlm_system.h"
#include "resources/media_backend.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>
#include <vector>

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
            if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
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
    if (!m_device || fileName.isEmpty() || !QFileInfo(fileName).isFile())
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
    if (!m_device || fileName.isEmpty() || !QFileInfo(fileName).isFile())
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

namespace {

quint32 Be32(const QByteArray& bytes, qsizetype at) {
    const auto b = [&](qsizetype i) { return quint32(static_cast<unsigned char>(bytes[at + i])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

// One ISO media box: its type and where its contents lie, all within the file.
struct TIsoBox {
    QByteArray Type;
    qsizetype Body = 0; // first byte after the box header
    qsizetype End = 0;  // one past the box's last byte
};

// The boxes of [begin, end) in order; false when any box header or size runs past end (a
// damaged or cut-off file), which refuses the file as a whole.
bool WalkBoxes(const QByteArray& bytes, qsizetype begin, qsizetype end,
               std::vector<TIsoBox>& boxes) {
    qsizetype at = begin;
    while (at < end) {
        if (end - at < 8) {
            return false;
        }
        quint64 size = Be32(bytes, at);
        qsizetype header = 8;
        if (size == 1) { // a 64-bit size follows the type
            if (end - at < 16) {
                return false;
            }
            size = (quint64(Be32(bytes, at + 8)) << 32) | Be32(bytes, at + 12);
            header = 16;
        } else if (size == 0) { // the box runs to the end of its parent
            size = quint64(end - at);
        }
        if (size < quint64(header) || size > quint64(end - at)) {
            return false;
        }
        boxes.push_back({bytes.mid(at + 4, 4), at + header, at + qsizetype(size)});
        at += qsizetype(size);
    }
    return true;
}

const TIsoBox* FindBox(const std::vector<TIsoBox>& boxes, const char* type) {
    for (const TIsoBox& box : boxes) {
        if (box.Type == type) {
            return &box;
        }
    }
    return nullptr;
}

// The handler type of a track (trak/mdia/hdlr), or empty when the track does not say.
QByteArray TrackHandler(const QByteArray& bytes, const TIsoBox& track) {
    std::vector<TIsoBox> inTrack, inMedia;
    if (!WalkBoxes(bytes, track.Body, track.End, inTrack)) {
        return {};
    }
    const TIsoBox* media = FindBox(inTrack, "mdia");
    if (media == nullptr || !WalkBoxes(bytes, media->Body, media->End, inMedia)) {
        return {};
    }
    const TIsoBox* handler = FindBox(inMedia, "hdlr");
    // version and flags (4), pre_defined (4), then the handler type (4).
    if (handler == nullptr || handler->End - handler->Body < 12) {
        return {};
    }
    return bytes.mid(handler->Body + 8, 4);
}

bool IsAudioBrand(const QByteArray& brand) {
    static const char* const kAudio[] = {"M4A ", "M4B ", "M4P ", "F4A ", "F4B ", "isom", "iso2",
                                         "iso3", "iso4", "iso5", "iso6", "mp41", "mp42"};
    for (const char* audio : kAudio) {
        if (brand == audio) {
            return true;
        }
    }
    // 3GPP and 3GPP2 brands: "3gp4" .. "3gp9", "3g2a" ...
    return brand.startsWith("3gp") || brand.startsWith("3g2");
}

} // namespace

bool IsAudioIsoMedia(const QByteArray& bytes) {
    std::vector<TIsoBox> top;
    if (!WalkBoxes(bytes, 0, bytes.size(), top) || top.empty() || top.front().Type != "ftyp" ||
        top.front().End - top.front().Body < 8 || !IsAudioBrand(bytes.mid(top.front().Body, 4))) {
        return false;
    }
    const TIsoBox* movie = FindBox(top, "moov");
    std::vector<TIsoBox> inMovie;
    if (movie == nullptr || !WalkBoxes(bytes, movie->Body, movie->End, inMovie)) {
        return false;
    }
    bool sound = false;
    for (const TIsoBox& box : inMovie) {
        if (box.Type != "trak") {
            continue;
        }
        const QByteArray handler = TrackHandler(bytes, box);
        if (handler == "vide" || handler == "pict" || handler == "auxv") {
            return false; // a video, or a picture travelling as one
        }
        sound = sound || handler == "soun";
    }
    return sound;
}

bool LooksLikeSound(const QByteArray& bytes) {
    if (bytes.size() < 12) {
        return false;
    }
    const auto at = [&bytes](int offset, const char* magic) {
        return bytes.mid(offset, int(qstrlen(magic))) == QByteArray(magic);
    };
    const auto byte = [&bytes](int i) { return static_cast<unsigned char>(bytes[i]); };
    if (at(0, "RIFF") && (at(8, "WAVE") || at(8, "RMID"))) {
        return true;
    }
    if (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC"))) {
        return true;
    }
    if (at(0, "ID3") || at(0, "OggS") || at(0, "fLaC") || at(0, "MThd")) {
        return true;
    }
    if (at(4, "ftyp")) {
        return IsAudioIsoMedia(bytes);
    }
    // ASF (WMA): the header object's GUID.
    if (bytes.startsWith(QByteArray::fromHex("3026B2758E66CF11"))) {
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
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        return refuse("cannot be read");
    }
    if (file.size() > maxBytes) {
        return refuse("too large");
    }
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        return refuse("too large");
    }
    if (!LooksLikeSound(bytes)) {
        return refuse("not a sound file");
    }
    return bytes;
}

QString SoundLeftOutWarning(const QString& fileName) {
    return lang::XlmFormat(XLM_MSG("TSoundFile", "SoundLeftOut",
                                   "The sound file [%s] is left out: it is not a sound file, or "
                                   "it is larger than 100 MB."),
                           {fileName});
}

} // namespace folivo::resources
