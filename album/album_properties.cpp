#include "album/album_properties.h"

#include "album/album_collaborators.h"
#include "album/path_macro.h"

#include <QDate>
#include <QFile>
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

QString TodayText() {
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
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
        return;
    }
    const QByteArray bytes = password.toUtf8();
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
    try {
        return Botan::argon2_check_pwhash(bytes.constData(), static_cast<size_t>(bytes.size()),
                                          m_password.toStdString());
    } catch (const std::exception&) {
        return false; // a damaged digest matches nothing
    }
}

TDBAlbumProperties::TDBAlbumProperties() {
    TDBAlbumProperties::Reset();
}

TDBAlbumProperties::~TDBAlbumProperties() {
    DeleteTempFiles();
}

void TDBAlbumProperties::DeleteTempFiles() {
    for (const QString& fileName : m_tempFiles) {
        QFile::remove(fileName);
    }
    m_tempFiles.clear();
}

void TDBAlbumProperties::Reset() {
    FullScreen = true;
    AutoFlipWhenStart = false;
    AutoFlipDelay = 2;
}

} // namespace folivo::album
