// Whether Qt Multimedia can work on this machine, checked before any player object exists.
// Part of folivo_media_qt: only the editor's music fallback (media_qt.h) plays through Qt.
//
// Qt's GStreamer backend builds its pipelines from GStreamer elements without checking that
// they exist: without the base plug-ins, constructing a QMediaPlayer dereferences a missing
// element and the process dies. The check below asks GStreamer's registry for every element
// that backend builds, so a machine without them gets silence instead of a crash.
//
// GStreamer is loaded at run time, not linked: a build whose Qt uses another backend (the
// FFmpeg one, or the native one on Windows and macOS) needs nothing of it.
#pragma once

#include "resources/audio_output.h"

#include <QString>
#include <QStringList>

namespace folivo::resources {

// What the background-music player (QMediaPlayer with QAudioOutput) cannot work without;
// empty when it can be constructed safely. Computed once per process; thread-safe.
QString MusicBackendProblem();

// The GStreamer elements that Qt's GStreamer backend builds for a media player and its
// audio output; each must be in the registry.
QStringList RequiredGstElements();

// Checks the GStreamer registry for names; returns the missing ones, or a single entry
// describing why GStreamer itself could not be loaded or initialised.
QStringList MissingGstElements(const QStringList& names);

} // namespace folivo::resources
