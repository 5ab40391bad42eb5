// Sound: the album's background music and the process-wide wave-sound player used for the
// page-turn sound and media items, both played by our own engine (audio_channel.h): decoded
// through libsndfile, heard through the sound server or ALSA, each on a stream of its own so
// that they sound together.
//
// No sound error is ever shown: a machine without an audio device, a missing file or a file
// that cannot be played all give silence (with one line on stderr, audio_output.h). Nothing
// here blocks the caller: playback is asynchronous. User-interface thread only.
#pragma once

#include "album/regular_file.h"
#include "resources/audio_output.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace folivo::resources {

// The media-player control behind the background music; an interface so tests can watch
// what the music object asks of it.
class IMusicControl {
public:
    virtual ~IMusicControl() = default;
    virtual void SetFile(const QString& fileName) = 0;
    virtual void Play() = 0; // repeats without end
    virtual void Stop() = 0;
    virtual void SetMuted(bool muted) = 0;
    virtual bool Muted() const = 0;
    virtual void SetHost(QObject* window) = 0;
};

// The music control of our engine: a stream of its own, looping. A file the engine cannot
// decode goes to the fallback control when a program registered one (SetMusicFallback);
// otherwise it is silent.
std::unique_ptr<IMusicControl> CreateMusicControl(
    TAudioOutputFactory output = &OpenSystemAudioOutput);

// Makes the control for music files our decoder refuses (M4A/AAC, WMA, MIDI); nullptr when
// it cannot work here. The editor registers Qt Multimedia's at start (media_qt.h); the player
// registers none.
using TMusicControlFactory = std::function<std::unique_ptr<IMusicControl>()>;
void SetMusicFallback(TMusicControlFactory factory);

// Background music of one album manager. Owns its control; works without one (silence).
class TBgndMusic {
public:
    // Creates the engine's control (CreateMusicControl); any failure leaves the object
    // without a control.
    TBgndMusic();
    // Uses the given control (nullptr: no control, as when creating it failed).
    explicit TBgndMusic(std::unique_ptr<IMusicControl> control);
    ~TBgndMusic();
    TBgndMusic(const TBgndMusic&) = delete;
    TBgndMusic& operator=(const TBgndMusic&) = delete;

    // The window that hosts the control; the main windows call it when first shown.
    void SetOwnerWindow(QObject* window);
    // Plays fileName repeatedly; the same name (ignoring case) changes nothing; an empty or
    // missing file stops the music. The name is remembered in every case.
    void SetMusic(const QString& fileName);
    const QString& Music() const { return m_fileName; }
    bool IsMuted() const;
    void SetMuted(bool muted);
    bool HasControl() const { return m_control != nullptr; }

private:
    std::unique_ptr<IMusicControl> m_control;
    QObject* m_owner = nullptr;
    QString m_fileName;
    album::TReadableName m_playing; // a packed album's music plays from memory
};

// The wave-sound device behind TWavePlayer; an interface so tests can replace it.
class IWaveDevice {
public:
    virtual ~IWaveDevice() = default;
    virtual void Play(const QString& fileName, bool loop) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // Loads fileName ahead of its first Play, so that it starts at once then.
    virtual void Preload(const QString&) {}
};

// The engine's wave-sound device: one stream, the page-turn sound kept decoded once preloaded.
std::unique_ptr<IWaveDevice> CreateWaveDevice(TAudioOutputFactory output = &OpenSystemAudioOutput);

// The process-wide wave-sound player: one sound at a time, asynchronous.
class TWavePlayer {
public:
    // The process's player (created on first use with the engine's device).
    static TWavePlayer& Instance();
    explicit TWavePlayer(std::unique_ptr<IWaveDevice> device);
    ~TWavePlayer();

    // Plays fileName asynchronously, looping when asked. With noInterrupt, nothing happens
    // while another sound is still playing. Missing files play nothing. Returns whether the
    // sound was started.
    bool Play(const QString& fileName, bool loop = false, bool noInterrupt = false);
    void Stop();
    bool IsPlaying() const;
    // Loads an existing fileName ahead of its first Play (the page-turn sound).
    void Preload(const QString& fileName);
    // Replaces the device (tests); returns the previous one.
    std::unique_ptr<IWaveDevice> SetDevice(std::unique_ptr<IWaveDevice> device);

private:
    // The name the device opens for fileName: a packed sound is copied into memory once and
    // kept while it is the sound in use.
    const QString& Readable(const QString& fileName);

    std::unique_ptr<IWaveDevice> m_device;
    QString m_readableFor;
    album::TReadableName m_readable;
};

// The page-turn sound: played when the file exists, yielding to a sound already playing.
void PlayFlipSound(const QString& fileName);
// The page-turn sound is loaded ahead of the first turn.
void PrepareFlipSound(const QString& fileName);

} // namespace folivo::resources
