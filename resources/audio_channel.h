// One stream of sound played on a worker thread of its own: the background music, or the
// wave sounds (page-turn sound, media items). It plays one sound at a time from its file,
// decoding piece by piece, or from memory when the sound was preloaded; it loops when asked
// and can be muted (the sound goes on, silent). Files that cannot be decoded and a machine
// without an audio output are silent, with one line on stderr each (audio_output.h).
//
// Every call returns at once: the worker opens, decodes and writes. Stopping or replacing a
// sound drops what the output still buffers, so the next one is heard at once.
//
// Threading: the calls are made on one thread (the UI thread); the destructor stops the
// worker, waiting for it only a moment (an output stuck in the system is left behind).
#pragma once

#include "resources/audio_output.h"

#include <QString>
#include <memory>

namespace folivo::resources {

class TAudioChannel {
public:
    // subject names the stream in its stderr lines and in the sound server ("music",
    // "sounds"); output opens the outputs (OpenSystemAudioOutput unless a test captures).
    TAudioChannel(const char* subject, TAudioOutputFactory output);
    ~TAudioChannel();
    TAudioChannel(const TAudioChannel&) = delete;
    TAudioChannel& operator=(const TAudioChannel&) = delete;

    // Plays fileName from its start, in place of any sound playing; loop repeats it without end.
    void Play(const QString& fileName, bool loop);
    void Stop();
    // Decodes fileName into memory (when short) and opens the output for it, so that a later
    // Play of the same file starts at once. One sound is kept: the last one preloaded.
    void Preload(const QString& fileName);
    void SetMuted(bool muted);
    bool Muted() const;
    // From Play until the sound has been heard to its end (never for a loop), was stopped, or
    // turned out unplayable.
    bool IsPlaying() const;

    struct TShared; // what the worker shares with the channel; outlives it when left behind

private:
    std::shared_ptr<TShared> m_shared;
};

} // namespace folivo::resources
