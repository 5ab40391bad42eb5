#include "plugins/flipbook/flipbook_site.h"

#include "lang/xlm_messages.h"
#include "lang/xlm_object.h"
#include "plugins/flipbook/flipbook_messages.h"
#include "resources/jpeg_codec.h"
#include "resources/parallel_for.h"
#include "resources/smooth_scale.h"
#include "resources/sound_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>

// The page's CSS and JavaScript live in this static library's resources, which register
// only when asked (Q_INIT_RESOURCE works outside namespaces only).
static void InitFlipbookAssets() {
    Q_INIT_RESOURCE(flipbook);
}

namespace folivo::flipbook {

namespace {

using exporting::HtmlExportException;
using exporting::THtmlItemInfo;
using exporting::THtmlLinkKind;
using exporting::THtmlPageInfo;
using exporting::THtmlPageKind;

// Sound files a browser plays; others are left out of the site.
const QStringList kPlayableSuffixes = {
    QStringLiteral("wav"), QStringLiteral("mp3"),  QStringLiteral("ogg"),
    QStringLiteral("oga"), QStringLiteral("opus"), QStringLiteral("m4a"),
    QStringLiteral("aac"), QStringLiteral("flac"), QStringLiteral("webm")};

// Pages whose pictures are in the page from the start: the front cover and the first
// spread; the rest load when the reader comes near them.
constexpr int kEagerPages = 3;

// Rendered pages waiting for a worker at most: bounds memory at a few pages.
constexpr std::size_t kQueueLimit = 4;

lang::TxlmObject& Xlm() {
    static int owner;
    static lang::TxlmObject xlm(&owner, QStringLiteral("TFlipbookWriter"));
    return xlm;
}

[[noreturn]] void Fail(const lang::TxlmMessageId& message, const QString& value = {}) {
    throw HtmlExportException(value.isNull() ? Xlm().GetMessage(message)
                                             : Xlm().FormatMessage(message, {value}));
}

// Any thread.
bool TryWriteFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    if (!TryWriteFile(path, bytes)) {
        Fail(FLIPBOOK_MSG("TFlipbookWriter", "CannotWrite", "Can not write the file [%s]!"), path);
    }
}

QString Percent(int units) {
    return QString::number(units / 100.0, 'f', 2) + QLatin1Char('%');
}

QString BoxStyle(const QRect& box) {
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4")
        .arg(Percent(box.x()), Percent(box.y()), Percent(box.width()), Percent(box.height()));
}

QString KindClass(THtmlPageKind kind) {
    switch (kind) {
    case THtmlPageKind::FrontCover:
        return QStringLiteral("cover front");
    case THtmlPageKind::BackCover:
        return QStringLiteral("cover back");
    case THtmlPageKind::LeftPage:
        return QStringLiteral("inner left");
    case THtmlPageKind::RightPage:
        break;
    }
    return QStringLiteral("inner right");
}

// The note as text the browser can find: transparent glyphs over the picture's own, sized
// like the page view's (point size x page width x 2 / 467, at 96 dots an inch).
QString NoteMarkup(const THtmlItemInfo& item) {
    QString style = BoxStyle(item.Box);
    style += QStringLiteral(";font-size:calc(var(--pw) * %1)")
                 .arg(item.Font.PointSize * 2.0 / 467.0 * 96.0 / 72.0, 0, 'f', 5);
    if (item.Font.Bold) {
        style += QStringLiteral(";font-weight:bold");
    }
    if (item.Font.Italic) {
        style += QStringLiteral(";font-style:italic");
    }
    return QStringLiteral("<div class=\"note\" style=\"%1\">%2</div>")
        .arg(style, EscapeHtml(item.Text));
}

// A link area, or nothing for items without a link the page may follow.
QString LinkMarkup(const THtmlItemInfo& item, int pageCount) {
    const QString style = BoxStyle(item.Box);
    if (item.LinkKind == THtmlLinkKind::Page && item.LinkPage >= 0 && item.LinkPage < pageCount) {
        return QStringLiteral("<a class=\"area\" style=\"%1\" href=\"#p=%2\" data-page=\"%2\" "
                              "title=\"Page %3\"></a>")
            .arg(style)
            .arg(item.LinkPage)
            .arg(item.LinkPage + 1);
    }
    if (item.LinkKind == THtmlLinkKind::Address && item.AddressIsWebSafe) {
        const QUrl url(item.LinkAddress.trimmed(), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
             scheme != QLatin1String("mailto"))) {
            return {};
        }
        const QString href = QString::fromLatin1(url.toEncoded());
        return QStringLiteral("<a class=\"area\" style=\"%1\" href=\"%2\" title=\"%2\" "
                              "target=\"_blank\" rel=\"noopener noreferrer\"></a>")
            .arg(style, EscapeHtml(href));
    }
    return {};
}

QString PictureName(int index, int digits, bool twice) {
    return QStringLiteral("pages/p%1%2.jpg")
        .arg(index, digits, 10, QLatin1Char('0'))
        .arg(twice ? QStringLiteral("@2x") : QString());
}

int DigitsFor(int pageCount) {
    return std::max(3, static_cast<int>(QString::number(std::max(0, pageCount - 1)).size()));
}

// Scales and encodes rendered pages on worker threads while the caller renders the next
// ones. Push blocks while the queue is full; Finish waits for the rest and throws the first
// error a worker met.
class TPictureWriters {
public:
    TPictureWriters(int threads, QSize size, int quality) : m_size(size), m_quality(quality) {
        for (int i = 0; i < threads; ++i) {
            m_threads.emplace_back([this] { Run(); });
        }
    }
    ~TPictureWriters() { Stop(); }
    TPictureWriters(const TPictureWriters&) = delete;
    TPictureWriters& operator=(const TPictureWriters&) = delete;

    void Push(QImage twice, QString oneName, QString twiceName) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [this] {
            return m_jobs.size() < kQueueLimit || m_error || !m_failedFile.isEmpty();
        });
        RethrowLocked();
        m_jobs.push_back({std::move(twice), std::move(oneName), std::move(twiceName)});
        m_changed.notify_all();
    }
    void Finish() {
        Stop();
        std::unique_lock<std::mutex> lock(m_lock);
        RethrowLocked();
    }

private:
    struct TJob {
        QImage Twice;
        QString OneName;
        QString TwiceName;
    };
    // On the caller's thread, where messages are looked up.
    void RethrowLocked() {
        if (!m_failedFile.isEmpty()) {
            Fail(FLIPBOOK_MSG("TFlipbookWriter", "CannotWrite", "Can not write the file [%s]!"),
                 m_failedFile);
        }
        if (m_error) {
            std::exception_ptr error = m_error;
            m_error = nullptr;
            std::rethrow_exception(error);
        }
    }
    void Stop() {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_stopping = true;
        }
        m_changed.notify_all();
        for (std::thread& thread : m_threads) {
            thread.join();
        }
        m_threads.clear();
    }
    void Run() {
        for (;;) {
            TJob job;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_changed.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
                if (m_jobs.empty()) {
                    return;
                }
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                m_changed.notify_all();
            }
            QString failed;
            std::exception_ptr error;
            try {
                const QImage one = resources::SmoothScale(job.Twice, m_size);
                if (!TryWriteFile(job.TwiceName, resources::EncodeJpeg(job.Twice, m_quality))) {
                    failed = job.TwiceName;
                } else if (!TryWriteFile(job.OneName, resources::EncodeJpeg(one, m_quality))) {
                    failed = job.OneName;
                }
            } catch (...) {
                error = std::current_exception();
            }
            if (error || !failed.isEmpty()) {
                const std::lock_guard<std::mutex> lock(m_lock);
                if (!m_error && m_failedFile.isEmpty()) {
                    m_error = error;
                    m_failedFile = failed;
                }
                m_jobs.clear();
                m_changed.notify_all();
            }
        }
    }

    QSize m_size;
    int m_quality;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<TJob> m_jobs;
    std::exception_ptr m_error;
    QString m_failedFile;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

QByteArray Asset(const QString& name) {
    static const bool registered = (InitFlipbookAssets(), true);
    (void)registered;
    QFile file(QStringLiteral(":/flipbook/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(FLIPBOOK_MSG("TFlipbookWriter", "MissingAsset", "The exporter lacks its file [%s]!"),
             name);
    }
    return file.readAll();
}

// An album sound under a fixed name in sounds/, written from the very bytes the sound check
// read (the name an album gives says nothing: it may be a link to a private file); an empty
// text when there is none a browser plays. A file that fails the check is reported through
// warn and left out.
QString CopySound(const QString& source, const QString& folder, const QString& baseName,
                  const std::function<void(const QString&)>& warn) {
    const QString suffix = QFileInfo(source).suffix().toLower();
    if (source.isEmpty() || !kPlayableSuffixes.contains(suffix)) {
        return {};
    }
    const QByteArray bytes = resources::ReadSoundFile(source, resources::kMaxSoundFileBytes);
    if (bytes.isEmpty()) {
        if (warn) {
            warn(resources::SoundLeftOutWarning(source));
        }
        return {};
    }
    const QString name = QStringLiteral("sounds/") + baseName + QLatin1Char('.') + suffix;
    WriteFile(folder + QLatin1Char('/') + name, bytes);
    return name;
}

// Removes path and all beneath it; a symbolic link anywhere, the top included, goes as a
// link and its target stays.
void RemoveTree(const QString& path) {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()),
                                ignored);
}

// What a folder is, looked at without following a link.
enum class TFolderState { Missing, Link, NotAFolder, Empty, Site, Other };

TFolderState StateOf(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        return TFolderState::Link;
    }
    if (!info.exists()) {
        return TFolderState::Missing;
    }
    if (!info.isDir()) {
        return TFolderState::NotAFolder;
    }
    const QFileInfo marker(QDir(path).filePath(QLatin1String(TFlipbookWriter::kSiteMarker)));
    if (marker.isFile() && !marker.isSymLink()) {
        return TFolderState::Site;
    }
    return QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
               ? TFolderState::Empty
               : TFolderState::Other;
}

// An album's name as one folder name: no separators, control characters or leading dots.
QString FolderNameFor(const QString& name) {
    QString out;
    for (const QChar c : name.trimmed()) {
        out += (c == QLatin1Char('/') || c == QLatin1Char('\\') ||
                c.category() == QChar::Other_Control)
                   ? QLatin1Char('_')
                   : c;
    }
    while (out.startsWith(QLatin1Char('.'))) {
        out.remove(0, 1);
    }
    out = out.left(100).trimmed();
    return out.isEmpty() ? QStringLiteral("Album") : out;
}

} // namespace

QString EscapeHtml(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        case 0:
            break; // no NUL in a web page
        default:
            out += c;
        }
    }
    return out;
}

int PageWidthFor(int pageHeight) {
    return (pageHeight * 467 + 297) / 594;
}

TFlipbookWriter::TFlipbookWriter(exporting::IHtmlExportHost& host, TFlipbookOptions options)
    : m_host(host), m_host2(static_cast<exporting::IHtmlExportHost2*>(
                        host.QueryInterface(exporting::kHtmlExportHost2Id))),
      m_options(std::move(options)) {}

void TFlipbookWriter::CheckOptions() const {
    if (m_options.OutputFolder.trimmed().isEmpty()) {
        Fail(FLIPBOOK_MSG("TFlipbookWriter", "NoFolder", "Choose a folder for the web page!"));
    }
    if (m_options.PageHeight < TFlipbookOptions::kMinPageHeight ||
        m_options.PageHeight > TFlipbookOptions::kMaxPageHeight) {
        Fail(FLIPBOOK_MSG("TFlipbookWriter", "BadHeight",
                          "The page height must be 100 to 4000 pixels, not %s!"),
             QString::number(m_options.PageHeight));
    }
    if (m_options.Quality < 1 || m_options.Quality > 100) {
        Fail(FLIPBOOK_MSG("TFlipbookWriter", "BadQuality",
                          "The JPEG quality must be 1 to 100, not %s!"),
             QString::number(m_options.Quality));
    }
    if (m_options.AutoFlipSeconds < 0 ||
        m_options.AutoFlipSeconds > TFlipbookOptions::kMaxAutoFlipSeconds) {
        Fail(FLIPBOOK_MSG("TFlipbookWriter", "BadAutoFlip",
                          "Auto-flip takes 0 (off) to 3600 seconds, not %s!"),
             QString::number(m_options.AutoFlipSeconds));
    }
}

QString TFlipbookWriter::AlbumFolderName() const {
    const QString name = m_host2 != nullptr ? m_host2->GetAlbumInfo().Name : QString();
    return FolderNameFor(name.trimmed().isEmpty() ? m_options.Title : name);
}

QString TFlipbookWriter::ChooseSiteFolder(const QString& chosen) {
    switch (StateOf(chosen)) {
    case TFolderState::Missing:
    case TFolderState::Empty:
        return chosen;
    case TFolderState::Site:
        return ConfirmReplace && ConfirmReplace(chosen) ? chosen : QString();
    case TFolderState::Link:
        if (!QFileInfo(chosen).isDir()) {
            break;
        }
        return SubfolderFor(chosen);
    case TFolderState::Other:
        return SubfolderFor(chosen);
    case TFolderState::NotAFolder:
        break;
    }
    Fail(FLIPBOOK_MSG("TFlipbookWriter", "NotAFolder", "[%s] is a file, not a folder!"), chosen);
}

QString TFlipbookWriter::SubfolderFor(const QString& parent) {
    const QString base = AlbumFolderName();
    for (int n = 1; n <= 1000; ++n) {
        const QString folder =
            QDir(parent).filePath(n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n));
        const TFolderState state = StateOf(folder);
        if (state != TFolderState::Missing && state != TFolderState::Empty &&
            state != TFolderState::Site) {
            continue;
        }
        if (state == TFolderState::Site && !(ConfirmReplace && ConfirmReplace(folder))) {
            return {};
        }
        if (OnWarning) {
            OnWarning(Xlm().FormatMessage(
                FLIPBOOK_MSG("TFlipbookWriter", "InSubfolder",
                             "The folder [%s] is not empty and holds no web page made by Folivo, "
                             "so nothing in it is replaced: the web page goes into [%s]."),
                {parent, folder}));
        }
        return folder;
    }
    Fail(FLIPBOOK_MSG("TFlipbookWriter", "CannotWrite", "Can not write the file [%s]!"), parent);
}

bool TFlipbookWriter::Write() {
    CheckOptions();
    m_siteFolder =
        ChooseSiteFolder(QDir::cleanPath(QDir::current().absoluteFilePath(m_options.OutputFolder)));
    if (m_siteFolder.isEmpty()) {
        return false;
    }
    const QFileInfo target(m_siteFolder);
    if (!QDir().mkpath(target.absolutePath())) {
        Fail(FLIPBOOK_MSG("TFlipbookWriter", "CannotWrite", "Can not write the file [%s]!"),
             target.absolutePath());
    }
    // Beside the target, so that moving it into place is a rename on the same file system.
    QTemporaryDir staging(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                          QStringLiteral("-XXXXXX"));
    if (!staging.isValid()) {
        Fail(FLIPBOOK_MSG("TFlipbookWriter", "CannotWrite", "Can not write the file [%s]!"),
             target.absolutePath());
    }
    m_host.ShowProgress(nullptr);
    try {
        WritePages(staging.path());
        QString sound, music;
        WriteAssets(staging.path(), sound, music);
        WriteFile(staging.filePath(QStringLiteral("index.html")),
                  BuildIndex(sound, music).toUtf8());
        WriteFile(staging.filePath(QLatin1String(kSiteMarker)),
                  "A web page made by Folivo. Exporting an album to this folder again replaces "
                  "the folder and everything in it.\n");
        // A temporary folder is private to its owner; a web site is read by the server too.
        QFile::setPermissions(staging.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther);
        Publish(staging.path(), m_siteFolder);
        staging.setAutoRemove(false); // it is the site now
    } catch (...) {
        m_host.HideProgress();
        throw;
    }
    m_host.HideProgress();
    return true;
}

void TFlipbookWriter::WritePages(const QString& folder) {
    const int count = m_host.GetPageCount();
    const int digits = DigitsFor(count);
    const QSize one(PageWidthFor(m_options.PageHeight), m_options.PageHeight);
    const QSize twice = one * 2;
    if (!QDir(folder).mkpath(QStringLiteral("pages"))) {
        Fail(FLIPBOOK_MSG("TFlipbookWriter", "CannotWrite", "Can not write the file [%s]!"),
             folder + QStringLiteral("/pages"));
    }
    // The calling thread renders; the others scale and encode.
    TPictureWriters writers(std::max(1, resources::ThreadCountFor(Threads) - 1), one,
                            m_options.Quality);
    for (int i = 0; i < count; ++i) {
        m_host.UpdateProgress(Xlm().FormatMessage(FLIPBOOK_MSG("TFlipbookWriter", "ExportingPage",
                                                               "Exporting page %s ..."),
                                                  {QString::number(i + 1)}),
                              i * 100 / std::max(1, count));
        QImage picture;
        m_host.RenderPage(i, twice.width(), twice.height(), picture);
        if (picture.size() != twice) {
            picture = resources::SmoothScale(picture, twice);
        }
        writers.Push(std::move(picture), folder + QLatin1Char('/') + PictureName(i, digits, false),
                     folder + QLatin1Char('/') + PictureName(i, digits, true));
    }
    writers.Finish();
    m_host.UpdateProgress(Xlm().GetMessage(FLIPBOOK_MSG("TFlipbookWriter", "WritingPage",
                                                        "Writing the web page ...")),
                          100);
}

void TFlipbookWriter::WriteAssets(const QString& folder, QString& soundFile, QString& musicFile) {
    for (const QString& name : {QStringLiteral("flipbook.css"), QStringLiteral("flipbook.js")}) {
        WriteFile(folder + QLatin1Char('/') + name, Asset(name));
    }
    const exporting::THtmlAlbumInfo album =
        m_host2 ? m_host2->GetAlbumInfo() : exporting::THtmlAlbumInfo{};
    if ((m_options.FlipSound && !album.FlipSoundFile.isEmpty()) ||
        (m_options.Music && !album.BgndMusicFile.isEmpty())) {
        QDir(folder).mkpath(QStringLiteral("sounds"));
    }
    if (m_options.FlipSound) {
        soundFile = CopySound(album.FlipSoundFile, folder, QStringLiteral("flip"), OnWarning);
    }
    if (m_options.Music) {
        musicFile = CopySound(album.BgndMusicFile, folder, QStringLiteral("music"), OnWarning);
    }
    QDir(folder).rmdir(QStringLiteral("sounds")); // only when it stayed empty
}

QString TFlipbookWriter::BuildIndex(const QString& soundFile, const QString& musicFile) {
    const int count = m_host.GetPageCount();
    const int digits = DigitsFor(count);
    QString title = m_options.Title.trimmed();
    if (title.isEmpty() && m_host2 != nullptr) {
        title = m_host2->GetAlbumInfo().Name.trimmed();
    }
    if (title.isEmpty()) {
        title = QStringLiteral("Album");
    }
    const int width = PageWidthFor(m_options.PageHeight);
    QString html;
    html += QStringLiteral(
                "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                "<title>%1</title>\n<link rel=\"icon\" href=\"data:,\">\n"
                "<link rel=\"stylesheet\" href=\"flipbook.css\">\n</head>\n"
                "<body>\n<header id=\"bar\"><h1 id=\"title\">%1</h1>\n"
                "<nav><button id=\"prev\" type=\"button\" aria-label=\"Previous page\">&#8249;"
                "</button><label>Page <input id=\"pageno\" type=\"number\" min=\"1\" max=\"%2\" "
                "value=\"1\"> of %2</label><button id=\"next\" type=\"button\" "
                "aria-label=\"Next page\">&#8250;</button></nav></header>\n")
                .arg(EscapeHtml(title))
                .arg(count);
    html += QStringLiteral("<main id=\"stage\"><div id=\"book\" data-count=\"%1\" "
                           "data-autoflip=\"%2\" data-sound=\"%3\" data-music=\"%4\" "
                           "data-ratio=\"%5\">\n")
                .arg(count)
                .arg(m_options.AutoFlipSeconds)
                .arg(EscapeHtml(soundFile), EscapeHtml(musicFile))
                .arg(double(width) / m_options.PageHeight, 0, 'f', 6);
    html += QStringLiteral("<div id=\"edge-left\" class=\"edge\" title=\"Previous page\"></div>"
                           "<div id=\"edge-right\" class=\"edge\" title=\"Next page\"></div>\n");
    for (int i = 0; i < count; ++i) {
        const THtmlPageInfo info = m_host2 ? m_host2->GetPageInfo(i) : THtmlPageInfo{};
        const QString one = PictureName(i, digits, false);
        const QString two = PictureName(i, digits, true);
        const QString source = i < kEagerPages ? QStringLiteral("src") : QStringLiteral("data-src");
        const QString sources =
            i < kEagerPages ? QStringLiteral("srcset") : QStringLiteral("data-srcset");
        html += QStringLiteral("<section class=\"page %1\" id=\"page-%2\" data-index=\"%2\" "
                               "aria-label=\"Page %3\">")
                    .arg(m_host2 ? KindClass(info.Kind) : QStringLiteral("inner"))
                    .arg(i)
                    .arg(i + 1);
        html += QStringLiteral("<img class=\"pic\" alt=\"\" width=\"%1\" height=\"%2\" "
                               "%3=\"%4\" %5=\"%4 1x, %6 2x\">")
                    .arg(width)
                    .arg(m_options.PageHeight)
                    .arg(source, one, sources, two);
        QString layer;
        for (const THtmlItemInfo& item : info.Items) {
            if (item.Kind == exporting::THtmlItemKind::Note && !item.Text.isEmpty()) {
                layer += NoteMarkup(item);
            }
        }
        for (const THtmlItemInfo& item : info.Items) {
            layer += LinkMarkup(item, count);
        }
        if (!layer.isEmpty()) {
            html += QStringLiteral("<div class=\"layer\">") + layer + QStringLiteral("</div>");
        }
        html += QStringLiteral("</section>\n");
    }
    html +=
        QStringLiteral("</div></main>\n<script src=\"flipbook.js\"></script>\n</body>\n</html>\n");
    return html;
}

void TFlipbookWriter::Publish(const QString& staging, const QString& target) {
    // Looked at again: the folder may have changed while the pages were made, and only a
    // site or an empty folder is ever taken away.
    QString old;
    const TFolderState state = StateOf(target);
    if (state == TFolderState::Empty && !QDir().rmdir(target)) {
        Fail(FLIPBOOK_MSG("TFlipbookWriter", "CannotReplace", "Can not replace the folder [%s]!"),
             target);
    }
    if (state != TFolderState::Missing && state != TFolderState::Empty &&
        state != TFolderState::Site) {
        Fail(FLIPBOOK_MSG("TFlipbookWriter", "CannotReplace", "Can not replace the folder [%s]!"),
             target);
    }
    if (state == TFolderState::Site) {
        // The earlier folder steps aside under a fresh name and goes only once the new
        // site is in place.
        QTemporaryDir aside(target + QStringLiteral("-old-XXXXXX"));
        if (!aside.isValid() || !QDir().rmdir(aside.path())) {
            Fail(FLIPBOOK_MSG("TFlipbookWriter", "CannotReplace",
                              "Can not replace the folder [%s]!"),
                 target);
        }
        aside.setAutoRemove(false);
        old = aside.path();
        if (!QDir().rename(target, old)) {
            Fail(FLIPBOOK_MSG("TFlipbookWriter", "CannotReplace",
                              "Can not replace the folder [%s]!"),
                 target);
        }
    }
    if (!QDir().rename(staging, target)) {
        if (!old.isEmpty()) {
            QDir().rename(old, target);
        }
        Fail(FLIPBOOK_MSG("TFlipbookWriter", "CannotReplace", "Can not replace the folder [%s]!"),
             target);
    }
    if (!old.isEmpty()) {
        RemoveTree(old);
    }
}

} // namespace folivo::flipbook
