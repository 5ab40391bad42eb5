#include "resources/sound_file.h"

#include "album/regular_file.h"
#include "lang/xlm_messages.h"
#include "lang/xlm_system.h"

#include <QFile>
#include <QFileInfo>
#include <vector>

namespace folivo::resources {

namespace {

quint32 Be32(const QByteArray& bytes, qsizetype at) {
    const auto b = [&](qsizetype i) { return quint32(static_cast<unsigned char>(bytes[at + i])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

// One ISO media box: its type and where its contents lie, all within the file.
struct TIsoBox {
    QByteArray Type;
    qsizetype Body = 0; // first byte after the box header
    qsizetype End = 0;  // one past the box's last byte
};

// The boxes of [begin, end) in order; false when any box header or size runs past end (a
// damaged or cut-off file), which refuses the file as a whole.
bool WalkBoxes(const QByteArray& bytes, qsizetype begin, qsizetype end,
               std::vector<TIsoBox>& boxes) {
    qsizetype at = begin;
    while (at < end) {
        if (end - at < 8) {
            return false;
        }
        quint64 size = Be32(bytes, at);
        qsizetype header = 8;
        if (size == 1) { // a 64-bit size follows the type
            if (end - at < 16) {
                return false;
            }
            size = (quint64(Be32(bytes, at + 8)) << 32) | Be32(bytes, at + 12);
            header = 16;
        } else if (size == 0) { // the box runs to the end of its parent
            size = quint64(end - at);
        }
        if (size < quint64(header) || size > quint64(end - at)) {
            return false;
        }
        boxes.push_back({bytes.mid(at + 4, 4), at + header, at + qsizetype(size)});
        at += qsizetype(size);
    }
    return true;
}

const TIsoBox* FindBox(const std::vector<TIsoBox>& boxes, const char* type) {
    for (const TIsoBox& box : boxes) {
        if (box.Type == type) {
            return &box;
        }
    }
    return nullptr;
}

// The handler type of a track (trak/mdia/hdlr), or empty when the track does not say.
QByteArray TrackHandler(const QByteArray& bytes, const TIsoBox& track) {
    std::vector<TIsoBox> inTrack, inMedia;
    if (!WalkBoxes(bytes, track.Body, track.End, inTrack)) {
        return {};
    }
    const TIsoBox* media = FindBox(inTrack, "mdia");
    if (media == nullptr || !WalkBoxes(bytes, media->Body, media->End, inMedia)) {
        return {};
    }
    const TIsoBox* handler = FindBox(inMedia, "hdlr");
    // version and flags (4), pre_defined (4), then the handler type (4).
    if (handler == nullptr || handler->End - handler->Body < 12) {
        return {};
    }
    return bytes.mid(handler->Body + 8, 4);
}

bool IsAudioBrand(const QByteArray& brand) {
    static const char* const kAudio[] = {"M4A ", "M4B ", "M4P ", "F4A ", "F4B ", "isom", "iso2",
                                         "iso3", "iso4", "iso5", "iso6", "mp41", "mp42"};
    for (const char* audio : kAudio) {
        if (brand == audio) {
            return true;
        }
    }
    // 3GPP and 3GPP2 brands: "3gp4" .. "3gp9", "3g2a" ...
    return brand.startsWith("3gp") || brand.startsWith("3g2");
}

} // namespace

bool IsAudioIsoMedia(const QByteArray& bytes) {
    std::vector<TIsoBox> top;
    if (!WalkBoxes(bytes, 0, bytes.size(), top) || top.empty() || top.front().Type != "ftyp" ||
        top.front().End - top.front().Body < 8 || !IsAudioBrand(bytes.mid(top.front().Body, 4))) {
        return false;
    }
    const TIsoBox* movie = FindBox(top, "moov");
    std::vector<TIsoBox> inMovie;
    if (movie == nullptr || !WalkBoxes(bytes, movie->Body, movie->End, inMovie)) {
        return false;
    }
    bool sound = false;
    for (const TIsoBox& box : inMovie) {
        if (box.Type != "trak") {
            continue;
        }
        const QByteArray handler = TrackHandler(bytes, box);
        if (handler == "vide" || handler == "pict" || handler == "auxv") {
            return false; // a video, or a picture travelling as one
        }
        sound = sound || handler == "soun";
    }
    return sound;
}

bool LooksLikeSound(const QByteArray& bytes) {
    if (bytes.size() < 12) {
        return false;
    }
    const auto at = [&bytes](int offset, const char* magic) {
        return bytes.mid(offset, int(qstrlen(magic))) == QByteArray(magic);
    };
    const auto byte = [&bytes](int i) { return static_cast<unsigned char>(bytes[i]); };
    if (at(0, "RIFF") && (at(8, "WAVE") || at(8, "RMID"))) {
        return true;
    }
    if (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC"))) {
        return true;
    }
    if (at(0, "ID3") || at(0, "OggS") || at(0, "fLaC") || at(0, "MThd")) {
        return true;
    }
    if (at(4, "ftyp")) {
        return IsAudioIsoMedia(bytes);
    }
    // ASF (WMA): the header object's GUID.
    if (bytes.startsWith(QByteArray::fromHex("3026B2758E66CF11"))) {
        return true;
    }
    // An MPEG audio frame: 11 sync bits, a version other than "reserved", a layer, a bitrate
    // index other than "bad" and a sampling rate other than "reserved".
    return byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0 && (byte(1) & 0x18) != 0x08 &&
           (byte(1) & 0x06) != 0 && (byte(2) & 0xF0) != 0xF0 && (byte(2) & 0x0C) != 0x0C;
}

QByteArray ReadSoundFile(const QString& fileName, qint64 maxBytes, QString* why) {
    const auto refuse = [why](const char* reason) {
        if (why != nullptr) {
            *why = QString::fromLatin1(reason);
        }
        return QByteArray();
    };
    QString reason;
    std::optional<QByteArray> bytes = album::ReadRegularFile(fileName, maxBytes, &reason);
    if (!bytes) {
        return refuse(reason == album::kFileTooLarge ? "too large" : "cannot be read");
    }
    if (!LooksLikeSound(*bytes)) {
        return refuse("not a sound file");
    }
    return *bytes;
}

QString SoundLeftOutWarning(const QString& fileName) {
    return lang::XlmFormat(XLM_MSG("TSoundFile", "SoundLeftOut",
                                   "The sound file [%s] is left out: it is not a sound file, or "
                                   "it is larger than 100 MB."),
                           {fileName});
}

} // namespace folivo::resources
