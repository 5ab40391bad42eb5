/*
 * Translates between macro texts and plain paths or links. ExpandPath and ParseLink both build on
 * SplitMacro and compare the macro name, while EncodePath works the other way by matching folder
 * prefixes. The program's folder is asked for on each call, which needs an existing
 * QCoreApplication.
 */
#include "album/path_macro.h"

#include <QCoreApplication>

namespace folivo::album {

// Text before the "<$" is lost when a pair is found: "x<$N>y>z" gives the name "N" and the rest
// "y>z".
TMacroParts SplitMacro(const QString& text) {
    const qsizetype open = text.indexOf(QLatin1String("<$"));
    if (open < 0) {
        return {QString(), text};
    }
    const qsizetype close = text.indexOf(QLatin1Char('>'), open + 2);
    if (close < 0) {
        return {QString(), text};
    }
    return {text.mid(open + 2, close - open - 2), text.mid(close + 1)};
}

QString AppHome() {
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    return dir;
}

QString ExpandPath(const QString& text, const QString& userHome) {
    const TMacroParts parts = SplitMacro(text);
    // The rest is relative to the macro's folder; albums written on Windows separate it
    // with "\".
    QString rest = parts.Rest;
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (parts.Name.compare(QLatin1String("USERHOME"), Qt::CaseInsensitive) == 0) {
        return userHome + rest;
    }
    if (parts.Name.compare(QLatin1String("APPHOME"), Qt::CaseInsensitive) == 0) {
        return AppHome() + rest;
    }
    // The original text is returned, not the changed rest, so a plain Windows path keeps its
    // backslashes.
    return text;
}

QString EncodePath(const QString& path, const QString& userHome) {
    // The closing "/" of userHome matters: it keeps "/albums/trip2/a.jpg" out of "/albums/trip/"
    // and leaves a rest without a leading slash.
    if (!userHome.isEmpty() && path.startsWith(userHome, Qt::CaseSensitive)) {
        return QStringLiteral("<$USERHOME>") + path.mid(userHome.size());
    }
    const QString appHome = AppHome();
    if (path.startsWith(appHome, Qt::CaseSensitive)) {
        return QStringLiteral("<$APPHOME>") + path.mid(appHome.size());
    }
    return path;
}

QString ExtractFileName(const QString& path) {
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // Without a separator cut is -1, so the whole text is returned; a path that ends with a
    // separator gives an empty name.
    return path.mid(cut + 1);
}

TLink ParseLink(const QString& link) {
    const TMacroParts parts = SplitMacro(link);
    if (parts.Name.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) {
        return {TLinkKind::lkNone, parts.Rest};
    }
    if (parts.Name.compare(QLatin1String("P"), Qt::CaseInsensitive) == 0) {
        return {TLinkKind::lkPage, parts.Rest};
    }
    if (parts.Name.compare(QLatin1String("U"), Qt::CaseInsensitive) == 0) {
        return {TLinkKind::lkUrl, parts.Rest};
    }
    return {TLinkKind::lkUnknown, parts.Rest};
}

QString PageLink(int pageIndex) {
    return QStringLiteral("<$P>") + QString::number(pageIndex);
}

QString UrlLink(const QString& address) {
    return QStringLiteral("<$U>") + address;
}

} // namespace folivo::album
