// The boundary between the editor and its web-exporter plug-ins ("*.flt" in the folder
// "htmlxpts" beside the editor). A plug-in library exports one C function, GetFilterClass,
// which hands the editor its exporter class; the editor constructs an exporter from it, lists
// it by name and description, embeds its options window and, on "Export...", calls Export
// with the host, through which the exporter reads the album.
//
// Both sides are built against the same Qt and C++ run-time: QString, QImage, QWidget and
// exceptions derived from std::exception cross the boundary as the same objects on both
// sides. Everything a plug-in needs is in this header (Qt's headers aside); plugins/README.md
// is the guide for third parties.
//
// Lifetime: the host outlives every Export call and is freed by the editor afterwards; an
// exporter uses it only during Export and never keeps the pointer. Exporters and their
// options windows live for one "Export Html..." command. Threading: user-interface thread
// only; the host is called synchronously from within Export.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <stdexcept>
#include <vector>

class QWidget;

namespace folivo::exporting {

// The version of this interface: raise it whenever anything declared here changes. The
// editor skips a library of another version before it touches anything else of it.
inline constexpr int kHtmlExportInterfaceVersion = 2;

// Errors of the host ("Page index out of bound!") and of exporters. Catch std::exception:
// each library has its own copy of this class's type information.
class HtmlExportException : public std::runtime_error {
public:
    explicit HtmlExportException(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// The album as an exporter sees it.
class IHtmlExportHost {
public:
    // Another interface of the same host by its name (kHtmlExportHost2Id), or nullptr when
    // this host has none of that name. The result lives as long as the host.
    virtual void* QueryInterface(const char* interfaceId) = 0;

    // Number of album pages (front cover, contents pages, pages, back cover).
    virtual int GetPageCount() = 0;
    // Paints album page pageIndex into bitmap at width x height pixels, 24 bits per pixel.
    // Throws HtmlExportException "Page index out of bound!" outside 0..GetPageCount()-1, and
    // refuses a side outside 1..16384. The editor shows its current pages again afterwards.
    virtual void RenderPage(int pageIndex, int width, int height, QImage& bitmap) = 0;
    // The editor's progress window, owned by owner (nullptr: the editor's choice); the other
    // windows are disabled while it shows.
    virtual void ShowProgress(QWidget* owner) = 0;
    virtual void HideProgress() = 0;
    // Text and percent (0..100) into the progress window; pending window messages run.
    virtual void UpdateProgress(const QString& text, int percent) = 0;

protected:
    ~IHtmlExportHost() = default; // the editor frees the host
};

// ---- the richer host: what is on each page, for links and searchable text ----------------

inline constexpr const char* kHtmlExportHost2Id = "IHtmlExportHost2";

// Values of THtmlPageInfo::Kind: 0 front cover, 1 back cover, 2 left page, 3 right page.
enum class THtmlPageKind { FrontCover = 0, BackCover = 1, LeftPage = 2, RightPage = 3 };
enum class THtmlItemKind { Picture, Note, Shape, Media };
enum class THtmlLinkKind {
    None,    // no link
    Page,    // LinkPage: a page index of the album
    Address, // LinkAddress: as the album holds it, any scheme (see AddressIsWebSafe)
};

// A note's font, as the page shows it at the reference page width of 467 pixels.
struct THtmlFont {
    QString Family;
    int PointSize = 8; // as stored; a page view of width w draws it at PointSize*w*2/467
    QRgb Color = 0xFF000000;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
};

struct THtmlItemInfo {
    THtmlItemKind Kind = THtmlItemKind::Picture;
    // Left, top, width and height in page units: 0..10000 across the page's width and
    // height (an item may stick out of its page).
    QRect Box;
    THtmlLinkKind LinkKind = THtmlLinkKind::None;
    int LinkPage = -1;
    QString LinkAddress;
    // True for the addresses a page may open without asking the reader: http and https with
    // a host, mailto with at most a subject and a body. Anything else (a local file, a
    // program, another scheme) should not become a link on a web page.
    bool AddressIsWebSafe = false;
    QString Text;   // notes only
    THtmlFont Font; // notes only
};

struct THtmlPageInfo {
    THtmlPageKind Kind = THtmlPageKind::RightPage;
    QString Name;
    // The page's own background picture (a full path), or empty when the page shows the
    // theme's picture of its kind.
    QString BackgroundFile;
    std::vector<THtmlItemInfo> Items; // in paint order, bottom first
};

struct THtmlAlbumInfo {
    QString Name;
    QString Author;
    QString FlipSoundFile; // full path, or empty: none
    QString BgndMusicFile; // full path, or empty: none
    // The album is password-protected: its pictures should not go out unprotected. The
    // password itself is not given; an exporter that protects what it writes asks for one.
    bool Protected = false;
};

class IHtmlExportHost2 {
public:
    virtual THtmlAlbumInfo GetAlbumInfo() = 0;
    // Throws HtmlExportException "Page index out of bound!" outside 0..GetPageCount()-1.
    virtual THtmlPageInfo GetPageInfo(int pageIndex) = 0;

protected:
    ~IHtmlExportHost2() = default;
};

// ---- the host's progress window with a Cancel button ---------------------------------------

inline constexpr const char* kHtmlExportHost3Id = "IHtmlExportHost3";

class IHtmlExportHost3 {
public:
    // True once the reader pressed Cancel in the progress window shown by ShowProgress (the
    // window offers the button while it shows). An exporter that sees it stops, removes what
    // it wrote and returns from Export without an error.
    virtual bool CancelRequested() = 0;

protected:
    ~IHtmlExportHost3() = default;
};

// ---- the exporter ------------------------------------------------------------------------

// Where the exporter is used: given once, right after the exporter is made and before
// GetOptionsForm.
struct THtmlExportEnvironment {
    // The editor's language file (a full path, "lang/Folivo.DEU" of the program folder), or
    // empty for English. An exporter shows its options and writes its pages in this language.
    QString LanguageFile;
    // The settings file (an ini file) and a section of it that belongs to the exporter, where
    // it may remember its options between exports. Empty: nothing is remembered.
    QString SettingsFile;
    QString SettingsSection;
};

// An exporter object. The editor creates it through its class, calls the operations below
// and deletes it; an exporter must not let an exception leave any operation but Export.
class THtmlExportFilter {
public:
    virtual ~THtmlExportFilter() = default;
    // Short name shown in the list; the editor remembers the selected exporter by it.
    virtual void GetName(QString& name) = 0;
    virtual void GetDescription(QString& description) = 0;
    // The exporter's options window, or nullptr. The editor places it into its options panel
    // (reparenting it) while it is selected and hands it back (parent nullptr, hidden) before
    // the dialog goes; the exporter owns and deletes it.
    virtual QWidget* GetOptionsForm() = 0;
    // The options window is no longer shown.
    virtual void HideOptionsForm() = 0;
    // The language and settings (see THtmlExportEnvironment); called before GetOptionsForm.
    virtual void SetEnvironment(const THtmlExportEnvironment& environment) = 0;
    // Performs the export; errors are thrown (derived from std::exception) and shown by the
    // editor.
    virtual void Export(IHtmlExportHost* host) = 0;
};

// A class reference: constructs an exporter. InterfaceVersion stays the first member in
// every version, so that a host can read it from a library of any version.
struct THtmlExportFilterClass {
    int InterfaceVersion;
    THtmlExportFilter* (*Create)();
};

// Name and type of the library's one export; nullptr means "no exporter here".
inline constexpr const char* kGetFilterClassExport = "GetFilterClass";
using TGetFilterClass = const THtmlExportFilterClass* (*)();

} // namespace folivo::exporting

// Implemented by a plug-in:
//   extern "C" Q_DECL_EXPORT const folivo::exporting::THtmlExportFilterClass* GetFilterClass();
