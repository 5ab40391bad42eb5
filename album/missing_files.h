// Files an album names but that are not on this computer (an album copied without its
// pictures), and finding them again by file name under a folder the user picks.
//
// An album names its pictures, backgrounds and sounds by path; copied elsewhere those paths
// point nowhere. FindMissingFiles lists every such reference with the page it sits on,
// SearchFolder looks for the file names under a folder (bounded: a huge tree or a symlink
// loop cannot hang it) and Relink points the references at what was found. No widgets: the
// editor's dialog, the command line and tests all drive these.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace folivo::album {

class TAlbumManager;

enum class TReferenceKind {
    rkImage,           // an image item's picture
    rkMask,            // an image item's mask, when it names a file
    rkMedia,           // a media item's sound or video
    rkPageBackground,  // a page's own background picture
    rkAlbumBackground, // the album's background picture
    rkFlipSound,
    rkBgndMusic
};

// A reference to a file: what refers to it and where.
struct TFileReference {
    TReferenceKind Kind = TReferenceKind::rkImage;
    QString Path;       // as the album holds it
    int PageIndex = -1; // -1 for the album's own files
    int ItemIndex = -1; // -1 unless Kind names an item

    // The file name without its folder.
    QString FileName() const;
    // Whether it names a picture (an image, a page's or the album's background).
    bool IsPicture() const;
};
using TMissingFile = TFileReference;

// Every reference to a file, in page order (the album's own files first). Empty names are
// no reference; files of the program's folder ("<$APPHOME>", the default flip sound) are the
// program's, not the album's, and are left out.
std::vector<TFileReference> AlbumFileReferences(const TAlbumManager& album);

// Points one reference at path (no change event).
void PointReference(TAlbumManager& album, const TFileReference& ref, const QString& path);

// Every reference to a file that is not a readable regular file, in page order (the album's
// own files first). Empty names are no reference; files of the program's folder
// ("<$APPHOME>", the default flip sound) are the program's, not the album's, and are left out.
std::vector<TMissingFile> FindMissingFiles(const TAlbumManager& album);

// Where a reference sits, as the user sees the album: "Album" for the album's own files,
// the cover's name for a cover ("Front Cover" / "Back Cover" when it has none), "Page N"
// for the inner page at index N.
QString PlaceName(const TAlbumManager& album, int pageIndex);

struct TSearchLimits {
    int MaxDepth = 16;       // folders below the one searched
    int MaxEntries = 200000; // entries looked at in all
};

struct TSearchResult {
    std::map<QString, QString> Found; // wanted file name -> the absolute path found
    bool Truncated = false;           // a limit stopped the search before the end
};

// Looks for the file names under folder: breadth first (the nearest folder wins), entries of
// a folder in name order, so the result does not depend on the file system's order. An exact
// name match anywhere wins over a match that differs only in letter case. Only regular files
// match (never FIFOs or devices, and nothing is opened); a folder reached a second time
// through a symbolic link is not entered again.
TSearchResult SearchFolder(const QString& folder, const QStringList& fileNames,
                           const TSearchLimits& limits = {});

// Points every missing reference whose file name was found at the found file. Returns how
// many references changed; when any did the album's OnChange fires once (the editor marks the
// album modified) and the shown pages are bound again.
int Relink(TAlbumManager& album, const std::vector<TMissingFile>& missing,
           const std::map<QString, QString>& found);

// The distinct file names of the missing references, in list order.
QStringList MissingFileNames(const std::vector<TMissingFile>& missing);

} // namespace folivo::album
