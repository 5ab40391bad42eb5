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
// http, https and mailto addresses open directly; any other target is shown to the user
// with a question first. Folivo never runs the target itself, but the desktop's "open" runs
// programs, archives of code and whatever a scheme handler does, so even after a yes only
// IsAgreedLink targets are handed over.
// Returns false when the target is refused or the desktop could not open it (the caller
// raises "Error when link"); a declined question is not an error and returns true.
bool OpenLinkTarget(QWidget* parent, const QString& value);

// True for the addresses that open without asking: http and https with a host, mailto with
// at most a subject and a body.
bool IsSafeLinkAddress(const QString& value);

// What a link opens after the user said yes: an http or https address with a host, a mailto
// address that attaches no file, or a local file IsShownLocalFile.
bool IsAgreedLink(const QUrl& url);

// True for a regular file (a symbolic link followed) that is not executable and whose type,
// by its name and by its content (the shared MIME database), is a picture, a sound, a video
// or a document (PDF, plain text, RTF, EPUB, OpenDocument, Office Open XML). A web page, an
// SVG picture, a launcher, a Java archive, a Windows program and a file of no known type are
// not.
bool IsShownLocalFile(const QString& path);

} // namespace folivo::pages
