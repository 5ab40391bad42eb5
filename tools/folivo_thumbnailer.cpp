// folivo-thumbnailer: the front cover of an album as a PNG picture, for file managers that
// follow the freedesktop.org thumbnail specification (registered by folivo.thumbnailer):
//
//   folivo-thumbnailer -s SIZE INPUT OUTPUT
//
// File managers run it on every album they list, downloads and damaged files included, so it
// reads only the front cover's page and pictures (decoded at a reduced DCT scale by the image
// cache), uses no display, ends after kTimeLimitSeconds and keeps its memory under
// kMemoryLimit. Pictures are read by Folivo's own JPEG and bitmap readers and Qt's built-in
// PNG reader only: no Qt plug-in is loaded but the platform (resources/qt_start.h), and other
// formats are not read. Desktops run thumbnailers in a sandbox that shows them little more
// than the album file: a picture that cannot be read (or is too large for the memory limit)
// is drawn as the striped placeholder, and an album whose theme is not on this machine (a
// theme of the user's own, out of the sandbox's sight) gets the default theme; the cover is
// drawn all the same. On any other error it writes nothing at OUTPUT and exits with status 1
// (2 for a wrong command line); the picture is written to a temporary name beside OUTPUT and
// renamed into place when complete. An album with a password shows the album document icon,
// not its cover.
#include "album/album_manager.h"
#include "album/album_types.h"
#include "export/page_renderer.h"
#include "folivo_version.h"
#include "resources/qt_start.h"
#include "resources/theme.h"
#include "shell/app_icons.h"
#include "tools/cli_session.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr unsigned kTimeLimitSeconds = 5;
constexpr rlim_t kMemoryLimit = rlim_t(256) << 20;
constexpr int kMaxSize = 1024;

constexpr const char* kUsage =
    "Usage: folivo-thumbnailer -s SIZE INPUT OUTPUT\n"
    "Writes the front cover of the album INPUT (a path or a file:// address) as a PNG picture\n"
    "SIZE pixels high (1 to 1024) to OUTPUT. Albums with a password show the album icon.\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

// The temporary file being written, removed when the time limit strikes. A fixed buffer: the
// signal handler may only call async-signal-safe functions.
char g_temporary[4096] = {};

extern "C" void OnTimeLimit(int) {
    if (g_temporary[0] != '\0')
        unlink(g_temporary);
    static const char message[] = "folivo-thumbnailer: time limit reached\n";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
    _exit(1);
}

void LimitTimeAndMemory() {
    std::signal(SIGALRM, OnTimeLimit);
    alarm(kTimeLimitSeconds);
#if !defined(__SANITIZE_ADDRESS__)
    // The data segment and private mappings: what a picture decoder or a damaged file could
    // make grow. (A sanitizer build reserves far more address space for itself.)
    const rlimit limit{kMemoryLimit, kMemoryLimit};
    setrlimit(RLIMIT_DATA, &limit);
#endif
}

int Fail(const QString& message) {
    std::fprintf(stderr, "folivo-thumbnailer: %s\n", qPrintable(message));
    return 1;
}

struct TArguments {
    int Size = 0;
    QString Input;
    QString Output;
};

std::optional<TArguments> ParseArguments(int argc, char** argv) {
    TArguments arguments;
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if ((a == QLatin1String("-s") || a == QLatin1String("--size")) && i + 1 < argc) {
            bool ok = false;
            arguments.Size = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            if (!ok)
                arguments.Size = 0;
        } else {
            files << a;
        }
    }
    if (files.size() != 2 || arguments.Size < 1 || arguments.Size > kMaxSize)
        return std::nullopt;
    const QUrl url(files[0]);
    arguments.Input = url.isLocalFile() ? url.toLocalFile() : files[0];
    arguments.Output = files[1];
    return arguments;
}

// The album's theme when this machine has it, else the default theme.
class TThumbnailTheme : public folivo::album::ITheme {
public:
    void LoadTheme(const QString& themeId) override {
        m_theme.LoadTheme(
            IsKnown(themeId) ? themeId : QString::fromLatin1(folivo::resources::kDefaultThemeId));
    }
    QImage Picture(folivo::album::TPageKind kind) const override { return m_theme.Picture(kind); }

private:
    static bool IsKnown(const QString& themeId) {
        const QUuid id = folivo::resources::ParseThemeId(themeId);
        folivo::resources::TCustomThemeManager* source = folivo::resources::ThemeSource();
        if (id.isNull() || source == nullptr)
            return false;
        std::vector<const folivo::resources::TThemeInfo*> themes;
        source->GetThemeList(themes);
        return std::any_of(themes.begin(), themes.end(),
                           [&id](const auto* theme) { return theme->ID == id; });
    }

    folivo::resources::TTheme m_theme;
};

// The album's front cover, or the album icon for an album with a password.
QImage CoverPicture(const TArguments& arguments) {
    using TReaders = folivo::tools::TCliSession::TPictureReaders;
    folivo::tools::TCliSession session(QStringLiteral("thumbnail"), TReaders::prOwnOnly);
    folivo::album::TAlbumManager& album = session.Album();
    if (session.HasThemes())
        album.SetTheme(std::make_unique<TThumbnailTheme>());
    using TCoverLoad = folivo::album::TAlbumManager::TCoverLoad;
    if (album.LoadFrontCoverFromFile(arguments.Input) == TCoverLoad::clPasswordProtected) {
        return folivo::shell::AlbumDocumentPicture().scaled(
            arguments.Size, arguments.Size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (album.PageCount() < 1)
        throw std::runtime_error("the album has no pages");
    const int height = arguments.Size;
    const int width = std::max(1, height * folivo::album::kReferencePageWidth /
                                      folivo::album::kReferencePageHeight);
    return folivo::exporting::RenderAlbumPage(album, 0, QSize(width, height));
}

// Writes picture as PNG to a temporary file beside output, then renames it into place.
bool WritePng(const QImage& picture, const QString& output) {
    const QByteArray pattern = QFile::encodeName(output) + ".XXXXXX";
    if (std::size_t(pattern.size()) >= sizeof g_temporary)
        return false;
    std::memcpy(g_temporary, pattern.constData(), std::size_t(pattern.size()) + 1);
    const int descriptor = mkstemp(g_temporary);
    if (descriptor < 0) {
        g_temporary[0] = '\0';
        return false;
    }
    QFile file;
    bool ok = file.open(descriptor, QIODevice::WriteOnly, QFile::AutoCloseHandle);
    if (ok) {
        QImageWriter writer(&file, "png");
        ok = writer.write(picture) && file.flush();
        file.close();
    } else {
        close(descriptor);
    }
    ok = ok && std::rename(g_temporary, QFile::encodeName(output).constData()) == 0;
    if (!ok)
        unlink(g_temporary);
    g_temporary[0] = '\0';
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // Qt's platform plug-in from Qt's folder, then no Qt plug-in at all: downloaded files are
    // read by Folivo's own JPEG and bitmap readers and Qt's built-in PNG reader only.
    folivo::resources::PrepareQtStart(folivo::resources::TQtPluginUse::quPlatformOnly);
    if (folivo::AnswerStandardOption(argc, argv, "folivo-thumbnailer", kUsage))
        return 0;
    const std::optional<TArguments> arguments = ParseArguments(argc, argv);
    if (!arguments) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    LimitTimeAndMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen"); // never a display, whatever the session has
    QApplication app(argc, argv);
    try {
        const QImage picture = CoverPicture(*arguments);
        if (picture.isNull())
            return Fail(QStringLiteral("cannot draw the cover of %1").arg(arguments->Input));
        if (!WritePng(picture, arguments->Output))
            return Fail(QStringLiteral("cannot write %1").arg(arguments->Output));
        return 0;
    } catch (const std::exception& error) {
        return Fail(
            QStringLiteral("%1: %2").arg(arguments->Input, QString::fromUtf8(error.what())));
    }
}
