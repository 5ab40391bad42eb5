// The finishing step of the PDF export. Qt's PDF writer keeps text as text but has no way
// to add links, and it decodes and re-encodes every picture it is given. The export
// therefore draws a small marker picture where a JPEG is to go through undecoded and notes
// its links; FinishPdf then rewrites the writer's file once, straight into its destination:
// each marker's image object is replaced by the JPEG's rebuilt stream (DCTDecode, see
// pdf_jpeg.h), each page with links gets its link annotations, every image is marked to be
// smoothed when enlarged (/Interpolate), and a new cross-reference table is written. The
// JPEGs are asked for one at a time, so a large album's photos are never all in memory.
//
// The rewrite relies only on the file's cross-reference table (object offsets) and on the
// dictionaries of the objects the writer made for its page structure: the catalog, the page
// tree, the pages, their resources and the image objects those list. Only those images are
// rewritten. The document information (the album's name) and every stream's contents are
// text the album chose and are never searched for anything.
//
// Errors: PdfFileException when the writer's file is not in the form expected.
#pragma once

#include "export/pdf_jpeg.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace folivo::exporting {

class PdfFileException : public std::runtime_error {
public:
    explicit PdfFileException(const char* message) : std::runtime_error(message) {}
};

// The marker picture that stands for jpegs[n] in FinishPdf.
QImage JpegMarker(int n);

// A link area on a page: Rect in PDF points from the page's bottom-left corner. Either Uri
// (an address) or TargetPage (a page of this PDF, from 0) is set.
struct TPdfLink {
    int Page = 0;
    QRectF Rect;
    QByteArray Uri;
    int TargetPage = -1;
};

// Where FinishPdf's file goes, piece by piece in order.
using TPdfSink = std::function<void(QByteArrayView bytes)>;
// The bytes of jpegs[n], asked for once for each marker the file holds, in file order.
using TPdfJpegBytes = std::function<QByteArray(std::size_t n)>;

// The finished file into sink; the JPEGs' bytes come from bytesOf (their Bytes are not used).
void FinishPdf(const QByteArray& pdf, const std::vector<TPdfJpeg>& jpegs,
               const TPdfJpegBytes& bytesOf, const std::vector<TPdfLink>& links,
               const TPdfSink& sink);
// The finished file in memory, the JPEGs' bytes taken from their Bytes.
QByteArray FinishPdf(const QByteArray& pdf, const std::vector<TPdfJpeg>& jpegs,
                     const std::vector<TPdfLink>& links);

// A sink fed in pieces of a useful size: small pieces are gathered, large ones (the JPEGs)
// passed on as they are. Position counts every byte written.
class TPdfOutput {
public:
    explicit TPdfOutput(TPdfSink sink);
    void Write(QByteArrayView bytes);
    void Flush();
    qsizetype Position() const { return m_position; }

private:
    static constexpr qsizetype kGathered = qsizetype(1) << 20;
    TPdfSink m_sink;
    QByteArray m_pending;
    qsizetype m_position = 0;
};

} // namespace folivo::exporting
