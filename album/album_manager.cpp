/*
 * Keeps an album in memory as an ordered list of pages, builds it new, from picture files or from
 * a database, saves it, and shows it two pages at a time in a left and a right view. A position is
 * the index of the page on the left: -1 shows the front cover alone on the right, and -3 shows
 * nothing. FlipTo settles on an odd position and either animates the turn or falls back on
 * ShowPages; both paths end in ShownSpreadChanged, which records the position and tells the
 * listener. The manager owns the pages while the views hold bare pointers, so a view must let go
 * before its page is destroyed.
 */
#include "album/album_manager.h"

#include "album/album_file.h"
#include "album/path_macro.h"
#include "album/rd_item.h"
#include "album/rd_item_class_manager.h"
#include "album/safe_file.h"
#include "album/sealed_file.h"
#include "lang/xlm_object.h"
#include "leafdb/file_object.h"
#include "leafdb/leaf_database.h"
#include "leafdb/leaf_table.h"

#include <QFileInfo>

namespace folivo::album {

namespace {

const QString kSection = QStringLiteral("TAlbumManager");

// A contents page lists this many pages, one line each.
constexpr int kContentsLines = 18;
// Placement of one contents line as GenerateContents passes it to AddNote. Line m starts at m *
// 500 + 500, so the 18 lines start at 500 through 9000 and the last one ends at 9500.
constexpr int kContentsLeft = 800;
constexpr int kContentsLineHeight = 500;
constexpr int kContentsWidth = 8400;

} // namespace

// A null properties argument is replaced by file-based ones, so the rest of the class uses
// m_properties without a null check. The same holds for m_itemClasses, which starts at the
// built-in set.
TAlbumManager::TAlbumManager(std::unique_ptr<TCustomAlbumProperties> properties)
    : m_xlm(std::make_unique<folivo::lang::TxlmObject>(this, kSection)),
      m_properties(properties ? std::move(properties) : std::make_unique<TFileAlbumProperties>()),
      m_itemClasses(&TRdItemClassManager::BuiltIn()) {
    // One placeholder serves the whole life of the manager. It never enters m_pages, so it is not
    // counted or saved, and since it is not made by NewPage it has no change handler.
    m_emptyPage = std::make_unique<TRdPage>(this);
    m_emptyPage->Name = QStringLiteral("EMPTY");
    m_emptyPage->Kind = TPageKind::pkEmptyPage;
}

TAlbumManager::~TAlbumManager() {
    // Reverse order of dependence: sound and pictures first, the records, then the texts.
    m_bgndMusic.reset();
    SetPack(nullptr);
    m_imageCache.reset();
    m_theme.reset();
    m_emptyPage.reset();
    m_pages.clear();
    m_properties.reset();
    m_xlm.reset();
}

// ---- wiring -----------------------------------------------------------------------------

void TAlbumManager::SetLeftView(IPageView* view) {
    // Setting the same view again must stop here, or the code below would first take the theme
    // away from a view that stays in use.
    if (view == m_leftView) {
        return;
    }
    // The outgoing view gives up its theme pointer because the theme belongs to the manager. Only
    // the theme changes hands here; a page reaches the new view with the next call that binds
    // pages.
    if (m_leftView != nullptr) {
        m_leftView->SetTheme(nullptr);
    }
    if (view != nullptr) {
        view->SetTheme(m_theme.get());
    }
    m_leftView = view;
}

void TAlbumManager::SetRightView(IPageView* view) {
    if (view == m_rightView) {
        return;
    }
    if (m_rightView != nullptr) {
        m_rightView->SetTheme(nullptr);
    }
    if (view != nullptr) {
        view->SetTheme(m_theme.get());
    }
    m_rightView = view;
}

// Takes ownership and hands both views the bare pointer, which may be null. The theme named in the
// properties is not loaded here; that happens in LoadThemeAndMusic or when the properties are
// edited.
void TAlbumManager::SetTheme(std::unique_ptr<ITheme> theme) {
    m_theme = std::move(theme);
    for (IPageView* view : {m_leftView, m_rightView}) {
        if (view != nullptr) {
            view->SetTheme(m_theme.get());
        }
    }
}

// The set is not owned, so it must outlive its use here. Null goes back to the built-in set, which
// keeps m_itemClasses from ever being null.
void TAlbumManager::SetItemClasses(const TRdItemClassManager* classes) {
    m_itemClasses = classes != nullptr ? classes : &TRdItemClassManager::BuiltIn();
}

// ---- messages and small helpers ---------------------------------------------------------

void TAlbumManager::Raise(const lang::TxlmMessageId& message) {
    // Callers rely on this never returning: InsertPage and DeletePage use the index right after
    // their checks without an else branch.
    throw AlbumManagerException(m_xlm->GetMessage(message));
}

void TAlbumManager::RaiseFormat(const lang::TxlmMessageId& message, int value) {
    throw AlbumManagerException(m_xlm->FormatMessage(message, {value}));
}

void TAlbumManager::RaiseFormat(const lang::TxlmMessageId& message, const QString& value) {
    throw AlbumManagerException(m_xlm->FormatMessage(message, {value}));
}

// Reports the manager itself as the sender, while a change inside a page arrives through the
// handler set in NewPage with the sender that the page passed on.
void TAlbumManager::Changed() {
    if (OnChange) {
        OnChange(this);
    }
}

void TAlbumManager::ProcessMessages() {
    if (m_host != nullptr) {
        m_host->ProcessPendingMessages();
    }
}

void TAlbumManager::ShowProgress() {
    if (m_progress != nullptr) {
        m_progress->ShowProgress();
    }
}

void TAlbumManager::SetProgress(const QString& text, int percent) {
    if (m_progress != nullptr) {
        m_progress->SetProgress(text, percent);
    }
}

void TAlbumManager::HideProgress() {
    if (m_progress != nullptr) {
        m_progress->HideProgress();
    }
}

// Brings theme, music and flip sound in line with the current properties, so it must run after
// they are reset or loaded. Each of the three is optional and is skipped when absent.
void TAlbumManager::LoadThemeAndMusic() {
    if (m_theme) {
        m_theme->LoadTheme(m_properties->ThemeId);
    }
    if (m_bgndMusic) {
        m_bgndMusic->SetMusic(m_properties->BgndMusic);
    }
    if (m_flipSound != nullptr) {
        m_flipSound->PrepareSound(m_properties->FlipSound);
    }
}

// ---- page list --------------------------------------------------------------------------

TRdPage* TAlbumManager::Pages(int index) const {
    // The pointer returned below stays owned by the list and is good only until that page is
    // deleted or the album is cleared.
    if (index < 0 || index >= PageCount()) {
        throw AlbumManagerException(m_xlm->FormatMessage(
            XLM_MSG("TAlbumManager", "IndexOutOfRange", "Index %d out of range!"), {index}));
    }
    return m_pages[index].get();
}

// Compares addresses, not contents, so a page that is not in the list, such as the EMPTY
// placeholder, gives -1.
int TAlbumManager::IndexOf(const TRdPage* page) const {
    for (int i = 0; i < PageCount(); ++i) {
        if (m_pages[i].get() == page) {
            return i;
        }
    }
    return -1;
}

// Turns a place in the views into an index in m_pages, or -1 when no editable page is there. With
// 5 pages, position 3 gives 3, position 4 shows the placeholder and gives -1, and position 5 gives
// 4. With 4 pages, position 3 gives 3 and position 4 gives -1.
int TAlbumManager::ViewToPageIndex(int position) const {
    const int n = PageCount();
    const bool odd = n % 2 != 0;
    if (position == n && odd) {
        return n - 1; // the back cover, shown one past its index
    }
    if (position < 0 || position >= n) {
        return -1;
    }
    if (position == n - 1 && odd) {
        return -1; // EmptyPage takes no items
    }
    return position;
}

// The page is not in the list yet; the caller adds it, or lets it go and it is freed. Its handler
// captures this manager, so the page must not outlive it.
std::unique_ptr<TRdPage> TAlbumManager::NewPage(const QString& name, TPageKind kind) {
    auto page = std::make_unique<TRdPage>(this);
    page->Name = name;
    page->Kind = kind;
    // Forward rather than copy, so a handler set after the page was made still hears it.
    page->OnChange = [this](TAlbumObject* sender) {
        if (OnChange) {
            OnChange(sender);
        }
    };
    return page;
}

TRdPage* TAlbumManager::AppendPage(const QString& name, TPageKind kind) {
    m_pages.push_back(NewPage(name, kind));
    return m_pages.back().get();
}

void TAlbumManager::RecomputeKinds(int from, int to) {
    // Page 0 is left out whatever from says, so the front cover keeps its kind. The upper bound is
    // inclusive: callers pass PageCount() - 2 to spare the back cover, or PageCount() - 1 while
    // there is none yet.
    for (int i = std::max(from, 1); i <= to && i < PageCount(); ++i) {
        m_pages[i]->Kind = InnerPageKind(i);
    }
}

// ---- whole album ------------------------------------------------------------------------

void TAlbumManager::NewAlbum() {
    ShowProgress();
    // Hides the progress display on every way out, an exception included.
    TFinally hide([this] { HideProgress(); });
    ProcessMessages();
    SetProgress(m_xlm->GetMessage(XLM_MSG("TAlbumManager", "CreatingPage", "Creating page...")),
                100);
    // Clear leaves the position at -3, so the ShowPages(-1) at the end is a real change and not
    // skipped as already shown.
    Clear();
    AppendPage(QStringLiteral("COVER"), TPageKind::pkFrontCover);
    AppendPage(QStringLiteral("CONTENTS"), TPageKind::pkLeftPage);
    AppendPage(QStringLiteral("INDEX"), TPageKind::pkRightPage);
    AppendPage(QStringLiteral("BACK"), TPageKind::pkBackCover);
    m_properties->Reset();
    LoadThemeAndMusic();
    ShowPages(-1);
}

void TAlbumManager::Clear() {
    // The views drop their pages first, because the next line destroys the pages they point to.
    ShowPages(-3);
    m_pages.clear();
    m_properties->Reset();
    SetPack(nullptr);
    m_packed = false;
}

void TAlbumManager::GenerateFromWizard(const TQuickWizardInfo& info) {
    Clear();
    ShowProgress();
    TFinally hide([this] { HideProgress(); });
    AppendPage(QStringLiteral("COVER"), TPageKind::pkFrontCover);

    const int n = static_cast<int>(info.FileNames.size());
    for (int i = 0; i < n; ++i) {
        const QString& fileName = info.FileNames[i];
        // The product is taken in 64 bits so that a long list cannot overflow it. With no files
        // the loop does not run, so there is no division by zero.
        SetProgress(
            m_xlm->FormatMessage(
                XLM_MSG("TAlbumManager", "InitializingPage", "Initializing page %d ..."), {i}),
            static_cast<int>(static_cast<long long>(i) * 100 / n));
        ProcessMessages();
        // A picture that cannot be read is skipped without a message; its page is freed.
        try {
            // The kind is provisional: a skipped picture or an inserted contents page shifts the
            // index, and RecomputeKinds sets it again below. The page joins the list only once its
            // picture has been added, so a failure leaves no blank page behind.
            std::unique_ptr<TRdPage> page =
                NewPage(ExtractFileName(fileName), InnerPageKind(i + 1));
            QSize size;
            if (m_pictureLoader != nullptr) {
                size = m_pictureLoader->PictureSize(fileName);
            } else if (!QFileInfo(fileName).isFile()) {
                continue; // without a loader only a missing file can be told apart
            }
            // Without a loader the size is still that of a default QSize, so -1 by -1 is passed
            // on.
            page->AddImageFile(fileName, size.width(), size.height(), kNoLink);
            m_pages.push_back(std::move(page));
        } catch (const std::exception&) {
            continue;
        }
    }

    // Contents come before the back cover is appended, so the back cover gets no line, and before
    // RecomputeKinds, because they move every picture page back.
    if (info.GenerateContents) {
        GenerateContents();
    }
    RecomputeKinds(1, PageCount() - 1);
    AppendPage(QStringLiteral("BACK"), TPageKind::pkBackCover);

    m_properties->Reset();
    // Must follow the Reset above, which would otherwise wipe the theme chosen in the wizard.
    m_properties->ThemeId = info.ThemeId;
    // The web book's and the PDF's title, the cover title's text.
    if (const QString name = info.AlbumFileName.trimmed(); !name.isEmpty()) {
        m_properties->Name = name;
    }
    LoadThemeAndMusic();
    ShowPages(-1);
}

// Expects the front cover followed by the pages to list, with no back cover yet. It puts the
// contents pages behind the cover first and writes the lines afterwards, because the links need
// the final page indexes.
void TAlbumManager::GenerateContents() {
    SetProgress(m_xlm->GetMessage(
                    XLM_MSG("TAlbumManager", "InitializingContents", "Initializing contents...")),
                100);
    const int n = PageCount();
    if (n < 1) {
        return; // no front cover to put contents behind
    }
    // The loop below runs k + 1 times, so an album with no pictures still gets one contents page.
    // With 20 pictures n is 21, k is 20 / 18 = 1, and two pages are inserted.
    const int k = (n - 1) / kContentsLines;
    int inserted = 0;
    for (int c = 0; c <= k; ++c) {
        const int at = 1 + inserted;
        try {
            m_pages.insert(m_pages.begin() + at,
                           NewPage(QStringLiteral("CONTENT"), InnerPageKind(at)));
            ++inserted;
        } catch (const std::exception&) {
            // A page that fails to insert is freed and skipped.
        }
    }
    TRdPage* target = nullptr;
    int nextContents = 1;
    // Listed pages start behind the inserted ones. With 20 pictures and 2 contents pages, j = 3
    // gives m = 0 and opens contents page 1, j = 20 fills its last line with m = 17, and j = 21
    // gives m = 0 again and moves on to page 2.
    for (int j = inserted + 1; j < PageCount(); ++j) {
        const int m = (j - inserted - 1) % kContentsLines;
        if (m == 0) {
            // If fewer contents pages went in than are needed, the target is null and the
            // remaining lines are left out.
            target = nextContents <= inserted ? m_pages[nextContents].get() : nullptr;
            ++nextContents;
        }
        if (target == nullptr) {
            continue;
        }
        target->AddNote(m_pages[j]->Name, kContentsLeft,
                        m * kContentsLineHeight + kContentsLineHeight, kContentsWidth,
                        kContentsLineHeight, PageLink(j), 0);
    }
}

bool TAlbumManager::EditAlbumProperties() {
    // Remembered because the dialog edits the properties in place; the theme is reloaded and the
    // backgrounds redrawn only when its id really changed.
    const QString oldThemeId = m_properties->ThemeId;
    if (!m_properties->EditProperties(m_dialogs)) {
        return false;
    }
    if (m_properties->ThemeId != oldThemeId) {
        if (m_theme) {
            m_theme->LoadTheme(m_properties->ThemeId);
        }
        for (IPageView* view : {m_leftView, m_rightView}) {
            if (view != nullptr) {
                view->RefreshThemeBackground();
            }
        }
    }
    if (m_bgndMusic) {
        m_bgndMusic->SetMusic(m_properties->BgndMusic);
    }
    if (m_flipSound != nullptr) {
        m_flipSound->PrepareSound(m_properties->FlipSound);
    }
    Changed();
    return true;
}

// ---- pages and items --------------------------------------------------------------------

TRdPage* TAlbumManager::InsertPage(int index) {
    if (index <= 0) {
        Raise(XLM_MSG("TAlbumManager", "CanNotInsertBefortFrontCover",
                      "Can not insert page before the front cover!"));
    }
    if (index >= PageCount()) {
        Raise(XLM_MSG("TAlbumManager", "CanNotInsertAfterBackCover",
                      "Can not insert page after the back cover!"));
    }
    // The position and the pages shown there are noted before the list changes;
    // ReshowAfterPageChange compares them with what the same position shows afterwards.
    const int position = m_currentIndex;
    const auto before = SpreadRecords(position);
    TRdPage* page = m_pages
                        .insert(m_pages.begin() + index,
                                NewPage(QStringLiteral("New Page"), InnerPageKind(index)))
                        ->get();
    // Every inner page behind the new one has moved by one and needs its kind worked out again.
    // The back cover at PageCount() - 1 is left alone.
    RecomputeKinds(index + 1, PageCount() - 2);
    ReshowAfterPageChange(position, before);
    Changed();
    return page;
}

void TAlbumManager::DeletePage(int index) {
    if (index <= 0) {
        Raise(
            XLM_MSG("TAlbumManager", "CanNotDeleteFrontCover", "Can not delete the front cover!"));
    }
    // The inclusive limit protects the back cover. In an album with only two pages nothing can be
    // deleted.
    if (index >= PageCount() - 1) {
        Raise(XLM_MSG("TAlbumManager", "CanNotDeleteBackCover", "Can not delete the back back!"));
    }
    const int position = m_currentIndex;
    auto before = SpreadRecords(position);
    const TRdPage* deleted = m_pages[index].get();
    if (before.first == deleted || before.second == deleted) {
        ShowPages(-3); // no view may keep the page that goes
        // The noted pointers are cleared along with the views, so the comparison later cannot be
        // made with a page that no longer exists. The position was read earlier and still tells
        // where to return.
        before = {nullptr, nullptr};
    }
    m_pages.erase(m_pages.begin() + index);
    RecomputeKinds(index, PageCount() - 2);
    ReshowAfterPageChange(position, before);
    Changed();
}

void TAlbumManager::ReshowAfterPageChange(int position,
                                          const std::pair<TRdPage*, TRdPage*>& before) {
    if (position < -1) {
        return; // nothing was shown
    }
    // The same place, unless the album has become too short for it (the back cover then);
    // shown again when the records there differ (an EMPTY page that is no longer needed,
    // or one that now is).
    const int n = PageCount();
    // The position at which the back cover shows. With 5 pages and the back cover at position 5,
    // deleting one leaves 4 pages, so back is 3 and the target becomes 3.
    const int back = n % 2 == 0 ? n - 1 : n;
    const int target = std::min(position, back);
    if (target == m_currentIndex && SpreadRecords(target) == before) {
        return;
    }
    // ShowPages ignores a position that is already current, so a detour through -3 is needed to
    // show changed pages at the same place.
    if (m_currentIndex == target) {
        ShowPages(-3);
    }
    ShowPages(target);
}

// Takes a position as seen in the views, not a page index. It refuses places without an editable
// page, among them the placeholder, and the message carries the position that was passed in.
TRdPage* TAlbumManager::ShownPageOrRaise(int position, const lang::TxlmMessageId& message) {
    const int index = ViewToPageIndex(position);
    if (index < 0) {
        RaiseFormat(message, position);
    }
    return m_pages[index].get();
}

TRdItem* TAlbumManager::InsertImage(int position) {
    return ShownPageOrRaise(position, XLM_MSG("TAlbumManager", "CanNotInsertImage",
                                              "Can not insert image to page [%d]!"))
        ->AddNewImage();
}

TRdItem* TAlbumManager::InsertNote(int position) {
    return ShownPageOrRaise(position, XLM_MSG("TAlbumManager", "CanNotInsertText",
                                              "Can not insert text to page [%d]!"))
        ->AddNewNote();
}

TRdItem* TAlbumManager::InsertShape(int position) {
    return ShownPageOrRaise(position, XLM_MSG("TAlbumManager", "CanNotInsertShape",
                                              "Can not insert shape to page [%d]!"))
        ->AddNewShape();
}

bool TAlbumManager::EditPageProperties(int position) {
    return ShownPageOrRaise(position, XLM_MSG("TAlbumManager", "CanNotEditPage",
                                              "Can not edit properties for page [%d]!"))
        ->EditProperties();
}

// ---- turning pages ----------------------------------------------------------------------

std::pair<TRdPage*, TRdPage*> TAlbumManager::SpreadRecords(int position) const {
    const int n = PageCount();
    TRdPage* left = nullptr;
    if (position >= 0 && position < n) {
        left = m_pages[position].get();
    } else if (position == n && n > 0) {
        left = m_pages[n - 1].get(); // the back cover, one past its index
    }
    TRdPage* right = nullptr;
    if (position + 1 >= 0 && position + 1 < n) {
        right = (n % 2 != 0 && n == position + 2) ? m_emptyPage.get() : m_pages[position + 1].get();
    }
    return {left, right};
}

void TAlbumManager::Rebind(IPageView* view, TRdPage* page) {
    view->SetRdPage(nullptr);
    if (page != nullptr) {
        view->SetRdPage(page);
    }
    view->SetVisible(page != nullptr);
}

void TAlbumManager::ShownSpreadChanged(int position) {
    // Set before messages run and the handler is called, so code reached from either already sees
    // the new position.
    m_currentIndex = position;
    ProcessMessages();
    PrefetchPages(position);
    if (OnPageChange) {
        OnPageChange(this, position, position + 1, PageCount());
    }
}

// Takes a page index, turns it into the position of the spread that holds it, and returns false if
// that spread is already showing. An index out of range raises, which includes any index in an
// empty album.
bool TAlbumManager::FlipTo(int index) {
    const int n = PageCount();
    if (index < 0 || index >= n) {
        RaiseFormat(XLM_MSG("TAlbumManager", "CanNotFlipToPage", "Can not flip to page [%d]!"),
                    index);
    }
    int t = index;
    if (n % 2 != 0 && t == n - 1) {
        t = n; // the back cover of an odd album sits one past its index
    }
    // Left pages have odd positions, so an even index belongs to the spread that starts one before
    // it. Of 6 pages, index 4 shows at position 3 and index 0 at -1; of 5 pages, index 4 has
    // become 5 above and stays.
    if (t % 2 == 0) {
        --t;
    }
    if (t == m_currentIndex) {
        return false;
    }
    const auto [left, right] = SpreadRecords(t);

    const QString& flipSound = m_properties->FlipSound;
    if (m_flipSound != nullptr && !flipSound.isEmpty() && QFileInfo(flipSound).isFile()) {
        m_flipSound->PlayNoInterrupt(flipSound);
    }

    // The animation needs the flipper and both views; if anything is missing or flipping is turned
    // off, the pages simply change.
    if (!m_properties->EnableFlip || m_flipper == nullptr || m_leftView == nullptr ||
        m_rightView == nullptr) {
        ShowPages(t);
        return true;
    }
    {
        // Ends the flip even if a step below throws.
        TFinally endFlip([this] { m_flipper->EndFlip(); });
        // Going forward, the right side folds away before the left unfolds; going backward the
        // sides swap. Each view is rebound between its Prepare and Target calls, so the flipper
        // meets the old page in the first and the new page in the second. Changing that order
        // would show it the wrong page.
        if (m_currentIndex < t) {
            m_flipper->PrepareRight(m_rightView);
            Rebind(m_rightView, right);
            m_flipper->TargetRight(m_rightView, true);
            m_flipper->FoldRightForward();
            m_flipper->PrepareLeft(m_leftView);
            Rebind(m_leftView, left);
            m_flipper->TargetLeft(m_leftView, false);
            m_flipper->UnfoldLeftForward();
        } else {
            m_flipper->PrepareLeft(m_leftView);
            Rebind(m_leftView, left);
            m_flipper->TargetLeft(m_leftView, true);
            m_flipper->FoldLeftBackward();
            m_flipper->PrepareRight(m_rightView);
            Rebind(m_rightView, right);
            m_flipper->TargetRight(m_rightView, false);
            m_flipper->UnfoldRightBackward();
        }
    }
    ShownSpreadChanged(t);
    return true;
}

// Navigation of an album without pages has nothing to turn to: it does nothing and reports
// false rather than refusing a flip the user never asked for.

bool TAlbumManager::FlipToFront() {
    if (m_currentIndex == -1 || PageCount() == 0) {
        return false;
    }
    FlipTo(0);
    return true;
}

bool TAlbumManager::FlipToBack() {
    const int n = PageCount();
    // With 6 pages the back cover shows at 5, its own index; with 5 pages it shows at 5 too, one
    // past its index. FlipTo below still gets the index n - 1 and makes the same shift itself.
    const int backPosition = n % 2 == 0 ? n - 1 : n;
    if (backPosition == m_currentIndex || n == 0) {
        return false;
    }
    FlipTo(n - 1);
    return true;
}

bool TAlbumManager::FlipToNext() {
    const int n = PageCount();
    if (m_currentIndex >= n - 1 || n == 0) {
        return false;
    }
    int t = m_currentIndex + 2;
    // With 5 pages at position 3, t would be 5, which FlipTo refuses as an index. Index 4 is
    // passed instead, and FlipTo turns it back into position 5.
    if (t == n) {
        t = m_currentIndex + 1;
    }
    // With nothing shown the next spread is the front cover.
    FlipTo(std::max(t, 0));
    return true;
}

bool TAlbumManager::FlipToPrevious() {
    if (m_currentIndex <= -1) {
        return false;
    }
    int t = m_currentIndex - 2;
    // From position 1 the previous spread is -1, which is no page index; index 0 leads FlipTo to
    // the same place.
    if (t == -1) {
        t = 0;
    }
    FlipTo(t);
    return true;
}

bool TAlbumManager::FlipToPageNo() {
    if (m_dialogs == nullptr) {
        return false;
    }
    const std::optional<int> number = m_dialogs->AskPageNumber(0, PageCount() - 1);
    if (!number) {
        return false;
    }
    // Unlike the other navigation calls this passes on the result of FlipTo, so choosing a page of
    // the spread already shown returns false.
    return FlipTo(*number);
}

// Changes the spread without animation or range check; a position outside the album simply empties
// both views. The old pages are released first, visibility is set next, and only then are the new
// pages bound.
void TAlbumManager::ShowPages(int position) {
    if (position == m_currentIndex) {
        return;
    }
    SetViewPages(nullptr, nullptr);
    const auto [left, right] = SpreadRecords(position);
    if (m_leftView != nullptr) {
        m_leftView->SetVisible(left != nullptr);
    }
    if (m_rightView != nullptr) {
        m_rightView->SetVisible(right != nullptr);
    }
    SetViewPages(left, right);
    ShownSpreadChanged(position);
}

// Binds the same pages again so that the views take them up afresh. The position stays as it is
// and the page-change handler is not called.
void TAlbumManager::RefreshViews() {
    TRdPage* left = m_leftView != nullptr ? m_leftView->RdPage() : nullptr;
    TRdPage* right = m_rightView != nullptr ? m_rightView->RdPage() : nullptr;
    SetViewPages(nullptr, nullptr);
    SetViewPages(left, right);
}

void TAlbumManager::SetViewPages(TRdPage* left, TRdPage* right) {
    if (m_leftView == nullptr && m_rightView == nullptr) {
        return;
    }
    if (m_host != nullptr) {
        m_host->LockUpdates();
    }
    // Updates are locked around both bindings so that the two sides change together, and the lock
    // is released even if a view throws.
    TFinally unlock([this] {
        if (m_host != nullptr) {
            m_host->UnlockUpdates();
        }
    });
    if (m_leftView != nullptr) {
        m_leftView->SetRdPage(left);
    }
    if (m_rightView != nullptr) {
        m_rightView->SetRdPage(right);
    }
}

void TAlbumManager::PrefetchPages(int position) {
    if (!m_imageCache || m_leftView == nullptr) {
        return; // nothing to prepare for without a view to size the pictures
    }
    TPrefetchPages pages{};
    // Covers the previous, the current and the next spread: position 3 asks for pages 1 to 6.
    // Slots outside the album are null, and the left view's size is used for all of them.
    for (int k = 0; k < 6; ++k) {
        const int index = position - 2 + k;
        pages[k] = (index >= 0 && index < PageCount()) ? m_pages[index].get() : nullptr;
    }
    m_imageCache->Prefetch(pages, m_leftView->Width(), m_leftView->Height());
}

// ---- album files ------------------------------------------------------------------------


void TAlbumManager::SaveToDatabase(folivo::leafdb::TLeafDatabase& database) {
    ShowProgress();
    TFinally hide([this] { HideProgress(); });
    // Must be set before the properties are written, because loading takes the number of pages to
    // read from there.
    m_properties->PageCount = PageCount();
    m_properties->ModifyDate = TodayText();
    // One write lock and large writes for the whole album.
    folivo::leafdb::TLeafBatch batch(database);
    m_properties->SaveToDatabase(database);
    folivo::leafdb::TLeafTable pageCursor;
    folivo::leafdb::TLeafTable itemCursor;
    OpenTableOf(pageCursor, database, kPageTable);
    OpenTableOf(itemCursor, database, kItemTable);
    TPageRows pages(pageCursor);
    TItemRows items(itemCursor, AlbumFolder(database.DatabaseName()));
    const int n = PageCount();
    for (int i = 0; i < n; ++i) {
        SetProgress(
            m_xlm->FormatMessage(XLM_MSG("TAlbumManager", "SavingPage", "Saving page %d ..."), {i}),
            i * 100 / n);
        ProcessMessages();
        // The index i is stored as the key of the page, and loading asks for its rows by the same
        // number, so list order is page order.
        m_pages[i]->SaveToRows(pages, items, i);
    }
    itemCursor.Close();
    pageCursor.Close();
    // Comes after both tables are closed; an exception on the way leaves before this line is
    // reached.
    batch.Commit();
}

void TAlbumManager::LoadFromFile(const QString& fileName) {
    OpenAndLoad(fileName, TLoadScope::lsWholeAlbum);
}

TAlbumManager::TCoverLoad TAlbumManager::LoadFrontCoverFromFile(const QString& fileName) {
    try {
        OpenAndLoad(fileName, TLoadScope::lsFrontCover);
        return TCoverLoad::clLoaded;
    } catch (const TPasswordProtected&) {
        Clear();
        return TCoverLoad::clPasswordProtected;
    }
}

void TAlbumManager::OpenAndLoad(const QString& fileName, TLoadScope scope) {
    // The current album goes before the new file is even looked for, so a wrong name also leaves
    // an empty album.
    Clear();
    const QString path = QFileInfo(fileName).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        RaiseFormat(XLM_MSG("TAlbumManager", "FileNotExists", "The file [%s] not exists!"),
                    fileName);
    }
    try {
        const std::string name = path.toStdString();
        std::optional<TSealKey> key;
        std::unique_ptr<folivo::leafdb::TLeafFile> file = OpenSealed(path, fileName, scope, key);
        // A sealed file has already had its password asked for and tested, so CheckPassword must
        // not ask again during this load. The flag is dropped when the block ends, failed or not.
        m_passwordChecked = file != nullptr;
        TFinally forget([this] { m_passwordChecked = false; });
        if (!file)
            file = folivo::leafdb::TDiskFile::Open(name, folivo::leafdb::TDiskFile::TMode::ReadOnly);
        // Declared after the file on purpose of lifetime: the database only holds a bare pointer
        // to it, and being destroyed in reverse order it goes first.
        folivo::leafdb::TLeafDatabase database;
        database.SetMediumType(folivo::leafdb::TLeafDBMediumType::mtDisk);
        database.SetDatabaseName(name);
        database.SetFileName(name);
        database.SetReadOnly(true); // opening never changes the file
        database.SetKeepConnection(true);
        database.SetFileObject(file.get());
        database.Open();
        if (database.TableStore(kPackTable) != nullptr) {
            // Opened before the rows are read: the album's music comes from it already.
            SetPack(OpenPackOf(path, key ? &*key : nullptr));
            m_packed = true;
        }
        LoadFromDatabase(database, scope);
        database.Close();
        // Reached only after the rows were read without error, so a failed load hands over no key.
        if (key)
            m_properties->SetSealKey(*key);
        // These errors already carry a message for the user, so they go on unchanged; anything
        // unknown is turned into the general message at the end.
        ShowPages(-1);
    } catch (const AlbumManagerException&) {
        Clear();
        throw;
    } catch (const TPasswordProtected&) {
        throw;
    } catch (const TSealDamaged&) {
        Clear();
        RaiseFormat(XLM_MSG("TAlbumManager", "ProtectedDamaged",
                            "The protected album [%s] is damaged."),
                    fileName);
    } catch (...) {
        Clear();
        RaiseFormat(
            XLM_MSG("TAlbumManager", "FileNotCorrect", "The file [%s] not an correct album file!"),
            fileName);
    }
}

void TAlbumManager::LoadFromDatabase(folivo::leafdb::TLeafDatabase& database) {
    LoadFromDatabase(database, TLoadScope::lsWholeAlbum);
}

// Returns null for a file without the seal mark, which the caller then opens as a plain one.
// Otherwise it asks for the password, derives the key and returns the opened file; key is filled
// only on that path.
std::unique_ptr<TSealedFile> TAlbumManager::OpenSealed(const QString& path,
                                                       const QString& fileName, TLoadScope scope,
                                                       std::optional<TSealKey>& key) {
    auto file = folivo::leafdb::TDiskFile::Open(path.toStdString(),
                                                folivo::leafdb::TDiskFile::TMode::ReadOnly);
    char head[sizeof kSealMagic - 1] = {};
    // A file too short to hold the mark cannot be sealed, and stopping here keeps the read below
    // within the file.
    if (file->Size() < int64_t(sizeof head))
        return nullptr;
    file->ReadAt(0, head, sizeof head);
    if (!IsSealedHead(std::string_view(head, sizeof head)))
        return nullptr;
    // Reading just the cover must not bring up a password dialog, so it gives up before asking.
    if (scope == TLoadScope::lsFrontCover)
        throw TPasswordProtected{};
    const auto damaged = XLM_MSG("TAlbumManager", "ProtectedDamaged",
                                 "The protected album [%s] is damaged.");
    TSealHeaderInfo header;
    // The header is read before the user is asked, so a damaged one is reported without asking for
    // a password in vain.
    try {
        header = ReadSealHeader(*file);
    } catch (const TSealDamaged&) {
        RaiseFormat(damaged, fileName);
    }
    ShowProgress();
    TFinally hide([this] { HideProgress(); });
    SetProgress(
        m_xlm->GetMessage(XLM_MSG("TAlbumManager", "CheckingPassword", "Checking password...")), 0);
    // Without a dialog provider the answer counts as cancelled, and both end in the same message.
    const std::optional<QString> entered =
        m_dialogs != nullptr ? m_dialogs->AskAlbumPassword() : std::nullopt;
    if (!entered)
        Raise(XLM_MSG("TAlbumManager", "MustEnterPassword", "Must enter the password!"));
    const QByteArray bytes = entered->toUtf8();
    key = TSealKey::Derive(std::string_view(bytes.constData(), size_t(bytes.size())), header.Cost,
                           header.Salt);
    // Every handler below throws, so the function never runs off its end without a result.
    try {
        return TSealedFile::Open(std::move(file), *key);
    } catch (const TSealWrongPassword&) {
        Raise(XLM_MSG("TAlbumManager", "PasswordIsWrong", "The password is wrong."));
    } catch (const TSealDamaged&) {
        RaiseFormat(damaged, fileName);
    }
}

// Needs the properties to be loaded, since they hold the password to test against. It returns
// quietly when there is none or when OpenSealed has already tested one.
void TAlbumManager::CheckPassword(TLoadScope scope) {
    if (!m_properties->HasPassword() || m_passwordChecked)
        return;
    if (scope == TLoadScope::lsFrontCover)
        throw TPasswordProtected{};
    SetProgress(
        m_xlm->GetMessage(XLM_MSG("TAlbumManager", "CheckingPassword", "Checking password...")), 0);
    const std::optional<QString> entered =
        m_dialogs != nullptr ? m_dialogs->AskAlbumPassword() : std::nullopt;
    if (!entered) {
        Raise(XLM_MSG("TAlbumManager", "MustEnterPassword", "Must enter the password!"));
    }
    if (!m_properties->CheckPassword(*entered)) {
        Raise(XLM_MSG("TAlbumManager", "WrongPassword", "Password not correct!"));
    }
}

// Adds pages to the end of m_pages, so the list must be empty on entry; OpenAndLoad sees to that.
// It does not show a page, which is left to the caller.
void TAlbumManager::LoadFromDatabase(folivo::leafdb::TLeafDatabase& database, TLoadScope scope) {
    ShowProgress();
    TFinally hide([this] { HideProgress(); });
    try {
        m_properties->LoadFromDatabase(database);
        // Byte-wise: an empty or smaller version text is an older file.
        if (m_properties->Version.toUtf8() > TCustomAlbumProperties::kDefaultVersion.toUtf8()) {
            Raise(XLM_MSG("TAlbumManager", "VersionError",
                          "This file was created with a new version of Folivo, Can not "
                          "open it!"));
        }
        // Stands before the theme, the music and the page rows, so none of them is loaded until
        // the password has been accepted.
        CheckPassword(scope);
        if (scope == TLoadScope::lsWholeAlbum)
            LoadThemeAndMusic();
        else if (m_theme)
            m_theme->LoadTheme(m_properties->ThemeId); // a glance plays no music
        folivo::leafdb::TLeafTable pageCursor;
        folivo::leafdb::TLeafTable itemCursor;
        OpenTableOf(pageCursor, database, kPageTable);
        OpenTableOf(itemCursor, database, kItemTable);
        TPageRows pages(pageCursor);
        TItemRows items(itemCursor, AlbumFolder(database.DatabaseName()));
        const int n = m_properties->PageCount;
        // For the cover alone at most one page is read, but n keeps the full count, because the
        // kinds and the percentage below depend on it.
        const int read = scope == TLoadScope::lsWholeAlbum ? n : std::min(n, 1);
        for (int i = 0; i < read; ++i) {
            SetProgress(m_xlm->FormatMessage(
                            XLM_MSG("TAlbumManager", "LoadingPage", "Loading page %d ..."), {i}),
                        int(qint64(i) * 100 / n));
            ProcessMessages();
            std::unique_ptr<TRdPage> page = NewPage(QString(), InnerPageKind(i));
            page->LoadFromRows(pages, items, i);
            // Set after the rows are read, so the place in the album decides the kind whatever was
            // stored. The test for 0 comes first, so a single page counts as the front cover.
            page->Kind = i == 0       ? TPageKind::pkFrontCover
                         : i == n - 1 ? TPageKind::pkBackCover
                                      : InnerPageKind(i);
            m_pages.push_back(std::move(page));
        }
    } catch (...) {
        // Nothing half-read stays behind: no pages, default properties.
        ShowPages(-3);
        m_pages.clear();
        m_properties->Reset();
        throw;
    }
}

} // namespace folivo::album
