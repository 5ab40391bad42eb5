// The album in memory: the page list, the album properties and the state of the open book.
//
// Book rules: page 0 is the front cover, the last page the back cover, inner pages
// alternate left (odd index) and right (even index). The shown spread is named by its left
// position CurrentIndex:
//   -3       nothing shown (after construction and Clear)
//   -1       the front cover alone, on the right
//   odd L    page L on the left, page L + 1 on the right
// With an odd page count the back cover would fall on a right position, so the book shows
// EmptyPage opposite the last inner page (position count-2 shows pages count-2 and
// EmptyPage) and the back cover alone on the left at position count. With an even count
// positions equal page indexes and the back cover sits on the left at count-1.
//
// Collaborators are attached by the owner (see album_collaborators.h). Views, flipper,
// dialogs, progress window, window host, flip sound and picture loader are not owned; the
// theme, image cache and background music are. Without views nothing is bound or animated,
// and every page rule and navigation works on the model alone.
//
// Errors: AlbumManagerException with the user-visible message; when a check fails the
// album and CurrentIndex are unchanged. Threading: user-interface thread only.
#pragma once

#include "album/album_collaborators.h"
#include "album/album_pack.h"
#include "album/album_properties.h"
#include "album/album_types.h"
#include "album/rd_page.h"
#include "lang/xlm_messages.h"

#include <functional>
#include <memory>
#include <vector>

namespace folivo::lang {
class TxlmObject;
}
namespace folivo::leafdb {
class TLeafDatabase;
}

namespace folivo::album {

class TRdItemClassManager;

class TAlbumManager : public TAlbumObject {
public:
    // properties: the editor's TFileAlbumProperties when nullptr, the player passes
    // TDBAlbumProperties.
    explicit TAlbumManager(std::unique_ptr<TCustomAlbumProperties> properties = nullptr);
    ~TAlbumManager() override;
    TAlbumManager(const TAlbumManager&) = delete;
    TAlbumManager& operator=(const TAlbumManager&) = delete;

    // Wiring. Setting the view already set does nothing; otherwise the previous view loses
    // the theme and the new one gets it. The owner sets the views to nullptr before it
    // destroys them.
    void SetLeftView(IPageView* view);
    void SetRightView(IPageView* view);
    IPageView* LeftView() const { return m_leftView; }
    IPageView* RightView() const { return m_rightView; }
    void SetFlipper(IPageFlipper* flipper) { m_flipper = flipper; }
    void SetTheme(std::unique_ptr<ITheme> theme);
    ITheme* Theme() const { return m_theme.get(); }
    void SetImageCache(std::unique_ptr<IImageCache> cache) { m_imageCache = std::move(cache); }
    IImageCache* ImageCache() const { return m_imageCache.get(); }
    void SetBgndMusic(std::unique_ptr<IBgndMusic> music) { m_bgndMusic = std::move(music); }
    IBgndMusic* BgndMusic() const { return m_bgndMusic.get(); }
    void SetFlipSoundPlayer(IFlipSoundPlayer* player) { m_flipSound = player; }
    void SetProgressWindow(IProgressWindow* progress) { m_progress = progress; }
    void SetWindowHost(IWindowHost* host) { m_host = host; }
    void SetDialogs(IAlbumDialogs* dialogs) { m_dialogs = dialogs; }
    IAlbumDialogs* Dialogs() const { return m_dialogs; }
    void SetPictureLoader(IPictureLoader* loader) { m_pictureLoader = loader; }
    // The process-wide registry; the built-in one until the loader sets its own.
    void SetItemClasses(const TRdItemClassManager* classes);
    const TRdItemClassManager& ItemClasses() const { return *m_itemClasses; }

    // Page list.
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    // Raises "Index %d out of range!" outside 0..PageCount-1.
    TRdPage* Pages(int index) const;
    int IndexOf(const TRdPage* page) const;
    // The page that receives new items for a shown position, -1 for none (outside the
    // album, or the EmptyPage position).
    int ViewToPageIndex(int position) const;
    TRdPage* EmptyPage() const { return m_emptyPage.get(); }
    TCustomAlbumProperties& Properties() const { return *m_properties; }
    int CurrentIndex() const { return m_currentIndex; }

    // Whole album.
    void NewAlbum();
    // Shows nothing, frees every page and resets the properties.
    void Clear();
    // A new album of the wizard's pictures, theme and contents, named info.AlbumFileName
    // (trimmed; the default name when that is empty).
    void GenerateFromWizard(const TQuickWizardInfo& info);
    // Inserts contents pages after the front cover listing every page behind them, 18 to a
    // page. The wizard calls it before it appends the back cover.
    void GenerateContents();
    bool EditAlbumProperties();

    // Album files (album_file.h).
    //
    // SaveToFile writes the whole album into a new database beside fileName, flushes it to
    // the disk and only then renames it over fileName: a failure at any point (a full disk, a
    // crash, a killed process) leaves the earlier file as it was. Errors pass unchanged
    // (LeafDBException, AlbumManagerException with the file system's reason).
    void SaveToFile(const QString& fileName);
    // Packed albums (album_pack.h). An album opened with a pack, packed by PackTo, or
    // protected by a password is packed: every save stores the files it names inside it.
    bool Packed() const;
    // The pack the album was opened or last saved with; null for none.
    const TAlbumPack* Pack() const { return m_pack.get(); }
    // Makes the album packed (or not, unless it is protected); the next save packs with
    // options (a fit for pictures, progress), later ones keep what the pack holds. Returns
    // whether it was asked to be packed before.
    bool SetPacked(bool packed, const TPackOptions& options = {});
    // What the last save put into the pack and what it could not.
    const TPackResult& LastPack() const { return m_lastPack; }
    // SetPacked(true, options) and a save into fileName; the album is as packed as before
    // when the save fails.
    TPackResult PackTo(const QString& fileName, const TPackOptions& options = {});
    // The file at path was written over in place (a picture retouched and saved under its own
    // name): the album shows it from the disk from now on, and packs it again with the next
    // save.
    void UseFileOnDisk(const QString& path);
    // Writes every packed file the album uses into folder (created when missing; names kept,
    // made unique where another file is in the way; nothing is ever written over) and points
    // the album at them; the album is no longer packed and the caller saves it. Returns the
    // files written (or found there already with the same bytes). Throws
    // AlbumManagerException with the system's reason when a file cannot be written; what was
    // written until then stays, and the album still points at its packed files.
    QStringList UnpackTo(const QString& folder);
    // Writes the album into an open database that has the three tables (the executable
    // export's memory database): PAGECOUNT and MODIFYDATE are set, then the INFO rows, then
    // per page its PAGE row and its items' ITEM rows, with progress "Saving page %d ...".
    void SaveToDatabase(folivo::leafdb::TLeafDatabase& database);
    // Clears the album, then opens fileName and shows the front cover. Raises
    // AlbumManagerException "The file [%s] not exists!" ("FileNotExists") for a missing file
    // and "The file [%s] not an correct album file!" ("FileNotCorrect") for anything the
    // engine or the row forms refuse; the album's own refusals (version, password, class
    // name, missing page) pass unchanged. After a failure the album is empty.
    void LoadFromFile(const QString& fileName);
    // Reads the album from an open database (the player's memory database): properties,
    // version check ("VersionError"), password check through Dialogs()->AskAlbumPassword
    // ("MustEnterPassword", "WrongPassword"; no dialogs counts as cancelled), theme and
    // music, then PAGECOUNT pages with progress "Loading page %d ...". After a failure the
    // album is empty (no page kept, properties reset) and the error passes on.
    void LoadFromDatabase(folivo::leafdb::TLeafDatabase& database);
    // A quick look at an album (a file manager's thumbnail): like LoadFromFile, but only the
    // properties, the theme and the front cover (page 0) are read, no music is loaded, and
    // an album with a password is not opened and nothing is asked: the album stays empty
    // and the call returns clPasswordProtected.
    enum class TCoverLoad { clLoaded, clPasswordProtected };
    TCoverLoad LoadFrontCoverFromFile(const QString& fileName);

    // Pages and items, at shown positions (CurrentIndex for the left page, + 1 for the right).
    TRdPage* InsertPage(int index);
    void DeletePage(int index);
    TRdItem* InsertImage(int position);
    TRdItem* InsertNote(int position);
    TRdItem* InsertShape(int position);
    bool EditPageProperties(int position);

    // Turning pages. Each returns whether the spread changed.
    bool FlipTo(int index);
    bool FlipToFront();
    bool FlipToBack();
    bool FlipToNext();
    bool FlipToPrevious();
    bool FlipToPageNo();
    // Shows a spread without animation.
    void ShowPages(int position);
    // Unbinds and binds again the records of both views (after printing borrowed them).
    void RefreshViews();
    // Binds two records (either may be nullptr) while the main window's updates are locked.
    void SetViewPages(TRdPage* left, TRdPage* right);
    // Hands the pages around position to the image cache.
    void PrefetchPages(int position);

    bool Selectable = true; // edit mode: items can be selected and moved
    TNotifyEvent OnChange;  // handed to every page, which hands it to its items
    std::function<void(TAlbumObject* sender, int left, int right, int pageCount)> OnPageChange;

private:
    // What a load reads: everything, or the front cover alone (see LoadFrontCoverFromFile).
    enum class TLoadScope { lsWholeAlbum, lsFrontCover };
    struct TPasswordProtected {}; // a front-cover load met a password
    void OpenAndLoad(const QString& fileName, TLoadScope scope);
    // An encrypted album at path opened with the password the dialogs give (its key in key);
    // null for an ordinary album. Raises "PasswordIsWrong", "ProtectedDamaged" and
    // "MustEnterPassword"; throws TPasswordProtected for a front-cover load.
    std::unique_ptr<TSealedFile> OpenSealed(const QString& path, const QString& fileName,
                                            TLoadScope scope, std::optional<TSealKey>& key);
    void LoadFromDatabase(folivo::leafdb::TLeafDatabase& database, TLoadScope scope);
    void CheckPassword(TLoadScope scope);

    std::unique_ptr<TRdPage> NewPage(const QString& name, TPageKind kind);
    TRdPage* AppendPage(const QString& name, TPageKind kind);
    void RecomputeKinds(int from, int to);
    // The records shown at a left position: (left, right), either nullptr.
    std::pair<TRdPage*, TRdPage*> SpreadRecords(int position) const;
    void Rebind(IPageView* view, TRdPage* page);
    void ShownSpreadChanged(int position);
    void Changed();
    void ProcessMessages();
    void ShowProgress();
    void SetProgress(const QString& text, int percent);
    void HideProgress();
    void LoadThemeAndMusic();
    [[noreturn]] void Raise(const lang::TxlmMessageId& message);
    [[noreturn]] void RaiseFormat(const lang::TxlmMessageId& message, int value);
    // The page record shown at a view position; raises the message text (with the position)
    // when the position shows no page.
    // After a page was inserted or deleted: shows position again (clamped to the back cover)
    // when the pages there are no longer the ones shown before.
    void ReshowAfterPageChange(int position, const std::pair<TRdPage*, TRdPage*>& before);
    TRdPage* ShownPageOrRaise(int position, const lang::TxlmMessageId& message);
    [[noreturn]] void RaiseFormat(const lang::TxlmMessageId& message, const QString& value);

    std::unique_ptr<folivo::lang::TxlmObject> m_xlm;
    int m_currentIndex = -3;
    std::unique_ptr<TRdPage> m_emptyPage;
    std::unique_ptr<TCustomAlbumProperties> m_properties;
    bool m_passwordChecked = false; // an encrypted album opened: its password is known good
    // The open album's pack (also the process's, OpenPack) and whether saves pack.
    std::shared_ptr<TAlbumPack> m_pack;
    bool m_packed = false;
    TPackOptions m_nextPack;
    TPackResult m_lastPack;
    void SetPack(std::shared_ptr<TAlbumPack> pack);
    // The pack of the album file just saved at fileName, read back for what follows.
    void ReopenPack(const QString& fileName);
    std::vector<TPackFile> PackFiles() const;
    void WritePackInto(folivo::leafdb::TLeafDatabase& database, const TPackOptions& options);
    std::unique_ptr<IImageCache> m_imageCache;
    IPageView* m_leftView = nullptr;
    IPageFlipper* m_flipper = nullptr;
    std::vector<std::unique_ptr<TRdPage>> m_pages;
    IPageView* m_rightView = nullptr;
    std::unique_ptr<ITheme> m_theme;
    std::unique_ptr<IBgndMusic> m_bgndMusic;
    IFlipSoundPlayer* m_flipSound = nullptr;
    IProgressWindow* m_progress = nullptr;
    IWindowHost* m_host = nullptr;
    IAlbumDialogs* m_dialogs = nullptr;
    IPictureLoader* m_pictureLoader = nullptr;
    const TRdItemClassManager* m_itemClasses;
};

} // namespace folivo::album
