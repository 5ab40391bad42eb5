/*
 * Plays samples through the sound server, or through ALSA when no server stream opens, or stores
 * them in a TCapturedSound while keeping a device's pace. Each way is an IAudioOutput whose format
 * is fixed when it is opened; Write counts in frames, and the channel count kept by the object
 * turns them into samples. OpenSystemAudioOutput chooses between the two real outputs anew at each
 * call, so a stream reopened after a failure may land on the other one. Both report functions go
 * through ReportOnce, which remembers what it has printed for the life of the process.
 */
#include "resources/audio_output.h"

#include <QCoreApplication>
#include <alsa/asoundlib.h>
#include <chrono>
#include <cstdio>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <set>
#include <string>
#include <thread>

namespace folivo::resources {
namespace {

// What a server buffers ahead of the speaker: the delay before a page-turn sound is heard,
// and how long the worker may sleep in a write. Short enough to feel immediate, long enough
// for a busy machine not to run dry.
constexpr int kLatencyUs = 40000;
// How much a stream of the server holds before it starts: one piece of the channel's.
constexpr int kStartUs = 10000;

class PulseOutput : public IAudioOutput {
public:
    static std::unique_ptr<IAudioOutput> Open(const TSoundFormat& format, const char* streamName,
                                              QString* why) {
        const pa_sample_spec spec{PA_SAMPLE_S16NE, uint32_t(format.Rate), uint8_t(format.Channels)};
        pa_buffer_attr attr{};
        // The value uint32_t(-1) leaves a field to the server's default, which the zero from
        // attr{} would not.
        attr.maxlength = uint32_t(-1);
        // These sizes are in bytes: for 48 kHz stereo at 4 bytes a frame, 40 ms is 1920 frames or
        // 7680 bytes, and the 10 ms of prebuf are 1920 bytes.
        attr.tlength = uint32_t(pa_usec_to_bytes(kLatencyUs, &spec));
        // Playback starts once one piece is there rather than when the buffer is full; a
        // sound shorter than that starts when it is drained.
        attr.prebuf = uint32_t(pa_usec_to_bytes(kStartUs, &spec));
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);
        const QByteArray app = QCoreApplication::applicationName().toUtf8();
        int error = 0;
        // The null arguments ask for the default server, the default device and the default
        // channel map.
        pa_simple* stream = pa_simple_new(nullptr, app.isEmpty() ? "Folivo" : app.constData(),
                                          PA_STREAM_PLAYBACK, nullptr, streamName, &spec, nullptr,
                                          &attr, &error);
        if (stream == nullptr) {
            *why = QString::fromUtf8(pa_strerror(error));
            return nullptr;
        }
        return std::unique_ptr<IAudioOutput>(new PulseOutput(stream, format.Channels));
    }
    ~PulseOutput() override { pa_simple_free(m_stream); }
    bool Write(const int16_t* samples, int64_t frames) override {
        int error = 0;
        // The length is in bytes, two for each sample: 480 stereo frames make 1920.
        return pa_simple_write(m_stream, samples, std::size_t(frames * m_channels) * 2, &error) == 0;
    }
    void Drain() override {
        int error = 0;
        pa_simple_drain(m_stream, &error);
    }
    // Flushing empties the buffer but keeps the stream open, so the next sound of the same format
    // can use it without connecting again.
    void Discard() override {
        int error = 0;
        pa_simple_flush(m_stream, &error);
    }

private:
    PulseOutput(pa_simple* stream, int channels) : m_stream(stream), m_channels(channels) {}
    pa_simple* m_stream;
    int m_channels;
};

// alsa-lib writes its own errors to stderr ("cannot find card '0'"); the one line a silent
// program writes is ours.
void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

class AlsaOutput : public IAudioOutput {
public:
    static std::unique_ptr<IAudioOutput> Open(const TSoundFormat& format, QString* why) {
        static std::once_flag quiet;
        // The handler is global to alsa-lib, so it is set once, ahead of the first open that could
        // print.
        std::call_once(quiet, [] { snd_lib_error_set_handler(&QuietAlsaError); });
        snd_pcm_t* pcm = nullptr;
        // Opened without waiting for a device another program holds, then blocking.
        int error = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
        // Back to blocking mode, because Write relies on snd_pcm_writei to wait for room. A failed
        // open skips both steps and keeps its own error.
        if (error == 0 && (error = snd_pcm_nonblock(pcm, 0)) == 0) {
            // The 1 lets alsa-lib resample, so a rate the hardware lacks can still be accepted.
            // The latency asked for is 80 ms, twice the server's.
            error = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                                       unsigned(format.Channels), unsigned(format.Rate), 1,
                                       kLatencyUs * 2);
        }
        if (error < 0) {
            // Only a later step can fail with a device already open; a failed snd_pcm_open leaves
            // pcm null.
            if (pcm != nullptr)
                snd_pcm_close(pcm);
            *why = QString::fromUtf8(snd_strerror(error));
            return nullptr;
        }
        return std::unique_ptr<IAudioOutput>(new AlsaOutput(pcm, format.Channels));
    }
    ~AlsaOutput() override { snd_pcm_close(m_pcm); }
    bool Write(const int16_t* samples, int64_t frames) override {
        while (frames > 0) {
            snd_pcm_sframes_t written = snd_pcm_writei(m_pcm, samples, snd_pcm_uframes_t(frames));
            if (written < 0) {
                // An underrun (the device ran dry between sounds) or a resume: start again.
                if (snd_pcm_recover(m_pcm, int(written), 1) < 0)
                    return false;
                // Neither samples nor frames has moved, so the same frames are tried again after
                // the recovery.
                continue;
            }
            // The device may take only part: if 300 of 480 stereo frames go in, samples moves on
            // by 600 and 180 frames remain.
            samples += written * m_channels;
            frames -= written;
        }
        return true;
    }
    void Drain() override {
        snd_pcm_drain(m_pcm);
        // Draining leaves the device stopped, and it takes no frames until prepared again. Without
        // this the next Write would fail with an error snd_pcm_recover does not mend. Discard
        // prepares it for the same reason.
        snd_pcm_prepare(m_pcm);
    }
    void Discard() override {
        snd_pcm_drop(m_pcm);
        snd_pcm_prepare(m_pcm);
    }

private:
    AlsaOutput(snd_pcm_t* pcm, int channels) : m_pcm(pcm), m_channels(channels) {}
    snd_pcm_t* m_pcm;
    int m_channels;
};

// Outputs made by one factory share m_into, so the samples of successive streams follow one
// another in one vector, whatever their formats.
class CaptureOutput : public IAudioOutput {
public:
    CaptureOutput(std::shared_ptr<TCapturedSound> into, const TSoundFormat& format, double speed,
                  std::size_t maxSamples)
        : m_into(std::move(into)), m_format(format), m_speed(speed), m_maxSamples(maxSamples) {}
    bool Write(const int16_t* samples, int64_t frames) override {
        {
            std::lock_guard lock(m_into->Mutex);
            const std::size_t count = std::size_t(frames * m_format.Channels);
            // The inner min keeps the unsigned subtraction from wrapping. With a limit of 1000 and
            // 900 samples stored, a write of 480 stereo frames keeps 100 of its 960 samples, yet
            // Frames grows by 480.
            const std::size_t room = m_maxSamples - std::min(m_maxSamples, m_into->Samples.size());
            m_into->Samples.insert(m_into->Samples.end(), samples,
                                   samples + std::min(count, room));
            m_into->Frames += frames;
        }
        // Sleeps with the mutex released, so a test can read the capture meanwhile. At 48 kHz and
        // speed 10, 480 frames take 1 ms; speed must be above zero.
        std::this_thread::sleep_for(
            std::chrono::duration<double>(double(frames) / (m_format.Rate * m_speed)));
        return true;
    }
    void Drain() override {}
    void Discard() override {
        std::lock_guard lock(m_into->Mutex);
        // Only counted: samples already captured stay, including those a real device would have
        // dropped.
        ++m_into->Discards;
    }

private:
    std::shared_ptr<TCapturedSound> m_into;
    TSoundFormat m_format;
    double m_speed;
    std::size_t m_maxSamples;
};

void ReportOnce(const std::string& key, const QString& line) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    // The mutex guards the set and stays held while printing, so lines from two threads do not
    // mix.
    if (!reported.insert(key).second)
        return;
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(line));
}

} // namespace

std::unique_ptr<IAudioOutput> OpenSystemAudioOutput(const TSoundFormat& format,
                                                    const char* streamName, QString* why) {
    // Each way gets its own string, so the server's reason survives the ALSA attempt and why,
    // which must not be null, is written only when both fail.
    QString server, device;
    if (auto output = PulseOutput::Open(format, streamName, &server))
        return output;
    if (auto output = AlsaOutput::Open(format, &device))
        return output;
    *why = QStringLiteral("no sound server answers (%1) and no audio device opens (%2)")
               .arg(server, device);
    return nullptr;
}

TAudioOutputFactory CaptureAudioOutput(std::shared_ptr<TCapturedSound> into, double speed,
                                       std::size_t maxSamples) {
    return [into, speed, maxSamples](const TSoundFormat& format, const char*, QString*) {
        {
            std::lock_guard lock(into->Mutex);
            into->Opened.push_back(format);
        }
        return std::make_unique<CaptureOutput>(into, format, speed, maxSamples);
    };
}

void ReportSilence(const char* subject, const QString& problem) {
    // An empty problem prints nothing and does not use up the subject's one line.
    if (!problem.isEmpty())
        ReportOnce(subject, QStringLiteral("no %1: %2").arg(QLatin1String(subject), problem));
}

void ReportUnplayable(const char* subject, const QString& fileName, const QString& why) {
    // The file name makes the key differ from the bare subject ReportSilence uses, so neither
    // report suppresses the other.
    ReportOnce(std::string(subject) + '\n' + fileName.toStdString(),
               QStringLiteral("no %1 from %2: %3").arg(QLatin1String(subject), fileName, why));
}

} // namespace folivo::resources
