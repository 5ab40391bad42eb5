/*
 * Lists the file paths held by an album's properties, pages and items, keeps those that neither an
 * open pack nor the disk can supply, and writes replacement paths back. FindMissingFiles filters
 * what AlbumFileReferences collects, the distinct names of that list go to SearchFolder, and
 * Relink joins the found paths to the list again by file name. A reference carries page and item
 * indexes, not pointers, so pages and items must keep their places between listing and relinking.
 * Each folder search keeps its state in its own TFolderSearch object.
 */
#include "album/missing_files.h"

#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/media_rd_item.h"
#include "album/path_macro.h"
#include "album/album_pack.h"
#include "lang/xlm_system.h"

#include <QDir>
#include <QFileInfo>
#include <deque>
#include <set>

namespace folivo::album {

// Cuts at "\" as well as "/", so a path written on Windows still yields a bare name to search for.
QString TMissingFile::FileName() const {
    return ExtractFileName(Path);
}

bool TFileReference::IsPicture() const {
    return Kind == TReferenceKind::rkImage || Kind == TReferenceKind::rkPageBackground ||
           Kind == TReferenceKind::rkAlbumBackground;
}

namespace {

// Drops empty paths and those that start with the program's folder, so callers pass their fields
// unchecked. AppHome ends with "/", so with the program in /opt/app/ a file in /opt/app2/ is still
// listed.
void Add(std::vector<TFileReference>& list, TReferenceKind kind, const QString& path,
         int page = -1, int item = -1) {
    if (!path.isEmpty() && !path.startsWith(AppHome())) {
        list.push_back(TFileReference{kind, path, page, item});
    }
}

// One picture item can give two references with the same indexes; only Kind tells them apart, and
// PointReference relies on it. Items of other classes add nothing.
void AddItem(std::vector<TFileReference>& list, const TRdItem* item, int page, int index) {
    if (const auto* image = dynamic_cast<const TImageRdItem*>(item)) {
        Add(list, TReferenceKind::rkImage, image->FileName(), page, index);
        // A mask is usually a name of the mask source; only a path names a file.
        if (QDir::isAbsolutePath(image->Mask)) {
            Add(list, TReferenceKind::rkMask, image->Mask, page, index);
        }
    } else if (const auto* media = dynamic_cast<const TMediaRdItem*>(item)) {
        Add(list, TReferenceKind::rkMedia, media->FileName(), page, index);
    }
}

// A path the open pack contains counts as present without a look at the disk. QFileInfo follows
// symbolic links, so a link whose target is gone is missing.
bool IsMissing(const QString& path) {
    if (const std::shared_ptr<const TAlbumPack> pack = OpenPack(); pack && pack->Contains(path)) {
        return false;
    }
    const QFileInfo info(path);
    return !info.isFile() || !info.isReadable();
}

} // namespace

std::vector<TFileReference> AlbumFileReferences(const TAlbumManager& album) {
    std::vector<TFileReference> list;
    const TCustomAlbumProperties& p = album.Properties();
    Add(list, TReferenceKind::rkAlbumBackground, p.BgndImage());
    Add(list, TReferenceKind::rkFlipSound, p.FlipSound);
    Add(list, TReferenceKind::rkBgndMusic, p.BgndMusic);
    for (int i = 0; i < album.PageCount(); ++i) {
        const TRdPage* page = album.Pages(i);
        Add(list, TReferenceKind::rkPageBackground, page->Background, i);
        for (int j = 0; j < page->ItemCount(); ++j) {
            AddItem(list, page->Items(j), i, j);
        }
    }
    return list;
}

std::vector<TMissingFile> FindMissingFiles(const TAlbumManager& album) {
    std::vector<TMissingFile> list = AlbumFileReferences(album);
    std::erase_if(list, [](const TFileReference& ref) { return !IsMissing(ref.Path); });
    return list;
}

QString PlaceName(const TAlbumManager& album, int pageIndex) {
    using lang::XlmMessage;
    if (pageIndex < 0 || pageIndex >= album.PageCount()) {
        return XlmMessage(XLM_MSG("TMissingFiles", "Album", "Album"));
    }
    const TRdPage* page = album.Pages(pageIndex);
    if (page->Kind == TPageKind::pkFrontCover || page->Kind == TPageKind::pkBackCover) {
        // A name of blanks only counts as none, but a name that passes is returned untrimmed.
        if (!page->Name.trimmed().isEmpty()) {
            return page->Name;
        }
        return page->Kind == TPageKind::pkFrontCover
                   ? XlmMessage(XLM_MSG("TMissingFiles", "FrontCover", "Front Cover"))
                   : XlmMessage(XLM_MSG("TMissingFiles", "BackCover", "Back Cover"));
    }
    // The index is shown without adding one: behind a front cover at index 0, the page at index 1
    // is "Page 1".
    return lang::XlmFormat(XLM_MSG("TMissingFiles", "PageNo", "Page %d"), {pageIndex});
}

namespace {

// The breadth-first walk of SearchFolder.
class TFolderSearch {
public:
    // The folded map is a multimap because "A.jpg" and "a.jpg" can both be wanted and share one
    // key.
    TFolderSearch(const QStringList& names, const TSearchLimits& limits) : m_limits(limits) {
        for (const QString& name : names) {
            m_exact.insert(name);
            m_folded.emplace(name.toCaseFolded(), name);
        }
    }

    // Takes folders from the front of a queue and adds their subfolders at the back, so a whole
    // depth is finished before the next begins. Call it once per object: it moves the result out
    // and leaves the counter and visited set filled.
    TSearchResult Run(const QString& folder) {
        std::deque<std::pair<QString, int>> queue{{folder, 0}};
        m_visited.insert(QFileInfo(folder).canonicalFilePath());
        while (!queue.empty() && !m_result.Truncated && !AllExact()) {
            auto [dir, depth] = queue.front();
            queue.pop_front();
            for (const QString& sub : Visit(dir)) {
                // With MaxDepth 2 a folder at depth 2 is still looked at, but a new subfolder in
                // it would be at depth 3 and ends the whole search.
                if (depth + 1 > m_limits.MaxDepth) {
                    m_result.Truncated = true;
                    break;
                }
                queue.emplace_back(sub, depth + 1);
            }
        }
        // This runs after a truncated walk too, so what was found up to the limit is still
        // returned.
        for (const auto& [name, path] : m_caseless) {
            m_result.Found.emplace(name, path); // only where no exact match was found
        }
        return std::move(m_result);
    }

private:
    // Comparing sizes is enough because Found holds only exact matches until the walk is over. A
    // caseless match must not stop the walk, as an exact one may lie deeper.
    bool AllExact() const { return m_result.Found.size() == m_exact.size(); }

    // Looks at one folder's entries; returns the folders to enter next.
    QStringList Visit(const QString& dir) {
        QStringList folders;
        const QFileInfoList entries = QDir(dir).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            // The count runs over all folders together. With MaxEntries 3 the fourth entry ends
            // the search and is not looked at.
            if (++m_seen > m_limits.MaxEntries) {
                m_result.Truncated = true;
                break;
            }
            if (entry.isDir()) {
                // A folder reached again (a link to a parent, a loop) is not entered twice.
                const QString canonical = entry.canonicalFilePath();
                // Canonical paths have their links resolved, so two routes to one folder give the
                // same key. The path is empty when the folder no longer exists, and it is then
                // skipped.
                if (!canonical.isEmpty() && m_visited.insert(canonical).second) {
                    folders << entry.absoluteFilePath();
                }
            } else if (entry.isFile()) {
                Match(entry);
            }
        }
        return folders;
    }

    // In both maps emplace keeps the first path stored for a name, which is the nearest one given
    // the order of the walk. An exact hit returns at once: with "a.jpg" and "A.jpg" both wanted, a
    // file "a.jpg" serves only the first.
    void Match(const QFileInfo& entry) {
        const QString name = entry.fileName();
        if (m_exact.count(name) != 0) {
            m_result.Found.emplace(name, entry.absoluteFilePath());
            return;
        }
        const auto wanted = m_folded.equal_range(name.toCaseFolded());
        for (auto it = wanted.first; it != wanted.second; ++it) {
            m_caseless.emplace(it->second, entry.absoluteFilePath());
        }
    }

    TSearchLimits m_limits;
    std::set<QString> m_exact;
    std::multimap<QString, QString> m_folded; // case-folded name -> wanted name
    std::set<QString> m_visited;
    std::map<QString, QString> m_caseless;
    TSearchResult m_result;
    int m_seen = 0;
};

} // namespace

TSearchResult SearchFolder(const QString& folder, const QStringList& fileNames,
                           const TSearchLimits& limits) {
    if (fileNames.isEmpty() || !QFileInfo(folder).isDir()) {
        return {};
    }
    return TFolderSearch(fileNames, limits).Run(folder);
}

// The indexes in ref are used as they are, so ref must fit the album's present pages and items.
void PointReference(TAlbumManager& album, const TFileReference& ref, const QString& path) {
    TCustomAlbumProperties& p = album.Properties();
    switch (ref.Kind) {
    case TReferenceKind::rkAlbumBackground:
        p.SetBackgroundImage(path);
        return;
    case TReferenceKind::rkFlipSound:
        p.FlipSound = path;
        return;
    case TReferenceKind::rkBgndMusic:
        p.BgndMusic = path;
        return;
    case TReferenceKind::rkPageBackground:
        album.Pages(ref.PageIndex)->Background = path;
        return;
    default:
        break;
    }
    // Only pictures, masks and media get this far. The direct setters are used so that Relink can
    // report a whole batch with one event.
    TRdItem* item = album.Pages(ref.PageIndex)->Items(ref.ItemIndex);
    if (auto* image = dynamic_cast<TImageRdItem*>(item)) {
        if (ref.Kind == TReferenceKind::rkMask) {
            image->Mask = path;
        } else {
            image->SetFileNameDirect(path);
        }
    } else if (auto* media = dynamic_cast<TMediaRdItem*>(item)) {
        media->SetFileNameDirect(path);
    }
}

// The match is by file name alone, so missing files of the same name from different folders all
// get the one path found. The old path compared is the one recorded in the list, not the one the
// album holds now.
int Relink(TAlbumManager& album, const std::vector<TMissingFile>& missing,
           const std::map<QString, QString>& found) {
    int changed = 0;
    for (const TMissingFile& ref : missing) {
        const auto it = found.find(ref.FileName());
        if (it != found.end() && it->second != ref.Path) {
            PointReference(album, ref, it->second);
            ++changed;
        }
    }
    if (changed > 0) {
        if (album.OnChange) {
            album.OnChange(&album);
        }
        album.RefreshViews();
    }
    return changed;
}

QStringList MissingFileNames(const std::vector<TMissingFile>& missing) {
    QStringList names;
    for (const TMissingFile& ref : missing) {
        if (!names.contains(ref.FileName())) {
            names << ref.FileName();
        }
    }
    return names;
}

} // namespace folivo::album
