#include "album/text_rd_item.h"
#include "export/pdf_exporter.h"
#include "export/pdf_file.h"
#include "pages/pages_test_support.h"
#include "resources/exif_test_support.h"
#include "resources/test_pictures.h"
#include "testing/child_process.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <array>
#include <map>
#include <set>

namespace folivo::exporting {
namespace {

// A poppler tool's standard output (the tools come with scripts/deps.sh).
QByteArray Poppler(const QString& tool, const QStringList& args) {
    const auto run = folivo::testing::RunChild(tool, args);
    EXPECT_EQ(run.ExitCode, 0) << tool.toStdString() << ": " << run.Err.toStdString();
    return run.Out;
}

// The text of object number n of a PDF ("n 0 obj" to "endobj"), empty when there is none.
QString PdfObject(const QString& pdf, int n) {
    const auto m = QRegularExpression(QStringLiteral(R"((?:^|\s)%1 0 obj\b(.*?)endobj)").arg(n),
                                      QRegularExpression::DotMatchesEverythingOption)
                       .match(pdf);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The first "N 0 R" after key in text, or -1.
int Reference(const QString& text, const QString& key) {
    const auto m =
        QRegularExpression(QRegularExpression::escape(key) + R"(\s*(\d+) 0 R)").match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The page objects of a PDF in reading order, walking its page tree from the catalog.
void AddPages(const QString& pdf, int node, std::vector<int>& pages, int depth = 0) {
    const QString text = PdfObject(pdf, node);
    const auto kids = QRegularExpression(R"(/Kids\s*\[([^\]]*)\])").match(text);
    if (!kids.hasMatch() || depth > 8) {
        pages.push_back(node);
        return;
    }
    auto it = QRegularExpression(R"((\d+) 0 R)").globalMatch(kids.captured(1));
    while (it.hasNext()) {
        AddPages(pdf, it.next().captured(1).toInt(), pages, depth + 1);
    }
}
std::vector<int> PdfPages(const QByteArray& bytes) {
    const QString pdf = QString::fromLatin1(bytes);
    const auto catalog = QRegularExpression(R"((\d+) 0 obj\s*<<[^>]*/Type\s*/Catalog)").match(pdf);
    std::vector<int> pages;
    if (catalog.hasMatch()) {
        AddPages(pdf, Reference(PdfObject(pdf, catalog.captured(1).toInt()), "/Pages"), pages);
    }
    return pages;
}

class PdfExporterTest : public folivo::pages::testing::PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        MakeAlbum(5);
        QImage photo(640, 480, QImage::Format_RGB888);
        photo.fill(QColor(30, 120, 200));
        m_jpeg = m_dir.filePath("photo.jpg");
        folivo::resources::SaveJpeg(photo, m_jpeg, 85);
        AddImage(m_album.Pages(0), m_jpeg, 1000, 1000, 8000, 6000, "<$U>https://example.org/a(b)");
        AddImage(m_album.Pages(1), folivo::pages::testing::WritePicture(m_dir, "p.png", {50, 50}),
                 1000, 1000, 4000, 4000, "<$P>3");
        AddShape(m_album.Pages(2), 1000, 1000, 3000, 3000, "<$U>file:///usr/bin/env");
        m_album.Pages(3)->AddNote("Searchable harbour note", 1000, 7000, 8000, 1500, "<$N>",
                                  0x000000);
    }
    QByteArray Export(const TPdfExportOptions& options) {
        TPdfExporter exporter(m_album, m_dir.filePath("album.fvl"));
        exporter.ExportTo(Pdf(), options);
        QFile file(Pdf());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    QString Pdf() const { return m_dir.filePath("out.pdf"); }
    QString m_jpeg;
};

TEST_F(PdfExporterTest, PagesTextPicturesAndLinks) {
    TPdfExportOptions options;
    options.Dpi = 100;
    const QByteArray pdf = Export(options);
    const QString info = QString::fromUtf8(Poppler("pdfinfo", {Pdf()}));
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+5\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains("Page size:       595 x 757 pts")) << info.toStdString();
    // The note is text in the PDF, on its page.
    EXPECT_TRUE(Poppler("pdftotext", {"-f", "4", "-l", "4", Pdf(), "-"})
                    .simplified()
                    .contains("Searchable harbour note"));
    // The JPEG goes in undecoded, as the stream it rebuilds to; the PNG is drawn.
    QFile jpeg(m_jpeg);
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.contains(PassableJpeg(jpeg.readAll()).value().Bytes));
    const QString images = QString::fromUtf8(Poppler("pdfimages", {"-list", Pdf()}));
    EXPECT_TRUE(images.contains(QRegularExpression(R"(\n\s+1\s+\d+\s+image\s+640\s+480 )")))
        << images.toStdString();
    // The page link jumps to the fourth PDF page; the web address opens; the local program
    // is left out.
    EXPECT_EQ(pdf.count("/Subtype /Link"), 2);
    EXPECT_TRUE(pdf.contains("/URI (https://example.org/a\\(b\\))"));
    EXPECT_FALSE(pdf.contains("usr/bin/env"));
    // The page link sits on the second page and its destination is the fourth page object.
    const std::vector<int> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 5u);
    const QString text = QString::fromLatin1(pdf);
    QString annots = PdfObject(text, pages[1]);
    if (const int array = Reference(annots, "/Annots"); array >= 0) {
        annots = "/Annots " + PdfObject(text, array);
    }
    const auto link = QRegularExpression(R"(/Annots\s*\[\s*(\d+) 0 R)").match(annots);
    ASSERT_TRUE(link.hasMatch()) << annots.toStdString();
    EXPECT_EQ(Reference(PdfObject(text, link.captured(1).toInt()), "/Dest ["), pages[3]);
}

TEST_F(PdfExporterTest, TheCoverLooksLikeItsRendering) {
    TPdfExportOptions options;
    options.Range = TPageRangeKind::prPages;
    options.FromPage = 0;
    options.ToPage = 0;
    options.Dpi = 72;
    Export(options);
    Poppler("pdftoppm", {"-r", "72", "-png", "-singlefile", Pdf(), m_dir.filePath("cover")});
    const QImage printed(m_dir.filePath("cover.png"));
    ASSERT_FALSE(printed.isNull());
    const QImage rendered = RenderAlbumPage(m_album, 0, printed.size());
    const double mean = folivo::resources::testing::MeanDifference(printed, rendered);
    EXPECT_LT(mean, 4.0);
}

// pdfimages -list rows as (PDF page from 1, width, height, object number, 1 when smoothed,
// 1 when a JPEG stream: passed through, or a picture the writer encoded so).
std::vector<std::array<int, 6>> ImageRows(const QString& pdf) {
    std::vector<std::array<int, 6>> rows;
    const QStringList lines = QString::fromUtf8(Poppler("pdfimages", {"-list", pdf})).split('\n');
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.simplified().split(' ');
        if (f.size() >= 12) {
            rows.push_back({f[0].toInt(), f[3].toInt(), f[4].toInt(), f[10].toInt(),
                            f[9] == "yes" ? 1 : 0, f[8] == "jpeg" ? 1 : 0});
        }
    }
    return rows;
}

TEST_F(PdfExporterTest, EachBackgroundGoesInOnceAndPassedJpegsAreNotDecoded) {
    // Pages 2 and 4 show their own background file, read afresh for each page; 1 and 3 the
    // theme's picture for their kind, made afresh for each page.
    const QString own =
        folivo::pages::testing::WritePicture(m_dir, "own.png", {300, 400}, QColor(90, 20, 20));
    m_album.Pages(2)->Background = own;
    m_album.Pages(4)->Background = own;
    const int decodes = Cache().DecodeCount();
    TPdfExportOptions options;
    options.Dpi = 100;
    Export(options);
    EXPECT_EQ(Cache().DecodeCount() - decodes, 1); // the PNG picture only, not the JPEG
    std::map<int, std::vector<std::array<int, 6>>> byPage;
    for (const auto& row : ImageRows(Pdf())) {
        byPage[row[0]].push_back(row);
    }
    ASSERT_EQ(byPage.size(), 5u);
    // Each page's first image is its background, at its own size (not the page's pixels),
    // smoothed where a reader enlarges it.
    const auto background = [&](int pdfPage) { return byPage[pdfPage].front(); };
    EXPECT_EQ(background(3)[1], 300);
    EXPECT_EQ(background(3)[4], 1);
    EXPECT_EQ(background(3)[3], background(5)[3]);
    EXPECT_EQ(background(2)[1], 47);
    EXPECT_EQ(background(2)[3], background(4)[3]);
    EXPECT_NE(background(2)[3], background(3)[3]);
    // The passed-through JPEG (the photo, 640 x 480) is smoothed too.
    int jpegs = 0;
    for (const auto& [page, rows] : byPage) {
        for (const auto& row : rows) {
            if (row[5] == 1 && row[1] == 640 && row[2] == 480) {
                ++jpegs;
                EXPECT_EQ(row[4], 1) << "JPEG object " << row[3] << " on page " << page;
            }
        }
    }
    EXPECT_EQ(jpegs, 1);
}

TEST_F(PdfExporterTest, APassedJpegThatChangesMeanwhileFailsTheExport) {
    TPdfExporter exporter(m_album, m_dir.filePath("album.fvl"));
    int calls = 0;
    exporter.ProcessMessages = [&] {
        if (++calls == 2) { // page 0 is drawn; its JPEG becomes a smaller one
            QImage small(64, 48, QImage::Format_RGB888);
            small.fill(Qt::yellow);
            folivo::resources::SaveJpeg(small, m_jpeg, 85);
        }
    };
    TPdfExportOptions options;
    options.Range = TPageRangeKind::prPages;
    options.FromPage = 0;
    options.ToPage = 1;
    try {
        exporter.ExportTo(Pdf(), options);
        ADD_FAILURE() << "the export went through";
    } catch (const PdfExportException& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "The picture [" + m_jpeg + "] changed or went away while the PDF was made!");
    }
    EXPECT_FALSE(QFile::exists(Pdf()));
}

TEST_F(PdfExporterTest, RefusalsLeaveNoFile) {
    TPdfExporter exporter(m_album, m_dir.filePath("album.fvl"));
    TPdfExportOptions none;
    none.Range = TPageRangeKind::prPages;
    none.FromPage = 3;
    none.ToPage = 1;
    const auto message = [&](const QString& file, const TPdfExportOptions& options) {
        try {
            exporter.ExportTo(file, options);
        } catch (const PdfExportException& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    EXPECT_EQ(message(Pdf(), none), "The range selects no page.");
    QFile album(m_dir.filePath("album.fvl"));
    ASSERT_TRUE(album.open(QIODevice::WriteOnly));
    album.write("album");
    album.close();
    EXPECT_EQ(message(m_dir.filePath("sub/../album.fvl"), {}),
              "The PDF file can not replace the album [" + m_dir.filePath("album.fvl") + "]!");
    EXPECT_FALSE(message(m_dir.filePath("no/such/folder/out.pdf"), {}).isEmpty());
    EXPECT_FALSE(QFile::exists(Pdf()));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 3); // photo, png, album
}

TEST_F(PdfExporterTest, APictureGoesInOnceHoweverItIsNamed) {
    const QString link = m_dir.filePath("link.jpg");
    ASSERT_TRUE(QFile::link(m_jpeg, link));
    AddImage(m_album.Pages(2), link, 1000, 1000, 4000, 3000);
    AddImage(m_album.Pages(4), m_dir.path() + "/./photo.jpg", 1000, 1000, 4000, 3000);
    TPdfExportOptions options;
    options.Dpi = 72;
    const QByteArray pdf = Export(options);
    QFile jpeg(m_jpeg);
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.count(PassableJpeg(jpeg.readAll()).value().Bytes), 1);
    std::set<int> objects;
    for (const auto& row : ImageRows(Pdf())) {
        if (row[1] == 640 && row[2] == 480) {
            objects.insert(row[3]);
        }
    }
    EXPECT_EQ(objects.size(), 1u);
}

TEST_F(PdfExporterTest, AnAlbumNameSpellingAnImageDictionaryStaysTheTitle) {
    // Each character's UTF-16 code unit is two letters of a marker picture's dictionary, so
    // the document information the writer makes holds that text byte for byte.
    const QByteArray spelled = "/Subtype /Image /Width 1 /Height 60013 /Interpolate ";
    QString name;
    for (qsizetype i = 0; i + 1 < spelled.size(); i += 2) {
        name += QChar(char16_t((uchar(spelled[i]) << 8) | uchar(spelled[i + 1])));
    }
    m_album.Properties().Name = name;
    TPdfExportOptions options;
    options.Dpi = 72;
    const QByteArray pdf = Export(options);
    EXPECT_TRUE(pdf.contains(spelled)); // the trap is in the file
    const QString info = QString::fromUtf8(Poppler("pdfinfo", {Pdf()}));
    EXPECT_TRUE(info.contains("Title:           " + name.left(4))) << info.toStdString();
    EXPECT_TRUE(info.contains(name.right(6) + "\n")) << info.toStdString();
    QFile jpeg(m_jpeg);
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.count(PassableJpeg(jpeg.readAll()).value().Bytes), 1);
    std::set<int> images;
    for (const auto& row : ImageRows(Pdf())) {
        images.insert(row[3]);
    }
    EXPECT_EQ(pdf.count("/Interpolate true"), int(images.size()));
}

TEST(PdfFile, OnlyCleanUprightJpegsGoThroughAndOnlyWhatDecodingNeeds) {
    using namespace folivo::resources::testing;
    QImage image(160, 96, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 11) % 256, (x * y) % 256));
        }
    }
    const QByteArray plain = folivo::resources::EncodeJpeg(image, 90);
    const QByteArray body = JpegBody(image);
    const QByteArray icc = Segment(0xE2, QByteArray("ICC_PROFILE\0\x01\x01", 14) + "icc-bytes");
    const QByteArray adobe = Segment(0xEE, QByteArray("Adobe\0\x64\0\0\0\0\x01", 12));

    // A phone's photo: the picture and its colour profile go in, nothing else of the file.
    const QByteArray photo = PhotoWithDetails(image);
    const QByteArray withProfile = photo.left(2) + icc + adobe + photo.mid(2);
    const auto passed = PassableJpeg(withProfile);
    ASSERT_TRUE(passed.has_value());
    EXPECT_EQ(passed->Width, 160);
    EXPECT_EQ(passed->Height, 96);
    EXPECT_EQ(passed->Components, 3);
    for (const QByteArray& detail : TPhotoDetails::All()) {
        EXPECT_FALSE(passed->Bytes.contains(detail)) << detail.toStdString();
    }
    EXPECT_TRUE(passed->Bytes.contains(icc));
    EXPECT_TRUE(passed->Bytes.contains(adobe));
    EXPECT_TRUE(passed->Bytes.endsWith("\xff\xd9"));
    EXPECT_EQ(folivo::resources::DecodeJpeg(passed->Bytes), folivo::resources::DecodeJpeg(photo));

    // Where the frame header ends: an EXIF block after it still turns the picture.
    const qsizetype sof = plain.indexOf("\xff\xc0");
    const qsizetype afterFrame = sof + 2 + ((uchar(plain[sof + 2]) << 8) | uchar(plain[sof + 3]));
    const qsizetype scan = plain.indexOf("\xff\xda");
    TExifBuilder turn(true);
    turn.Short(0x0112, 6);
    QByteArray cmyk = plain;
    cmyk[sof + 9] = 4;
    const struct {
        const char* what;
        QByteArray bytes;
    } refused[] = {
        {"turned", PhotoWithDetails(image, 6)},
        {"turned after the frame",
         plain.left(afterFrame) + Segment(0xE1, turn.Segment()) + plain.mid(afterFrame)},
        {"cut short in the picture data", plain.left(scan + 200)},
        {"no end-of-image", plain.chopped(2)},
        {"a segment longer than the file", plain.left(4) + "\xff\xff" + plain.mid(6, 20)},
        {"four components", cmyk},
        {"no frame", QByteArray("\xff\xd8", 2) + body.mid(body.indexOf("\xff\xda"))},
        {"GIF", "GIF89a...."},
        {"empty", QByteArray()},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(PassableJpeg(c.bytes).has_value()) << c.what;
    }
}

TEST(PdfFile, AWriterFileThatIsNotAsExpectedIsRefused) {
    EXPECT_THROW(FinishPdf("%PDF-1.4\n%%EOF\n", {}, {}), PdfFileException);
    EXPECT_THROW(FinishPdf("%PDF-1.4\nstartxref\n99999\n%%EOF\n", {}, {}), PdfFileException);
}

} // namespace
} // namespace folivo::exporting
