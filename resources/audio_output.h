// Where decoded sound goes: the audio server or device of this machine, or (tests) a capture
// that keeps the samples. One output per stream; the audio channel (audio_channel.h) writes
// to it from its worker thread.
//
// The system output speaks the PulseAudio protocol first (PulseAudio itself, and PipeWire
// through pipewire-pulse), and opens ALSA's "default" device when no server answers. Either
// takes the sound's own rate and channels and converts them itself.
#pragma once

#include "resources/audio_decoder.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace folivo::resources {

// One open stream. Every call blocks its (worker) thread; none is made on the UI thread.
class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    // Queues frames (interleaved, the format it was opened with); blocks while the buffer is
    // full. False when the stream broke (the server went away): it is opened again later.
    virtual bool Write(const int16_t* samples, int64_t frames) = 0;
    // Waits until everything written has been heard.
    virtual void Drain() = 0;
    // Drops everything written and not yet heard.
    virtual void Discard() = 0;
};

// Opens an output for a format; nullptr with why set when there is none. streamName is
// what the sound server's mixer shows ("music", "sounds").
using TAudioOutputFactory = std::function<std::unique_ptr<IAudioOutput>(
    const TSoundFormat& format, const char* streamName, QString* why)>;

// The system output described above; why names what each way answered when neither works.
std::unique_ptr<IAudioOutput> OpenSystemAudioOutput(const TSoundFormat& format,
                                                    const char* streamName, QString* why);

// What a capture output was given, for tests. Lock Mutex to read it while sound plays.
struct TCapturedSound {
    std::mutex Mutex;
    std::vector<TSoundFormat> Opened; // each output opened, in order
    std::vector<int16_t> Samples;     // everything written, up to the limit
    int64_t Frames = 0;               // frames written, also past the limit
    int Discards = 0;
};
// Outputs that keep what is written in into (at most maxSamples samples) and take as long to
// accept it as a device playing speed times as fast would.
TAudioOutputFactory CaptureAudioOutput(std::shared_ptr<TCapturedSound> into, double speed,
                                       std::size_t maxSamples = std::size_t(1) << 22);

// Writes problem to stderr once per process under the given subject ("music", "sounds"),
// so a user sees one line saying why the program is silent. Any thread.
void ReportSilence(const char* subject, const QString& problem);
// Writes once per process and file that fileName plays nothing under subject, and why.
void ReportUnplayable(const char* subject, const QString& fileName, const QString& why);

} // namespace folivo::resources
