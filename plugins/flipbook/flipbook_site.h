// The flip-book web page: a folder (or one .html file) that opens from file:// and from any
// static web server, with no network access and no third-party code.
//
//   index.html        the book's page: its controls in the reader's language and the book's
//                     description (flipbook_book.h), from which the script builds the pages
//   flipbook.css      layout, the page turn (a 3D rotation of the turning page with a shadow,
//                     a cross-fade for readers who ask for less motion), panels, zoom
//   flipbook.js       turning, addresses, zoom, thumbnails, contents, full screen, the
//                     password; made of the modules in assets/js, joined in order
//   pages/pNNN.jpg    each page at the chosen height; pNNN@2x.jpg at twice that, and
//                     pNNN@zoom.jpg at the zoom height when one is chosen
//   thumbs/pNNN.jpg   each page about 160 pixels high, for the thumbnails panel
//   sounds/           the page-turn sound and the background music, when chosen, present and
//                     sound files (resources/sound.h tells them by their bytes)
//   data/NAME.js      a protected book's pictures and sounds, sealed (flipbook_seal.h), in
//                     place of pages/, thumbs/ and sounds/
//   .folivo-web-page  the marker: this folder is a site the exporter made
//
// One file: the same page with the style, the script and every picture and sound inside
// (data: addresses, or sealed pieces), marked by its generator line.
//
// The site is written into a temporary folder beside the output and moved into place when
// complete, so a failed or cancelled export leaves no half site and an earlier site stays as
// it was. Only a folder that holds the marker (a plain file, not a link), or a file with the
// marker line, is ever replaced, and the name given is never followed when it is a symbolic
// link: any other folder that is not empty (a home folder, a link, a folder of photos) gets
// the site in a new folder (or file) inside it named after the album. Replacing removes the
// old site without following links in it. Text from the album (title, notes) is escaped;
// only http, https and mailto links become links (the host's AddressIsWebSafe).
//
// Threading: Write runs on the user-interface thread (the host's); pictures are scaled and
// encoded on worker threads while the next page renders.
#pragma once

#include "export/html_export_api.h"
#include "plugins/flipbook/flipbook_book.h"
#include "plugins/flipbook/flipbook_texts.h"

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

    // Writes the site. False when the user declined to replace the folder or cancelled in
    // the progress window (Cancelled()); throws
    // exporting::HtmlExportException (options out of range, files that cannot be written)
    // and passes the host's errors on. The progress window shows while it works.
    bool Write();
    // The folder the site went to (after Write): the one chosen or a new folder inside it.
    const QString& SiteFolder() const { return m_siteFolder; }
    // The page to open: index.html of the folder, or the single file.
    QString PageFile() const;
    // True when the last Write stopped because the reader cancelled.
    bool Cancelled() const { return m_cancelled; }

    // Pictures of the thumbnails panel: this many pixels high.
    static constexpr int kThumbHeight = 160;

private:
    // Where the site goes: the folder chosen when it is new, empty or an earlier site the
    // user lets go, else a new folder inside it. Empty when the user declined.
    QString ChooseSiteFolder(const QString& chosen);
    QString ChooseSiteFile(const QString& chosen);
    QString SubfolderFor(const QString& parent);
    QString AlbumFolderName() const;
    void CheckOptions() const;
    [[noreturn]] void Fail(const lang::TxlmMessageId& message, const QString& value = {}) const;
    bool CancelRequested();
    // Renders and writes the pictures; false when cancelled.
    bool WritePages(const QString& folder, TBook& book);
    void WriteSounds(const QString& folder, TBook& book);
    void WriteFolder(const QString& folder, const TBook& book);
    void WriteSingleFile(const QString& folder, const TBook& book);
    QString Title() const;
    void Publish(const QString& staging, const QString& target);
    void PublishFile(const QString& file, const QString& target);

    exporting::IHtmlExportHost& m_host;
    exporting::IHtmlExportHost2* m_host2;
    exporting::IHtmlExportHost3* m_host3;
    TFlipbookOptions m_options;
    TFlipbookTexts m_texts;
    QString m_siteFolder;
    bool m_cancelled = false;
};

} // namespace folivo::flipbook
