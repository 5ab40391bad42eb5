/*
 * Starts the player from the album attached to the end of its own program file. Run either shows
 * the about box or goes through the loading steps: LoadAlbum copies the album into a memory stream
 * and opens a read-only database on it, the image, theme and mask managers are bound to that
 * database and published as global sources, and then the window opens the album. A failure at any
 * of these steps that throws a standard exception ends in one handler, which reports it and makes
 * Run return false.
 */
#include "player/app_loader.h"

#include "album/album_types.h"
#include "album/exe_format.h"
#include "leafdb/file_object.h"
#include "leafdb/leaf_database.h"
#include "leafdb/memory_registry.h"
#include "pages/messages.h"
#include "player/frm_about.h"
#include "player/frm_main.h"
#include "player/player_image_manager.h"
#include "player/player_support.h"
#include "resources/image_loader.h"
#include "resources/mask_manager.h"
#include "resources/theme.h"

#include <QApplication>
#include <QFile>
#include <typeinfo>

namespace folivo::player {

QByteArray ReadAppendedAlbum(const QString& programFile) {
    QFile file(programFile);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EPlayerDataError();
    }
    const qint64 size = file.size();
    // The size is tested first so that the seek position cannot be negative.
    if (size < album::kAlbumTrailerSize || !file.seek(size - album::kAlbumTrailerSize)) {
        throw EPlayerDataError();
    }
    const std::optional<album::TAppendedAlbum> appended =
        album::LocateAppendedAlbum(file.read(album::kAlbumTrailerSize), size);
    // With a player of 1000 bytes, an album of 500 and the 8-byte length, the file has 1508 bytes:
    // the trailer is read at 1500, and the album starts at 1508 - 8 - 500 = 1000.
    if (!appended || !file.seek(appended->Offset)) {
        throw EPlayerDataError();
    }
    const qint64 length = appended->Length;
    QByteArray bytes;
    try {
        bytes = file.read(length);
    } catch (const std::bad_alloc&) {
        throw EPlayerDataError();
    }
    // read may return fewer bytes than asked for, and a partial database must not be opened.
    if (bytes.size() != length) {
        throw EPlayerDataError();
    }
    return bytes;
}

TAppLoader::TAppLoader() = default;

TAppLoader::~TAppLoader() {
    // Users go before what they use: the window first, then the managers, the database, and last
    // the stream that holds its bytes. Each global source is set to null before its manager is
    // freed, so it does not point to a deleted object.
    m_preparing.reset();
    m_window.reset();
    folivo::resources::SetMaskSource(nullptr);
    m_masks.reset();
    folivo::resources::SetThemeSource(nullptr);
    m_themes.reset();
    folivo::resources::SetImageSource(nullptr);
    m_images.reset();
    m_database.reset();
    m_stream.reset();
}

void TAppLoader::LoadAlbum(const QString& programFile) {
    // A large album takes a moment to copy: the progress window shows from the start and
    // stays until the album has been loaded.
    {
        // The inner block closes this handle before ReadAppendedAlbum opens the file again.
        QFile file(programFile);
        if (file.open(QIODevice::ReadOnly) && file.size() > kPrepareProgressBytes + 8) {
            m_preparing = std::make_unique<TPlayerProgress>(nullptr);
            m_preparing->ShowProgress();
            m_preparing->SetProgress(QStringLiteral("Preparing data..."), 0);
        }
    }
    const QByteArray bytes = ReadAppendedAlbum(programFile);
    m_stream = std::make_unique<folivo::leafdb::TMemoryStream>();
    // This is a second copy, so the album is held twice in memory until the function returns.
    m_stream->Bytes().assign(bytes.begin(), bytes.end());
    m_database = std::make_unique<folivo::leafdb::TLeafDatabase>();
    m_database->SetMediumType(folivo::leafdb::TLeafDBMediumType::mtMemory);
    // The database finds its bytes through a name derived from this stream, so the stream must
    // outlive the database.
    m_database->SetDatabaseName(folivo::leafdb::MemoryDatabaseName(*m_stream));
    m_database->SetReadOnly(true);
    m_database->SetKeepConnection(true);
    m_database->Open();
}

bool TAppLoader::Run(const QStringList& args) {
    QApplication::setApplicationName(QStringLiteral("Folivo Player"));
    if (args.size() > 1 && args[1].compare(QStringLiteral("/p"), Qt::CaseInsensitive) == 0) {
        TfrmAbout about(nullptr);
        // With this variable set the about box is painted once and Run returns, instead of waiting
        // in exec for someone to close it.
        if (qEnvironmentVariableIsSet("FOLIVO_QUIT_AFTER_START")) {
            about.show();
            QApplication::processEvents();
            return false;
        }
        about.exec();
        return false;
    }
    try {
        LoadAlbum(QApplication::applicationFilePath());
        m_images = std::make_unique<TPlayerImageManager>();
        m_images->SetDatabase(*m_database);
        // All three sources are set before the window is created, so they are in place when it
        // opens the album.
        folivo::resources::SetImageSource(m_images.get());
        m_themes = std::make_unique<folivo::resources::TDBThemeManager>();
        m_themes->SetDatabase(*m_database);
        folivo::resources::SetThemeSource(m_themes.get());
        m_masks = std::make_unique<folivo::resources::TDBMaskManager>();
        m_masks->SetDatabase(*m_database);
        folivo::resources::SetMaskSource(m_masks.get());
        m_window = std::make_unique<TfrmMain>();
        m_window->OpenAlbum(*m_database);
        m_preparing.reset();
        return true;
    } catch (const std::exception& error) {
        // The kind becomes the first line of the message. An album that cannot be read gives
        // "Exception:" and below it "Error when reading data!"; types not tested for here give
        // "Error:".
        const QString kind = dynamic_cast<const folivo::album::AlbumManagerException*>(&error)
                                 ? QStringLiteral("AlbumManagerException")
                             : dynamic_cast<const EPlayerDataError*>(&error)
                                 ? QStringLiteral("Exception")
                                 : QStringLiteral("Error");
        m_lastError = QString::fromUtf8(error.what());
        // The progress window and the half-loaded window go before the error box appears, and
        // MainWindow returns null from then on. The database and the managers stay until the
        // destructor.
        m_preparing.reset();
        m_window.reset();
        folivo::pages::ShowError(kind + QStringLiteral(":\r\n") + m_lastError);
        qWarning("%s", qPrintable(m_lastError));
        return false;
    }
}

} // namespace folivo::player
