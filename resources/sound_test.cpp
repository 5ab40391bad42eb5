#include "album/memory_file.h"
#include "resources/audio_decoder.h"
#include "resources/sound.h"
#include "resources/sound_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace folivo::resources;

namespace {

struct MusicLog {
    QStringList calls;
    bool muted = false;
};

class FakeMusicControl : public IMusicControl {
public:
    explicit FakeMusicControl(MusicLog& log) : m_log(log) {}
    void SetFile(const QString& f) override { m_log.calls << "file:" + QFileInfo(f).fileName(); }
    void Play() override { m_log.calls << "play"; }
    void Stop() override { m_log.calls << "stop"; }
    void SetMuted(bool m) override { m_log.muted = m; }
    bool Muted() const override { return m_log.muted; }
    void SetHost(QObject*) override { m_log.calls << "host"; }

private:
    MusicLog& m_log;
};

class FakeWaveDevice : public IWaveDevice {
public:
    explicit FakeWaveDevice(QStringList& log) : m_log(log) {}
    void Play(const QString& f, bool loop) override {
        m_log << QFileInfo(f).fileName() + (loop ? ":loop" : "");
        playing = true;
    }
    void Stop() override { playing = false; }
    bool IsPlaying() const override { return playing; }
    bool playing = false;

private:
    QStringList& m_log;
};

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        a = Touch("Song.wav");
        b = Touch("other.wav");
    }
    QString Touch(const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
        return f.fileName();
    }
    QTemporaryDir dir;
    QString a, b;
};

TEST_F(SoundTest, MusicStartsOncePerNameAndStopsOnEmptyOrMissingFiles) {
    MusicLog log;
    TBgndMusic music(std::make_unique<FakeMusicControl>(log));
    music.SetMusic(a);
    music.SetMusic(a.toUpper().replace(dir.path().toUpper(), dir.path())); // other case: no restart
    EXPECT_EQ(log.calls, QStringList({"stop", "file:Song.wav", "play"}));

    log.calls.clear();
    music.SetMusic(dir.filePath("missing.mp3"));
    EXPECT_EQ(log.calls, QStringList({"stop"}));
    EXPECT_EQ(music.Music(), dir.filePath("missing.mp3")); // remembered anyway

    log.calls.clear();
    music.SetMusic(b);
    music.SetMusic(QString());
    EXPECT_EQ(log.calls, QStringList({"stop", "file:other.wav", "play", "stop"}));
}

TEST_F(SoundTest, MuteIsIndependentOfTheFile) {
    MusicLog log;
    TBgndMusic music(std::make_unique<FakeMusicControl>(log));
    music.SetMuted(true);
    music.SetMusic(a);
    music.SetMusic(b);
    EXPECT_TRUE(music.IsMuted());

    TBgndMusic silent{std::unique_ptr<IMusicControl>()};
    silent.SetMusic(a);
    silent.SetMuted(true);
    EXPECT_FALSE(silent.IsMuted());
    EXPECT_EQ(silent.Music(), a);
}

TEST_F(SoundTest, WavePlayerYieldsToAPlayingSoundWhenAsked) {
    QStringList log;
    auto device = std::make_unique<FakeWaveDevice>(log);
    FakeWaveDevice* dev = device.get();
    TWavePlayer player(std::move(device));
    EXPECT_TRUE(player.Play(a, true));
    EXPECT_FALSE(player.Play(b, false, true)); // a media item loops: the flip sound yields
    EXPECT_TRUE(player.Play(b));               // without the option it takes over
    dev->playing = false;
    EXPECT_TRUE(player.Play(a, false, true));
    EXPECT_FALSE(player.Play(dir.filePath("missing.wav")));
    EXPECT_EQ(log, QStringList({"Song.wav:loop", "other.wav", "Song.wav"}));
}

// The real engine on this machine (in CI: no sound server and no audio device at all):
// nothing fails, nothing blocks, the state still answers, and the objects go at once.
TEST_F(SoundTest, RealDevicesStaySilentWithoutAudio) {
    {
        TBgndMusic music;
        music.SetMusic(a); // not a playable file either
        music.SetMuted(true);
        EXPECT_TRUE(music.HasControl());
        EXPECT_TRUE(music.IsMuted());
        music.SetMusic(QString());
    }
    PlayFlipSound(a);
    PlayFlipSound(dir.filePath("missing.wav"));
    TWavePlayer::Instance().Stop();
}

// A WAVE file of 0.1 s of silence, 8 kHz, 16-bit mono.
std::vector<uint8_t> SilentWave() {
    const quint32 samples = 800, data = samples * 2;
    QByteArray wave("RIFF");
    const auto le32 = [&wave](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wave.append(b, 4);
    };
    const auto le16 = [&wave](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wave.append(b, 2);
    };
    le32(36 + data);
    wave.append("WAVEfmt ");
    le32(16);
    le16(1);        // PCM
    le16(1);        // mono
    le32(8000);     // samples per second
    le32(8000 * 2); // bytes per second
    le16(2);        // block
    le16(16);       // bits
    wave.append("data");
    le32(data);
    wave.append(QByteArray(int(data), '\0'));
    return {wave.begin(), wave.end()};
}

// The player plays the album's sounds from files in memory (album/memory_file.h): the
// decoder opens them by name like any file.
TEST(SoundFromMemoryTest, TheDecoderReadsSoundsFromMemoryFiles) {
    const auto file = folivo::album::TMemoryFile::Create(SilentWave(), "Folivo test sound");
    QString why;
    const auto clip = DecodeSoundFile(file->FileName(), 10, &why);
    ASSERT_TRUE(clip) << why.toStdString();
    EXPECT_EQ(clip->Format, (TSoundFormat{8000, 1}));
    EXPECT_EQ(clip->Frames(), 800);
}

// What the engine refuses goes to the registered fallback, with the mute state it has; what
// it decodes plays on the engine, the fallback stopped.
TEST_F(SoundTest, FilesTheEngineRefusesGoToTheFallback) {
    MusicLog log;
    SetMusicFallback([&log] { return std::make_unique<FakeMusicControl>(log); });
    QFile m4a(dir.filePath("song.m4a"));
    ASSERT_TRUE(m4a.open(QIODevice::WriteOnly));
    m4a.write(QByteArray("\0\0\0\x14" "ftypM4A \0\0\0\0M4A ", 20));
    m4a.close();
    const QString wave = dir.filePath("tone.wav");
    QFile waveFile(wave);
    ASSERT_TRUE(waveFile.open(QIODevice::WriteOnly));
    const std::vector<uint8_t> bytes = SilentWave();
    waveFile.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    waveFile.close();

    auto capture = std::make_shared<TCapturedSound>();
    {
        TBgndMusic music(CreateMusicControl(CaptureAudioOutput(capture, 20)));
        music.SetMuted(true);
        music.SetMusic(m4a.fileName());
        EXPECT_TRUE(log.muted);
        EXPECT_EQ(log.calls, QStringList({"file:song.m4a", "play"}));
        log.calls.clear();
        music.SetMusic(wave);
        EXPECT_EQ(log.calls, QStringList({"stop"}));
    }
    SetMusicFallback(nullptr);
    std::lock_guard lock(capture->Mutex);
    EXPECT_EQ(capture->Opened, std::vector<TSoundFormat>({{8000, 1}}));
}

} // namespace

TEST(SoundFileTest, HeadersOfSoundFilesAndOthers) {
    const struct {
        QByteArray head;
        bool sound;
    } cases[] = {
        {QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16), true},
        {QByteArray("FORM\0\0\0\x10"
                    "AIFFCOMM",
                    16),
         true},
        {QByteArray("ID3\x04\0\0\0\0\0\0\0\0", 12), true},
        {QByteArray("\xFF\xFB\x90\x64\0\0\0\0\0\0\0\0", 12), true}, // MPEG-1 layer III
        {QByteArray("OggS\0\x02\0\0\0\0\0\0", 12), true},
        {QByteArray("fLaC\0\0\0\x22\0\0\0\0", 12), true},
        {QByteArray("MThd\0\0\0\x06\0\0\0\x01", 12), true},
        {QByteArray::fromHex("3026B2758E66CF11A6D900AA0062CE6C"), true},
        {QByteArray("RIFF\x10\0\0\0AVI LIST", 16), false},
        {QByteArray("\xFF\xFF\xFF\xFF\0\0\0\0\0\0\0\0", 12), false}, // bad bitrate, no layer
        {QByteArray("-----BEGIN PRIVATE KEY-----"), false},
        {QByteArray("\x7F"
                    "ELF\x02\x01\x01\0\0\0\0\0",
                    12),
         false},
        {QByteArray("#!/bin/sh\nrm"), false},
        {QByteArray("RIFF"), false}, // too short to tell
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LooksLikeSound(c.head), c.sound) << c.head.toHex().toStdString();
    }
}

namespace {

QByteArray Be32(quint32 v) {
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

QByteArray Box(const char* type, const QByteArray& body) {
    return Be32(quint32(8 + body.size())) + QByteArray(type, 4) + body;
}

QByteArray Ftyp(const char* brand) {
    return Box("ftyp", QByteArray(brand, 4) + QByteArray(4, '\0') + QByteArray(brand, 4));
}

// A track whose media says what it carries: "soun", "vide", ...
QByteArray Track(const char* handler) {
    const QByteArray hdlr = Box("hdlr", QByteArray(8, '\0') + QByteArray(handler, 4) +
                                            QByteArray(12, '\0') + QByteArray(1, '\0'));
    return Box("trak", Box("tkhd", QByteArray(84, '\0')) + Box("mdia", hdlr));
}

} // namespace

TEST(SoundFileTest, IsoMediaIsASoundOnlyWhenItIsAudio) {
    const QByteArray data = Box("mdat", QByteArray(64, 'x'));
    const QByteArray audioMovie = Box("moov", Box("mvhd", QByteArray(100, '\0')) + Track("soun"));
    const QByteArray video = Box("moov", Track("vide") + Track("soun"));
    const struct {
        const char* what;
        QByteArray file;
        bool sound;
    } cases[] = {
        {"M4A", Ftyp("M4A ") + audioMovie + data, true},
        {"M4B, data first", Ftyp("M4B ") + data + audioMovie, true},
        {"MP4 of sound only", Ftyp("mp42") + audioMovie + data, true},
        {"3GP of sound only", Ftyp("3gp5") + audioMovie + data, true},
        {"MP4 video", Ftyp("mp42") + video + data, false},
        {"3GP video", Ftyp("3gp4") + Box("moov", Track("vide")) + data, false},
        {"M4A holding a video track", Ftyp("M4A ") + video + data, false},
        {"HEIC photo",
         Ftyp("heic") +
             Box("meta", QByteArray(4, '\0') +
                             Box("hdlr", QByteArray(8, '\0') + "pict" + QByteArray(13, '\0'))) +
             data,
         false},
        {"QuickTime", Ftyp("qt  ") + audioMovie + data, false},
        {"M4V", Ftyp("M4V ") + audioMovie + data, false},
        {"no movie", Ftyp("M4A ") + data, false},
        {"no track", Ftyp("M4A ") + Box("moov", Box("mvhd", QByteArray(100, '\0'))), false},
        {"cut short", (Ftyp("M4A ") + audioMovie + data).chopped(10), false},
        {"box larger than the file", Ftyp("M4A ") + Be32(0xFFFFFFF0) + "moov" + QByteArray(8, 0),
         false},
        {"64-bit size past the end", Ftyp("M4A ") + Be32(1) + "moov" + Be32(0x7FFFFFFF) + Be32(0),
         false},
        {"box smaller than its header", Ftyp("M4A ") + Be32(4) + "moov", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LooksLikeSound(c.file), c.sound) << c.what;
    }
}

TEST(SoundFileTest, ReadSoundFileReadsOnlySoundFilesUpToTheLimit) {
    QTemporaryDir dir;
    const auto write = [&dir](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QByteArray wave("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20);
    EXPECT_EQ(ReadSoundFile(write("a.wav", wave), 100), wave);
    EXPECT_TRUE(ReadSoundFile(write("big.wav", wave), 19).isEmpty());
    EXPECT_TRUE(ReadSoundFile(write("key.mp3", "-----BEGIN PRIVATE KEY-----\n"), 100).isEmpty());
    EXPECT_TRUE(ReadSoundFile(dir.path(), 100).isEmpty());
}
