// Macro texts as albums store them: item links ("<$P>3", "<$U>address") and paths relative to
// the album's or the program's folder ("<$USERHOME>...", "<$APPHOME>..."). The input's first
// line is the album's folder, the rest the text. Checked: the parts a text splits into are
// really in it, links and paths made by the writers read back as written, and following a
// link opens nothing but a web or mail address without asking first, and nothing but those
// and local files after a yes. A crash, a hang or a
// huge allocation is a finding too.
#include "album/album_types.h"
#include "album/path_macro.h"
#include "album/property_text.h"
#include "fuzz/fuzz_app.h"
#include "pages/link_target.h"
#include "shell/messages.h"

#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace folivo;
using album::TLinkKind;

namespace {

void CheckSplit(const QString& text) {
    const album::TMacroParts parts = album::SplitMacro(text);
    if (parts.Name.contains(QLatin1Char('>')))
        std::abort();
    const QString tail = QLatin1String("<$") + parts.Name + QLatin1Char('>') + parts.Rest;
    const qsizetype open = text.indexOf(QLatin1String("<$"));
    const bool paired = open >= 0 && text.indexOf(QLatin1Char('>'), open + 2) >= 0;
    if (paired ? !text.endsWith(tail) : (!parts.Name.isEmpty() || parts.Rest != text))
        std::abort(); // the parts are not the text's
    const album::TLink link = album::ParseLink(text);
    if (link.Value != parts.Rest)
        std::abort();
    if (link.Kind == TLinkKind::lkPage) {
        try {
            album::StrToInt(link.Value.trimmed()); // as the page follows it
        } catch (const album::AlbumManagerException&) {
        }
    }
}

void CheckWriters(const QString& text) {
    const album::TLink url = album::ParseLink(album::UrlLink(text));
    if (url.Kind != TLinkKind::lkUrl || url.Value != text)
        std::abort();
    const int page = int(qHash(text) % 1000);
    const album::TLink pageLink = album::ParseLink(album::PageLink(page));
    if (pageLink.Kind != TLinkKind::lkPage || album::StrToInt(pageLink.Value) != page)
        std::abort();
}

void CheckPaths(const QString& home, const QString& rest) {
    // A path inside the album's folder is stored relative to it and comes back whole. ("\" in
    // the rest reads as "/": albums written on Windows separate folders with it.)
    if (home.isEmpty() || rest.contains(QLatin1Char('\\')))
        return;
    const QString path = home + rest;
    const QString stored = album::EncodePath(path, home);
    if (!stored.startsWith(QLatin1String("<$USERHOME>")) || album::ExpandPath(stored, home) != path)
        std::abort();
    album::ExtractFileName(path);
}

bool SafeScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto");
}

void CheckFollow(const QString& value) {
    shell::THeadlessAnswers answers;
    int opened = 0;
    QUrl last;
    answers.UrlOpener = [&](const QUrl& url) {
        ++opened;
        last = url;
        return true;
    };
    for (const bool answer : {false, true}) {
        bool asked = false;
        answers.Question = [&](const QString&) {
            asked = true;
            return answer ? QMessageBox::Yes : QMessageBox::No;
        };
        opened = 0;
        pages::OpenLinkTarget(nullptr, value);
        if (opened > 1 || (opened == 1 && !asked && !SafeScheme(last)))
            std::abort(); // opened something that is no web address without asking
        if (!answer && asked && opened != 0)
            std::abort(); // opened what the user declined
        if (opened == 1 && !SafeScheme(last) && !last.isLocalFile())
            std::abort(); // even after a yes, no other scheme reaches the desktop
        if (asked == pages::IsSafeLinkAddress(value.trimmed()))
            std::abort(); // asked about a web address, or opened another without asking
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    folivo::fuzz::EnsureApplication();
    if (size > 4096)
        return 0; // links and paths are short
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = input.indexOf(QLatin1Char('\n'));
    QString home = cut < 0 ? QString() : input.left(cut);
    const QString text = cut < 0 ? input : input.mid(cut + 1);
    if (!home.isEmpty() && !home.endsWith(QLatin1Char('/')))
        home += QLatin1Char('/');

    CheckSplit(text);
    CheckWriters(text);
    CheckPaths(home, text);
    album::ExpandPath(text, home);
    album::EncodePath(text, home);
    const album::TLink link = album::ParseLink(text);
    if (link.Kind == TLinkKind::lkUrl)
        CheckFollow(link.Value);
    return 0;
}
