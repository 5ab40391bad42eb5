/*
 * Puts together what an album needs to be opened and drawn from the command line, and keeps it in
 * one state object. The constructor first settles whether shipped themes can be used, then
 * registers them and creates the album manager with a matching theme. A session can only be made
 * while a QApplication exists, as RunWithWidgets provides, because the constructor asks it for the
 * program's folder. Loading turns the manager's exceptions into a message and a plain false.
 */
#include "tools/cli_session.h"

#include "album/album_manager.h"
#include "album/answering_dialogs.h"
#include "pages/image_cache.h"
#include "pages/page_services.h"
#include "resources/file_image_manager.h"
#include "resources/file_theme_manager.h"
#include "resources/mask_manager.h"
#include "resources/source_registration.h"
#include "resources/theme.h"
#include "resources/user_folders.h"
#include "shell/messages.h"

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <optional>
#include <vector>

namespace folivo::tools {

namespace {

using folivo::album::TPageKind;

// Page pictures drawn in code: paper for inner pages, leather for the covers.
class TDrawnTheme : public folivo::album::ITheme {
public:
    // Does nothing, since the pictures depend only on the page kind and are drawn anew at each
    // call.
    void LoadTheme(const QString&) override {}
    QImage Picture(TPageKind kind) const override {
        const int k = static_cast<int>(kind);
        // A kind outside 0..4 gets a null image.
        if (k < 0 || k > 4) {
            return {};
        }
        QImage image(467, 594, QImage::Format_RGB888);
        QPainter p(&image);
        if (kind == TPageKind::pkFrontCover || kind == TPageKind::pkBackCover) {
            QLinearGradient g(0, 0, 467, 594);
            g.setColorAt(0, QColor(40, 70, 110));
            g.setColorAt(1, QColor(20, 35, 60));
            p.fillRect(image.rect(), g);
            p.setPen(QPen(QColor(200, 170, 90), 3));
            p.drawRect(20, 20, 426, 553);
            p.setPen(QPen(QColor(200, 170, 90), 1));
            p.drawRect(28, 28, 410, 537);
        } else {
            const QColor paper =
                kind == TPageKind::pkEmptyPage ? QColor(236, 236, 230) : QColor(250, 246, 234);
            p.fillRect(image.rect(), paper);
            // A shadow toward the spine: left pages on their right edge, right pages on
            // their left edge.
            const bool left = kind == TPageKind::pkLeftPage;
            // The shadow runs 40 pixels inward from the edge, from 467 to 427 or from 0 to 40, and
            // fades from alpha 60 to nothing. Only pkLeftPage has it on the right; the empty page
            // is treated like a right page.
            QLinearGradient g(left ? 467 : 0, 0, left ? 427 : 40, 0);
            g.setColorAt(0, QColor(0, 0, 0, 60));
            g.setColorAt(1, QColor(0, 0, 0, 0));
            p.fillRect(left ? QRect(427, 0, 40, 594) : QRect(0, 0, 40, 594), g);
            p.setPen(QColor(210, 200, 180));
            p.drawRect(14, 14, 438, 565);
        }
        return image;
    }
};

} // namespace

// Members in the order of creation; they end in reverse.
struct TCliSession::TState {
    folivo::resources::TFileImageManager Images;
    // Each registration points to the source declared just before it and so has to end first. Keep
    // these pairs in this order.
    folivo::resources::TImageSourceRegistration ImageSource{&Images};
    folivo::resources::TFileMaskManager Masks;
    folivo::resources::TMaskSourceRegistration MaskSource{&Masks};
    // Optional because the constructor's body decides: Themes stays empty when no shipped theme
    // can be used, and ThemeSource can only be made after that.
    std::optional<folivo::resources::TFileThemeManager2> Themes;
    std::optional<folivo::resources::TThemeSourceRegistration> ThemeSource;
    folivo::pages::TPageServicesScope Services;
    folivo::shell::THeadlessAnswers NoBoxes; // a command never waits for a click
    std::optional<folivo::album::TAnsweringDialogs> Dialogs; // a protected album's password
    // Last, so that it ends first, while the sources, services and dialogs declared above still
    // exist.
    std::optional<folivo::album::TAlbumManager> Album;

    TState(const QString& programDir, folivo::resources::TFileImageManager::BuiltIns readers)
        : Images(QString(), readers),
          Masks(programDir, folivo::resources::UserDataFolder(QStringLiteral("masks"))) {}
};

TCliSession::TCliSession(const QString& command, TPictureReaders readers) : m_command(command) {
    using TBuiltIns = folivo::resources::TFileImageManager::BuiltIns;
    // Ends in a slash because folder names such as "themes" are appended to it directly.
    const QString programDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    m_state = std::make_unique<TState>(programDir, readers == TPictureReaders::prOwnOnly
                                                       ? TBuiltIns::OwnReaders
                                                       : TBuiltIns::Register);
    // The shipped themes, as the editor reads them; without any, pictures drawn here.
    auto& themes = m_state->Themes;
    themes.emplace(programDir + QStringLiteral("themes"),
                   folivo::resources::UserDataFolder(QStringLiteral("themes")));
    try {
        themes->LoadThemes();
        std::vector<const folivo::resources::TThemeInfo*> list;
        themes->GetThemeList(list);
        if (list.empty()) {
            themes.reset();
        }
    } catch (const std::exception& error) {
        // Not fatal: the command goes on with drawn pages. Error() can be used this early because
        // m_command is set before the constructor's body runs.
        Error() << QString::fromUtf8(error.what()) << " (drawing without the shipped themes)\n";
        themes.reset();
    }
    // Has to follow the block above: the registration gets a pointer into the optional, and a
    // later reset would leave it dangling. Without themes it gets null.
    m_state->ThemeSource.emplace(themes ? &*themes : nullptr);
    folivo::pages::PageServices().PlayLoopingSound = nullptr; // a command plays nothing
    folivo::pages::PageServices().StopSound = nullptr;
    auto& album = m_state->Album.emplace();
    if (themes.has_value()) {
        album.SetTheme(std::make_unique<folivo::resources::TTheme>());
    } else {
        album.SetTheme(std::make_unique<TDrawnTheme>());
    }
    album.SetImageCache(std::make_unique<folivo::pages::TImageCache>());
}

// Defined here because TState is complete only in this file, and unique_ptr needs the complete
// type to delete it.
TCliSession::~TCliSession() = default;

folivo::album::TAlbumManager& TCliSession::Album() {
    return *m_state->Album;
}

bool TCliSession::HasThemes() const {
    return m_state->Themes.has_value();
}

bool TCliSession::LoadAlbum(const QString& fileName, folivo::album::IAlbumDialogs* dialogs) {
    if (dialogs == nullptr) {
        // Stays without a value when the variable is not set, which is kept apart from a variable
        // that is set but empty.
        std::optional<QString> password;
        if (qEnvironmentVariableIsSet("FOLIVO_ALBUM_PASSWORD"))
            password = qEnvironmentVariable("FOLIVO_ALBUM_PASSWORD");
        // Kept in m_state and not in a local, so the pointer given to the manager stays valid
        // after this call.
        dialogs = &m_state->Dialogs.emplace(password);
    }
    Album().SetDialogs(dialogs);
    try {
        Album().LoadFromFile(fileName);
        return true;
    } catch (const std::exception& e) {
        Error() << QString::fromUtf8(e.what()) << "\n";
        return false;
    }
}

QTextStream& TCliSession::Error() {
    static QTextStream err(stderr);
    // Each call writes the prefix, so call this once per message and chain the rest onto the
    // result.
    err << "folivo-cli " << m_command << ": ";
    return err;
}

int RunWithWidgets(int argc, char** argv, const std::function<int()>& body) {
    // Has to come before the QApplication, which picks its platform when it is constructed. A
    // variable that is set but empty counts as not set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // The body returns before app is destroyed, so sessions and widgets that are local to it are
    // gone by then, as Qt needs.
    return body();
}

} // namespace folivo::tools
