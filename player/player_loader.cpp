/*
 * Starts the player: it copies the album database from the end of the program file into memory,
 * opens it there and builds the main window on it. Run guards Start, which loads the album,
 * registers the picture, theme and mask sources, creates the window, picks the language and opens
 * the album, in that order. The stream holds the bytes the database reads, and the sources read
 * the database, so the destructor takes them down in reverse.
 */
#include "player/player_loader.h"

#include "album/album_types.h"
#include "album/exe_format.h"
#include "album/sealed_file.h"
#include "lang/xlm_qt_language.h"
#include "lang/xlm_xml_filter.h"
#include "leafdb/file_object.h"
#include "leafdb/leaf_database.h"
#include "leafdb/memory_registry.h"
#include "player/about_dialog.h"
#include "player/player_image_manager.h"
#include "player/player_support.h"
#include "player/player_window.h"
#include "resources/db_resource_managers.h"
#include "resources/file_theme_manager.h"
#include "resources/qt_start.h"
#include "shell/messages.h"
#include "shell/progress_window.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <fcntl.h>
#include <sys/stat.h>

namespace folivo::player {

// Reads the trailer first, then the database it points to; every failure found here becomes the
// same PlayerDataException. In a file of 1000 bytes with a length of 200, the trailer starts at
// 992 and the database at 792. onLength may be empty; it is called once the length has passed the
// check and before the long read.
QByteArray ReadAppendedAlbum(const QString& programFile,
                             const std::function<void(qint64 length)>& onLength) {
    QFile file(programFile);
    if (!file.open(QIODevice::ReadOnly)) {
        throw PlayerDataException();
    }
    const qint64 size = file.size();
    // The size is tested first so that the seek never gets a negative position.
    if (size < album::kAlbumTrailerSize || !file.seek(size - album::kAlbumTrailerSize)) {
        throw PlayerDataException();
    }
    const std::optional<album::TAppendedAlbum> appended =
        album::LocateAppendedAlbum(file.read(album::kAlbumTrailerSize), size);
    if (!appended || !file.seek(appended->Offset)) {
        throw PlayerDataException();
    }
    const qint64 length = appended->Length;
    if (onLength) {
        onLength(length);
    }
    QByteArray bytes;
    // The length comes from the file itself, so a huge value may fail to allocate; that counts as
    // bad album data too.
    try {
        bytes = file.read(length);
    } catch (const std::bad_alloc&) {
        throw PlayerDataException();
    }
    if (bytes.size() != length) {
        throw PlayerDataException();
    }
    return bytes;
}

// Prefers an open descriptor handed over in the environment, taken only when a portable runtime
// folder is set; otherwise it names the application's own file. The variable is removed at once,
// so programs started later do not inherit it.
QString ProgramFile() {
    const QByteArray handed = qgetenv("FOLIVO_PROGRAM_FD");
    qunsetenv("FOLIVO_PROGRAM_FD");
    if (!handed.isEmpty() && !folivo::resources::PortableRuntimeFolder().isEmpty()) {
        bool ok = false;
        const int fd = handed.toInt(&ok);
        struct stat st;
        // Numbers 0 to 2 are the standard streams, and only a regular file has an end to seek back
        // from.
        if (ok && fd > 2 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC); // not handed on to programs the player starts
            // On Linux this path opens the file behind the descriptor, so the reader above can
            // treat it like any file name.
            return QStringLiteral("/proc/self/fd/%1").arg(fd);
        }
    }
    return QApplication::applicationFilePath();
}

namespace {

constexpr int kPasswordTries = 3;

// The plain database of a protected album's sealed bytes, once the reader gives its password.
std::vector<uint8_t> OpenProtectedAlbum(const std::vector<uint8_t>& sealed) {
    album::TSealHeaderInfo header;
    try {
        header = album::ReadSealHeader(sealed);
    } catch (const album::TSealDamaged&) {
        throw PlayerDataException();
    }
    // A password given in the environment is the only answer: a script is never asked.
    const bool scripted = qEnvironmentVariableIsSet("FOLIVO_ALBUM_PASSWORD");
    TPlayerDialogs dialogs(nullptr);
    // The loop ends only by a return or a throw. Interactively, tries 1 and 2 warn and ask again
    // and the third wrong one throws; a scripted run throws on its first.
    for (int attempt = 1;; ++attempt) {
        const std::optional<QString> entered = dialogs.AskAlbumPassword();
        if (!entered)
            throw album::AlbumManagerException(QStringLiteral("Must enter the password!"));
        const QByteArray utf8 = entered->toUtf8();
        // Cost and salt come from the album's header, so the same password gives the same key as
        // when the album was sealed.
        const album::TSealKey key = album::TSealKey::Derive(
            std::string_view(utf8.constData(), size_t(utf8.size())), header.Cost, header.Salt);
        try {
            return album::UnsealBytes(sealed, key);
        } catch (const album::TSealWrongPassword&) {
            if (scripted || attempt >= kPasswordTries)
                throw album::AlbumManagerException(QStringLiteral("The password is wrong."));
            folivo::shell::ShowWarning(QStringLiteral("The password is wrong."));
        } catch (const album::TSealDamaged&) {
            throw PlayerDataException();
        }
    }
}

} // namespace

TAppLoader::TAppLoader() = default;

// The order matters: the window goes before the sources it draws from, those before the database
// they read, and the database before the stream that holds its bytes.
TAppLoader::~TAppLoader() {
    EndPreparing();
    m_window.reset();
    ReleaseSources();
    m_database.reset();
    m_stream.reset();
}

void TAppLoader::LoadAlbum(const QString& programFile) {
    // A large album takes a moment to copy: the progress window shows from the start and
    // stays until the album has been loaded.
    const QByteArray bytes = ReadAppendedAlbum(programFile, [this](qint64 length) {
        if (length > kPrepareProgressBytes) {
            m_preparing = std::make_unique<folivo::shell::TProgressWindow>(nullptr);
            m_preparing->ShowProgress();
            m_preparing->SetProgress(QStringLiteral("Preparing data..."), 0);
        }
    });
    m_stream = std::make_unique<folivo::leafdb::TMemoryStream>();
    m_stream->Bytes().assign(bytes.begin(), bytes.end());
    // The opened bytes replace the sealed ones in the stream before the database is opened on it,
    // so the code after this is the same for both kinds of album.
    if (album::IsSealedHead(std::string_view(bytes.constData(), size_t(bytes.size()))))
        m_stream->Bytes() = OpenProtectedAlbum(m_stream->Bytes());
    m_database = std::make_unique<folivo::leafdb::TLeafDatabase>();
    m_database->SetMediumType(folivo::leafdb::TLeafDBMediumType::mtMemory);
    m_database->SetDatabaseName(folivo::leafdb::MemoryDatabaseName(*m_stream));
    m_database->SetReadOnly(true);
    m_database->SetKeepConnection(true);
    m_database->Open();
}

// False does not always mean failure: after the about box LastError() is still empty, which the
// caller turns into exit code 0. A lone "/p" without a window argument loads the album as usual.
bool TAppLoader::Run(const QStringList& args) {
    QApplication::setApplicationName(QStringLiteral("Folivo Player"));
    // "/p" and what follows it (the window to preview in) show the about box only.
    if (args.size() > 2 && args[1].compare(QStringLiteral("/p"), Qt::CaseInsensitive) == 0) {
        TfrmAbout about(nullptr);
        if (qEnvironmentVariableIsSet("FOLIVO_QUIT_AFTER_START")) {
            about.show();
            QApplication::processEvents();
            return false;
        }
        about.exec();
        return false;
    }
    // After a failure the progress window and a half-built main window are removed at once; the
    // database and sources stay until the destructor.
    const bool ok = RunGuarded([this] { Start(); },
                               [this] {
                                   EndPreparing();
                                   m_window.reset();
                               });
    if (!ok) {
        qWarning("%s", qPrintable(LastError()));
    }
    return ok;
}

// The sources are in place before the window exists and the language before the album opens, so
// OpenAlbum finds both ready.
void TAppLoader::Start() {
    LoadAlbum(ProgramFile());
    auto images = std::make_unique<TPlayerImageManager>();
    images->SetDatabase(*m_database);
    UseImageSource(std::move(images));
    auto themes = std::make_unique<folivo::resources::TDBThemeManager>();
    themes->SetDatabase(*m_database);
    UseThemeSource(std::move(themes));
    auto masks = std::make_unique<folivo::resources::TDBMaskManager>();
    masks->SetDatabase(*m_database);
    UseMaskSource(std::move(masks));
    m_window = std::make_unique<TfrmMain>();
    UseAlbumLanguage();
    m_window->OpenAlbum(*m_database);
    EndPreparing();
}

void TAppLoader::UseAlbumLanguage() {
    // The reader's language, when the album carries it; English otherwise. The player's
    // language files travel in the album (exe_format.h) and the choice is never saved.
    const QStringList ui = QLocale::system().uiLanguages();
    const QString ext =
        folivo::lang::LanguageAbbreviation(ui.isEmpty() ? QLocale::system().name() : ui.first());
    const QString fileName =
        QLatin1StringView(folivo::album::kPlayerLanguageName) + QLatin1Char('.') + ext;
    m_filter = new folivo::lang::TxlmXmlFilter(m_window.get());
    m_filter->LanguagePath = QString();
    m_filter->SetLanguageFiles({fileName});
    m_filter->SetLanguageExt(QLatin1Char('.') + ext);
    m_filter->SaveSettings = false;
    // The name is copied into the function below, so that function needs no access to this object.
    const std::string database = folivo::leafdb::MemoryDatabaseName(*m_stream);
    m_filter->ReadFile = [database](const QString& file) -> std::optional<QByteArray> {
        // Only the file name picks the row, so any folder in front of it is ignored. An empty blob
        // counts as no file.
        const QByteArray bytes = folivo::resources::ReadNamedBlob(
            database, true, folivo::album::kImageTable,
            folivo::album::LanguageRow(QFileInfo(file).fileName()));
        if (bytes.isEmpty())
            return std::nullopt;
        return bytes;
    };
    // A filter that is already installed stays in charge; this one is switched off before Loaded()
    // runs.
    if (folivo::lang::TxlmSystem::Instance().Filter() != nullptr)
        m_filter->SetActive(false);
    m_filter->Loaded();
    // Qt's own texts (the message boxes' buttons) and the formats follow, when the album
    // speaks the reader's language.
    if (m_filter->GetLanguageIndex() >= 0) {
        // A negative index means no language was chosen, and Qt's own texts are then left alone.
        m_qtLanguage = std::make_unique<folivo::lang::TxlmQtLanguage>();
        if (const QString runtime = folivo::resources::PortableRuntimeFolder(); !runtime.isEmpty())
            m_qtLanguage->Folder = runtime + QStringLiteral("/translations");
        m_qtLanguage->Apply(ext);
    }
}

// Called after a good start, after a failed one and from the destructor; without a progress window
// it does nothing.
void TAppLoader::EndPreparing() {
    if (m_preparing) {
        m_preparing->HideProgress();
        m_preparing.reset();
    }
}

} // namespace folivo::player
