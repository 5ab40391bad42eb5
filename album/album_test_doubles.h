// Recording doubles of the album model's collaborators, for tests. Every call is appended
// to one shared log as a short text, so the order across collaborators is checked exactly.
#pragma once

#include "album/album_collaborators.h"
#include "album/album_properties.h"
#include "album/rd_page.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace folivo::album::testing {

using TCallLog = QStringList;

// Gives a null page the text "none", so a log line for a cleared view stays readable and a test
// can pass any page pointer without checking it.
inline QString PageName(const TRdPage* page) {
    return page == nullptr ? QStringLiteral("none") : page->Name;
}

class FakeTheme : public ITheme {
public:
    explicit FakeTheme(TCallLog& log) : m_log(log) {}
    void LoadTheme(const QString& themeId) override { m_log << "Theme.LoadTheme " + themeId; }
    QImage Picture(TPageKind) const override { return {}; }

private:
    // Held by reference, here and in the other logging doubles, so the log must outlive them:
    // declare it first in a test. Sharing one list is what keeps calls to different doubles in
    // their true order.
    TCallLog& m_log;
};

// Stands in for one side of the open album. The side text given at construction prefixes each
// logged line, so two views writing to the same log stay apart: side "Left" yields "Left.Show".
class FakePageView : public IPageView {
public:
    FakePageView(TCallLog& log, QString side) : m_log(log), m_side(std::move(side)) {}
    void SetRdPage(TRdPage* page) override {
        // A repeated page is dropped before logging, so the log holds changes only. As m_page
        // starts null, passing null to a new view logs nothing either.
        if (page == m_page) {
            return;
        }
        m_page = page;
        m_log << m_side + ".SetRdPage " + PageName(page);
    }
    TRdPage* RdPage() const override { return m_page; }
    // Logs each call, even when visibility stays the same, unlike SetRdPage; expected logs must
    // count repeated shows and hides.
    void SetVisible(bool visible) override {
        Visible = visible;
        m_log << m_side + (visible ? ".Show" : ".Hide");
    }
    // Kept out of the log; a test checks the public Theme pointer instead.
    void SetTheme(ITheme* theme) override { Theme = theme; }
    void RefreshThemeBackground() override { m_log << m_side + ".RefreshThemeBackground"; }
    // Width and height equal the reference page, kReferencePageWidth by kReferencePageHeight, so
    // sizes computed from a view are the same in every run.
    int Width() const override { return 467; }
    int Height() const override { return 594; }

    bool Visible = false;
    ITheme* Theme = nullptr;

private:
    TCallLog& m_log;
    QString m_side;
    TRdPage* m_page = nullptr;
};

// Records the steps of a page turn by name alone. The view arguments are ignored, so a test can
// check the order of steps but not which view was handed over.
class FakeFlipper : public IPageFlipper {
public:
    explicit FakeFlipper(TCallLog& log) : m_log(log) {}
    void PrepareRight(IPageView*) override { m_log << "PrepareRight"; }
    void TargetRight(IPageView*, bool repaint) override {
        // The flag is written as a number: repaint true gives "TargetRight 1", false "TargetRight
        // 0".
        m_log << QStringLiteral("TargetRight %1").arg(repaint);
    }
    void PrepareLeft(IPageView*) override { m_log << "PrepareLeft"; }
    void TargetLeft(IPageView*, bool repaint) override {
        m_log << QStringLiteral("TargetLeft %1").arg(repaint);
    }
    void FoldRightForward() override { m_log << "FoldRightForward"; }
    void UnfoldLeftForward() override { m_log << "UnfoldLeftForward"; }
    void FoldLeftBackward() override { m_log << "FoldLeftBackward"; }
    void UnfoldRightBackward() override { m_log << "UnfoldRightBackward"; }
    void EndFlip() override { m_log << "EndFlip"; }

private:
    TCallLog& m_log;
};

class FakeImageCache : public IImageCache {
public:
    void Prefetch(const TPrefetchPages& pages, int w, int h) override {
        QStringList names;
        for (TRdPage* page : pages) {
            names << PageName(page);
        }
        // Goes to Requests, not to the shared log, so its order against other collaborators is not
        // recorded. A page named "A" and a null page at 467 by 594 give "A,none @467x594".
        Requests << QStringLiteral("%1 @%2x%3")
                        .arg(names.join(','), QString::number(w), QString::number(h));
    }
    void Clear() override {}
    QImage GetImage(const QString&, int, int) override { return {}; }
    // An explicit 0 by 0, because a default QSize would be -1 by -1 and count as invalid.
    QSize GetImageSize(const QString&) const override { return {0, 0}; }
    QStringList Requests;
};

class FakeMusic : public IBgndMusic {
public:
    explicit FakeMusic(TCallLog& log) : m_log(log) {}
    void SetMusic(const QString& fileName) override { m_log << "Music.SetMusic " + fileName; }

private:
    TCallLog& m_log;
};

class FakeSoundPlayer : public IFlipSoundPlayer {
public:
    void PlayNoInterrupt(const QString& fileName) override { Played << fileName; }
    QStringList Played;
};

class FakeProgress : public IProgressWindow {
public:
    explicit FakeProgress(TCallLog& log) : m_log(log) {}
    void ShowProgress() override { m_log << "Progress.Show"; }
    void SetProgress(const QString& text, int percent) override {
        // Text "Saving" at 40 percent is logged as "Progress Saving 40"; tests must match both
        // text and number.
        m_log << QStringLiteral("Progress %1 %2").arg(text).arg(percent);
    }
    void HideProgress() override { m_log << "Progress.Hide"; }

private:
    TCallLog& m_log;
};

class FakeHost : public IWindowHost {
public:
    explicit FakeHost(TCallLog& log) : m_log(log) {}
    void LockUpdates() override { m_log << "Lock"; }
    void UnlockUpdates() override { m_log << "Unlock"; }
    void ProcessPendingMessages() override { m_log << "ProcessMessages"; }

private:
    TCallLog& m_log;
};

// Picture sizes by file name; names not listed cannot be read.
class FakePictureLoader : public IPictureLoader {
public:
    QSize PictureSize(const QString& fileName) override {
        const auto it = Sizes.find(fileName);
        if (it == Sizes.end()) {
            // A plain runtime_error, not AlbumManagerException, so a handler for the model's own
            // exception class alone does not catch it.
            throw std::runtime_error("unreadable picture");
        }
        return it->second;
    }
    std::map<QString, QSize> Sizes;
};

// Dialogs that answer from prepared values; Confirm false cancels every dialog.
class FakeDialogs : public IAlbumDialogs {
public:
    bool EditAlbumProperties(TCustomAlbumProperties& properties) override {
        Calls << "AlbumProperties";
        // The callback makes the edit, as the dialog's user would. It is tested first since
        // calling an empty std::function throws; without one, a confirmed dialog returns true and
        // changes nothing.
        if (Confirm && AlbumEdit) {
            AlbumEdit(properties);
        }
        return Confirm;
    }
    bool EditPageProperties(TPageInfo& info) override {
        Calls << QStringLiteral("PageProperties %1").arg(info.PageIndex);
        // Confirming overwrites both fields, also with values the test left empty: setting just
        // NewName clears the background. Cancelling leaves info as it came.
        if (Confirm) {
            info.Name = NewName;
            info.Background = NewBackground;
        }
        return Confirm;
    }
    bool EditImageProperties(TImagePropertiesInfo& info) override {
        Calls << "ImageProperties";
        if (Confirm) {
            info.FileName = NewFileName;
        }
        return Confirm;
    }
    bool EditTextProperties(TTextPropertiesInfo& info) override {
        Calls << "TextProperties";
        if (Confirm) {
            info.Text = NewText;
        }
        return Confirm;
    }
    bool EditShapeProperties(TShapePropertiesInfo&) override {
        Calls << "ShapeProperties";
        return Confirm;
    }
    bool EditMediaProperties(TMediaPropertiesInfo&) override {
        Calls << "MediaProperties";
        return Confirm;
    }
    // Answers from PageNumber alone, whatever Confirm says; an unset value means cancelled. The
    // range is logged but not applied to the answer.
    std::optional<int> AskPageNumber(int first, int last) override {
        Calls << QStringLiteral("AskPageNumber %1..%2").arg(first).arg(last);
        return PageNumber;
    }
    std::optional<QString> AskAlbumPassword() override {
        Calls << "AskAlbumPassword";
        return Password;
    }
    void ViewImage(const QString& fileName) override { Calls << "ViewImage " + fileName; }
    std::optional<QString> RetouchImage(const QString& fileName) override {
        Calls << "Retouch " + fileName;
        return RetouchedName;
    }
    QString ExifInformation(const QString& fileName) override {
        Calls << "Exif " + fileName;
        return QStringLiteral("EXIF");
    }

    bool Confirm = true;
    QString NewName, NewBackground, NewFileName, NewText;
    std::optional<int> PageNumber;
    std::optional<QString> RetouchedName;
    std::optional<QString> Password; // nothing: the password dialog is cancelled
    std::function<void(TCustomAlbumProperties&)> AlbumEdit;
    QStringList Calls;
};

} // namespace folivo::album::testing
