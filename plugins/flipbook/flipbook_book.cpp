/*
 * Turns the exported page descriptions of an album into what a web flipbook needs: HTML layers of
 * findable text and link areas, and JSON for the book and for the page's wording. DescribePage
 * makes one TBookPage from a page's items; WriteBookJson later sends the collected pages to a sink
 * piece by piece. Text passes through EscapeHtml when it enters markup, and the finished markup
 * passes through JsonString when it enters the JSON, in that order. No state is kept between
 * calls.
 */
#include "plugins/flipbook/flipbook_book.h"

#include <QUrl>

namespace folivo::flipbook {

namespace {

using exporting::THtmlItemInfo;
using exporting::THtmlItemKind;
using exporting::THtmlLinkKind;
using exporting::THtmlPageInfo;
using exporting::THtmlPageKind;

// Units are hundredths of a percent: 1234 gives "12.34%". QString::number writes a point in every
// locale, as CSS requires.
QString Percent(int units) {
    return QString::number(units / 100.0, 'f', 2) + QLatin1Char('%');
}

// The four-value arg() fills the places in one pass, so the percent signs inside the values are
// not taken for places.
QString BoxStyle(const QRect& box) {
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4")
        .arg(Percent(box.x()), Percent(box.y()), Percent(box.width()), Percent(box.height()));
}

QString KindName(THtmlPageKind kind) {
    switch (kind) {
    case THtmlPageKind::FrontCover:
        return QStringLiteral("front");
    case THtmlPageKind::BackCover:
        return QStringLiteral("back");
    case THtmlPageKind::LeftPage:
        return QStringLiteral("left");
    case THtmlPageKind::RightPage:
        break;
    }
    // Right pages, and any value the switch does not list, end here.
    return QStringLiteral("right");
}

// The note as text the browser can find: transparent glyphs over the picture's own, sized
// like the page view's (point size x page width x 2 / 467, at 96 dots an inch).
QString NoteMarkup(const THtmlItemInfo& item) {
    QString style = BoxStyle(item.Box);
    // For 12 points the factor is 12 x 2 / 467 x 96 / 72 = 0.06852, so a page 467 pixels wide gets
    // 32-pixel text. As the size is a multiple of --pw, the text scales with the page.
    style += QStringLiteral(";font-size:calc(var(--pw) * %1)")
                 .arg(item.Font.PointSize * 2.0 / 467.0 * 96.0 / 72.0, 0, 'f', 5);
    if (item.Font.Bold) {
        style += QStringLiteral(";font-weight:bold");
    }
    if (item.Font.Italic) {
        style += QStringLiteral(";font-style:italic");
    }
    return QStringLiteral("<div class=\"note\" style=\"%1\">%2</div>")
        .arg(style, EscapeHtml(item.Text));
}

// What a page is called in addresses and on the page box: the number printed on it, or the
// cover's name.
QString LabelOf(int index, int count, const TFlipbookTexts& texts) {
    // With 6 pages, index 0 is the front cover, 5 the back cover, and 1 to 4 give their own
    // number. The front is tested first, so a single page counts as the front cover.
    if (index == 0) {
        return texts.Text(XLM_MSG("TFlipbookPage", "FrontCover", "Front cover"));
    }
    if (index == count - 1) {
        return texts.Text(XLM_MSG("TFlipbookPage", "BackCover", "Back cover"));
    }
    return QString::number(index);
}

// A link area, or nothing for items without a link the page may follow.
QString LinkMarkup(const THtmlItemInfo& item, int count, const TFlipbookTexts& texts) {
    const QString style = BoxStyle(item.Box);
    if (item.LinkKind == THtmlLinkKind::Page && item.LinkPage >= 0 && item.LinkPage < count) {
        const QString label = LabelOf(item.LinkPage, count, texts);
        // Covers get fixed words instead of their translated labels, so an address works in any
        // language.
        const QString address = item.LinkPage == 0           ? QStringLiteral("front")
                                : item.LinkPage == count - 1 ? QStringLiteral("back")
                                                             : QString::number(item.LinkPage);
        // The label is filled in last, so a percent sign in translated text is not taken for
        // another place.
        return QStringLiteral("<a class=\"area\" style=\"%1\" href=\"#p=%2\" data-page=\"%3\" "
                              "title=\"%4\" aria-label=\"%4\"></a>")
            .arg(style, address)
            .arg(item.LinkPage)
            .arg(EscapeHtml(
                texts.Format(XLM_MSG("TFlipbookPage", "PageLabel", "Page %s"), {label})));
    }
    if (item.LinkKind == THtmlLinkKind::Address && item.AddressIsWebSafe) {
        // Strict parsing refuses malformed addresses, and the scheme list then drops the rest:
        // "file:" or "javascript:" yields no link area at all.
        const QUrl url(item.LinkAddress.trimmed(), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
             scheme != QLatin1String("mailto"))) {
            return {};
        }
        const QString href = EscapeHtml(QString::fromLatin1(url.toEncoded()));
        // Both values go in with one arg() call: an encoded address may hold "%20", which a second
        // call would read as a place to fill. noopener keeps the opened page from reaching this
        // one through window.opener.
        return QStringLiteral("<a class=\"area\" style=\"%1\" href=\"%2\" title=\"%2\" "
                              "target=\"_blank\" rel=\"noopener noreferrer\"></a>")
            .arg(style, href);
    }
    return {};
}

bool NamedLikeContents(const QString& name) {
    const QString n = name.trimmed().toUpper();
    return n == QLatin1String("CONTENTS") || n == QLatin1String("CONTENT");
}

// The value must already be valid JSON, and the name goes in unescaped. Field("count", "6") gives
// ,"count":6 and the first field of an object leaves out the comma.
QByteArray Field(const char* name, const QByteArray& value, bool first = false) {
    QByteArray out = first ? "\"" : ",\"";
    return out + name + "\":" + value;
}

} // namespace

// Works in a single pass, so the & of an entity just written is not escaped again. Both quote
// marks are covered, which makes the result fit for attribute values too.
QString EscapeHtml(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        case 0:
            break; // no NUL in a web page
        default:
            out += c;
        }
    }
    return out;
}

QByteArray JsonString(const QString& text) {
    QByteArray out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20 || u == '<' || u == '>' || u == '&' || u == 0x2028 || u == 0x2029 ||
                c.isSurrogate()) {
                out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
            } else {
                out += QString(c).toUtf8();
            }
        }
    }
    out += '"';
    return out;
}

TBookPage DescribePage(const THtmlPageInfo& info, bool known, int index, int count,
                       const TFlipbookTexts& texts) {
    TBookPage page;
    // Without a known kind the position decides: covers at both ends, odd pages left, even pages
    // right.
    page.Kind = known ? KindName(info.Kind)
                : index == 0 ? QStringLiteral("front")
                : index == count - 1 ? QStringLiteral("back")
                : index % 2 ? QStringLiteral("left")
                            : QStringLiteral("right");
    page.Label = LabelOf(index, count, texts);
    page.Name = info.Name.trimmed();
    QStringList words;
    if (!page.Name.isEmpty()) {
        words << page.Name;
    }
    for (const THtmlItemInfo& item : info.Items) {
        if (item.Kind == THtmlItemKind::Note && !item.Text.trimmed().isEmpty()) {
            page.Layer += NoteMarkup(item);
            words << item.Text.simplified();
        }
    }
    // A second loop puts the link areas after the notes in the markup, and also covers pictures
    // and blank notes, which the first loop skips.
    for (const THtmlItemInfo& item : info.Items) {
        page.Layer += LinkMarkup(item, count, texts);
    }
    page.Alt = words.isEmpty()
                   ? texts.Format(XLM_MSG("TFlipbookPage", "PageLabel", "Page %s"), {page.Label})
                   : words.join(QStringLiteral(". "));
    return page;
}

// Returns the first page that has two or more notes linking to pages, or is named like a contents
// page; -1 if there is none. A single linked note, such as a way back, is not enough, and linked
// pictures do not count.
int FindContentsPage(const std::vector<THtmlPageInfo>& pages) {
    for (std::size_t i = 0; i < pages.size(); ++i) {
        int links = 0;
        for (const THtmlItemInfo& item : pages[i].Items) {
            links += item.Kind == THtmlItemKind::Note && item.LinkKind == THtmlLinkKind::Page;
        }
        if (links >= 2 || NamedLikeContents(pages[i].Name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void WriteBookJson(const TBook& book, const TFileReference& reference, const TBookSink& sink) {
    // An empty file becomes null; otherwise reference must return a complete JSON value, since its
    // result is inserted as it is.
    auto file = [&](const TBookFile& f) { return f.IsEmpty() ? QByteArray("null") : reference(f); };
    QByteArray head = "{" + Field("title", JsonString(book.Title), true);
    head += Field("count", QByteArray::number(book.Pages.size()));
    head += Field("ratio", QByteArray::number(book.Ratio, 'f', 6));
    head += Field("height", QByteArray::number(book.Height));
    head += Field("autoflip", QByteArray::number(book.AutoFlipSeconds));
    head += Field("contentsPage", QByteArray::number(book.ContentsPage));
    head += Field("sound", file(book.Sound));
    head += Field("music", file(book.Music));
    head += ",\"pages\":[";
    sink(head);
    for (std::size_t i = 0; i < book.Pages.size(); ++i) {
        const TBookPage& p = book.Pages[i];
        // The comma goes before every page but the first, so a book without pages still gives a
        // valid empty list.
        QByteArray out = i == 0 ? "{" : ",\n{";
        out += Field("kind", JsonString(p.Kind), true);
        out += Field("label", JsonString(p.Label));
        out += Field("name", JsonString(p.Name));
        out += Field("alt", JsonString(p.Alt));
        out += Field("layer", JsonString(p.Layer));
        sink(out);
        // One picture at a time: inline pictures are large.
        sink(Field("pic", file(p.Pic)));
        sink(Field("pic2", file(p.Pic2)));
        sink(Field("zoom", file(p.Zoom)));
        sink(Field("thumb", file(p.Thumb)) + "}");
    }
    sink("]}");
}

QByteArray PageTextJson(const TFlipbookTexts& texts) {
    // The array keeps addresses, so what XLM_MSG yields must outlive this statement.
    const std::pair<const char*, const lang::TxlmMessageId*> words[] = {
        {"page", &XLM_MSG("TFlipbookPage", "PageLabel", "Page %s")},
        {"of", &XLM_MSG("TFlipbookPage", "PageOf", "of %s")},
        {"copied", &XLM_MSG("TFlipbookPage", "LinkCopied", "Link copied: %s")},
        {"copyThis", &XLM_MSG("TFlipbookPage", "CopyThisLink", "Copy this link: %s")},
        {"contentsPage", &XLM_MSG("TFlipbookPage", "ContentsPage", "Contents page")},
        {"wrong", &XLM_MSG("TFlipbookPage", "WrongPassword", "Wrong password. Try again.")},
        {"noCrypto", &XLM_MSG("TFlipbookPage", "NoCrypto",
                              "This browser cannot open a protected album from this address: "
                              "open it from a file or from an https address.")},
        {"opening", &XLM_MSG("TFlipbookPage", "Opening", "Opening ...")},
        {"damaged", &XLM_MSG("TFlipbookPage", "Damaged", "A part of this album is missing or "
                                                         "damaged.")},
    };
    QByteArray out = "{";
    for (const auto& [key, message] : words) {
        // A size over 1 means something already follows the opening brace, so a comma is due.
        if (out.size() > 1) {
            out += ',';
        }
        out += JsonString(QString::fromLatin1(key)) + ':' + JsonString(texts.Text(*message));
    }
    return out + '}';
}

} // namespace folivo::flipbook
