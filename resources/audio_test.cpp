// The sound engine: decoding through libsndfile (fixtures written at test time through
// libsndfile itself), and the audio channel's playing, looping, muting, stopping,
// noInterrupt and preloading against an output that captures what it is given.
#include "resources/audio_channel.h"
#include "resources/audio_decoder.h"
#include "resources/sound.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <chrono>
#include <fcntl.h>
#include <cmath>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <string>
#include <thread>

using namespace folivo::resources;
using namespace std::chrono_literals;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Writes seconds of a sine of hz at half scale (every channel past the first silent) in a
// format libsndfile writes; returns the file name.
QString WriteTone(const QString& fileName, int format, int rate, double seconds, double hz = 440,
                  int channels = 1) {
    // libsndfile takes the rate, channel count and format from this struct when writing, so they
    // must be set before sf_open; the other fields start at zero.
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(fileName).constData(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    // EXPECT_NE records the failure but does not leave the function, so the null handle has to be
    // kept away from the calls below.
    if (file == nullptr)
        return fileName;
    // The cast drops a partial frame: 0.05 s at 8000 gives 400 frames, 0.1 s at 11025 gives 1102.
    // With seconds of 0 the file has headers and no frames.
    const auto frames = sf_count_t(seconds * rate);
    // Samples are interleaved, frame after frame. Everything starts at zero and the loop writes
    // only channel 0 of each frame, which is what leaves the other channels silent.
    std::vector<float> samples(std::size_t(frames * channels), 0.0f);
    for (sf_count_t f = 0; f < frames; ++f)
        samples[std::size_t(f * channels)] = float(0.5 * std::sin(2 * kPi * hz * double(f) / rate));
    // The writef call counts frames, not single samples, so the result compares with frames
    // whatever the channel count.
    EXPECT_EQ(sf_writef_float(file, samples.data(), frames), frames);
    // Closing completes the header and writes out what is buffered; the tests decode or copy the
    // file right after this function returns.
    sf_close(file);
    return fileName;
}

// Root mean square and sign changes per second of one channel.
struct TSignal {
    double Rms = 0;
    double CrossingsPerSecond = 0;
};
// A sine changes sign twice a period, so 440 Hz should give about 880 crossings per second, and at
// half scale an Rms of 0.5 / sqrt(2), about 0.354. Samples are read interleaved, and channel must
// be below format.Channels.
TSignal Measure(const std::vector<int16_t>& samples, TSoundFormat format, int channel = 0) {
    TSignal signal;
    const std::size_t frames = samples.size() / std::size_t(format.Channels);
    int crossings = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        const double v = samples[f * std::size_t(format.Channels) + std::size_t(channel)] / 32767.0;
        signal.Rms += v * v;
        // Zero counts as positive on both sides of the comparison, so a wave passing through an
        // exact zero is one crossing, not two. The f > 0 test keeps the first frame from reading
        // before the start.
        if (f > 0 && (samples[(f - 1) * std::size_t(format.Channels) + std::size_t(channel)] < 0) !=
                         (v < 0))
            ++crossings;
    }
    // With no frames both results are 0 instead of a division by zero.
    signal.Rms = frames ? std::sqrt(signal.Rms / double(frames)) : 0;
    signal.CrossingsPerSecond = frames ? crossings * double(format.Rate) / double(frames) : 0;
    return signal;
}

// Polls every 2 ms on the calling thread. The steady clock keeps the limit independent of changes
// to the system time. The condition must take the locks it needs itself, as Captured, Samples and
// Opened do.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(2ms);
    // One more look after the loop, so a condition that came true during the last sleep still
    // counts.
    return done();
}

class AudioTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs without its
    // directory.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    // The QFile closes when it goes out of scope, so the bytes are on disk before the caller uses
    // the returned name.
    QString Write(const char* name, const QByteArray& bytes) const {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    int64_t Captured() {
        std::lock_guard lock(m_capture->Mutex);
        return m_capture->Frames;
    }
    // Returns a copy made under the lock, so a test can walk through it while more sound is being
    // captured. Two calls may therefore return different lengths.
    std::vector<int16_t> Samples() {
        std::lock_guard lock(m_capture->Mutex);
        return m_capture->Samples;
    }
    std::vector<TSoundFormat> Opened() {
        std::lock_guard lock(m_capture->Mutex);
        return m_capture->Opened;
    }
    QTemporaryDir m_dir;
    // Shared with the output made by CaptureAudioOutput, which fills it while the test reads it;
    // hold its Mutex for every access.
    std::shared_ptr<TCapturedSound> m_capture = std::make_shared<TCapturedSound>();
};

TEST_F(AudioTest, EachFormatDecodesToItsLengthRateAndTone) {
    const struct {
        const char* name;
        int format;
        int rate;
        int channels;
        int64_t slack; // frames an encoder may add or take at the ends
    } cases[] = {
        {"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 0},
        {"tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 48000, 1, 0},
        {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 0},
        {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1, 2048},
        {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1, 2 * 1152},
        {"surround.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 6, 0}, // plays as stereo
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = WriteTone(Path(c.name), c.format, c.rate, 0.5, 440, c.channels);
        QString why;
        const auto clip = DecodeSoundFile(file, 10, &why);
        ASSERT_TRUE(clip) << why.toStdString();
        // The surround case goes in with 6 channels and must come out with 2; mono stays mono.
        EXPECT_EQ(clip->Format, (TSoundFormat{c.rate, std::min(c.channels, 2)}));
        // Half a second is rate / 2 frames: exactly 11025 for the 22050 case with no slack, and
        // 22050 give or take 2304 for the MP3.
        EXPECT_NEAR(double(clip->Frames()), c.rate / 2.0, double(c.slack));
        const TSignal tone = Measure(clip->Samples, clip->Format);
        EXPECT_NEAR(tone.Rms, 0.5 / std::sqrt(2.0), 0.05);
        EXPECT_NEAR(tone.CrossingsPerSecond, 880, 880 * 0.05);
        if (clip->Format.Channels == 2) {
            EXPECT_LT(Measure(clip->Samples, clip->Format, 1).Rms, 0.01); // the silent channel
        }
    }
}

TEST_F(AudioTest, DamagedAndForeignFilesDecodeToNothingOrWhatTheyHold) {
    const QString wave = WriteTone(Path("good.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1.0);
    QFile good(wave);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    QByteArray wrongRate = bytes;
    // In the plain WAV header written here the sample rate is the 32-bit little-endian field at
    // byte 24.
    qToLittleEndian<quint32>(7, wrongRate.data() + 24); // 7 frames a second
    const QString flac = WriteTone(Path("good.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8000, 1.0);
    QFile flacFile(flac);
    ASSERT_TRUE(flacFile.open(QIODevice::ReadOnly));
    const QByteArray flacBytes = flacFile.readAll();
    const QString fifo = Path("fifo.wav");
    // A plain blocking open of a pipe nobody writes to would wait for good, so this case also
    // shows that the decoder comes back.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString file;
        int64_t maxFrames; // -1: refused
    } cases[] = {
        {Write("text.wav", "Not a sound at all, just words.\n"), -1},
        {Write("header.wav", bytes.left(44)), 0},
        {Write("half.wav", bytes.left(44 + 8000)), 4000},
        {Write("scrambled.wav", bytes.left(12) + QByteArray(200, '\xA5')), -1},
        {Write("rate.wav", wrongRate), -1},
        {Write("half.flac", flacBytes.left(flacBytes.size() / 2)), 8000},
        {Write("head.mp3", QByteArray("ID3\x04\0\0\0\0\0\0", 10) + QByteArray(400, '\xFF')), 0},
        {Write("empty.ogg", QByteArray()), -1},
        {fifo, -1},
        {m_dir.path(), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const auto clip = DecodeSoundFile(c.file, 10);
        // A negative limit demands a refusal. Otherwise both a refusal and a clip pass, as long as
        // the clip holds no more frames than the bytes can: 8000 bytes after the 44-byte header
        // are 4000 16-bit mono frames.
        if (c.maxFrames < 0) {
            EXPECT_FALSE(clip);
        } else if (clip) {
            EXPECT_LE(clip->Frames(), c.maxFrames);
        }
    }
}

TEST_F(AudioTest, MusicLoopsMutesStopsAndChanges) {
    const QString a = WriteTone(Path("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 0.1, 400);
    const QString b = WriteTone(Path("b.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 11025, 0.1, 800);
    TBgndMusic music(CreateMusicControl(CaptureAudioOutput(m_capture, 20)));
    music.SetMusic(a);
    // One pass is 0.1 s at 8000, or 800 frames, so this waits for three passes. The loop below
    // reads up to index 1599 + 800 = 2399, just inside them.
    ASSERT_TRUE(WaitFor([&] { return Captured() >= 3 * 800; }));
    std::vector<int16_t> heard = Samples();
    ASSERT_GE(heard.size(), 3u * 800);
    for (std::size_t i = 0; i < 2 * 800; ++i)
        ASSERT_EQ(heard[i], heard[i + 800]) << "the loop's pass differs at " << i;
    // Needed beside the comparison above, which two passes of plain silence would also satisfy.
    EXPECT_GT(Measure(heard, {8000, 1}).Rms, 0.3);

    music.SetMuted(true);
    const std::size_t muted = Samples().size() + 100; // a piece may be on its way
    // The count has to keep growing while muted: muting sends zeros rather than pausing. 1600
    // samples are two more passes of the tone.
    ASSERT_TRUE(WaitFor([&] { return Samples().size() > muted + 1600; }));
    heard = Samples();
    EXPECT_TRUE(std::all_of(heard.begin() + std::ptrdiff_t(muted), heard.end(),
                            [](int16_t v) { return v == 0; }));
    music.SetMuted(false);

    music.SetMusic(b);
    // The second file has another rate, so the output is opened again; the first entry belongs to
    // the 8000 tone.
    ASSERT_TRUE(WaitFor([&] { return Opened().size() == 2; }));
    EXPECT_EQ(Opened().back(), (TSoundFormat{11025, 1}));

    music.SetMusic(QString());
    // Leaves time for a piece already under way to arrive before the count is taken; after that it
    // must stand still.
    std::this_thread::sleep_for(50ms);
    const int64_t stopped = Captured();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Captured(), stopped);
}

TEST_F(AudioTest, AWaveSoundYieldsWhenAskedAndEnds) {
    const QString longer = WriteTone(Path("long.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 0.4);
    const QString flip = WriteTone(Path("flip.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 0.05);
    TWavePlayer player(CreateWaveDevice(CaptureAudioOutput(m_capture, 1)));
    EXPECT_TRUE(player.Play(longer));
    EXPECT_TRUE(player.IsPlaying());
    // The third argument makes the call give way to a sound still playing: it returns false and
    // the longer sound goes on.
    EXPECT_FALSE(player.Play(flip, false, true));
    ASSERT_TRUE(WaitFor([&] { return !player.IsPlaying(); }));
    // 0.4 s at 8000 is 3200 frames, so the refused sound added nothing and the first was not cut.
    // The same request then succeeds once the player is idle and adds its 400.
    EXPECT_EQ(Captured(), 3200);
    EXPECT_TRUE(player.Play(flip, false, true));
    ASSERT_TRUE(WaitFor([&] { return !player.IsPlaying(); }));
    EXPECT_EQ(Captured(), 3200 + 400);

    // A loop plays until stopped; what the output held of it is dropped.
    EXPECT_TRUE(player.Play(flip, true));
    // 3600 frames came from the two earlier sounds; 800 more are two passes of the 400-frame file,
    // so it really repeated.
    ASSERT_TRUE(WaitFor([&] { return Captured() > 3600 + 800; }));
    EXPECT_TRUE(player.IsPlaying());
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    // IsPlaying turns false as soon as Stop returns, while the drop may reach the output later,
    // hence the wait here only.
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(m_capture->Mutex);
        return m_capture->Discards > 0;
    }));
}

TEST_F(AudioTest, APreloadedSoundPlaysFromMemoryWhileItsFileIsTheSame) {
    const QString flip = WriteTone(Path("flip.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 0.05, 400);
    TWavePlayer player(CreateWaveDevice(CaptureAudioOutput(m_capture, 20)));
    player.Preload(flip);
    // The output is opened for it before it is asked for.
    ASSERT_TRUE(WaitFor([&] { return Opened().size() == 1; }));

    // Rewritten in place with the same size and time: still the sound that was preloaded.
    struct stat before {};
    // Taken before the rewrite, so both times can be put back afterwards. Same format and length
    // give the same size, which leaves only the contents different.
    ASSERT_EQ(::stat(QFile::encodeName(flip).constData(), &before), 0);
    WriteTone(flip, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 0.05, 1600);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(flip).constData(), times, 0), 0);
    ASSERT_TRUE(player.Play(flip, false, true));
    ASSERT_TRUE(WaitFor([&] { return !player.IsPlaying(); }));
    // The two tones tell which sound was heard: 400 Hz gives about 800 crossings per second, the
    // rewritten 1600 Hz about 3200.
    EXPECT_NEAR(Measure(Samples(), {8000, 1}).CrossingsPerSecond, 800, 80);
    EXPECT_EQ(Opened().size(), 1u);

    // Another file under the name (as a memory file's number is taken again): the new sound.
    const QString other = WriteTone(Path("other.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 0.05, 1600);
    // QFile::rename does not replace an existing file, so the old one is removed first; the &&
    // keeps that order.
    ASSERT_TRUE(QFile::remove(flip) && QFile::rename(other, flip));
    // The capture keeps the earlier sound too, so only samples from this index on are measured.
    const std::size_t first = Samples().size();
    ASSERT_TRUE(player.Play(flip, false, true));
    ASSERT_TRUE(WaitFor([&] { return !player.IsPlaying(); }));
    const std::vector<int16_t> all = Samples();
    EXPECT_NEAR(Measure({all.begin() + std::ptrdiff_t(first), all.end()}, {8000, 1}).CrossingsPerSecond,
                3200, 320);
}

// Without an output, and for files that cannot be decoded: silence, one line each, and the
// sound counts as over at once, a loop too.
TEST_F(AudioTest, SilenceIsReportedOnceAndEndsAtOnce) {
    const QString tone = WriteTone(Path("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 0.1);
    const QString empty = WriteTone(Path("empty.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 0);
    const QString text = Write("text.mp3", "words, not sound\n");
    int opened = 0;
    const TAudioOutputFactory none = [&opened](const TSoundFormat&, const char*, QString* why) {
        ++opened;
        *why = QStringLiteral("nothing here");
        return std::unique_ptr<IAudioOutput>();
    };
    // Lines go once per process: subjects of this run's own.
    static int run = 0;
    // A new number for each run keeps the test valid when it is repeated within one process.
    const std::string device = "test-device-" + std::to_string(++run);
    const std::string unplayable = "test-file-" + std::to_string(run);
    testing::internal::CaptureStderr();
    {
        TAudioChannel silent(device.c_str(), none);
        TAudioChannel captured(unplayable.c_str(), CaptureAudioOutput(m_capture, 20));
        // The second round repeats the same failures, which is what shows that they are not
        // reported again.
        for (int i = 0; i < 2; ++i) {
            silent.Play(tone, true);
            ASSERT_TRUE(WaitFor([&] { return !silent.IsPlaying(); }));
            for (const QString& file : {text, empty}) {
                captured.Play(file, true);
                ASSERT_TRUE(WaitFor([&] { return !captured.IsPlaying(); }));
            }
        }
    }
    const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
    // Two plays asked for sound, yet the factory was called once: a failed output is not tried
    // again by this channel.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(err.count(QStringLiteral("no %1: nothing here").arg(device.c_str())), 1)
        << err.toStdString();
    EXPECT_EQ(err.count(QStringLiteral("no %1 from ").arg(unplayable.c_str())), 1)
        << err.toStdString();
    // One line for each channel, although the second failed four times, on two files in two
    // rounds.
    EXPECT_EQ(err.count(QLatin1Char('\n')), 2) << err.toStdString();
    EXPECT_EQ(Captured(), 0);
}

// An output stuck in the system (a server that never answers) holds up neither the caller
// nor the end of the channel for long.
TEST_F(AudioTest, AStuckOutputDoesNotHoldTheChannelsEnd) {
    const QString tone = WriteTone(Path("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 0.1);
    auto release = std::make_shared<std::promise<void>>();
    // The lambda captures its own copy of the shared future, so a worker that outlives the channel
    // can still wait on it.
    std::shared_future<void> released = release->get_future().share();
    const auto stuck = [released](const TSoundFormat&, const char*, QString* why) {
        released.wait();
        *why = QStringLiteral("gave up");
        return std::unique_ptr<IAudioOutput>();
    };
    const auto start = std::chrono::steady_clock::now();
    {
        TAudioChannel channel("test-stuck", stuck);
        channel.Play(tone, false);
        // The sound counts as playing while its output is still being opened.
        EXPECT_TRUE(channel.IsPlaying());
    }
    // The channel's destructor ran at the brace above with the factory still blocked, so this
    // bounds how long it waits.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // Capturing starts before the release, so that anything the worker prints on giving up stays
    // out of the test's output.
    testing::internal::CaptureStderr();
    release->set_value(); // the worker left behind ends on its own
    std::this_thread::sleep_for(100ms);
    testing::internal::GetCapturedStderr();
}

} // namespace
