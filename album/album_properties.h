// The album-wide settings: name, note, author and dates, theme, flip effect, flip sound,
// background music and picture, and the open password. The album manager owns one.
//
// TFileAlbumProperties is the editor's class (resource paths name files on disk);
// TDBAlbumProperties is the player's, which adds the player settings of executable albums
// and owns the in-memory copies of the flip sound and music taken out of the album database.
#pragma once

#include "album/album_types.h"
#include "album/sealed_file.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace folivo::leafdb {
class TLeafDatabase;
}

namespace folivo::album {

class IAlbumDialogs;
class TInfoRows;
class TMemoryFile;

class TCustomAlbumProperties : public TAlbumObject {
public:
    // Calls Reset.
    TCustomAlbumProperties();
    ~TCustomAlbumProperties() override = default;
    TCustomAlbumProperties(const TCustomAlbumProperties&) = delete;
    TCustomAlbumProperties& operator=(const TCustomAlbumProperties&) = delete;

    // Every field to its default; the background picture through its setter, so an album
    // that had one reports the empty name.
    virtual void Reset();

    // The INFO rows of an album file, keys in the order VERSION, AUTHOR, CREATEDATE,
    // MODIFYDATE, NAME, NOTE, THEMEID, ENABLEFLIP, SHOWIMGVIEWERBTN, SMOOTHRESIZEIMAGE,
    // FLIPSOUND, BGNDMUSIC, BGNDIMAGE, PASSWORD, PAGECOUNT. Each opens its own cursor on the
    // database's INFO table and closes it, also on failure. Reading: a missing key reads as
    // the empty text; the three booleans take their fallbacks when unreadable; the paths
    // are expanded against the album's folder; a missing or non-numeric PAGECOUNT raises
    // RowFormatException. Writing replaces a key's row or appends it; booleans "-1"/"0", paths
    // with path macros. Engine failures pass as LeafDBException.
    virtual void LoadFromDatabase(folivo::leafdb::TLeafDatabase& database);
    virtual void SaveToDatabase(folivo::leafdb::TLeafDatabase& database);

    // Changes the picture when the name differs without regard to case, then fires
    // OnBackgroundImageChange.
    void SetBackgroundImage(const QString& fileName);
    const QString& BgndImage() const { return m_bgndImage; }

    // The album properties dialog on this object; false when cancelled or without dialogs.
    bool EditProperties(IAlbumDialogs* dialogs);

    // Stores an Argon2id digest of the password ("$argon2id$..."), never the password, and
    // derives the key the album file is encrypted with from the next save on (a new salt);
    // empty text removes both, so the next save writes an ordinary album.
    void SetPassword(const QString& password);
    // True when password matches. A stored value without the digest marker was written by
    // an earlier version in plain text and is compared exactly (case-sensitive); after a
    // match it is replaced by its digest, so the next save no longer holds it in clear.
    // A match also derives the file key when there is none yet: an album that carried only
    // the digest is encrypted from its next save on.
    bool CheckPassword(const QString& password);
    // The key the album file is encrypted with, when the album is protected; set by
    // SetPassword, by a matching CheckPassword, or by the open of an encrypted album.
    const TSealKey* SealKey() const { return m_sealKey ? &*m_sealKey : nullptr; }
    void SetSealKey(const TSealKey& key) { m_sealKey = key; }
    // True for an album encrypted at rest and for an older one that only carries a password:
    // nothing of either may be written out in the clear unasked.
    bool IsProtected() const { return SealKey() != nullptr || HasPassword(); }

protected:
    // False where the album is only read (the player): a matching CheckPassword then derives
    // no file key, which costs half a second and 64 MiB and would never be used.
    bool m_keyForSaving = true;

public:
    bool HasPassword() const { return !m_password.isEmpty(); }
    // The stored form as written to and read from the album file.
    const QString& StoredPassword() const { return m_password; }
    void SetStoredPassword(const QString& stored) { m_password = stored; }

    QString Version;
    QString Author;
    QString CreateDate;
    QString ModifyDate; // set again on every save
    QString Name;
    QString Note;
    QString ThemeId; // a GUID in registry format with braces
    bool EnableFlip = true;
    bool ShowImgViewerBtn = true;
    bool SmoothResizeImage = true; // stored and read back; nothing acts on it
    QString FlipSound;
    QString BgndMusic;
    int PageCount = 0; // set from the album manager before every save
    std::function<void(TCustomAlbumProperties* sender, const QString& fileName)>
        OnBackgroundImageChange;

    // Values taken when a stored boolean cannot be read back.
    static constexpr bool kEnableFlipFallback = false;
    static constexpr bool kShowImgViewerBtnFallback = true;
    static constexpr bool kSmoothResizeImageFallback = true;

    static const QString kDefaultVersion;
    static const QString kDefaultName;
    static const QString kDefaultThemeId;

protected:
    void ReadInfoRows(TInfoRows& rows, const QString& albumFolder);

private:
    QString m_bgndImage;
    QString m_password;
    std::optional<TSealKey> m_sealKey;
};

class TFileAlbumProperties : public TCustomAlbumProperties {};

class TDBAlbumProperties : public TCustomAlbumProperties {
public:
    TDBAlbumProperties();
    // Frees the sound files.
    ~TDBAlbumProperties() override;

    // Sets only the player settings (the album fields come from loading) and frees the
    // sound files.
    void Reset() override;

    // The base keys, then FULLSCREEN, AUTOFLIPWHENSTART and AUTOFLIPDELAY (each with its
    // fallback when missing or unreadable), then the flip sound (kFlipSoundRow) and music
    // (kBgndMusicRow) rows of the IMAGE table (exe_format.h) copied into files in memory
    // (memory_file.h: "/proc/self/fd/N", never in a folder, so a player that crashes or is
    // killed leaves no copy of the album's sounds behind), whose names become FlipSound and
    // BgndMusic. A missing row (or no IMAGE table) leaves the field empty. The sound files of
    // an earlier load are freed first. A copy that cannot be made raises
    // AlbumManagerException with the system's reason.
    void LoadFromDatabase(folivo::leafdb::TLeafDatabase& database) override;
    // Raises AlbumManagerException "Not support SaveToDatabase": the player never saves.
    void SaveToDatabase(folivo::leafdb::TLeafDatabase& database) override;

    // The names of the sound files in memory, in load order (the flip sound, then the music).
    QStringList SoundFiles() const;
    // Frees the sound files now; FlipSound and BgndMusic are emptied when they named one.
    void FreeSoundFiles();

    bool FullScreen = true;
    bool AutoFlipWhenStart = false;
    int AutoFlipDelay = 2; // seconds between automatic page turns

    static constexpr bool kFullScreenFallback = true;
    static constexpr bool kAutoFlipWhenStartFallback = true;
    static constexpr int kAutoFlipDelayFallback = 2;

private:
    std::vector<std::unique_ptr<TMemoryFile>> m_soundFiles;
};

// The author default: the computer's network name when it fits 14 bytes (the name buffer
// holds 14 characters and a terminating zero), else empty.
QString AuthorFromNetworkName(const QString& networkName);
// Today's date as the album model stamps albums with it and reads two-digit years against:
// the system's clock unless SetTodayClock gave another (tests fix the date, so that what they
// expect cannot fall on another day than what the code stamped). An empty clock restores
// the system's.
QDate Today();
void SetTodayClock(std::function<QDate()> clock);
// Today's date in the user's short date format (the system's: it is stored in albums).
QString TodayText();
// A date stored by TodayText shown in the short format of the language the user chose
// (QLocale's default); text that is no such date is shown as it is.
QString ShownDateText(const QString& stored);

} // namespace folivo::album
