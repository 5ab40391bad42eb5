// The web book's description and its page: what flipbook.js reads to build the book, and the
// index.html (or the single .html file) around it.
//
// The description is JSON in a <script type="application/json" id="book-data"> element:
//   {"text": {the page's words for the script},
//    "book": {"title", "count", "ratio", "height", "autoflip", "sound", "music", "contentsPage",
//             "pages": [{"kind", "label", "name", "alt", "layer", "pic", "pic2", "zoom",
//                        "thumb"}]}}
// or, for a protected book, "sealed": {"salt", "iterations", "book"} in place of "book" (the
// same object, encrypted: flipbook_seal.h) and "chunks": {name: sealed piece} when the pieces
// travel inside the file. A picture or sound is referenced by its address ("pages/p001.jpg"
// or a data: address) or, sealed, as {"c": name}: the piece, inline or in data/NAME.js.
// Text in the description is JSON-escaped with "<", ">" and "&" as \u escapes, so nothing in
// it can end the script element; "layer" is markup this writer made from escaped text.
#pragma once

#include "export/html_export_api.h"
#include "plugins/flipbook/flipbook_texts.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace folivo::flipbook {

// A file of the site being written (relative to it) and its piece's name when sealed.
struct TBookFile {
    QString Path;
    QString Piece;
    bool IsEmpty() const { return Path.isEmpty(); }
};

struct TBookPage {
    QString Kind;  // "front", "back", "left", "right"
    QString Label; // the number printed on the page, or the cover's name
    QString Name;
    QString Alt;   // name and notes' text: the picture's text alternative
    QString Layer; // the notes as findable text and the link areas (markup)
    TBookFile Pic, Pic2, Zoom, Thumb;
};

struct TBook {
    QString Title;
    double Ratio = 467.0 / 594.0;
    int Height = 800; // of the 1x pictures
    int AutoFlipSeconds = 0;
    TBookFile Sound, Music;
    std::vector<TBookPage> Pages;
    int ContentsPage = -1;
};

using TBookSink = std::function<void(const QByteArray&)>;
using TFileReference = std::function<QByteArray(const TBookFile&)>;

// A JSON string with quotes; safe inside a <script> element.
QByteArray JsonString(const QString& text);
// Text for HTML content and attribute values: & < > " ' escaped.
QString EscapeHtml(const QString& text);

// The page's label, name, text alternative and layer from what the host says of it.
TBookPage DescribePage(const exporting::THtmlPageInfo& info, bool known, int index, int count,
                       const TFlipbookTexts& texts);
// The first page that lists other pages (its notes link to two or more pages, or it is named
// like a contents page); -1 when none does.
int FindContentsPage(const std::vector<exporting::THtmlPageInfo>& pages);

// The book object, written piece by piece into sink; reference turns a file into its JSON.
void WriteBookJson(const TBook& book, const TFileReference& reference, const TBookSink& sink);
// The words flipbook.js shows, as a JSON object.
QByteArray PageTextJson(const TFlipbookTexts& texts);

// The page around the description. style and script: the asset file names, or (inline) their
// contents; title is shown until a protected book is opened.
struct TPageFrame {
    QString Title;
    QString Language; // <html lang>
    int PageCount = 0;
    bool Protected = false;
    bool Inline = false;
    QByteArray Style;  // file name or CSS
    QByteArray Script; // file name or JavaScript
};
// Writes the page: head, controls, panels, then data() (the description, written into the
// script element), then the script.
void WritePage(const TPageFrame& frame, const TFlipbookTexts& texts,
               const std::function<void()>& data, const TBookSink& sink);

} // namespace folivo::flipbook
