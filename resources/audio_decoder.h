// Decoding sound files into 16-bit samples through libsndfile: WAVE, AIFF, MP3, Ogg Vorbis
// and Opus, FLAC, and the other formats libsndfile reads. What it cannot read (M4A/AAC, WMA,
// MIDI) it refuses with a reason.
//
// Files are opened as album::OpenRegularFile opens them (never a FIFO or a device) and read
// through the descriptor opened, so a name that changes meanwhile changes nothing. Whatever
// the file holds, samples come out as at most two channels: mono stays mono, stereo stays
// stereo, and of more channels the first two (left and right in every common layout) play.
//
// Threading: one object on one thread at a time; the functions are reentrant.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct sf_private_tag;

namespace folivo::resources {

// The sample rates a sound may have; anything outside is a damaged header.
constexpr int kMinSoundRate = 1000;
constexpr int kMaxSoundRate = 384000;

// What decoded samples are: frames per second and interleaved channels (1 or 2).
struct TSoundFormat {
    int Rate = 0;
    int Channels = 0;
    bool operator==(const TSoundFormat&) const = default;
};

// Which file a name led to when it was opened: a name that later leads elsewhere (a file
// replaced, a memory file's number taken by another) has another identity.
struct TFileIdentity {
    uint64_t Device = 0, Inode = 0;
    int64_t Size = -1, ModifiedNs = 0;
    bool operator==(const TFileIdentity&) const = default;
};
// The identity of the regular file fileName leads to now; nullopt when there is none.
std::optional<TFileIdentity> IdentityOf(const QString& fileName);

// A sound file opened for decoding from its start, piece by piece.
class TSoundReader {
public:
    // nullptr with why (when given) set when fileName is not a regular file or not a sound
    // libsndfile decodes, or its header names an impossible rate or no channels.
    static std::unique_ptr<TSoundReader> Open(const QString& fileName, QString* why = nullptr);
    ~TSoundReader();
    TSoundReader(const TSoundReader&) = delete;
    TSoundReader& operator=(const TSoundReader&) = delete;

    const TSoundFormat& Format() const { return m_format; }
    const TFileIdentity& Identity() const { return m_identity; }
    // Decodes up to frames frames into out (frames * Format().Channels samples); returns how
    // many it wrote: 0 at the end and on a damaged stretch, which ends the sound.
    int64_t Read(int16_t* out, int64_t frames);
    // Goes back to the first frame; false when the file cannot be rewound.
    bool Rewind();

private:
    TSoundReader(sf_private_tag* file, int fileChannels, TSoundFormat format, TFileIdentity identity);

    sf_private_tag* m_file;
    int m_fileChannels;
    TSoundFormat m_format;
    TFileIdentity m_identity;
    std::vector<float> m_buffer; // one piece as the file's channels hold it
};

// A whole sound decoded into memory (the page-turn sound, so that it starts at once).
struct TSoundClip {
    QString FileName;
    TFileIdentity Identity;
    TSoundFormat Format;
    std::vector<int16_t> Samples; // interleaved
    int64_t Frames() const { return int64_t(Samples.size()) / (Format.Channels ? Format.Channels : 1); }
};

// fileName decoded whole; nullptr with why set when it cannot be decoded or holds more than
// maxSeconds of sound (such a sound is streamed instead of kept).
std::shared_ptr<const TSoundClip> DecodeSoundFile(const QString& fileName, int maxSeconds,
                                                  QString* why = nullptr);

} // namespace folivo::resources
