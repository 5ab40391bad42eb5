// The web book's page: its head, the controls with their words in the reader's language, the
// panels the script fills, and the description (flipbook_book.h).
#include "plugins/flipbook/flipbook_book.h"

namespace folivo::flipbook {

namespace {

// The controls' pictures: simple strokes in the text's colour, sharp at any size.
QString Icon(const char* path) {
    // Hidden from screen readers and kept out of the tab order, since the button around the
    // picture carries the label.
    return QStringLiteral("<svg viewBox=\"0 0 24 24\" aria-hidden=\"true\" focusable=\"false\">"
                          "<path d=\"%1\"/></svg>")
        .arg(QString::fromLatin1(path));
}

// One button of the bar. Label points to a message that is translated only when the button is
// written. Extra is attribute text that goes into the tag as it stands, so it has to begin with a
// space and be valid HTML already.
struct TControl {
    const char* Id;
    const lang::TxlmMessageId* Label;
    const char* Path;
    const char* Extra;
};

// The label is escaped once and used both as the accessible name and as the tooltip. All parts go
// into one arg call, which fills the places in a single pass, so a "%4" inside a translated label
// is left alone.
QString Button(const TControl& control, const TFlipbookTexts& texts) {
    const QString label = EscapeHtml(texts.Text(*control.Label));
    return QStringLiteral("<button id=\"%1\" class=\"tool\" type=\"button\" aria-label=\"%2\" "
                          "title=\"%2\"%3>%4</button>")
        .arg(QString::fromLatin1(control.Id), label, QString::fromLatin1(control.Extra),
             Icon(control.Path));
}

// Title and closeLabel go in as they are, so the caller has to pass them escaped. The list is left
// empty and the panel hidden.
QString Panel(const char* id, const QString& title, const QString& closeLabel) {
    return QStringLiteral("<nav id=\"%1\" class=\"panel\" hidden aria-label=\"%2\">"
                          "<div class=\"panel-head\"><h2>%2</h2><button class=\"close tool\" "
                          "type=\"button\" aria-label=\"%3\" title=\"%3\">%4</button></div>"
                          "<ol class=\"panel-list\"></ol></nav>\n")
        .arg(QString::fromLatin1(id), title, closeLabel, Icon("M6 6l12 12M18 6L6 18"));
}

} // namespace

// Sends the page to sink from top to bottom. The data callback is called once, between the tags of
// the book-data element, and has to write its JSON to the same sink, or the JSON ends up outside
// its element.
void WritePage(const TPageFrame& frame, const TFlipbookTexts& texts,
               const std::function<void()>& data, const TBookSink& sink) {
    auto text = [&texts](const lang::TxlmMessageId& message) {
        return EscapeHtml(texts.Text(message));
    };
    const QString title = EscapeHtml(frame.Title);
    // The generator line must stay the same, byte for byte, as kFileMarker in flipbook_site.cpp,
    // which is how an earlier single-file book is recognised. It stands before the title, so that
    // a long title cannot push it out of the 2048 bytes searched there.
    QString head = QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\">\n<head>\n"
                                  "<meta charset=\"utf-8\">\n"
                                  "<meta name=\"viewport\" content=\"width=device-width, "
                                  "initial-scale=1\">\n"
                                  "<meta name=\"generator\" content=\"Folivo web book\">\n"
                                  "<title>%2</title>\n<link rel=\"icon\" href=\"data:,\">\n")
                       .arg(EscapeHtml(frame.Language), title);
    sink(head.toUtf8());
    // With Inline set, Style and Script hold the CSS and JavaScript themselves; otherwise they
    // hold file names, which go into the attributes unescaped.
    sink(frame.Inline ? "<style>\n" + frame.Style + "</style>\n"
                      : "<link rel=\"stylesheet\" href=\"" + frame.Style + "\">\n");

    // The buttons to the left of the page number box. The aria-expanded values start as false to
    // match the panels, which are written hidden.
    const TControl before[] = {
        {"thumbs-button", &XLM_MSG("TFlipbookPage", "Thumbnails", "Thumbnails (T)"),
         "M4 4h6v7H4zM14 4h6v7h-6zM4 14h6v6H4zM14 14h6v6h-6z",
         " aria-controls=\"thumbs\" aria-expanded=\"false\""},
        {"contents-button", &XLM_MSG("TFlipbookPage", "Contents", "Contents (C)"),
         "M4 6h16M4 12h16M4 18h16", " aria-controls=\"contents\" aria-expanded=\"false\""},
        {"prev", &XLM_MSG("TFlipbookPage", "Previous", "Previous page"), "M15 5l-7 7 7 7", ""},
    };
    // The buttons to the right of the page number box, in the order in which they appear.
    const TControl after[] = {
        {"next", &XLM_MSG("TFlipbookPage", "Next", "Next page"), "M9 5l7 7-7 7", ""},
        {"zoom-button", &XLM_MSG("TFlipbookPage", "Zoom", "Zoom (double-click a page)"),
         "M10 4a6 6 0 1 0 0 12a6 6 0 1 0 0-12zM14.5 14.5L20 20M7 10h6M10 7v6", ""},
        {"copy-button", &XLM_MSG("TFlipbookPage", "CopyLink", "Copy the link to this page"),
         "M10 14a4 4 0 0 0 5.6 0l3-3a4 4 0 0 0-5.6-5.6l-1 1M14 10a4 4 0 0 0-5.6 0l-3 3a4 4 0 "
         "0 0 5.6 5.6l1-1",
         ""},
        {"fullscreen-button", &XLM_MSG("TFlipbookPage", "FullScreen", "Full screen (F)"),
         "M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5", " aria-pressed=\"false\""},
    };
    // Collects all that stands between the head and the book's data, to be sent in one piece.
    QString bar = QStringLiteral("</head>\n<body>\n<header id=\"bar\"><h1 id=\"title\">%1</h1>\n"
                                 "<nav id=\"controls\" aria-label=\"%2\">")
                      .arg(title, text(XLM_MSG("TFlipbookPage", "Controls", "Pages")));
    for (const TControl& control : before) {
        bar += Button(control, texts);
    }
    // The number shown leaves two pages out of the count: a book of 12 pages says "of 10". The
    // lower bound keeps a book of one page or none at "of 0" instead of a negative number.
    bar += QStringLiteral("<input id=\"pageno\" type=\"text\" inputmode=\"numeric\" "
                          "autocomplete=\"off\" spellcheck=\"false\" aria-label=\"%1\" "
                          "title=\"%1\"><span id=\"pagecount\">%2</span>")
               .arg(text(XLM_MSG("TFlipbookPage", "PageBox", "Page number")),
                    EscapeHtml(texts.Format(XLM_MSG("TFlipbookPage", "PageOf", "of %s"),
                                            {QString::number(std::max(0, frame.PageCount - 2))})));
    for (const TControl& control : after) {
        bar += Button(control, texts);
    }
    bar += QStringLiteral("</nav></header>\n");
    const QString close = text(XLM_MSG("TFlipbookPage", "Close", "Close (Esc)"));
    // The two edges of the book share their messages with the previous and next buttons, so their
    // words cannot drift apart.
    bar += QStringLiteral(
               "<main id=\"stage\"><div id=\"book\">"
               "<div id=\"edge-left\" class=\"edge\" title=\"%1\"></div>"
               "<div id=\"edge-right\" class=\"edge\" title=\"%2\"></div></div></main>\n")
               .arg(text(XLM_MSG("TFlipbookPage", "Previous", "Previous page")),
                    text(XLM_MSG("TFlipbookPage", "Next", "Next page")));
    bar += Panel("thumbs", text(XLM_MSG("TFlipbookPage", "ThumbnailsTitle", "Thumbnails")), close);
    bar += Panel("contents", text(XLM_MSG("TFlipbookPage", "ContentsTitle", "Contents")), close);
    bar += QStringLiteral("<div id=\"zoom\" hidden role=\"dialog\" aria-modal=\"true\" "
                          "aria-label=\"%1\"><img alt=\"\" draggable=\"false\">"
                          "<button class=\"close tool\" type=\"button\" aria-label=\"%2\" "
                          "title=\"%2\">%3</button></div>\n")
               .arg(text(XLM_MSG("TFlipbookPage", "ZoomTitle", "Zoomed page")), close,
                    Icon("M6 6l12 12M18 6L6 18"));
    // Only a protected book gets the form. It has no action of its own and starts hidden, with an
    // empty paragraph for the error.
    if (frame.Protected) {
        bar += QStringLiteral(
                   "<form id=\"unlock\" hidden><p>%1</p><label>%2 <input id=\"password\" "
                   "type=\"password\" autocomplete=\"current-password\" required></label> "
                   "<button type=\"submit\">%3</button><p id=\"unlock-error\" role=\"alert\">"
                   "</p></form>\n")
                   .arg(text(XLM_MSG("TFlipbookPage", "PasswordPrompt",
                                     "This album is protected. Type its password to read it.")),
                        text(XLM_MSG("TFlipbookPage", "Password", "Password:")),
                        text(XLM_MSG("TFlipbookPage", "Open", "Open")));
    }
    // Ends with the opening tag of the data element. Anything added to bar after this would become
    // part of the JSON.
    bar += QStringLiteral("<div id=\"status\" role=\"status\" aria-live=\"polite\"></div>\n"
                          "<noscript><p class=\"noscript\">%1</p></noscript>\n"
                          "<script type=\"application/json\" id=\"book-data\">")
               .arg(text(XLM_MSG("TFlipbookPage", "NoScript",
                                 "This album needs JavaScript to turn its pages.")));
    sink(bar.toUtf8());
    data();
    sink("</script>\n");
    // The script comes last, after the controls and the data, so all of them are already in the
    // document when it runs.
    sink(frame.Inline ? "<script>\n" + frame.Script + "</script>\n"
                      : "<script src=\"" + frame.Script + "\"></script>\n");
    sink("</body>\n</html>\n");
}

} // namespace folivo::flipbook
