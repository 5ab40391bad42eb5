// Following the web, mail and file links of an album's items. The question and the hand-over
// to the desktop go through the message switch (pages/messages.h), so tests answer them.
//
// Threading: user-interface thread only.
#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace folivo::pages {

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
