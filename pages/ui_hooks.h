// The one place where the page widgets talk to the user or to the desktop outside their own
// windows: error boxes, questions, opening addresses with the desktop's programs. Tests
// switch the boxes off (SetInteractive(false)) and answer questions themselves, so no test
// ever blocks on a modal window.
//
// Threading: user-interface thread only.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace folivo::pages {

class TUiHooks {
public:
    // Shows an error box (application title as caption, error icon) when interactive; the
    // text is always remembered as LastError.
    static void ShowError(QWidget* parent, const QString& text);
    // A yes/no question; when not interactive the answer comes from QuestionAnswer (no
    // when unset). The question is remembered as LastQuestion.
    static bool Ask(QWidget* parent, const QString& text);
    // Opens an address with the desktop's registered program; false when that failed.
    // Goes through UrlOpener when set (tests), else QDesktopServices.
    static bool OpenUrl(const QUrl& url);

    static void SetInteractive(bool interactive);
    static bool Interactive();

    static std::function<bool(const QString& question)> QuestionAnswer;
    static std::function<bool(const QUrl& url)> UrlOpener;
    static QString LastError;
    static QString LastQuestion;
};

// Follows a "U" link. The value comes from the album, which anyone may have written:
// http, https and mailto addresses open directly; any other target (a local file, a
// program, another scheme) is shown to the user with a question first and opens only on
// yes. Folivo never runs the target itself; the desktop's "open" decides what opens it, so
// a local program or launcher (.desktop) is refused even after a yes.
// Returns false when the desktop could not open it (the caller raises "Error when link");
// a declined question is not an error and returns true.
bool OpenLinkTarget(QWidget* parent, const QString& value);

// True for the addresses that open without asking: http and https with a host, mailto with
// at most a subject and a body.
bool IsSafeLinkAddress(const QString& value);

// True for a local file the desktop would run rather than show: an executable or a
// .desktop launcher (existing or not).
bool IsRunnableLocalFile(const QUrl& url);

} // namespace folivo::pages
