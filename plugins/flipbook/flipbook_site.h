// The flip-book web page: a folder that opens from file:// and from any static web server,
// with no network access and no third-party code.
//
//   index.html        the book: one element per page (its picture at 1x and 2x through
//                     srcset, the notes' text as an invisible layer, links as areas)
//   flipbook.css      layout, the page turn (a 3D rotation of the turning page with a shadow)
//   flipbook.js       turning (page edges, arrow keys, Home/End, swipe, the page-number box,
//                     page links, auto-flip), sound, lazy pictures, one page on narrow screens
//   pages/pNNN.jpg    each page at the chosen height; pages/pNNN@2x.jpg at twice that
//   sounds/           the page-turn sound and the background music, when chosen, present and
//                     sound files (resources/sound.h tells them by their bytes)
//   .folivo-web-page  the marker: this folder is a site the exporter made
//
// The site is written into a temporary folder beside the output folder and moved into place
// when complete, so a failed export leaves no half site and an earlier site stays as it was.
// Only a folder that holds the marker (a plain file, not a link) is ever replaced, and the
// folder named is never followed when it is a symbolic link: any other folder that is not
// empty (a home folder, a link, a folder of photos) gets the site in a new folder inside it
// named after the album. Replacing removes the old site without following links in it.
// Text from the album (title, notes) is escaped; only http, https and mailto links become
// links (the host's AddressIsWebSafe).
//
// Threading: Write runs on the user-interface thread (the host's); pictures are scaled and
// encoded on worker threads while the next page renders.
#pragma once

#include "export/html_export_api.h"

#include <QString>
#include <functional>

namespace folivo::flipbook {

struct TFlipbookOptions {
    QString OutputFolder;
    int PageHeight = 800;    // pixels of the 1x pictures; the 2x pictures have twice that
    int Quality = 85;        // JPEG quality, 1..100
    QString Title;           // empty: the album's name
    int AutoFlipSeconds = 0; // 0: off
    bool FlipSound = true;
    bool Music = true;
    // 0: the 2x pictures are the largest a reader zooms into; else a third picture of each
    // page at this height (more than twice PageHeight), for zooming further.
    int ZoomHeight = 0;
    // One .html file (OutputFolder names it) with the pictures, style and script inside.
    bool SingleFile = false;
    // Pictures and texts encrypted with Password; the reader types it in the browser.
    bool Protect = false;
    QString Password;
    // The language of the page's words and of the messages (a Folivo.XXX); empty: English.
    QString LanguageFile;

    static constexpr int kMinPageHeight = 100;
    static constexpr int kMaxPageHeight = 4000;
    static constexpr int kMaxAutoFlipSeconds = 3600;
    static constexpr int kMaxZoomHeight = 8000;
};

// Text for HTML content and attribute values: & < > " ' escaped.
QString EscapeHtml(const QString& text);

// The page width that goes with a page height (pages are 467 : 594).
int PageWidthFor(int pageHeight);

class TFlipbookWriter {
public:
    TFlipbookWriter(exporting::IHtmlExportHost& host, TFlipbookOptions options);

    // The marker file's name.
    static constexpr char kSiteMarker[] = ".folivo-web-page";

    // Asked when the folder the site goes to holds an earlier site (the marker); true lets
    // the export replace it. Unset: such a folder is refused.
    std::function<bool(const QString& folder)> ConfirmReplace;
    // Told what the user should know while the export goes on: a sound left out, the site
    // put into a new folder inside the one chosen.
    std::function<void(const QString& text)> OnWarning;
    // Worker threads for pictures; 0 uses every core.
    int Threads = 0;

    // Writes the site. False when the user declined to replace the folder; throws
    // exporting::HtmlExportException (options out of range, files that cannot be written)
    // and passes the host's errors on. The progress window shows while it works.
    bool Write();
    // The folder the site went to (after Write): the one chosen or a new folder inside it.
    const QString& SiteFolder() const { return m_siteFolder; }
    // True when Write stopped because the host's CancelRequested turned true.
    bool Cancelled() const { return m_cancelled; }

private:
    // Where the site goes: the folder chosen when it is new, empty or an earlier site the
    // user lets go, else a new folder inside it. Empty when the user declined.
    QString ChooseSiteFolder(const QString& chosen);
    QString SubfolderFor(const QString& parent);
    QString AlbumFolderName() const;
    void CheckOptions() const;
    void WritePages(const QString& folder);
    void WriteAssets(const QString& folder, QString& soundFile, QString& musicFile);
    QString BuildIndex(const QString& soundFile, const QString& musicFile);
    void Publish(const QString& staging, const QString& target);

    exporting::IHtmlExportHost& m_host;
    exporting::IHtmlExportHost2* m_host2;
    TFlipbookOptions m_options;
    QString m_siteFolder;
    bool m_cancelled = false;
};

} // namespace folivo::flipbook
