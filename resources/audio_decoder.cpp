/*
 * Turns a sound file into interleaved 16-bit samples, streamed through a TSoundReader or gathered
 * whole into a TSoundClip by looping over that same reader. Open checks the file and its header
 * and hands libsndfile a duplicated descriptor; Read then decodes floats in the file's own channel
 * layout into m_buffer and keeps the first one or two channels. A reader's identity comes from the
 * descriptor it decodes, while IdentityOf looks the name up afresh, so comparing the two tells
 * whether the name still leads to the decoded file.
 */
#include "resources/audio_decoder.h"

#include "album/regular_file.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folivo::resources {
namespace {

// Frames decoded per piece: 20 ms at 48 kHz, small enough for a stop to be heard at once.
constexpr int64_t kPieceFrames = 1024;

TFileIdentity IdentityFromStat(const struct stat& info) {
    return {uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size),
            int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

void SetWhy(QString* why, const QString& reason) {
    if (why != nullptr)
        *why = reason;
}

int16_t ToSample(float value) {
    // NaN (a damaged float file) plays as silence.
    if (!(value == value))
        return 0;
    // Clamped before scaling, since a louder float would not fit 16 bits: 1.5 becomes 32767 and
    // -1.0 becomes -32767.
    return int16_t(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

} // namespace

std::optional<TFileIdentity> IdentityOf(const QString& fileName) {
    const QByteArray name = QFile::encodeName(fileName);
    struct stat info {};
    if (name.isEmpty() || ::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return IdentityFromStat(info);
}

std::unique_ptr<TSoundReader> TSoundReader::Open(const QString& fileName, QString* why) {
    const std::unique_ptr<QFile> file = album::OpenRegularFile(fileName, why);
    if (!file)
        return nullptr;
    struct stat stat {};
    // The QFile closes its own descriptor when this function returns, so libsndfile needs a
    // duplicate that lives as long as the reader.
    const int fd = ::dup(file->handle());
    if (fd < 0 || ::fstat(fd, &stat) != 0) {
        if (fd >= 0)
            ::close(fd);
        SetWhy(why, QStringLiteral("cannot be read"));
        return nullptr;
    }
    SF_INFO info{};
    SNDFILE* sound = sf_open_fd(fd, SFM_READ, &info, SF_TRUE); // closes fd in every case
    if (sound == nullptr) {
        // A failed open leaves no handle to ask; with nullptr, sf_error tells of the last open
        // that failed.
        SetWhy(why, QString::fromUtf8(sf_error_number(sf_error(nullptr))));
        return nullptr;
    }
    if (info.channels < 1 || info.samplerate < kMinSoundRate || info.samplerate > kMaxSoundRate) {
        sf_close(sound);
        SetWhy(why, QStringLiteral("%1 channels at %2 Hz cannot be played")
                        .arg(info.channels)
                        .arg(info.samplerate));
        return nullptr;
    }
    // Integer samples read as floats come out in [-1, 1]; float files are clipped there.
    const TSoundFormat format{info.samplerate, std::min(info.channels, 2)};
    return std::unique_ptr<TSoundReader>(
        new TSoundReader(sound, info.channels, format, IdentityFromStat(stat)));
}

TSoundReader::TSoundReader(sf_private_tag* file, int fileChannels, TSoundFormat format,
                           TFileIdentity identity)
    : m_file(file), m_fileChannels(fileChannels), m_format(format), m_identity(identity) {}

TSoundReader::~TSoundReader() {
    sf_close(m_file);
}

int64_t TSoundReader::Read(int16_t* out, int64_t frames) {
    int64_t done = 0;
    // A request for 2500 frames is decoded as 1024, 1024 and 452. A piece that comes back short
    // ends the loop, and the frames decoded before it still count.
    while (done < frames) {
        const int64_t piece = std::min(frames - done, kPieceFrames);
        m_buffer.resize(std::size_t(piece * m_fileChannels));
        const sf_count_t got = sf_readf_float(m_file, m_buffer.data(), piece);
        if (got <= 0)
            break;
        const int channels = m_format.Channels;
        for (sf_count_t f = 0; f < got; ++f) {
            for (int c = 0; c < channels; ++c) {
                // The two strides differ when the file has more channels than are played: with six
                // channels, frame 2 of the first piece reads floats 12 and 13 and writes samples 4
                // and 5.
                out[(done + f) * channels + c] =
                    ToSample(m_buffer[std::size_t(f * m_fileChannels + c)]);
            }
        }
        done += got;
        if (got < piece)
            break;
    }
    return done;
}

bool TSoundReader::Rewind() {
    return sf_seek(m_file, 0, SEEK_SET) == 0;
}

std::shared_ptr<const TSoundClip> DecodeSoundFile(const QString& fileName, int maxSeconds,
                                                  QString* why) {
    const std::unique_ptr<TSoundReader> reader = TSoundReader::Open(fileName, why);
    if (!reader)
        return nullptr;
    auto clip = std::make_shared<TSoundClip>();
    clip->FileName = fileName;
    clip->Identity = reader->Identity();
    clip->Format = reader->Format();
    // Grown piece by piece rather than sized from the header, which may lie.
    const int64_t maxFrames = int64_t(maxSeconds) * clip->Format.Rate;
    const int channels = clip->Format.Channels;
    int64_t frames = 0;
    for (;;) {
        // Checked before each piece is added, so the buffer never grows more than one piece past
        // the limit.
        if (frames > maxFrames) {
            SetWhy(why, QStringLiteral("longer than %1 s").arg(maxSeconds));
            return nullptr;
        }
        clip->Samples.resize(std::size_t((frames + kPieceFrames) * channels));
        const int64_t got = reader->Read(clip->Samples.data() + frames * channels, kPieceFrames);
        frames += got;
        if (got < kPieceFrames)
            break;
    }
    // Cuts off the unfilled end of the last piece. A sound without frames gives an empty clip, not
    // nullptr.
    clip->Samples.resize(std::size_t(frames * channels));
    clip->Samples.shrink_to_fit();
    return clip;
}

} // namespace folivo::resources
