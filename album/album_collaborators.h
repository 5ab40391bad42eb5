// What the album model needs from the layers above it, as small interfaces. The model owns
// no widget: the applications implement these (page views, the flipper, dialogs, ...) and
// attach them to the album manager. Every collaborator is optional; without it the step
// that needs it is skipped, so page rules, the page list, spread positions and navigation
// work on the model alone.
//
// Threading: all calls come from the user-interface thread.
#pragma once

#include "album/album_types.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace folivo::album {

class TRdPage;
class TCustomAlbumProperties;

// The album's theme: the five page pictures of one theme identifier. Owned by the album
// manager; the page views draw backgrounds from it.
class ITheme {
public:
    virtual ~ITheme() = default;
    // Never fails: pictures that cannot be loaded become plain white.
    virtual void LoadTheme(const QString& themeId) = 0;
    // A copy of the picture of a page kind; empty for a kind outside the five.
    virtual QImage Picture(TPageKind kind) const = 0;
};

// One on-screen page (left or right). Never owns the record bound to it.
class IPageView {
public:
    virtual ~IPageView() = default;
    // Binds a record (nullptr unbinds). Binding the bound record does nothing.
    virtual void SetRdPage(TRdPage* page) = 0;
    virtual TRdPage* RdPage() const = 0;
    virtual void SetVisible(bool visible) = 0;
    // The theme backgrounds are taken from; nullptr when the view is detached.
    virtual void SetTheme(ITheme* theme) = 0;
    // The album's theme changed: a page without its own background redraws.
    virtual void RefreshThemeBackground() = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

// The page-turn animation. The manager drives it step by step and rebinds the views
// between the steps; each phase blocks until drawn.
class IPageFlipper {
public:
    virtual ~IPageFlipper() = default;
    virtual void PrepareRight(IPageView* view) = 0;
    virtual void TargetRight(IPageView* view, bool repaint) = 0;
    virtual void PrepareLeft(IPageView* view) = 0;
    virtual void TargetLeft(IPageView* view, bool repaint) = 0;
    virtual void FoldRightForward() = 0;
    virtual void UnfoldLeftForward() = 0;
    virtual void FoldLeftBackward() = 0;
    virtual void UnfoldRightBackward() = 0;
    virtual void EndFlip() = 0;
};

// The pages around a spread: indexes t-2 .. t+3, nullptr outside the album.
using TPrefetchPages = std::array<TRdPage*, 6>;

// Decoded pictures of the open album. Owned by the album manager.
class IImageCache {
public:
    virtual ~IImageCache() = default;
    // Prepares the pictures of these pages for page views of the given size, in the
    // background; returns at once.
    virtual void Prefetch(const TPrefetchPages& pages, int pageWidth, int pageHeight) = 0;
    virtual void Clear() = 0;
    // The picture at exactly width x height (a prepared copy when there is one). Throws
    // (any std::exception carrying the loader's message) when it cannot be loaded.
    virtual QImage GetImage(const QString& fileName, int width, int height) = 0;
    // The picture's true size when it is cached, else 0 x 0. Never loads.
    virtual QSize GetImageSize(const QString& fileName) const = 0;
};

// Background music of the album. Owned by the album manager.
class IBgndMusic {
public:
    virtual ~IBgndMusic() = default;
    // Same name (ignoring case): nothing. Empty or missing file: silence.
    virtual void SetMusic(const QString& fileName) = 0;
};

// The process-wide wave player that sounds the page turn.
class IFlipSoundPlayer {
public:
    virtual ~IFlipSoundPlayer() = default;
    // Starts the file without blocking; skipped while another sound is still playing.
    virtual void PlayNoInterrupt(const QString& fileName) = 0;
    // The album's page-turn sound changed (opened, new or edited): a player may load it now,
    // so that a turn starts it at once rather than after the animation.
    virtual void PrepareSound(const QString&) {}
};

// The shared progress window of long operations.
class IProgressWindow {
public:
    virtual ~IProgressWindow() = default;
    virtual void ShowProgress() = 0;
    virtual void SetProgress(const QString& text, int percent) = 0;
    virtual void HideProgress() = 0;
};

// Shows a progress window (none when nullptr) for a scope and hides it again, also when an
// error leaves the scope.
class TProgressScope {
public:
    explicit TProgressScope(IProgressWindow* progress) : m_progress(progress) {
        if (m_progress != nullptr) {
            m_progress->ShowProgress();
        }
    }
    ~TProgressScope() {
        if (m_progress != nullptr) {
            m_progress->HideProgress();
        }
    }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

private:
    IProgressWindow* m_progress;
};

// The application's main window, as far as the model touches it.
class IWindowHost {
public:
    virtual ~IWindowHost() = default;
    // Window updates are locked while the views are rebound, to avoid flicker.
    virtual void LockUpdates() = 0;
    virtual void UnlockUpdates() = 0;
    // Lets pending window messages run (progress repaints during long operations).
    virtual void ProcessPendingMessages() = 0;
};

// Reads pictures for the quick wizard.
class IPictureLoader {
public:
    virtual ~IPictureLoader() = default;
    // Pixel size of the picture; throws (any std::exception) when it cannot be read.
    virtual QSize PictureSize(const QString& fileName) = 0;
};

// Values the dialogs edit. Each dialog works on a copy and the caller takes the values back
// only when the dialog returns true.
struct TPageInfo {
    int PageIndex = -1;
    QString Name;
    QString Background;
};

struct TImagePropertiesInfo {
    QString FileName;
    QString Link;
    QString Mask;
};

struct TTextPropertiesInfo {
    QString Text;
    TFontInfo Font;
    int BackColor = 0;
    bool Transparent = true;
    bool WordWrap = true;
    QString Link;
};

struct TShapePropertiesInfo {
    std::uint8_t ShapeStyle = 0;
    int LineColor = 0;
    int LineWidth = 1;
    std::uint8_t LineStyle = 0;
    QString Link;
};

struct TMediaPropertiesInfo {
    QString FileName;
    QString Link;
};

// The quick wizard's answers.
struct TQuickWizardInfo {
    QStringList FileNames;
    QString ThemeId;
    QString AlbumFileName; // the name typed: the album's name (and the new window's title)
    bool CopyImages = false;
    bool GenerateContents = false;
    bool TitleOnCover = false; // the album's name as a title note on the front cover
};

// Everything that needs a window: the property dialogs and the image tools. The editor
// shows real dialogs; the player's implementation returns false from every edit.
class IAlbumDialogs {
public:
    virtual ~IAlbumDialogs() = default;
    virtual bool EditAlbumProperties(TCustomAlbumProperties& properties) = 0;
    virtual bool EditPageProperties(TPageInfo& info) = 0;
    virtual bool EditImageProperties(TImagePropertiesInfo& info) = 0;
    virtual bool EditTextProperties(TTextPropertiesInfo& info) = 0;
    virtual bool EditShapeProperties(TShapePropertiesInfo& info) = 0;
    virtual bool EditMediaProperties(TMediaPropertiesInfo& info) = 0;
    // The page number to flip to, between first and last; nothing when cancelled.
    virtual std::optional<int> AskPageNumber(int first, int last) = 0;
    // The album's open password; nothing when cancelled.
    virtual std::optional<QString> AskAlbumPassword() = 0;

    // Image tools behind the image item's extend functions. Each may throw to refuse
    // (the player refuses the retouch and the EXIF note).
    virtual void ViewImage(const QString& fileName) = 0;
    // Retouches the picture; the saved file's name, or nothing when the user did not save.
    virtual std::optional<QString> RetouchImage(const QString& fileName) = 0;
    // The EXIF information of the picture as note text; throws when it has none.
    virtual QString ExifInformation(const QString& fileName) = 0;
};

} // namespace folivo::album
