// The editor's music for files our engine cannot decode (M4A/AAC, WMA, MIDI): Qt Multimedia's
// QMediaPlayer, registered as the fallback of the music control (sound.h). Its own target,
// folivo_media_qt, so that nothing else links Qt Multimedia and its GStreamer backend: the
// player never does, and plays such files as silence.
//
// User-interface thread only.
#pragma once

#include "resources/sound.h"

namespace folivo::resources {

// QMediaPlayer with QAudioOutput, looping forever. nullptr (after one line on stderr) when
// the media backend could not work here: see media_backend.h.
std::unique_ptr<IMusicControl> CreateMediaMusicControl();

// Makes CreateMediaMusicControl the music fallback of this process (SetMusicFallback).
void RegisterMediaMusicFallback();

} // namespace folivo::resources
