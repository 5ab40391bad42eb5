// Macro texts: "<$" name ">" rest. Stored paths use them to stay relative to the album's
// folder ("<$USERHOME>") or the program's folder ("<$APPHOME>"), and item links use the same
// form ("<$N>", "<$P>3", "<$U>https://...").
//
// Paths use "/". Folders passed in and returned end with "/". Text written on Windows may
// use "\" in the relative rest of a macro path; expanding accepts it.
#pragma once

#include <QString>

namespace folivo::album {

struct TMacroParts {
    QString Name; // between the first "<$" and the first ">" after it; empty without a pair
    QString Rest; // everything after that ">"; the whole text when there is no pair
};

TMacroParts SplitMacro(const QString& text);

// The program's folder with a trailing "/".
QString AppHome();

// "<$USERHOME>" (any letter case) becomes userHome + rest, "<$APPHOME>" the program's folder
// + rest; any other text is returned unchanged.
QString ExpandPath(const QString& text, const QString& userHome);

// A path inside userHome (exact prefix; an empty userHome never matches) becomes
// "<$USERHOME>" + rest, else a path inside the program's folder "<$APPHOME>" + rest, else
// the path unchanged. The album's folder is tried first.
QString EncodePath(const QString& path, const QString& userHome);

// The file name without its folder; both "/" and "\" end a folder.
QString ExtractFileName(const QString& path);

// Item links.
enum class TLinkKind { lkNone, lkPage, lkUrl, lkUnknown };

struct TLink {
    TLinkKind Kind = TLinkKind::lkNone;
    QString Value; // the page index text or the address
};

inline const QString kNoLink = QStringLiteral("<$N>");

// Kind letters compare without regard to case; "<$U>" with nothing behind it is a web link
// to the empty address. A text that is not a macro, or names another kind, is lkUnknown.
TLink ParseLink(const QString& link);
QString PageLink(int pageIndex);
QString UrlLink(const QString& address);

} // namespace folivo::album
