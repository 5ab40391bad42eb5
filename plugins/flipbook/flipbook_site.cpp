/*
 * Writes an album as a web book, either a folder or one HTML file. Write checks the options,
 * settles the target and builds everything in a staging folder beside it, and only a finished book
 * is renamed into place, so a cancelled export leaves the target as it was. WritePages comes
 * first, because it fills the TBook from which the later steps take their file names; the calling
 * thread renders while worker threads scale and encode. For a protected book the finished plain
 * files are read back from staging and sealed.
 */
#include "plugins/flipbook/flipbook_site.h"

#include "lang/xlm_messages.h"
#include "plugins/flipbook/flipbook_seal.h"
#include "resources/jpeg_codec.h"
#include "resources/parallel_for.h"
#include "resources/smooth_scale.h"
#include "resources/sound_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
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
using exporting::THtmlPageInfo;

// Sound files a browser plays; others are left out of the site.
const QStringList kPlayableSuffixes = {
    QStringLiteral("wav"), QStringLiteral("mp3"),  QStringLiteral("ogg"),
    QStringLiteral("oga"), QStringLiteral("opus"), QStringLiteral("m4a"),
    QStringLiteral("aac"), QStringLiteral("flac"), QStringLiteral("webm")};

// The script's modules, joined in this order into flipbook.js.
const char* const kScriptModules[] = {"core.js",  "sealed.js", "book.js", "zoom.js",
                                      "panels.js", "chrome.js", "main.js"};

// Rendered pixels waiting for a worker at most: bounds memory at a few pages.
constexpr qint64 kQueuePixels = qint64(4) * 1600 * 1258;

const lang::TxlmMessageId& CannotWrite() {
    return XLM_MSG("TFlipbookWriter", "CannotWrite", "Can not write the file [%s]!");
}

// Any thread.
bool TryWriteFile(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes under a temporary name and takes the real one in commit, so a failed write
    // leaves no half-written file behind.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QString PictureName(const QString& folder, int index, int digits, const char* suffix) {
    return QStringLiteral("%1/p%2%3.jpg")
        .arg(folder)
        .arg(index, digits, 10, QLatin1Char('0'))
        .arg(QLatin1String(suffix));
}

int DigitsFor(int pageCount) {
    // Sized for the highest index, not for the count: 1000 pages end at index 999 and need three
    // digits, 1001 pages need four. Equal lengths keep the files in page order when sorted by
    // name.
    return std::max(3, static_cast<int>(QString::number(std::max(0, pageCount - 1)).size()));
}

// One rendered page and the files made of it (relative to the site's folder).
struct TPictureJob {
    QImage Rendered;
    QSize One, Two, Thumb;
    QString OneName, TwoName, ZoomName, ThumbName; // ZoomName empty: Rendered is the 2x
};

// Scales and encodes rendered pages on worker threads while the caller renders the next
// ones. Push blocks while too many pixels wait; Finish waits for the rest and reports the
// first error a worker met: the name of a file it could not write, or an exception.
class TPictureWriters {
public:
    TPictureWriters(int threads, QString folder, int quality)
        : m_folder(std::move(folder)), m_quality(quality) {
        // The threads start in the constructor's body, when all members they use have been made.
        for (int i = 0; i < threads; ++i) {
            m_threads.emplace_back([this] { Run(); });
        }
    }
    // Also runs when the export is cancelled or throws while workers are busy; it waits for them,
    // since they use this object's members. After Finish the thread list is empty and there is
    // nothing left to join.
    ~TPictureWriters() { Stop(); }
    TPictureWriters(const TPictureWriters&) = delete;
    TPictureWriters& operator=(const TPictureWriters&) = delete;

    // False with failedFile set when a worker could not write a file.
    bool Push(TPictureJob job, QString& failedFile) {
        const qint64 pixels = qint64(job.Rendered.width()) * job.Rendered.height();
        std::unique_lock<std::mutex> lock(m_lock);
        // The limit is 8,051,200 pixels, or four double-size pictures of 1258 x 1600. A zoom
        // picture of 6290 x 8000 is larger than that on its own; the test for 0 lets it through
        // once nothing else waits, where it would otherwise block for ever. An error ends the wait
        // too.
        m_changed.wait(lock, [&] {
            return m_waiting == 0 || m_waiting + pixels <= kQueuePixels || m_error ||
                   !m_failedFile.isEmpty();
        });
        if (!Healthy(failedFile)) {
            return false;
        }
        // Counts pictures being worked on as well as those in the queue; a worker takes its share
        // off only when it has finished.
        m_waiting += pixels;
        m_jobs.push_back(std::move(job));
        m_changed.notify_all();
        return true;
    }
    bool Finish(QString& failedFile) {
        // The workers empty the queue before they end, so after this no job is pending and the
        // error state is final.
        Stop();
        const std::lock_guard<std::mutex> lock(m_lock);
        return Healthy(failedFile);
    }

private:
    // The caller must hold m_lock. An exception is handed over once and then cleared, whereas the
    // name of a failed file stays and is reported again by each later call.
    bool Healthy(QString& failedFile) {
        if (m_error) {
            std::exception_ptr error = m_error;
            m_error = nullptr;
            std::rethrow_exception(error);
        }
        failedFile = m_failedFile;
        return m_failedFile.isEmpty();
    }
    void Stop() {
        {
            // The flag is set under the lock, so that a worker cannot test it, find it unset and
            // then miss the wake-up before it starts to wait.
            const std::lock_guard<std::mutex> lock(m_lock);
            m_stopping = true;
        }
        m_changed.notify_all();
        for (std::thread& thread : m_threads) {
            thread.join();
        }
        m_threads.clear();
    }
    // The file that failed, or empty.
    QString Write(const TPictureJob& job) const {
        const QString base = m_folder + QLatin1Char('/');
        QImage two = job.Rendered;
        // With a zoom name, the rendered picture is the zoom picture and the double-size one is
        // scaled down from it. Without one, the rendered picture already has the double size.
        if (!job.ZoomName.isEmpty()) {
            if (!TryWriteFile(base + job.ZoomName, resources::EncodeJpeg(job.Rendered, m_quality))) {
                return job.ZoomName;
            }
            two = resources::SmoothScale(job.Rendered, job.Two);
        }
        if (!TryWriteFile(base + job.TwoName, resources::EncodeJpeg(two, m_quality))) {
            return job.TwoName;
        }
        // Each smaller picture is made from the next larger one, which is less work than going
        // back to the rendered page; the order of these steps therefore matters.
        const QImage one = resources::SmoothScale(two, job.One);
        if (!TryWriteFile(base + job.OneName, resources::EncodeJpeg(one, m_quality))) {
            return job.OneName;
        }
        const QImage thumb = resources::SmoothScale(one, job.Thumb);
        if (!TryWriteFile(base + job.ThumbName, resources::EncodeJpeg(thumb, m_quality))) {
            return job.ThumbName;
        }
        return {};
    }
    void Run() {
        for (;;) {
            TPictureJob job;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_changed.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
                // Reached with an empty queue only when stopping, so jobs still waiting are done
                // first.
                if (m_jobs.empty()) {
                    return;
                }
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            const qint64 pixels = qint64(job.Rendered.width()) * job.Rendered.height();
            QString failed;
            std::exception_ptr error;
            // An exception that left a thread's function would end the whole program; it is kept
            // instead and thrown again in the calling thread by Healthy.
            try {
                failed = Write(job);
            } catch (...) {
                error = std::current_exception();
            }
            const std::lock_guard<std::mutex> lock(m_lock);
            m_waiting -= pixels;
            // Only the first error is kept. The waiting jobs are dropped, since the export fails
            // anyway.
            if ((error || !failed.isEmpty()) && !m_error && m_failedFile.isEmpty()) {
                m_error = error;
                m_failedFile = failed;
                m_jobs.clear();
                m_waiting = 0;
            }
            // Workers and the pushing thread wait on the same condition variable, so all are
            // woken; waking a single one could pick a thread that has nothing to do.
            m_changed.notify_all();
        }
    }

    QString m_folder;
    int m_quality;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<TPictureJob> m_jobs;
    qint64 m_waiting = 0;
    std::exception_ptr m_error;
    QString m_failedFile;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

QByteArray Asset(const QString& name) {
    // A static local is set up once, even with several threads, so the resources are registered on
    // the first call only.
    static const bool registered = (InitFlipbookAssets(), true);
    (void)registered;
    QFile file(QStringLiteral(":/flipbook/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An album sound under a fixed name in sounds/, written from the very bytes the sound check
// read (the name an album gives says nothing: it may be a link to a private file); an empty
// name when there is none a browser plays. A file that fails the check is reported through
// warn and left out.
QString CopySound(const QString& source, const QString& folder, const QString& baseName,
                  const std::function<void(const QString&)>& warn) {
    const QString suffix = QFileInfo(source).suffix().toLower();
    // The suffix is checked before the file is opened, so a format that is not in the list is left
    // out without a warning.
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
    // Made only when there is a sound to put in it, so a silent book has no empty folder.
    QDir(folder).mkpath(QStringLiteral("sounds"));
    const QString name = QStringLiteral("sounds/") + baseName + QLatin1Char('.') + suffix;
    return TryWriteFile(folder + QLatin1Char('/') + name, bytes) ? name : QString();
}

// Removes path and all beneath it; a symbolic link anywhere, the top included, goes as a
// link and its target stays.
void RemoveTree(const QString& path) {
    // With an error code to fill, remove_all reports a failure there instead of throwing; clearing
    // up must not turn a finished export into a failed one.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()),
                                ignored);
}

// The marker line of a single-file book, near its start.
const QByteArray kFileMarker = "<meta name=\"generator\" content=\"Folivo web book\">";

// What a name is, looked at without following a link.
enum class TFolderState { Missing, Link, NotAFolder, Empty, Site, Other };

TFolderState StateOf(const QString& path) {
    const QFileInfo info(path);
    // Asked first, because exists and isDir follow a link: a link to a folder would pass for the
    // folder, and one that leads nowhere would pass for a free name.
    if (info.isSymLink()) {
        return TFolderState::Link;
    }
    if (!info.exists()) {
        return TFolderState::Missing;
    }
    if (!info.isDir()) {
        return TFolderState::NotAFolder;
    }
    // The marker has to be a plain file; a link of that name does not make the folder a site that
    // may be replaced.
    const QFileInfo marker(QDir(path).filePath(QLatin1String(TFlipbookWriter::kSiteMarker)));
    if (marker.isFile() && !marker.isSymLink()) {
        return TFolderState::Site;
    }
    // Hidden and system entries count too, so a folder that holds nothing but a dot file is not
    // taken for empty.
    return QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
               ? TFolderState::Empty
               : TFolderState::Other;
}

// A plain file that a single-file export wrote.
bool IsBookFile(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile()) {
        return false;
    }
    QFile file(path);
    // Reading the first 2048 bytes is enough, because WritePage puts the marker line near the top
    // of the head.
    return file.open(QIODevice::ReadOnly) && file.read(2048).contains(kFileMarker);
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
    // Runs after the separators are replaced: "../Trip" first becomes ".._Trip" and then "_Trip".
    // A name of dots alone ends up empty and becomes "Album".
    while (out.startsWith(QLatin1Char('.'))) {
        out.remove(0, 1);
    }
    // Trimmed once more, because the cut at 100 characters can leave a space at the end.
    out = out.left(100).trimmed();
    return out.isEmpty() ? QStringLiteral("Album") : out;
}

bool EndsLikeHtml(const QString& path) {
    return path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive);
}

} // namespace

int PageWidthFor(int pageHeight) {
    // The page is 467 wide to 594 high; adding 297, half of 594, rounds to the nearest pixel. A
    // height of 800 gives 373897 / 594 = 629, and 600 gives 472.
    return (pageHeight * 467 + 297) / 594;
}

// The second and third interface are optional: each may be null and is tested before use. The cast
// from void* relies on the host returning a pointer to exactly the interface asked for.
TFlipbookWriter::TFlipbookWriter(exporting::IHtmlExportHost& host, TFlipbookOptions options)
    : m_host(host), m_host2(static_cast<exporting::IHtmlExportHost2*>(
                        host.QueryInterface(exporting::kHtmlExportHost2Id))),
      m_host3(static_cast<exporting::IHtmlExportHost3*>(
          host.QueryInterface(exporting::kHtmlExportHost3Id))),
      m_options(std::move(options)), m_texts(TFlipbookTexts::Load(m_options.LanguageFile)) {}

void TFlipbookWriter::Fail(const lang::TxlmMessageId& message, const QString& value) const {
    // A null value means that the message has no place to fill. Both ways throw, so nothing after
    // a call of Fail is reached.
    throw HtmlExportException(value.isNull() ? m_texts.Text(message)
                                             : m_texts.Format(message, {value}));
}

bool TFlipbookWriter::CancelRequested() {
    // Once the host has said yes the answer stays yes, even if the host later says no; Write
    // clears it at its start.
    if (m_host3 != nullptr && m_host3->CancelRequested()) {
        m_cancelled = true;
    }
    return m_cancelled;
}

QString TFlipbookWriter::PageFile() const {
    // For a single file, m_siteFolder holds the path of the file itself, despite its name.
    return m_options.SingleFile ? m_siteFolder
                                : QDir(m_siteFolder).filePath(QStringLiteral("index.html"));
}

// Runs before anything is created or asked, so options that are refused leave no trace on disk.
void TFlipbookWriter::CheckOptions() const {
    if (m_options.OutputFolder.trimmed().isEmpty()) {
        Fail(XLM_MSG("TFlipbookWriter", "NoFolder", "Choose a folder for the web page!"));
    }
    if (m_options.PageHeight < TFlipbookOptions::kMinPageHeight ||
        m_options.PageHeight > TFlipbookOptions::kMaxPageHeight) {
        Fail(XLM_MSG("TFlipbookWriter", "BadHeight",
                     "The page height must be 100 to 4000 pixels, not %s!"),
             QString::number(m_options.PageHeight));
    }
    if (m_options.Quality < 1 || m_options.Quality > 100) {
        Fail(XLM_MSG("TFlipbookWriter", "BadQuality", "The JPEG quality must be 1 to 100, not %s!"),
             QString::number(m_options.Quality));
    }
    if (m_options.AutoFlipSeconds < 0 ||
        m_options.AutoFlipSeconds > TFlipbookOptions::kMaxAutoFlipSeconds) {
        Fail(XLM_MSG("TFlipbookWriter", "BadAutoFlip",
                     "Auto-flip takes 0 (off) to 3600 seconds, not %s!"),
             QString::number(m_options.AutoFlipSeconds));
    }
    // 0 turns the zoom pictures off. At a page height of 800, 1600 is refused, since the
    // double-size picture already has that height, and 1601 is the smallest accepted.
    if (m_options.ZoomHeight != 0 && (m_options.ZoomHeight <= 2 * m_options.PageHeight ||
                                      m_options.ZoomHeight > TFlipbookOptions::kMaxZoomHeight)) {
        Fail(XLM_MSG("TFlipbookWriter", "BadZoomHeight",
                     "The zoom pictures must be more than twice the page height and at most "
                     "8000 pixels high, not %s!"),
             QString::number(m_options.ZoomHeight));
    }
    if (m_options.Protect && m_options.Password.isEmpty()) {
        Fail(XLM_MSG("TFlipbookWriter", "NoPassword", "A protected web page needs a password!"));
    }
}

QString TFlipbookWriter::AlbumFolderName() const {
    // For the name on disk the album's own name comes first and the title typed in the options
    // second; Title has it the other way round.
    const QString name = m_host2 != nullptr ? m_host2->GetAlbumInfo().Name : QString();
    return FolderNameFor(name.trimmed().isEmpty() ? m_options.Title : name);
}

QString TFlipbookWriter::Title() const {
    QString title = m_options.Title.trimmed();
    if (title.isEmpty() && m_host2 != nullptr) {
        title = m_host2->GetAlbumInfo().Name.trimmed();
    }
    return title.isEmpty() ? QStringLiteral("Album") : title;
}

// Returns the folder to write, or an empty string when the user does not want an earlier site
// replaced. Without a ConfirmReplace callback the answer counts as no.
QString TFlipbookWriter::ChooseSiteFolder(const QString& chosen) {
    switch (StateOf(chosen)) {
    case TFolderState::Missing:
    case TFolderState::Empty:
        return chosen;
    case TFolderState::Site:
        return ConfirmReplace && ConfirmReplace(chosen) ? chosen : QString();
    case TFolderState::Link:
        // A link that leads to a folder is used as a parent and the book goes into a subfolder, so
        // the link itself is never replaced. A link to a file, or to nothing, is refused.
        if (!QFileInfo(chosen).isDir()) {
            break;
        }
        return SubfolderFor(chosen);
    case TFolderState::Other:
        return SubfolderFor(chosen);
    case TFolderState::NotAFolder:
        break;
    }
    Fail(XLM_MSG("TFlipbookWriter", "NotAFolder", "[%s] is a file, not a folder!"), chosen);
}

// The single file: the name given when it is new or an earlier book the user lets go; a
// file named after the album inside a folder given; never a file Folivo did not write.
QString TFlipbookWriter::ChooseSiteFile(const QString& chosen) {
    const QFileInfo info(chosen);
    // A folder, or a link to one, gets a file named after the album. A path that ends in .html or
    // .htm is taken as the file's name even when a folder has it, and is then refused below as no
    // book file.
    if (info.isDir() && !EndsLikeHtml(chosen)) {
        const QString base = AlbumFolderName();
        // For an album called Holiday the names tried are "Holiday.html", "Holiday (2).html" and
        // so on up to 1000. A name held by something that is no book is passed over; the first
        // free name or earlier book ends the search.
        for (int n = 1; n <= 1000; ++n) {
            const QString file = QDir(chosen).filePath(
                (n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n)) +
                QStringLiteral(".html"));
            // A link that leads nowhere does not exist for QFileInfo, so it is asked about
            // separately and not taken for a free name.
            if (!QFileInfo(file).exists() && !QFileInfo(file).isSymLink()) {
                return file;
            }
            if (IsBookFile(file)) {
                return ConfirmReplace && ConfirmReplace(file) ? file : QString();
            }
        }
        Fail(CannotWrite(), chosen);
    }
    const QString file = EndsLikeHtml(chosen) ? chosen : chosen + QStringLiteral(".html");
    const QFileInfo target(file);
    if (!target.exists() && !target.isSymLink()) {
        return file;
    }
    if (IsBookFile(file)) {
        return ConfirmReplace && ConfirmReplace(file) ? file : QString();
    }
    Fail(XLM_MSG("TFlipbookWriter", "NotABookFile",
                 "[%s] is not a web page made by Folivo: choose another name!"),
         file);
}

// Looks inside parent for the first name that is missing, an empty folder or an earlier site;
// plain files, links and folders with other contents are passed over.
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
        // A no ends the export instead of moving on to the next number, which would leave the user
        // with a second copy nobody asked for.
        if (state == TFolderState::Site && !(ConfirmReplace && ConfirmReplace(folder))) {
            return {};
        }
        if (OnWarning) {
            OnWarning(m_texts.Format(
                XLM_MSG("TFlipbookWriter", "InSubfolder",
                        "The folder [%s] is not empty and holds no web page made by Folivo, "
                        "so nothing in it is replaced: the web page goes into [%s]."),
                {parent, folder}));
        }
        return folder;
    }
    Fail(CannotWrite(), parent);
}

bool TFlipbookWriter::Write() {
    m_cancelled = false;
    CheckOptions();
    // Makes the path absolute and drops a trailing slash; with the slash, fileName would be empty
    // and the staging folder's name would lack the target's name.
    const QString chosen =
        QDir::cleanPath(QDir::current().absoluteFilePath(m_options.OutputFolder));
    m_siteFolder = m_options.SingleFile ? ChooseSiteFile(chosen) : ChooseSiteFolder(chosen);
    if (m_siteFolder.isEmpty()) {
        return false;
    }
    const QFileInfo target(m_siteFolder);
    // Creates the folder above the target, not the target itself, whose place is taken by a rename
    // at the end.
    if (!QDir().mkpath(target.absolutePath())) {
        Fail(CannotWrite(), target.absolutePath());
    }
    // Beside the target, so that moving it into place is a rename on the same file system.
    QTemporaryDir staging(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                          QStringLiteral("-XXXXXX"));
    if (!staging.isValid()) {
        Fail(CannotWrite(), target.absolutePath());
    }
    m_host.ShowProgress(nullptr);
    try {
        TBook book;
        if (!WritePages(staging.path(), book) || CancelRequested()) {
            m_host.HideProgress();
            return false; // the staging folder goes with everything in it
        }
        WriteSounds(staging.path(), book);
        if (m_options.SingleFile) {
            WriteSingleFile(staging.path(), book);
        } else {
            WriteFolder(staging.path(), book);
        }
        // The last point at which a cancel counts; from here on the target is changed.
        if (CancelRequested()) {
            m_host.HideProgress();
            return false;
        }
        if (m_options.SingleFile) {
            PublishFile(staging.filePath(QStringLiteral("book.html")), m_siteFolder);
        } else {
            // A temporary folder is private to its owner; a web site is read by the server.
            QFile::setPermissions(staging.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup | QFile::ReadOther |
                                                      QFile::ExeOther);
            Publish(staging.path(), m_siteFolder);
            staging.setAutoRemove(false); // it is the site now
        }
    } catch (...) {
        // Once shown, the progress window is hidden on every way out: here after an error, and
        // before each return.
        m_host.HideProgress();
        throw;
    }
    m_host.UpdateProgress(m_texts.Text(XLM_MSG("TFlipbookWriter", "WritingPage",
                                               "Writing the web page ...")),
                          100);
    m_host.HideProgress();
    return true;
}

bool TFlipbookWriter::WritePages(const QString& folder, TBook& book) {
    const int count = m_host.GetPageCount();
    const int digits = DigitsFor(count);
    const QSize one(PageWidthFor(m_options.PageHeight), m_options.PageHeight);
    // Doubled rather than worked out from the height, so that the picture is exactly twice as
    // large: for a height of 600 this gives 944 pixels, while PageWidthFor(1200) would give 943.
    const QSize two = one * 2;
    const QSize zoom(PageWidthFor(m_options.ZoomHeight), m_options.ZoomHeight);
    const QSize thumb(PageWidthFor(kThumbHeight), kThumbHeight);
    // Each page is rendered once, in the largest size needed, and the other sizes are scaled down
    // from it.
    const QSize rendered = m_options.ZoomHeight > 0 ? zoom : two;
    for (const QString& sub : {QStringLiteral("pages"), QStringLiteral("thumbs")}) {
        if (!QDir(folder).mkpath(sub)) {
            Fail(CannotWrite(), folder + QLatin1Char('/') + sub);
        }
    }
    std::vector<THtmlPageInfo> infos;
    infos.reserve(std::max(0, count));
    // All pages are described before the first one is rendered, because the contents page is
    // looked for among all of them.
    for (int i = 0; i < count; ++i) {
        infos.push_back(m_host2 ? m_host2->GetPageInfo(i) : THtmlPageInfo{});
        book.Pages.push_back(DescribePage(infos.back(), m_host2 != nullptr, i, count, m_texts));
    }
    book.ContentsPage = FindContentsPage(infos);
    book.Title = Title();
    book.Ratio = double(one.width()) / one.height();
    book.Height = one.height();
    book.AutoFlipSeconds = m_options.AutoFlipSeconds;
    // The calling thread renders; the others scale and encode.
    TPictureWriters writers(std::max(1, resources::ThreadCountFor(Threads) - 1), folder,
                            m_options.Quality);
    QString failed;
    for (int i = 0; i < count && failed.isEmpty(); ++i) {
        if (CancelRequested()) {
            // The writers' destructor still waits for the jobs already queued, so no worker writes
            // into the staging folder after it is removed.
            return false;
        }
        // Rendering takes the progress from 0 up to 90: with four pages the steps are 0, 22, 45
        // and 67. The rest is left for writing the page.
        m_host.UpdateProgress(m_texts.Format(XLM_MSG("TFlipbookWriter", "ExportingPage",
                                                     "Exporting page %s ..."),
                                             {QString::number(i + 1)}),
                              i * 90 / std::max(1, count));
        TPictureJob job;
        m_host.RenderPage(i, rendered.width(), rendered.height(), job.Rendered);
        // A host may return another size than the one asked for; the workers rely on the exact
        // one.
        if (job.Rendered.size() != rendered) {
            job.Rendered = resources::SmoothScale(job.Rendered, rendered);
        }
        job.One = one;
        job.Two = two;
        job.Thumb = thumb;
        TBookPage& page = book.Pages[i];
        // The piece names p000-1, -2, -t and -z differ for every picture in the book. A protected
        // book uses them as file names and binds each sealed piece to its own, so they must stay
        // unique.
        const QString id = QStringLiteral("p%1").arg(i, digits, 10, QLatin1Char('0'));
        page.Pic = {PictureName(QStringLiteral("pages"), i, digits, ""), id + QStringLiteral("-1")};
        page.Pic2 = {PictureName(QStringLiteral("pages"), i, digits, "@2x"),
                     id + QStringLiteral("-2")};
        page.Thumb = {PictureName(QStringLiteral("thumbs"), i, digits, ""),
                      id + QStringLiteral("-t")};
        // Otherwise the zoom entry stays empty, which tells the worker that the rendered picture
        // is the double-size one.
        if (m_options.ZoomHeight > 0) {
            page.Zoom = {PictureName(QStringLiteral("pages"), i, digits, "@zoom"),
                         id + QStringLiteral("-z")};
        }
        job.OneName = page.Pic.Path;
        job.TwoName = page.Pic2.Path;
        job.ZoomName = page.Zoom.Path;
        job.ThumbName = page.Thumb.Path;
        // The result needs no check here: a failure puts a name into failed, which ends the loop.
        writers.Push(std::move(job), failed);
    }
    // Finish has to run even after a failed Push, since it joins the workers; an exception caught
    // in one of them is thrown again from here.
    if (!writers.Finish(failed) || !failed.isEmpty()) {
        Fail(CannotWrite(), folder + QLatin1Char('/') + failed);
    }
    m_host.UpdateProgress(
        m_texts.Text(XLM_MSG("TFlipbookWriter", "WritingPage", "Writing the web page ...")), 90);
    return true;
}

void TFlipbookWriter::WriteSounds(const QString& folder, TBook& book) {
    const exporting::THtmlAlbumInfo album =
        m_host2 ? m_host2->GetAlbumInfo() : exporting::THtmlAlbumInfo{};
    if (m_options.FlipSound) {
        // When the sound is switched on but left out, its path is empty; a host without the second
        // interface ends up the same way.
        book.Sound = {CopySound(album.FlipSoundFile, folder, QStringLiteral("flip"), OnWarning),
                      QStringLiteral("flip")};
    }
    if (m_options.Music) {
        book.Music = {CopySound(album.BgndMusicFile, folder, QStringLiteral("music"), OnWarning),
                      QStringLiteral("music")};
    }
}

namespace {

QByteArray MimeOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg")) {
        return "image/jpeg";
    }
    if (suffix == QLatin1String("mp3")) {
        return "audio/mpeg";
    }
    if (suffix == QLatin1String("oga") || suffix == QLatin1String("opus")) {
        return "audio/ogg";
    }
    if (suffix == QLatin1String("m4a") || suffix == QLatin1String("aac")) {
        return "audio/mp4";
    }
    // The remaining playable suffixes wav, ogg, flac and webm serve as the subtype themselves, as
    // in audio/flac.
    return "audio/" + suffix.toLatin1();
}

// Writes a file piece by piece; the first failure is kept and Commit reports it.
class TFileSink {
public:
    explicit TFileSink(const QString& path) : m_file(path) { m_ok = m_file.open(QIODevice::WriteOnly); }
    void operator()(const QByteArray& bytes) {
        // After the first failure nothing more is written, and Commit then returns false without
        // putting the file in place.
        m_ok = m_ok && m_file.write(bytes) == bytes.size();
    }
    bool Commit() { return m_ok && m_file.commit(); }

private:
    QSaveFile m_file;
    bool m_ok = false;
};

// Every file the book names: pictures of each page, then the sounds.
std::vector<TBookFile> FilesOf(const TBook& book) {
    std::vector<TBookFile> files;
    for (const TBookPage& page : book.Pages) {
        for (const TBookFile* file : {&page.Pic, &page.Pic2, &page.Zoom, &page.Thumb}) {
            if (!file->IsEmpty()) {
                files.push_back(*file);
            }
        }
    }
    for (const TBookFile* file : {&book.Sound, &book.Music}) {
        if (!file->IsEmpty()) {
            files.push_back(*file);
        }
    }
    return files;
}

QByteArray SealedReference(const TBookFile& file) {
    // For the first page's picture this gives {"c":"p000-1","t":"image/jpeg"}: the piece to open
    // and the type of its bytes, which a sealed piece does not show from outside.
    return "{\"c\":" + JsonString(file.Piece) + ",\"t\":\"" + MimeOf(file.Path) + "\"}";
}

} // namespace

// The script's modules joined, and the style; a missing one stops the export.
static QByteArray AssetOrFail(const QString& name, const TFlipbookTexts& texts) {
    const QByteArray bytes = Asset(name);
    if (bytes.isEmpty()) {
        throw HtmlExportException(texts.Format(
            XLM_MSG("TFlipbookWriter", "MissingAsset", "The exporter lacks its file [%s]!"),
            {name}));
    }
    return bytes;
}

static QByteArray Script(const TFlipbookTexts& texts) {
    // The modules share one function scope, so they see each other's names but add none to the
    // page. The line break after each keeps a comment on its last line from swallowing the next
    // module.
    QByteArray script = "(function () {\n\"use strict\";\n";
    for (const char* module : kScriptModules) {
        script += AssetOrFail(QStringLiteral("js/") + QLatin1String(module), texts) + '\n';
    }
    return script + "})();\n";
}

void TFlipbookWriter::WriteFolder(const QString& folder, const TBook& book) {
    const QString base = folder + QLatin1Char('/');
    if (!TryWriteFile(base + QStringLiteral("flipbook.css"),
                      AssetOrFail(QStringLiteral("flipbook.css"), m_texts)) ||
        !TryWriteFile(base + QStringLiteral("flipbook.js"), Script(m_texts))) {
        Fail(CannotWrite(), base + QStringLiteral("flipbook.js"));
    }
    TPageFrame frame{Title(), m_texts.Tag(), static_cast<int>(book.Pages.size()),
                     m_options.Protect, false, "flipbook.css", "flipbook.js"};
    QByteArray data = "{\"text\":" + PageTextJson(m_texts);
    if (m_options.Protect) {
        // The head of the page can be read without the password, so it must not show the album's
        // title.
        frame.Title = m_texts.Text(XLM_MSG("TFlipbookPage", "ProtectedTitle", "A protected album"));
        // One seal for the whole book: the slow key derivation runs once, and the one salt written
        // into the page fits every piece.
        const TWebSeal seal(m_options.Password);
        QDir(folder).mkpath(QStringLiteral("data"));
        for (const TBookFile& file : FilesOf(book)) {
            // The name given to the seal is also the name of the file and the first argument of
            // the call written into it; the three must agree, or the piece cannot be opened.
            const QByteArray sealed = seal.Seal(ReadAll(base + file.Path), file.Piece);
            if (!TryWriteFile(base + QStringLiteral("data/") + file.Piece + QStringLiteral(".js"),
                              "folivoChunk(" + JsonString(file.Piece) + ",\"" +
                                  sealed.toBase64() + "\");\n")) {
                Fail(CannotWrite(), base + QStringLiteral("data/") + file.Piece);
            }
        }
        for (const QString& plain :
             {QStringLiteral("pages"), QStringLiteral("thumbs"), QStringLiteral("sounds")}) {
            // The plain files go only after all of them have been sealed; left in staging, they
            // would be published along with the book.
            RemoveTree(base + plain);
        }
        QByteArray inner;
        WriteBookJson(book, SealedReference, [&inner](const QByteArray& b) { inner += b; });
        data += ",\"sealed\":{\"salt\":\"" + seal.Salt().toBase64() +
                "\",\"iterations\":" + QByteArray::number(seal.Iterations()) + ",\"book\":\"" +
                seal.Seal(inner, QStringLiteral("book")).toBase64() + "\"}}";
    } else {
        data += ",\"book\":";
        WriteBookJson(
            book, [](const TBookFile& file) { return JsonString(file.Path); },
            [&data](const QByteArray& b) { data += b; });
        data += "}";
    }
    TFileSink sink(base + QStringLiteral("index.html"));
    // The JSON is complete by now, so the callback only passes it on. The sink goes by reference,
    // as it owns an open file and remembers the first failure.
    WritePage(frame, m_texts, [&] { sink(data); }, std::ref(sink));
    if (!sink.Commit()) {
        Fail(CannotWrite(), base + QStringLiteral("index.html"));
    }
    // With this file in place, StateOf knows the folder as a site and a later export may replace
    // it.
    if (!TryWriteFile(base + QLatin1String(kSiteMarker),
                      "A web page made by Folivo. Exporting an album to this folder again "
                      "replaces the folder and everything in it.\n")) {
        Fail(CannotWrite(), base + QLatin1String(kSiteMarker));
    }
}

void TFlipbookWriter::WriteSingleFile(const QString& folder, const TBook& book) {
    const QString base = folder + QLatin1Char('/');
    QByteArray script = Script(m_texts);
    // Nothing in the script may end its element early.
    script.replace("</", "<\\/");
    TPageFrame frame{Title(), m_texts.Tag(), static_cast<int>(book.Pages.size()),
                     m_options.Protect, true,
                     AssetOrFail(QStringLiteral("flipbook.css"), m_texts), script};
    const QString output = base + QStringLiteral("book.html");
    TFileSink sink(output);
    std::function<void()> data;
    // Lives outside the if block, because the callback holds it by reference and runs only later,
    // inside WritePage.
    std::unique_ptr<TWebSeal> seal;
    if (m_options.Protect) {
        frame.Title = m_texts.Text(XLM_MSG("TFlipbookPage", "ProtectedTitle", "A protected album"));
        seal = std::make_unique<TWebSeal>(m_options.Password);
        // Sealed pieces go to the sink one at a time, so the encoded book as a whole is never held
        // in memory.
        data = [&] {
            QByteArray inner;
            WriteBookJson(book, SealedReference, [&inner](const QByteArray& b) { inner += b; });
            sink("{\"text\":" + PageTextJson(m_texts) + ",\"sealed\":{\"salt\":\"" +
                 seal->Salt().toBase64() + "\",\"iterations\":" +
                 QByteArray::number(seal->Iterations()) + ",\"book\":\"" +
                 seal->Seal(inner, QStringLiteral("book")).toBase64() + "\"},\"chunks\":{");
            bool first = true;
            for (const TBookFile& file : FilesOf(book)) {
                sink((first ? "" : ",\n") + JsonString(file.Piece) + ":\"" +
                     seal->Seal(ReadAll(base + file.Path), file.Piece).toBase64() + '"');
                first = false;
            }
            sink("}}");
        };
    } else {
        data = [&] {
            sink("{\"text\":" + PageTextJson(m_texts) + ",\"book\":");
            WriteBookJson(
                book,
                [&base](const TBookFile& file) {
                    // The picture or sound itself is put into the JSON as a data address, in the
                    // place where the folder form has a path.
                    return "\"data:" + MimeOf(file.Path) + ";base64," +
                           ReadAll(base + file.Path).toBase64() + '"';
                },
                std::ref(sink));
            sink("}");
        };
    }
    WritePage(frame, m_texts, data, std::ref(sink));
    if (!sink.Commit()) {
        Fail(CannotWrite(), output);
    }
}

void TFlipbookWriter::PublishFile(const QString& file, const QString& target) {
    // Looked at again: only a new name or a book this exporter wrote is ever replaced.
    const QFileInfo info(target);
    if ((info.exists() || info.isSymLink()) && !IsBookFile(target)) {
        Fail(XLM_MSG("TFlipbookWriter", "NotABookFile",
                     "[%s] is not a web page made by Folivo: choose another name!"),
             target);
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                    QFile::ReadOther);
    // On POSIX systems this replaces an existing target in one step, so there is no moment without
    // a book; QFile::rename would refuse a name that is taken.
    if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) !=
        0) {
        Fail(CannotWrite(), target);
    }
}

void TFlipbookWriter::Publish(const QString& staging, const QString& target) {
    // Looked at again: the folder may have changed while the pages were made, and only a
    // site or an empty folder is ever taken away.
    const auto cannotReplace = [this, &target] {
        Fail(XLM_MSG("TFlipbookWriter", "CannotReplace", "Can not replace the folder [%s]!"),
             target);
    };
    QString old;
    const TFolderState state = StateOf(target);
    // rmdir removes only an empty folder, so a file that turned up there in the meantime makes it
    // fail instead of being lost.
    if (state == TFolderState::Empty && !QDir().rmdir(target)) {
        cannotReplace();
    }
    if (state != TFolderState::Missing && state != TFolderState::Empty &&
        state != TFolderState::Site) {
        cannotReplace();
    }
    if (state == TFolderState::Site) {
        // The earlier folder steps aside under a fresh name and goes only once the new
        // site is in place.
        QTemporaryDir aside(target + QStringLiteral("-old-XXXXXX"));
        // The temporary folder serves only to find an unused name; it is removed at once so that
        // the old site can be renamed to that name.
        if (!aside.isValid() || !QDir().rmdir(aside.path())) {
            cannotReplace();
        }
        // Must be switched off before the block ends: the destructor would otherwise delete the
        // old site, which has that path by then, before the new one is in place.
        aside.setAutoRemove(false);
        old = aside.path();
        if (!QDir().rename(target, old)) {
            cannotReplace();
        }
    }
    if (!QDir().rename(staging, target)) {
        if (!old.isEmpty()) {
            // The new site could not be moved in, so the earlier one gets its name back before the
            // error is reported.
            QDir().rename(old, target);
        }
        cannotReplace();
    }
    if (!old.isEmpty()) {
        RemoveTree(old);
    }
}

} // namespace folivo::flipbook
