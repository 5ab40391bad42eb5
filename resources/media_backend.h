// Whether Qt Multimedia can work on this machine, checked before any player object exists.
//
// Qt's GStreamer backend builds its pipelines from GStreamer elements without checking that
// they exist: without the base plug-ins, constructing a QMediaPlayer dereferences a missing
// element and the process dies. The check below asks GStreamer's registry for every element
// that backend builds, so a machine without them gets silence instead of a crash.
//
// GStreamer is loaded at run time, not linked: a build whose Qt uses another backend (the
// FFmpeg one, or the native one on Windows and macOS) needs nothing of it.
#pragma once

#include <QString>
#include <QStringList>

namespace folivo::resources {

// What the background-music player (QMediaPlayer with QAudioOutput) cannot work without;
// empty when it can be constructed safely. Computed once per process; thread-safe.
QString MusicBackendProblem();

// What the wave-sound player (QSoundEffect) cannot work without; empty when it is usable.
// Qt decodes wave files itself, so this fails only when no multimedia backend loads at all.
QString WaveBackendProblem();

// The GStreamer elements that Qt's GStreamer backend builds for a media player and its
// audio output; each must be in the registry.
QStringList RequiredGstElements();

// Checks the GStreamer registry for names; returns the missing ones, or a single entry
// describing why GStreamer itself could not be loaded or initialised.
QStringList MissingGstElements(const QStringList& names);

// Writes problem to stderr once per process under the given subject ("music", "sounds"),
// so a user sees one line saying why the program is silent.
void ReportSilence(const char* subject, const QString& problem);

} // namespace folivo::resources
