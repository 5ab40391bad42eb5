// Telling a sound file by its bytes. An album names its page-turn sound and its music as
// any path it likes; the exports hand what they take along to others, so a file goes along
// as a sound only when its bytes are one. Both exports (the program and the web pages) take
// sounds only through ReadSoundFile and write the very bytes it returned.
//
// Reentrant; any thread.
#pragma once

#include <QByteArray>
#include <QString>

namespace folivo::resources {

// The largest sound file an album takes along when it is exported.
constexpr qint64 kMaxSoundFileBytes = qint64(100) << 20;

// True when bytes (a whole file) are a sound file of a kind a player plays: WAVE, AIFF, MP3
// (ID3 tag or MPEG audio frame), Ogg, FLAC, MIDI, ASF/WMA, or an ISO media file (MP4 family)
// that is audio: see IsAudioIsoMedia. Any other ISO media file (a HEIC photo, an MP4 video)
// is not a sound: an album names any file it likes as its music, and exports hand it on.
bool LooksLikeSound(const QByteArray& bytes);

// True when bytes are an ISO media file ("ftyp" first) of an audio brand (M4A, M4B, M4P, F4A,
// F4B, or a 3GP or MP4 brand) whose boxes walk cleanly to the end and whose movie holds a
// sound track and no visual one (handler "vide", "pict" or "auxv").
bool IsAudioIsoMedia(const QByteArray& bytes);

// Reads fileName when it is a sound file (LooksLikeSound) of at most maxBytes; empty
// otherwise, with why set to the reason. Both exports take a sound only through here and
// write the very bytes it returned.
QByteArray ReadSoundFile(const QString& fileName, qint64 maxBytes, QString* why = nullptr);

// The warning for a sound an export leaves out (not a sound file, or larger than the limit).
QString SoundLeftOutWarning(const QString& fileName);

} // namespace folivo::resources
