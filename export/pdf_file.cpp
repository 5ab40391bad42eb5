#include "export/pdf_file.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <set>

namespace folivo::exporting {

namespace {

// Marker pictures are one pixel wide and this tall plus their number: no picture of an
// album page has that shape.
constexpr int kMarkerWidth = 1;
constexpr int kMarkerBase = 60013;

// Every picture is smoothed when a reader enlarges it, as the page views smooth theirs: a
// background goes in at its own size, often below the page's resolution.
constexpr char kInterpolate[] = "\n/Interpolate true";

// ---- reading the writer's file -----------------------------------------------------------

struct TObject {
    qsizetype Start = 0; // "N 0 obj"
    qsizetype End = 0;   // the next object or the cross-reference table
};

struct TParsedPdf {
    std::map<int, TObject> Objects; // by number
    qsizetype XrefStart = 0;
    int Size = 0;
    QByteArray Root;
    QByteArray Info;
};

[[noreturn]] void Damaged() {
    throw PdfFileException("The PDF writer's file is not readable.");
}

QByteArray Match(const QByteArray& text, const char* pattern) {
    const QRegularExpression re(QString::fromLatin1(pattern));
    const auto m = re.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

TParsedPdf ParsePdf(const QByteArray& pdf) {
    TParsedPdf parsed;
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0) {
        Damaged();
    }
    bool ok = false;
    parsed.XrefStart =
        pdf.mid(startxref + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || parsed.XrefStart <= 0 || parsed.XrefStart >= startxref ||
        !pdf.mid(parsed.XrefStart, 4).startsWith("xref")) {
        Damaged();
    }
    // One subsection "0 N", then N entries of 20 bytes.
    qsizetype at = pdf.indexOf('\n', parsed.XrefStart) + 1;
    const qsizetype lineEnd = pdf.indexOf('\n', at);
    const QList<QByteArray> head = pdf.mid(at, lineEnd - at).trimmed().split(' ');
    if (head.size() != 2 || head[0] != "0") {
        Damaged();
    }
    parsed.Size = head[1].toInt(&ok);
    at = lineEnd + 1;
    if (!ok || parsed.Size < 1 || at + qsizetype(parsed.Size) * 20 > startxref) {
        Damaged();
    }
    std::vector<std::pair<qsizetype, int>> starts;
    for (int i = 0; i < parsed.Size; ++i) {
        const QByteArray entry = pdf.mid(at + qsizetype(i) * 20, 20);
        if (entry[17] == 'n') {
            const qsizetype offset = entry.left(10).toLongLong(&ok);
            if (!ok || offset <= 0 || offset >= parsed.XrefStart) {
                Damaged();
            }
            starts.emplace_back(offset, i);
        }
    }
    std::sort(starts.begin(), starts.end());
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const qsizetype end = k + 1 < starts.size() ? starts[k + 1].first : parsed.XrefStart;
        parsed.Objects[starts[k].second] = {starts[k].first, end};
    }
    const QByteArray trailer = pdf.mid(parsed.XrefStart, startxref - parsed.XrefStart);
    parsed.Root = Match(trailer, R"(/Root\s+(\d+)\s+0\s+R)");
    parsed.Info = Match(trailer, R"(/Info\s+(\d+)\s+0\s+R)");
    if (parsed.Root.isEmpty()) {
        Damaged();
    }
    return parsed;
}

QByteArrayView ObjectView(const QByteArray& pdf, const TParsedPdf& parsed, int number) {
    const auto it = parsed.Objects.find(number);
    if (it == parsed.Objects.end()) {
        Damaged();
    }
    return QByteArrayView(pdf).sliced(it->second.Start, it->second.End - it->second.Start);
}

QByteArray ObjectText(const QByteArray& pdf, const TParsedPdf& parsed, int number) {
    return ObjectView(pdf, parsed, number).toByteArray();
}

// The page objects in page order, from the catalog's page tree (one level, as written).
std::vector<int> PageObjects(const QByteArray& pdf, const TParsedPdf& parsed) {
    const QByteArray catalog = ObjectText(pdf, parsed, parsed.Root.toInt());
    const QByteArray pagesRef = Match(catalog, R"(/Pages\s+(\d+)\s+0\s+R)");
    const QByteArray tree = ObjectText(pdf, parsed, pagesRef.toInt());
    const QByteArray kids = Match(tree, R"(/Kids\s*\[([^\]]*)\])");
    std::vector<int> pages;
    const QRegularExpression ref(QStringLiteral(R"((\d+)\s+0\s+R)"));
    for (const auto& m : ref.globalMatch(QString::fromLatin1(kids))) {
        pages.push_back(m.captured(1).toInt());
    }
    return pages;
}

// ---- writing the new file ------------------------------------------------------------------

QByteArray Num(double v) {
    return QByteArray::number(v, 'f', 2);
}

// A PDF literal string of ASCII text.
QByteArray PdfString(const QByteArray& text) {
    QByteArray out("(");
    for (const char c : text) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
        }
        out += (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) ? '?'
                                                                                              : c;
    }
    return out + ')';
}

// The dictionary and stream head of a JPEG image object of length bytes.
QByteArray JpegObjectHead(int number, const TPdfJpeg& jpeg, qsizetype length) {
    QByteArray out = QByteArray::number(number) + " 0 obj\n<<" + kInterpolate +
                     "\n/Type /XObject\n/Subtype /Image\n";
    out += "/Width " + QByteArray::number(jpeg.Width) + "\n/Height " +
           QByteArray::number(jpeg.Height) + "\n/BitsPerComponent 8\n/ColorSpace " +
           (jpeg.Components == 1 ? "/DeviceGray" : "/DeviceRGB") +
           "\n/Filter /DCTDecode\n/Length " + QByteArray::number(length) + "\n>>\nstream\n";
    return out;
}

QByteArray LinkObject(int number, const TPdfLink& link, const std::vector<int>& pages) {
    const QRectF r = link.Rect;
    QByteArray out = QByteArray::number(number) + " 0 obj\n<<\n/Type /Annot\n/Subtype /Link\n";
    out += "/Rect [" + Num(r.left()) + ' ' + Num(r.top()) + ' ' + Num(r.right()) + ' ' +
           Num(r.bottom()) + "]\n/Border [0 0 0]\n";
    if (link.TargetPage >= 0) {
        out += "/Dest [" + QByteArray::number(pages[std::size_t(link.TargetPage)]) + " 0 R /Fit]\n";
    } else {
        out += "/A << /S /URI /URI " + PdfString(link.Uri) + " >>\n";
    }
    return out + ">>\nendobj\n";
}

// refs as "N 0 R" entries inside the array that starts at open ('[') in text.
QByteArray AppendToArray(QByteArray text, qsizetype open, const std::vector<int>& refs) {
    if (open < 0 || text.indexOf(']', open) < 0) {
        Damaged();
    }
    QByteArray list;
    for (const int r : refs) {
        list += QByteArray::number(r) + " 0 R\n";
    }
    text.insert(text.indexOf(']', open), list);
    return text;
}

// The page's annotations: where they go in the file (the page object itself, or the array
// object it names) and the rewritten object.
std::pair<int, QByteArray> WithAnnots(const QByteArray& pdf, const TParsedPdf& parsed,
                                      int pageNumber, const std::vector<int>& annots) {
    QByteArray page = ObjectText(pdf, parsed, pageNumber);
    const QByteArray ref = Match(page, R"(/Annots\s+(\d+)\s+0\s+R)");
    if (!ref.isEmpty()) {
        const QByteArray array = ObjectText(pdf, parsed, ref.toInt());
        return {ref.toInt(), AppendToArray(array, array.indexOf('['), annots)};
    }
    const qsizetype inlineArray = page.indexOf("/Annots");
    if (inlineArray >= 0) {
        return {pageNumber, AppendToArray(page, page.indexOf('[', inlineArray), annots)};
    }
    const qsizetype dict = page.indexOf("<<");
    if (dict < 0) {
        Damaged();
    }
    page.insert(dict + 2, "\n/Annots []");
    return {pageNumber, AppendToArray(page, page.indexOf("/Annots []") + 8, annots)};
}

// An object's text up to its stream, if any: the dictionary the writer made. A stream's
// bytes (a picture's, a font's) are never looked into.
QByteArray DictionaryOf(QByteArrayView object) {
    const qsizetype stream = object.indexOf(QByteArrayView("stream"));
    return object.first(stream < 0 ? object.size() : stream).toByteArray();
}

// The objects a name dictionary lists ("/Im7 7 0 R ..."): inline after key in text, or in the
// object text names.
std::vector<int> NamedObjects(const QByteArray& pdf, const TParsedPdf& parsed,
                              const QByteArray& text, const char* key) {
    const qsizetype at = text.indexOf(key);
    if (at < 0) {
        return {};
    }
    QByteArray dictionary;
    const QByteArray rest = text.mid(at + qstrlen(key));
    const QByteArray ref = Match(rest, R"(^\s*(\d+)\s+0\s+R)");
    if (!ref.isEmpty()) {
        dictionary = DictionaryOf(ObjectView(pdf, parsed, ref.toInt()));
    } else {
        dictionary = Match(rest, R"(^\s*<<([^>]*)>>)");
    }
    std::vector<int> objects;
    const QRegularExpression named(QStringLiteral(R"(/[^\s/<>\[\]()]+\s+(\d+)\s+0\s+R)"));
    for (const auto& m : named.globalMatch(QString::fromLatin1(dictionary))) {
        objects.push_back(m.captured(1).toInt());
    }
    return objects;
}

// The image objects the writer drew on the pages: those its pages' resources list. Only
// these are ever rewritten. Text the album chose (its name in the document information, a
// note) may spell anything, an image dictionary included, and is never looked for them.
std::set<int> PageImages(const QByteArray& pdf, const TParsedPdf& parsed,
                         const std::vector<int>& pages) {
    std::set<int> images;
    for (const int page : pages) {
        const QByteArray pageText = DictionaryOf(ObjectView(pdf, parsed, page));
        QByteArray resources;
        const QByteArray ref = Match(pageText, R"(/Resources\s+(\d+)\s+0\s+R)");
        if (!ref.isEmpty()) {
            resources = DictionaryOf(ObjectView(pdf, parsed, ref.toInt()));
        } else {
            resources = pageText;
        }
        for (const int object : NamedObjects(pdf, parsed, resources, "/XObject")) {
            if (object != parsed.Info.toInt() && parsed.Objects.count(object) != 0 &&
                DictionaryOf(ObjectView(pdf, parsed, object)).contains("/Subtype /Image")) {
                images.insert(object);
            }
        }
    }
    return images;
}

// The marker number of an image object's dictionary, or -1.
int MarkerOf(const QByteArray& dictionary) {
    if (Match(dictionary, R"(/Width\s+(\d+))").toInt() != kMarkerWidth) {
        return -1;
    }
    return Match(dictionary, R"(/Height\s+(\d+))").toInt() - kMarkerBase;
}

// Where "/Interpolate true" goes into an image object (just inside its dictionary), or -1
// when it says already.
qsizetype InterpolateAt(const QByteArray& dictionary) {
    if (dictionary.contains("/Interpolate")) {
        return -1;
    }
    const qsizetype dict = dictionary.indexOf("<<");
    return dict < 0 ? -1 : dict + 2;
}

} // namespace

QImage JpegMarker(int n) {
    QImage marker(kMarkerWidth, kMarkerBase + n, QImage::Format_RGB32);
    marker.fill(Qt::gray);
    return marker;
}

void FinishPdf(const QByteArray& pdf, const std::vector<TPdfJpeg>& jpegs,
               const TPdfJpegBytes& bytesOf, const std::vector<TPdfLink>& links,
               const TPdfSink& sink) {
    const TParsedPdf parsed = ParsePdf(pdf);
    const std::vector<int> pages = PageObjects(pdf, parsed);
    const std::set<int> images = PageImages(pdf, parsed, pages);
    // Annotation objects get the numbers after the writer's.
    std::map<int, std::vector<int>> annotsOfPage; // page object -> annotations
    std::map<int, QByteArray> replaced;           // object number -> new text
    std::vector<QByteArray> added;
    int next = parsed.Size;
    for (const TPdfLink& link : links) {
        if (link.Page < 0 || std::size_t(link.Page) >= pages.size() ||
            link.TargetPage >= int(pages.size())) {
            continue;
        }
        annotsOfPage[pages[std::size_t(link.Page)]].push_back(next);
        added.push_back(LinkObject(next, link, pages));
        ++next;
    }
    for (const auto& [page, annots] : annotsOfPage) {
        auto [number, text] = WithAnnots(pdf, parsed, page, annots);
        replaced[number] = std::move(text);
    }
    std::vector<std::pair<qsizetype, int>> order;
    for (const auto& [number, object] : parsed.Objects) {
        order.emplace_back(object.Start, number);
    }
    std::sort(order.begin(), order.end());
    TPdfOutput out(sink);
    std::vector<qsizetype> table(std::size_t(next), -1);
    out.Write(QByteArrayView(pdf).first(order.empty() ? parsed.XrefStart : order.front().first));
    for (const auto& [start, number] : order) {
        table[std::size_t(number)] = out.Position();
        const TObject& object = parsed.Objects.at(number);
        const QByteArrayView text(pdf.constData() + object.Start, object.End - object.Start);
        const bool image = images.count(number) != 0;
        const QByteArray dictionary = image ? DictionaryOf(text) : QByteArray();
        const int marker = image ? MarkerOf(dictionary) : -1;
        if (marker >= 0 && std::size_t(marker) < jpegs.size()) {
            const QByteArray bytes = bytesOf(std::size_t(marker));
            out.Write(JpegObjectHead(number, jpegs[std::size_t(marker)], bytes.size()));
            out.Write(bytes);
            out.Write("\nendstream\nendobj\n");
        } else if (const auto it = replaced.find(number); it != replaced.end()) {
            out.Write(it->second);
        } else if (const qsizetype at = image ? InterpolateAt(dictionary) : -1; at >= 0) {
            out.Write(text.first(at));
            out.Write(kInterpolate);
            out.Write(text.sliced(at));
        } else {
            out.Write(text);
        }
    }
    for (std::size_t k = 0; k < added.size(); ++k) {
        table[std::size_t(parsed.Size) + k] = out.Position();
        out.Write(added[k]);
    }
    const qsizetype xref = out.Position();
    QByteArray tail = "xref\n0 " + QByteArray::number(next) + "\n";
    for (const qsizetype offset : table) {
        tail += offset < 0 ? QByteArray("0000000000 65535 f \n")
                           : QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    tail += "trailer\n<<\n/Size " + QByteArray::number(next) + "\n/Root " + parsed.Root + " 0 R\n";
    if (!parsed.Info.isEmpty()) {
        tail += "/Info " + parsed.Info + " 0 R\n";
    }
    tail += ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    out.Write(tail);
    out.Flush();
}

QByteArray FinishPdf(const QByteArray& pdf, const std::vector<TPdfJpeg>& jpegs,
                     const std::vector<TPdfLink>& links) {
    QByteArray out;
    FinishPdf(
        pdf, jpegs, [&](std::size_t n) { return jpegs[n].Bytes; }, links,
        [&](QByteArrayView bytes) { out += bytes; });
    return out;
}

TPdfOutput::TPdfOutput(TPdfSink sink) : m_sink(std::move(sink)) {}

void TPdfOutput::Write(QByteArrayView bytes) {
    m_position += bytes.size();
    if (bytes.size() >= kGathered) {
        Flush();
        m_sink(bytes);
        return;
    }
    m_pending += bytes;
    if (m_pending.size() >= kGathered) {
        Flush();
    }
}

void TPdfOutput::Flush() {
    if (!m_pending.isEmpty()) {
        m_sink(m_pending);
        m_pending.clear();
    }
}

} // namespace folivo::exporting
