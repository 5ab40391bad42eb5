/*
 * Turns an album into one executable: the player template, the album database and a trailer made
 * from the database's size, in that order. ExportTo reads the template, has BuildDatabase make the
 * database in memory, seals it when the album has a key and moves the finished file into place.
 * BuildDatabase creates the tables, lets the album save itself into them and then adds the
 * pictures. For these, CollectJobs lists the IMAGE rows to make, and StoreImages encodes and
 * writes them chunk by chunk. The jobs are the shared state: worker threads encode them, the
 * calling thread writes them.
 */
#include "export/exe_exporter.h"
#include "album/sealed_file.h"

#include "album/album_file.h"
#include "album/album_manager.h"
#include "album/exe_format.h"
#include "album/image_rd_item.h"
#include "album/path_macro.h"
#include "album/picture_key.h"
#include "album/rd_page.h"
#include "album/regular_file.h"
#include "lang/xlm_document.h"
#include "lang/xlm_object.h"
#include "leafdb/file_object.h"
#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"
#include "leafdb/memory_registry.h"
#include "resources/image_error.h"
#include "resources/image_loader.h"
#include "resources/jpeg_codec.h"
#include "resources/mask_manager.h"
#include "resources/parallel_for.h"
#include "resources/smooth_scale.h"
#include "resources/sound_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace folivo::exporting {

using folivo::leafdb::TFieldType;
using folivo::leafdb::TLeafFieldDef;

// One row of IMAGE to make. Pictures are made by the workers, everything else is ready.
struct TImageJob {
    // A Bytes job carries a finished Value and the encoder passes over it; a Picture job gets its
    // Value from MakePicture.
    enum class Kind { Picture, Bytes };
    Kind What = Kind::Picture;
    QString Key;
    QString File;      // Picture: the file to read when Source is null
    QImage Source;     // Picture: an already decoded picture (theme pictures, non-JPEG files)
    QSize Box{-1, -1}; // Picture: the box to fit into; -1 x -1 keeps the full size
    // A failed read, decode or encode also leaves this empty, so one bad picture costs its own row
    // and not the export.
    QByteArray Value;  // the row's VALUE; empty: no row (the picture could not be made)
    int Page = 0;      // the page that asked for it, for the progress text
};

// The rows to make, each name once (ignoring case), in the order the album asks for them.
class TImageJobList {
public:
    bool Has(const QString& key) const { return m_keys.contains(key.toCaseFolded()); }
    // The returned pointer is good only until the next Add, since growing the vector may move its
    // elements. It is null for an empty, overlong or repeated name, so callers must test it. For a
    // repeated name the first job stands, with its own box and page.
    TImageJob* Add(const QString& key) {
        // The limit counts UTF-8 bytes, not characters: a name of 100 letters "é" needs 200.
        if (key.isEmpty() || key.toUtf8().size() > album::kImageNameSize || Has(key)) {
            return nullptr; // a name the field cannot hold could never be found again
        }
        m_keys.insert(key.toCaseFolded());
        Jobs.emplace_back();
        Jobs.back().Key = key;
        return &Jobs.back();
    }
    // The encoder and the writer change the jobs in place, but new ones must come through Add, or
    // m_keys does not know their names.
    std::vector<TImageJob> Jobs;

private:
    QSet<QString> m_keys;
};

namespace {

// Compared with the template's size before reading, because the template is held whole in memory;
// the limit is 1,073,741,824 bytes.
constexpr qint64 kMaxTemplateBytes = qint64(1) << 30;

bool FileExists(const QString& fileName) {
    return album::IsRegularFile(fileName);
}

// Fits, encodes. Runs on any thread; never throws (a failure leaves the row out).
void MakePicture(TImageJob& job, int quality) {
    // A worker touches only the job it was given, so no lock is needed. Whatever goes wrong ends
    // as an empty Value, because the caller has no other sign of failure to look at.
    try {
        QImage picture = job.Source;
        if (picture.isNull()) {
            const std::optional<QByteArray> read =
                album::ReadRegularFile(job.File, folivo::resources::kMaxPictureFileBytes);
            if (!read) {
                return;
            }
            const QByteArray& bytes = *read;
            // The size comes first, so that the decoder knows how little detail is needed. A 4000
            // x 3000 file bound for a 467 x 594 box has the target 467 x 350; a one-eighth decode,
            // 500 x 375, still covers it, and SmoothScale does the rest.
            const QSize full = folivo::resources::ReadJpegSize(bytes, job.File);
            const QSize target = FitIntoBox(full, job.Box);
            // The smallest DCT scale that still covers the stored size.
            picture = folivo::resources::DecodeJpeg(bytes, target.width(), target.height(), nullptr,
                                                    job.File);
            if (picture.size() != target) {
                picture = folivo::resources::SmoothScale(picture, target);
            }
        } else {
            const QSize target = FitIntoBox(picture.size(), job.Box);
            if (picture.size() != target) {
                picture = folivo::resources::SmoothScale(picture, target);
            }
        }
        job.Value = folivo::resources::EncodeJpeg(picture, quality);
    } catch (...) {
        job.Value.clear();
    }
    // Lets go of the decoded pixels once they are encoded: 4000 x 3000 pixels at 4 bytes each take
    // 48 million bytes.
    job.Source = QImage();
}

// Goes by the first four bytes and not by the extension, so a misnamed file still takes the right
// path. A file that cannot be opened counts as not JPEG.
bool LooksLikeJpegFile(const QString& fileName) {
    const std::unique_ptr<QFile> file = album::OpenRegularFile(fileName);
    return file && folivo::resources::LooksLikeJpeg(file->read(4));
}

// The mask's row, its bitmap file made from the mask source now; a mask that cannot be
// loaded leaves no row (the player shows the picture unmasked).
void AddMaskJob(TImageJobList& list, const QString& mask, int page) {
    // Null when the mask is already listed, so a mask shared by many items is loaded once.
    TImageJob* job = list.Add(album::MaskRow(mask));
    if (job != nullptr) {
        job->Page = page;
    }
    folivo::resources::TCustomMaskManager* masks = folivo::resources::MaskSource();
    if (job == nullptr || masks == nullptr) {
        return;
    }
    // Marked as Bytes so that the encoder leaves it alone: the mask is stored as an exact bitmap,
    // without the losses of JPEG.
    job->What = TImageJob::Kind::Bytes;
    try {
        QImage bitmap;
        masks->LoadMask(mask, bitmap);
        QBuffer buffer(&job->Value);
        buffer.open(QIODevice::WriteOnly);
        // A save that fails halfway can leave part of a bitmap in the buffer; clearing it turns
        // that into a missing row.
        if (!bitmap.save(&buffer, "BMP")) {
            job->Value.clear();
        }
    } catch (...) {
        job->Value.clear();
    }
}

class TImageWriter {
public:
    // Looks the two fields up once, so that Write need not search for them by name for each row.
    explicit TImageWriter(folivo::leafdb::TLeafDatabase& database) {
        album::OpenTableOf(m_cursor, database, album::kImageTable);
        m_name = &m_cursor.FieldByName(album::kImageNameField);
        m_value = &m_cursor.FieldByName(album::kImageValueField);
    }
    // Writes the rows of jobs [start, end) that have a value, and lets go of the values.
    void Write(std::vector<TImageJob>& jobs, std::size_t start, std::size_t end) {
        for (std::size_t j = start; j < end; ++j) {
            TImageJob& job = jobs[j];
            if (!job.Value.isEmpty()) {
                m_cursor.Append();
                m_name->SetAsString(job.Key.toStdString());
                m_value->SetAsBytes(std::vector<uint8_t>(job.Value.begin(), job.Value.end()));
                m_cursor.Post();
            }
            job.Value = QByteArray(); // keep only what is not yet written
        }
    }
    void Close() { m_cursor.Close(); }

private:
    folivo::leafdb::TLeafTable m_cursor;
    folivo::leafdb::TLeafField* m_name;
    folivo::leafdb::TLeafField* m_value;
};

TLeafFieldDef Field(const char* name, TFieldType type, int size = 0) {
    TLeafFieldDef def;
    folivo::leafdb::MakeFieldItem(name, type, size, def);
    return def;
}

} // namespace

// Level 0 and unknown levels share the default box. At level 0 it bounds only the theme pictures,
// because CollectPageJobs keeps page and item pictures at full size.
QSize PageBoxFor(int optimizeLevel) {
    switch (optimizeLevel) {
    case 1:
        return {300, 382};
    case 2:
        return {380, 483};
    case 3:
        return {492, 626};
    default:
        return {467, 594};
    }
}

QSize FitIntoBox(QSize picture, QSize box) {
    // A picture that already fits on both sides is returned as it is, so nothing is ever enlarged
    // here.
    if (box == QSize(-1, -1) ||
        (picture.width() <= box.width() && picture.height() <= box.height())) {
        return picture;
    }
    // A box of no size (an item squeezed to nothing) still stores a one-pixel picture.
    const int bw = std::max(1, box.width());
    const int bh = std::max(1, box.height());
    // The larger ratio marks the side that limits the fit. For 4000 x 3000 in 467 x 594 the ratios
    // are 8.57 and 5.05, so the width becomes 467 and the height 467 * 3000 / 4000 = 350, rounded
    // down. For 3000 x 4000 they are 6.42 and 6.73, so the height becomes 594 and the width 445.
    const double rw = double(picture.width()) / bw;
    const double rh = double(picture.height()) / bh;
    QSize size;
    if (rw > rh) {
        size = QSize(bw, int(qint64(bw) * picture.height() / picture.width()));
    } else {
        size = QSize(int(qint64(bh) * picture.width() / picture.height()), bh);
    }
    // Rounding down can reach zero: 2000 x 10 in a box of 100 x 100 gives the height 100 * 10 /
    // 2000 = 0, which becomes 1.
    return size.expandedTo(QSize(1, 1));
}

TExeExporter::TExeExporter(album::TAlbumManager& manager, const QString& albumFileName)
    : m_manager(manager), m_templateFile(album::AppHome() + QStringLiteral("FVPlayer.tpl")),
      m_xlm(std::make_unique<folivo::lang::TxlmObject>(this, QStringLiteral("TExeExporter"))),
      m_defaultOutputName(DefaultOutputNameFor(albumFileName)) {}

QString DefaultOutputNameFor(const QString& albumFileName) {
    // An untitled album has no folder yet: the user's home, never the working folder.
    const QFileInfo album(QDir::home(),
                          albumFileName.isEmpty() ? QStringLiteral("album") : albumFileName);
    // Drops only the last extension, so "trip.v2.alb" gives "trip.v2". A name such as ".album" has
    // nothing before its last dot and is used whole.
    const QString base =
        album.completeBaseName().isEmpty() ? album.fileName() : album.completeBaseName();
    QString name = album.absoluteDir().filePath(base);
    // An untitled album is called "album" above, which has no extension, so its output is
    // "album.run"; in the same way "trip" gives "trip.run".
    if (QFileInfo(name).absoluteFilePath() == album.absoluteFilePath()) {
        name += QStringLiteral(".run"); // an album without extension: never itself
    }
    return name;
}

TExeExporter::~TExeExporter() = default;

// Keeps the text as well as passing it on, so nothing is lost without a callback. BuildDatabase
// empties the list when it starts, so it covers one run.
void TExeExporter::Warn(const QString& text) {
    m_warnings << text;
    if (OnWarning) {
        OnWarning(text);
    }
}

void TExeExporter::SetProgress(const lang::TxlmMessageId& message, int percent) {
    if (m_progress != nullptr) {
        m_progress->SetProgress(m_xlm->GetMessage(message), percent);
    }
    // Runs without a progress window too, so the caller gets its turn between the steps either
    // way.
    if (ProcessMessages) {
        ProcessMessages();
    }
}

QByteArray TExeExporter::BuildDatabase(const ExportOptions& options) {
    m_warnings.clear();
    folivo::leafdb::TMemoryStream stream;
    {
        // The name is made from the stream that holds the database, so the stream is declared
        // outside this block and outlives the database.
        const std::string name = folivo::leafdb::MemoryDatabaseName(stream);
        folivo::leafdb::TLeafDatabase database;
        database.SetMediumType(folivo::leafdb::TLeafDBMediumType::mtMemory);
        database.SetDatabaseName(name);
        database.SetKeepConnection(true);
        if (!database.CreateDatabase(name, album::AlbumCreateOptions())) {
            throw ExeExportException(m_xlm->GetMessage(XLM_MSG(
                "TExeExporter", "CannotCreateDatabase", "Cannot create the album database")));
        }
        CreateTables(database, options);
        if (m_progress != nullptr) {
            m_progress->ShowProgress();
        }
        // Hides the progress window however this block is left, by an exception too.
        struct THide {
            album::IProgressWindow* progress;
            ~THide() {
                if (progress != nullptr) {
                    progress->HideProgress();
                }
            }
        } hide{m_progress};
        // Properties (PAGECOUNT included), pages and items.
        m_manager.SaveToDatabase(database);
        // Comes after the save, which writes the properties, so that the empty password is the one
        // that stays in INFO.
        if (m_manager.Properties().SealKey() != nullptr) {
            // The whole database is sealed under the album's key (Export): the program asks
            // for that password once, so the digest inside would only ask it a second time.
            folivo::leafdb::TLeafTable info;
            album::OpenTableOf(info, database, album::kInfoTable);
            album::TInfoRows(info).Write(QStringLiteral("PASSWORD"), QString());
            info.Close();
        }
        if (m_progress != nullptr) {
            m_progress->ShowProgress(); // the album's save hid it
        }
        TImageJobList list = CollectJobs(options);
        // A quality outside 0 to 100 is pulled to the nearer end, so 130 encodes as 100.
        StoreImages(database, list, std::clamp(options.ImageQuality, 0, 100));
        // The database is closed and its block left before the stream's bytes are copied, so that
        // the copy has everything written to it.
        database.Close();
    }
    const std::vector<uint8_t>& bytes = stream.Bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

void TExeExporter::CreateTables(leafdb::TLeafDatabase& database, const ExportOptions& options) {
    album::CreateAlbumTables(database);
    database.CreateTable(album::kImageTable, {Field(album::kImageNameField, TFieldType::ftString,
                                                    album::kImageNameSize),
                                              Field(album::kImageValueField, TFieldType::ftBlob)});
    // The player's settings come first in INFO.
    folivo::leafdb::TLeafTable info;
    album::OpenTableOf(info, database, album::kInfoTable);
    album::TInfoRows rows(info);
    rows.Write(QStringLiteral("FULLSCREEN"), album::InfoBooleanText(options.FullScreen));
    rows.Write(QStringLiteral("AUTOFLIPWHENSTART"),
               album::InfoBooleanText(options.AutoFlipWhenStart));
    rows.Write(QStringLiteral("AUTOFLIPDELAY"), QString::number(options.AutoFlipDelay));
    info.Close();
}

// The order of collecting is the order of writing, and when two collectors ask for the same name
// the earlier one keeps it.
TImageJobList TExeExporter::CollectJobs(const ExportOptions& options) {
    TImageJobList list;
    SetProgress(XLM_MSG("TExeExporter", "ExportingThemes", "Exporting themes..."), 0);
    CollectThemeJobs(list, PageBoxFor(options.OptimizeLevel));
    SetProgress(XLM_MSG("TExeExporter", "ExportingFlipSound", "Exporting flip sound..."), 0);
    SetProgress(XLM_MSG("TExeExporter", "ExportingMusic", "Exporting background music..."), 0);
    CollectSoundJobs(list);
    CollectLanguageJobs(list);
    SetProgress(XLM_MSG("TExeExporter", "ExportingBackground", "Exporting background image..."), 0);
    CollectPageJobs(list, options);
    return list;
}

void TExeExporter::CollectThemeJobs(TImageJobList& list, QSize pageBox) {
    const album::ITheme* theme = m_manager.Theme();
    if (theme == nullptr) {
        return;
    }
    // One index serves as both the page kind asked of the theme and the position of its row name,
    // so the table and TPageKind must stay in step.
    for (int kind = 0; kind < int(album::kThemePictureRows.size()); ++kind) {
        const QImage picture = theme->Picture(static_cast<album::TPageKind>(kind));
        if (picture.isNull()) {
            continue;
        }
        if (TImageJob* job = list.Add(QString::fromLatin1(album::kThemePictureRows[kind]))) {
            job->Source = picture;
            job->Box = pageBox;
        }
    }
}

void TExeExporter::CollectLanguageJobs(TImageJobList& list) {
    // The player reads no files beside itself: its translations travel in the album. Only
    // files that read as language files go along.
    const QDir folder(album::AppHome() + QStringLiteral("lang"));
    const QStringList names =
        folder.entryList({QLatin1StringView(album::kPlayerLanguageName) + QStringLiteral(".*")},
                         QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        // The size is tested before the file is opened, so an oversized one is not read into
        // memory.
        if (file.size() > lang::TxlmDocument::kMaxFileSize || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const auto document = lang::TxlmDocument::Parse(bytes);
        // Parsing alone does not make it a language file: the root element must be XLMPack too.
        // What is stored is the file's own bytes, not the parsed document written out again.
        if (!document || document->Root().Name != QLatin1String("XLMPack"))
            continue;
        if (TImageJob* job = list.Add(album::LanguageRow(name))) {
            job->What = TImageJob::Kind::Bytes;
            job->Value = bytes;
        }
    }
}

void TExeExporter::CollectSoundJobs(TImageJobList& list) {
    const album::TCustomAlbumProperties& properties = m_manager.Properties();
    const std::pair<const char*, QString> sounds[] = {{album::kFlipSoundRow, properties.FlipSound},
                                                      {album::kBgndMusicRow, properties.BgndMusic}};
    for (const auto& [key, file] : sounds) {
        // A missing file is passed over in silence; only one that exists but does not read as a
        // sound earns a warning.
        if (!FileExists(file)) {
            continue;
        }
        // Only a real sound file travels: an album names any file it likes here, and the
        // program made from it is handed to others.
        const QByteArray bytes =
            resources::ReadSoundFile(file, resources::kMaxSoundFileBytes, nullptr);
        if (bytes.isEmpty()) {
            Warn(resources::SoundLeftOutWarning(file));
            continue;
        }
        if (TImageJob* job = list.Add(QString::fromLatin1(key))) {
            job->What = TImageJob::Kind::Bytes;
            job->Value = bytes;
        }
    }
}

void TExeExporter::CollectPageJobs(TImageJobList& list, const ExportOptions& options) {
    const QSize pageBox = PageBoxFor(options.OptimizeLevel);
    // At level 0 page and item pictures get the box -1 x -1, which FitIntoBox takes as "leave the
    // size alone".
    const bool fit = options.OptimizeLevel != 0;
    // The key is made from the file name, so a file used on several pages gives one job, with the
    // box and page of its first use.
    auto addPicture = [&](const QString& file, QSize box, int page) {
        if (!FileExists(file)) {
            return;
        }
        if (TImageJob* job = list.Add(album::PictureKey(file))) {
            job->File = file;
            job->Box = box;
            job->Page = page;
        }
    };
    // Kept at full size whatever the level, unlike the backgrounds of the single pages.
    addPicture(m_manager.Properties().BgndImage(), QSize(-1, -1), 0);
    const int pageCount = m_manager.PageCount();
    for (int i = 0; i < pageCount; ++i) {
        album::TRdPage* page = m_manager.Pages(i);
        addPicture(page->Background, fit ? pageBox : QSize(-1, -1), i);
        for (int k = 0; k < page->ItemCount(); ++k) {
            const auto* image = dynamic_cast<const album::TImageRdItem*>(page->Items(k));
            if (image == nullptr) {
                continue;
            }
            // Item sizes count in ten-thousandths of the page. In the 467 x 594 box, Width 5000
            // and Height 2500 give 467 * 5000 / 10000 = 233 and 594 * 2500 / 10000 = 148, rounded
            // down. The products are taken in 64 bits so that a large size does not overflow
            // before the division.
            const QSize box(int(qint64(pageBox.width()) * image->Width / 10000),
                            int(qint64(pageBox.height()) * image->Height / 10000));
            addPicture(image->FileName(), fit ? box : QSize(-1, -1), i);
            if (!image->Mask.isEmpty()) {
                AddMaskJob(list, image->Mask, i);
            }
        }
    }
}

void TExeExporter::StoreImages(leafdb::TLeafDatabase& database, TImageJobList& list, int quality) {
    // A few pictures at a time, so that only those are held encoded before they are written.
    const std::size_t chunk = std::size_t(resources::ThreadCountFor(m_threadCount)) * 2;
    const int pageCount = m_manager.PageCount();
    folivo::leafdb::TLeafBatch batch(database);
    TImageWriter writer(database);
    folivo::resources::TImageLoader loader;
    // With four threads a chunk is eight jobs, so twenty jobs run as 0 to 7, 8 to 15 and 16 to 19.
    // Each chunk is written and its values released before the next one is encoded.
    for (std::size_t start = 0; start < list.Jobs.size(); start += chunk) {
        const std::size_t end = std::min(list.Jobs.size(), start + chunk);
        if (m_progress != nullptr) {
            // The chunk's first job stands for the whole chunk: page 3 of 12 shows 3 * 100 / 12 =
            // 25 per cent. The test on pageCount keeps an album without pages from dividing by
            // zero.
            const int page = list.Jobs[start].Page;
            m_progress->SetProgress(
                m_xlm->FormatMessage(
                    XLM_MSG("TExeExporter", "ExportingPage", "Exporting page %d ..."), {page}),
                pageCount > 0 ? page * 100 / pageCount : 0);
        }
        if (ProcessMessages) {
            ProcessMessages();
        }
        EncodePictures(list, start, end, quality, loader);
        writer.Write(list.Jobs, start, end);
    }
    // The table is closed before the batch is committed; keep this order.
    writer.Close();
    batch.Commit();
}

void TExeExporter::EncodePictures(TImageJobList& list, std::size_t start, std::size_t end,
                                  int quality, resources::TImageLoader& loader) {
    // Files that are not JPEG go through the image source here, on this thread.
    std::vector<std::size_t> work;
    for (std::size_t j = start; j < end; ++j) {
        TImageJob& job = list.Jobs[j];
        if (job.What != TImageJob::Kind::Picture) {
            continue;
        }
        // Theme pictures already have their Source, and JPEG files are left for the workers to
        // decode. The rest are decoded here one after another, since they share a single loader.
        if (job.Source.isNull() && !LooksLikeJpegFile(job.File)) {
            try {
                loader.LoadFromFile(job.File, job.Source);
            } catch (...) {
                continue; // undecodable: no row
            }
            if (job.Source.isNull()) {
                continue;
            }
        }
        // Packs the jobs to encode without gaps, because ParallelFor counts from 0. If jobs 8 to
        // 11 have a sound at 9, work is {8, 10, 11}, and w = 1 means job 10.
        work.push_back(j);
    }
    // StoreImages writes the values straight after this, so the call may return only when its
    // workers are done.
    resources::ParallelFor(work.size(), m_threadCount,
                           [&](std::size_t w) { MakePicture(list.Jobs[work[w]], quality); });
}

QString TemplateFileFor(TExeRuntime runtime) {
    return album::AppHome() + (runtime == TExeRuntime::erPortable
                                   ? QStringLiteral("FVPlayer-portable.tpl")
                                   : QStringLiteral("FVPlayer.tpl"));
}

// The extra bytes of the portable template: 30 MB against 12 MB gives 18 MB. The result -1 means
// that a template is missing, and a smaller portable template counts as 0 so that it is not taken
// for that.
qint64 PortableRuntimeCost() {
    const QFileInfo portable(TemplateFileFor(TExeRuntime::erPortable));
    const QFileInfo system(TemplateFileFor(TExeRuntime::erSystem));
    if (!portable.isFile() || !system.isFile())
        return -1;
    return std::max<qint64>(0, portable.size() - system.size());
}

// Ignores case but nothing else: "Portable" is accepted, "portable" with a space after it is not.
// Any other name gives nullopt, which leaves the choice of an error or a default to the caller.
std::optional<TExeRuntime> ParseExeRuntime(const QString& name) {
    if (name.compare(QLatin1String("portable"), Qt::CaseInsensitive) == 0)
        return TExeRuntime::erPortable;
    if (name.compare(QLatin1String("system"), Qt::CaseInsensitive) == 0)
        return TExeRuntime::erSystem;
    return std::nullopt;
}

void TExeExporter::ExportTo(const QString& fileName, const ExportOptions& options) {
    // The template first: without it there is nothing to build.
    QFile tpl(m_templateFile);
    if (!tpl.open(QIODevice::ReadOnly)) {
        throw ExeExportException(m_xlm->FormatMessage(
            XLM_MSG("TExeExporter", "CannotOpenFile", "Cannot open file \"%s\". %s"),
            {m_templateFile, tpl.errorString()}));
    }
    const auto unreadable = [this] {
        return ExeExportException(m_xlm->FormatMessage(
            XLM_MSG("TExeExporter", "CannotReadFile", "Cannot read file \"%s\"."),
            {m_templateFile}));
    };
    if (tpl.size() > kMaxTemplateBytes) {
        throw unreadable();
    }
    const QByteArray player = tpl.readAll();
    tpl.close();
    // readAll returns an empty array after a read error as well as for an empty file, so both end
    // here.
    if (player.isEmpty()) {
        throw unreadable();
    }

    QByteArray database = BuildDatabase(options);
    // Sealing replaces the contents of database, so the trailer made further down gets the sealed
    // length, the one that is really in the file.
    if (const album::TSealKey* key = m_manager.Properties().SealKey()) {
        // A protected album travels encrypted: the program asks for its password.
        const std::vector<uint8_t> sealed = album::SealBytes(
            std::vector<uint8_t>(database.begin(), database.end()), *key);
        database = QByteArray(reinterpret_cast<const char*>(sealed.data()), qsizetype(sealed.size()));
    }
    SetProgress(XLM_MSG("TExeExporter", "CreatingExecutable", "Creating executable file..."), 100);

    // Written beside the target under a unique name, flushed, made executable and renamed
    // over the target in one step: the target is either the old file or the whole new one.
    const QFileInfo target(QFileInfo(fileName).absoluteFilePath());
    // The folder has to be the target's own, because a rename replaces a file in one step only
    // within one file system. When an error below throws, temp's destructor deletes the unfinished
    // file.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    const lang::TxlmMessageId& cannotCreate =
        XLM_MSG("TExeExporter", "CannotCreateFile", "Cannot create file \"%s\". %s");
    const lang::TxlmMessageId& cannotWrite =
        XLM_MSG("TExeExporter", "CannotWriteFile", "Cannot write file \"%s\". %s");
    if (!temp.open()) {
        throw ExeExportException(
            m_xlm->FormatMessage(cannotCreate, {fileName, temp.errorString()}));
    }
    const QByteArray trailer = album::EncodeAlbumTrailer(database.size());
    // flush hands Qt's buffer to the system and fsync sends it on to the disk, in that order and
    // before the rename, so that the target's name is not given to contents still in memory. A
    // short write counts as a failure.
    if (temp.write(player) != player.size() || temp.write(database) != database.size() ||
        temp.write(trailer) != trailer.size() || !temp.flush() || ::fsync(temp.handle()) != 0) {
        throw ExeExportException(m_xlm->FormatMessage(cannotWrite, {fileName, temp.errorString()}));
    }
    // QTemporaryFile creates files that only their owner can read and write. These rights, 0755 in
    // octal, let others run the program too, and they are set before the file takes its final
    // name.
    const QFileDevice::Permissions exec = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther;
    if (!temp.setPermissions(exec)) {
        throw ExeExportException(m_xlm->FormatMessage(cannotWrite, {fileName, temp.errorString()}));
    }
    const QByteArray from = QFile::encodeName(temp.fileName());
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    // QFile::rename refuses to replace an existing file, so the system's own rename is called
    // here.
    if (std::rename(from.constData(), to.constData()) != 0) {
        throw ExeExportException(m_xlm->FormatMessage(
            cannotCreate, {fileName, QString::fromLocal8Bit(strerror(errno))}));
    }
    temp.setAutoRemove(false); // it is the target now
}

} // namespace folivo::exporting
