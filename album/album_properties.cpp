#include "album/album_properties.h"

#include "album/album_collaborators.h"
#include "album/album_file.h"
#include "album/exe_format.h"
#include "album/memory_file.h"
#include "album/path_macro.h"
#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>
#include <botan/argon2.h>
#include <botan/system_rng.h>

namespace folivo::album {

namespace {

const QString kDigestMarker = QStringLiteral("$argon2id$");

// Argon2id cost: 19 MiB, two passes, one lane. A check takes about a tenth of a second here,
// well inside what a person waits for when opening an album.
constexpr size_t kArgonLanes = 1;
constexpr size_t kArgonMemoryKiB = 19456;
constexpr size_t kArgonPasses = 2;
constexpr uint8_t kArgonVariant = 2; // Argon2id
constexpr size_t kSaltBytes = 16;
constexpr size_t kDigestBytes = 32;

// A digest read from an album file names its own cost. Files are outside input: refuse
// costs that would exhaust memory or stall the open instead of running them.
constexpr long long kMaxMemoryKiB = 256 * 1024;
constexpr long long kMaxPasses = 16;
constexpr long long kMaxLanes = 8;

bool DigestCostAcceptable(const QString& stored) {
    static const QRegularExpression cost(
        QStringLiteral("^\\$argon2id\\$v=19\\$m=(\\d{1,10}),t=(\\d{1,10}),p=(\\d{1,10})\\$"));
    const QRegularExpressionMatch match = cost.match(stored);
    if (!match.hasMatch()) {
        return false;
    }
    const long long m = match.captured(1).toLongLong();
    const long long t = match.captured(2).toLongLong();
    const long long p = match.captured(3).toLongLong();
    return m >= 8 && m <= kMaxMemoryKiB && t >= 1 && t <= kMaxPasses && p >= 1 && p <= kMaxLanes;
}

} // namespace

const QString TCustomAlbumProperties::kDefaultVersion = QStringLiteral("0.01");
const QString TCustomAlbumProperties::kDefaultName = QStringLiteral("Folivo File");
const QString TCustomAlbumProperties::kDefaultThemeId =
    QStringLiteral("{56805784-1F0D-4CA1-B46C-9B25F1418A10}");

QString AuthorFromNetworkName(const QString& networkName) {
    constexpr qsizetype kNameRoom = 14;
    if (networkName.toUtf8().size() > kNameRoom) {
        return QString();
    }
    return networkName;
}

namespace {

std::function<QDate()>& TodayClock() {
    static std::function<QDate()> clock;
    return clock;
}

} // namespace

QDate Today() {
    const std::function<QDate()>& clock = TodayClock();
    return clock ? clock() : QDate::currentDate();
}

void SetTodayClock(std::function<QDate()> clock) {
    TodayClock() = std::move(clock);
}

QString TodayText() {
    return QLocale::system().toString(Today(), QLocale::ShortFormat);
}

QString ShownDateText(const QString& stored) {
    QDate date = QLocale::system().toDate(stored, QLocale::ShortFormat);
    if (!date.isValid())
        return stored;
    // A two-digit year reads as 19yy; albums are younger than that.
    const int oldest = Today().year() - 80;
    while (date.year() < oldest)
        date = date.addYears(100);
    return QLocale().toString(date, QLocale::ShortFormat);
}

TCustomAlbumProperties::TCustomAlbumProperties() {
    TCustomAlbumProperties::Reset();
}

void TCustomAlbumProperties::Reset() {
    Version = kDefaultVersion;
    Author = AuthorFromNetworkName(QSysInfo::machineHostName());
    CreateDate = TodayText();
    ModifyDate = TodayText();
    Name = kDefaultName;
    Note.clear();
    ThemeId = kDefaultThemeId;
    EnableFlip = true;
    ShowImgViewerBtn = true;
    SmoothResizeImage = true;
    FlipSound = ExpandPath(QStringLiteral("<$APPHOME>flipSnd.wav"), QString());
    BgndMusic.clear();
    SetBackgroundImage(QString());
    m_password.clear();
    m_sealKey.reset();
    PageCount = 0;
}

void TCustomAlbumProperties::SetBackgroundImage(const QString& fileName) {
    if (m_bgndImage.compare(fileName, Qt::CaseInsensitive) == 0) {
        return;
    }
    m_bgndImage = fileName;
    if (OnBackgroundImageChange) {
        OnBackgroundImageChange(this, fileName);
    }
}

bool TCustomAlbumProperties::EditProperties(IAlbumDialogs* dialogs) {
    return dialogs != nullptr && dialogs->EditAlbumProperties(*this);
}

void TCustomAlbumProperties::SetPassword(const QString& password) {
    if (password.isEmpty()) {
        m_password.clear();
        m_sealKey.reset();
        return;
    }
    const QByteArray bytes = password.toUtf8();
    m_sealKey = TSealKey::Derive(std::string_view(bytes.constData(), size_t(bytes.size())));
    Botan::System_RNG rng;
    m_password = QString::fromStdString(Botan::argon2_generate_pwhash(
        bytes.constData(), static_cast<size_t>(bytes.size()), rng, kArgonLanes, kArgonMemoryKiB,
        kArgonPasses, kArgonVariant, kSaltBytes, kDigestBytes));
}

bool TCustomAlbumProperties::CheckPassword(const QString& password) {
    if (!m_password.startsWith(kDigestMarker)) {
        // Plain text from an earlier version.
        if (m_password != password) {
            return false;
        }
        SetPassword(password);
        return true;
    }
    if (!DigestCostAcceptable(m_password)) {
        return false;
    }
    const QByteArray bytes = password.toUtf8();
    bool matches = false;
    try {
        matches = Botan::argon2_check_pwhash(bytes.constData(), static_cast<size_t>(bytes.size()),
                                             m_password.toStdString());
    } catch (const std::exception&) {
        return false; // a damaged digest matches nothing
    }
    if (matches && !m_sealKey && m_keyForSaving)
        m_sealKey = TSealKey::Derive(std::string_view(bytes.constData(), size_t(bytes.size())));
    return matches;
}

TDBAlbumProperties::TDBAlbumProperties() {
    m_keyForSaving = false; // the player never saves
    TDBAlbumProperties::Reset();
}

TDBAlbumProperties::~TDBAlbumProperties() {
    FreeSoundFiles();
}

QStringList TDBAlbumProperties::SoundFiles() const {
    QStringList names;
    for (const auto& file : m_soundFiles) {
        names << file->FileName();
    }
    return names;
}

void TDBAlbumProperties::FreeSoundFiles() {
    for (const auto& file : m_soundFiles) {
        if (FlipSound == file->FileName()) {
            FlipSound.clear();
        }
        if (BgndMusic == file->FileName()) {
            BgndMusic.clear();
        }
    }
    m_soundFiles.clear();
}

void TDBAlbumProperties::Reset() {
    FreeSoundFiles();
    FullScreen = true;
    AutoFlipWhenStart = false;
    AutoFlipDelay = 2;
}

// ---- INFO rows --------------------------------------------------------------------------

namespace {

const QString kVersionKey = QStringLiteral("VERSION");
const QString kPageCountKey = QStringLiteral("PAGECOUNT");

bool InfoBoolean(TInfoRows& rows, const QString& key, bool fallback) {
    const std::optional<QString> text = rows.Read(key);
    if (!text) {
        return fallback;
    }
    return ParseInfoBoolean(*text).value_or(fallback);
}

} // namespace

void TCustomAlbumProperties::ReadInfoRows(TInfoRows& rows, const QString& folder) {
    auto text = [&rows](const char* key) {
        return rows.Read(QLatin1String(key)).value_or(QString());
    };
    Version = text("VERSION");
    Author = text("AUTHOR");
    CreateDate = text("CREATEDATE");
    ModifyDate = text("MODIFYDATE");
    Name = text("NAME");
    Note = text("NOTE");
    ThemeId = text("THEMEID");
    EnableFlip = InfoBoolean(rows, QStringLiteral("ENABLEFLIP"), kEnableFlipFallback);
    ShowImgViewerBtn =
        InfoBoolean(rows, QStringLiteral("SHOWIMGVIEWERBTN"), kShowImgViewerBtnFallback);
    SmoothResizeImage =
        InfoBoolean(rows, QStringLiteral("SMOOTHRESIZEIMAGE"), kSmoothResizeImageFallback);
    FlipSound = ExpandPath(text("FLIPSOUND"), folder);
    BgndMusic = ExpandPath(text("BGNDMUSIC"), folder);
    SetBackgroundImage(ExpandPath(text("BGNDIMAGE"), folder));
    m_password = text("PASSWORD");
    const std::optional<QString> count = rows.Read(kPageCountKey);
    if (!count) {
        throw RowFormatException("'' is not a valid integer value");
    }
    PageCount = ParseRowInteger(*count);
}

void TCustomAlbumProperties::LoadFromDatabase(folivo::leafdb::TLeafDatabase& database) {
    folivo::leafdb::TLeafTable cursor;
    OpenTableOf(cursor, database, kInfoTable);
    TInfoRows rows(cursor);
    ReadInfoRows(rows, AlbumFolder(database.DatabaseName()));
}

void TCustomAlbumProperties::SaveToDatabase(folivo::leafdb::TLeafDatabase& database) {
    folivo::leafdb::TLeafTable cursor;
    OpenTableOf(cursor, database, kInfoTable);
    TInfoRows rows(cursor);
    const QString folder = AlbumFolder(database.DatabaseName());
    rows.Write(kVersionKey, Version);
    rows.Write(QStringLiteral("AUTHOR"), Author);
    rows.Write(QStringLiteral("CREATEDATE"), CreateDate);
    rows.Write(QStringLiteral("MODIFYDATE"), ModifyDate);
    rows.Write(QStringLiteral("NAME"), Name);
    rows.Write(QStringLiteral("NOTE"), Note);
    rows.Write(QStringLiteral("THEMEID"), ThemeId);
    rows.Write(QStringLiteral("ENABLEFLIP"), InfoBooleanText(EnableFlip));
    rows.Write(QStringLiteral("SHOWIMGVIEWERBTN"), InfoBooleanText(ShowImgViewerBtn));
    rows.Write(QStringLiteral("SMOOTHRESIZEIMAGE"), InfoBooleanText(SmoothResizeImage));
    rows.Write(QStringLiteral("FLIPSOUND"), EncodePath(FlipSound, folder));
    rows.Write(QStringLiteral("BGNDMUSIC"), EncodePath(BgndMusic, folder));
    rows.Write(QStringLiteral("BGNDIMAGE"), EncodePath(m_bgndImage, folder));
    rows.Write(QStringLiteral("PASSWORD"), m_password);
    rows.Write(kPageCountKey, QString::number(PageCount));
}

// ---- the player's properties --------------------------------------------------------------

void TDBAlbumProperties::LoadFromDatabase(folivo::leafdb::TLeafDatabase& database) {
    FreeSoundFiles();
    TCustomAlbumProperties::LoadFromDatabase(database);
    folivo::leafdb::TLeafTable cursor;
    OpenTableOf(cursor, database, kInfoTable);
    TInfoRows rows(cursor);
    FullScreen = InfoBoolean(rows, QStringLiteral("FULLSCREEN"), kFullScreenFallback);
    AutoFlipWhenStart =
        InfoBoolean(rows, QStringLiteral("AUTOFLIPWHENSTART"), kAutoFlipWhenStartFallback);
    AutoFlipDelay = kAutoFlipDelayFallback;
    if (const std::optional<QString> delay = rows.Read(QStringLiteral("AUTOFLIPDELAY"))) {
        bool ok = false;
        const int seconds = delay->trimmed().toInt(&ok, 10);
        if (ok) {
            AutoFlipDelay = seconds;
        }
    }
    FlipSound.clear();
    BgndMusic.clear();
    // Asked while the INFO cursor keeps the database connected.
    if (database.TableStore(kImageTable) == nullptr) {
        return; // an album that was never exported carries no sounds
    }
    folivo::leafdb::TLeafTable images;
    OpenTableOf(images, database, kImageTable);
    struct TSound {
        const char* row;
        QString* field;
        const char* label;
    };
    const TSound sounds[] = {{kFlipSoundRow, &FlipSound, "Folivo page-turn sound"},
                             {kBgndMusicRow, &BgndMusic, "Folivo music"}};
    for (const TSound& sound : sounds) {
        if (!images.Locate(kImageNameField, {folivo::leafdb::TLeafValue(std::string(sound.row))},
                           folivo::leafdb::loCaseInsensitive)) {
            continue;
        }
        m_soundFiles.push_back(
            TMemoryFile::Create(images.FieldByName(kImageValueField).AsBytes(), sound.label));
        *sound.field = m_soundFiles.back()->FileName();
    }
}

void TDBAlbumProperties::SaveToDatabase(folivo::leafdb::TLeafDatabase&) {
    throw AlbumManagerException(QStringLiteral("Not support SaveToDatabase"));
}

} // namespace folivo::album
