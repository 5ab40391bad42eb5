#include "editor/printing/print_manager.h"
#include "editor/printing/print_preview_dialog.h"
#include "editor/printing/printer_setup_dialog.h"
#include "lang/test_filter.h"
#include "lang/test_shipped_language.h"
#include "pages/pages_test_support.h"
#include "pages/photo_page.h"
#include "resources/test_pictures.h"
#include "testing/child_process.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace folivo::editor {
namespace {

using exporting::TPageRangeKind;
using shell::TMessageKind;

using folivo::testing::RunChild;

// A poppler tool's standard output; a failing tool fails the test.
QString RunTool(const QString& tool, const QStringList& args) {
    const auto run = RunChild(tool, args);
    EXPECT_EQ(run.ExitCode, 0) << tool.toStdString() << ": " << run.Err.toStdString();
    return QString::fromUtf8(run.Out);
}

class PrintManagerTest : public pages::testing::PagesTest {
protected:
    // Pages whose notes say which album page they are.
    void MakeNamedAlbum(int count) {
        MakeAlbum(count);
        for (int i = 0; i < count; ++i) {
            m_album.Pages(i)->AddNote(QStringLiteral("Album page %1").arg(i), 1000, 1000, 8000,
                                      1500, "<$N>", 0x000000);
        }
        AddImage(m_album.Pages(0), pages::testing::WritePicture(m_dir, "p.png", {400, 300}), 1000,
                 3000, 8000, 6000);
    }
    // The manager prints into a PDF file and answers its setup dialog with request.
    void PrintToFile(TPrintManager& manager, const TPrintRequest& answer) {
        manager.Printer().setOutputFormat(QPrinter::PdfFormat);
        manager.Printer().setOutputFileName(Pdf());
        manager.RunSetup = [answer](TPrintRequest& request, int, int, bool) {
            request = answer;
            return true;
        };
    }
    QString Pdf() const { return m_dir.filePath("printed.pdf"); }
    // The text of each printed sheet.
    QStringList Sheets() {
        const QString text = RunTool("pdftotext", {"-layout", Pdf(), "-"});
        QStringList sheets = text.split(QLatin1Char('\f'));
        sheets.removeAll(QString());
        return sheets;
    }
};

TEST_F(PrintManagerTest, PrintsTheChosenPagesOnePerSheetFromTheFirst) {
    MakeNamedAlbum(5);
    struct Case {
        TPageRangeKind Kind;
        int From, To;
        QStringList Pages;
    };
    const Case cases[] = {
        {TPageRangeKind::prOdd, 0, 4, {"1", "3"}},
        {TPageRangeKind::prEven, 0, 4, {"0", "2", "4"}},
        {TPageRangeKind::prPages, 1, 3, {"1", "2", "3"}},
    };
    for (const Case& c : cases) {
        QFile::remove(Pdf());
        TPrintManager manager(m_album);
        PrintToFile(manager, {TPrintQuality::pqDraft, c.Kind, c.From, c.To});
        manager.Print();
        const QStringList sheets = Sheets();
        ASSERT_EQ(sheets.size(), c.Pages.size()) << int(c.Kind);
        for (int k = 0; k < sheets.size(); ++k) {
            EXPECT_TRUE(sheets[k].contains("Album page " + c.Pages[k])) << sheets[k].toStdString();
        }
    }
}

TEST_F(PrintManagerTest, ThePageFillsTheSheetAtTheQualitysResolution) {
    MakeNamedAlbum(3);
    for (const auto& [quality, dpi] :
         {std::pair{TPrintQuality::pqDraft, 150}, std::pair{TPrintQuality::pqNormal, 300},
          std::pair{TPrintQuality::pqBest, 600}}) {
        TPrintManager manager(m_album);
        PrintToFile(manager, {quality, TPageRangeKind::prPages, 0, 0});
        manager.Printer().setPageSize(QPageSize(QPageSize::A4));
        manager.Print();
        // The background picture: as wide as the printable area allows, at dpi.
        const QString list = RunTool("pdfimages", {"-list", Pdf()});
        const auto m = QRegularExpression(
                           R"(\n\s+1\s+0\s+image\s+(\d+)\s+(\d+).*?(\d+)\s+(\d+)\s+\S+\s+\S+\s*\n)")
                           .match(list);
        ASSERT_TRUE(m.hasMatch()) << list.toStdString();
        EXPECT_NEAR(m.captured(3).toInt(), dpi, 2) << list.toStdString();
        const double widthInch = m.captured(1).toDouble() / dpi;
        EXPECT_GT(widthInch, 7.0); // A4 is 8.27 inch wide; the margins take the rest
    }
}

TEST_F(PrintManagerTest, NothingToPrintIsSaidAndPrintsNothing) {
    MakeNamedAlbum(4);
    TPrintManager manager(m_album);
    PrintToFile(manager, {TPrintQuality::pqNormal, TPageRangeKind::prPages, 3, 1});
    manager.Print();
    EXPECT_EQ(Answers.LastText(TMessageKind::mkInformation), "The range selects no page.");
    EXPECT_FALSE(QFile::exists(Pdf()));
    MakeAlbum(2);
    m_album.Clear();
    manager.Print();
    EXPECT_EQ(Answers.LastText(TMessageKind::mkInformation), "The album has no page to print.");
    manager.PrintPages({}, TPrintQuality::pqNormal);
    EXPECT_FALSE(QFile::exists(Pdf()));
}

TEST_F(PrintManagerTest, ErrorsAbortTheJobAndTheShownPagesComeBack) {
    MakeNamedAlbum(4);
    pages::TPhotoPage left(nullptr);
    pages::TPhotoPage right(nullptr);
    m_album.SetLeftView(&left);
    m_album.SetRightView(&right);
    m_album.ShowPages(1);
    TPrintManager manager(m_album);
    PrintToFile(manager, {});
    try {
        manager.PrintPages({0, 9}, TPrintQuality::pqDraft);
        ADD_FAILURE();
    } catch (const exporting::PageRenderException& e) {
        EXPECT_STREQ(e.what(), "Page index out of bound!");
    }
    EXPECT_EQ(left.RdPage(), m_album.Pages(1));
    EXPECT_EQ(right.RdPage(), m_album.Pages(2));
    // No printer to print on: a clear error.
    TPrintManager none(m_album);
    none.Printer().setOutputFileName(QString());
    none.Printer().setOutputFormat(QPrinter::PdfFormat); // a file printer without a file
    EXPECT_THROW(none.PrintPages({0}, TPrintQuality::pqNormal), PrintManagerException);
    m_album.SetLeftView(nullptr);
    m_album.SetRightView(nullptr);
}

// The renderer's page-index error is looked up in the print manager's own section.
TEST_F(PrintManagerTest, APageOutsideTheAlbumIsRefusedInTheEditorsLanguage) {
    MakeNamedAlbum(4);
    lang::testing::ShippedLanguage german(QStringLiteral(FOLIVO_LANG_DIR "/Folivo.DEU"));
    ASSERT_TRUE(german.Loaded());
    TPrintManager manager(m_album);
    QImage bitmap;
    try {
        manager.RenderPage(9, bitmap, 40, 50);
        ADD_FAILURE() << "page 9 rendered";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Die Seitennummer liegt außerhalb des Albums.");
    }
}

TEST_F(PrintManagerTest, SetupDialogChecksTheRangeInOrder) {
    QPrinter printer;
    const TPrintRequest request{TPrintQuality::pqNormal, TPageRangeKind::prAll, 0, 11};
    struct Case {
        QString From, To;
        QString Warning; // empty: accepted
    };
    const Case cases[] = {
        {"-1", "5", "Start page can not less then 0!"},
        {"x", "99", "Start page not a correct integer!"},
        {"2", "y", "End page not a correct integer!"},
        {"2", "12", "End page can not bigger then 11!"},
        {"3", "1", ""},
    };
    for (const Case& c : cases) {
        TfrmPrinterSetup form(printer, request, 0, 11, false, nullptr);
        EXPECT_EQ(form.TotalLabel()->text(), "( Total 12 Pages )");
        form.RangeButton(TPageRangeKind::prPages)->setChecked(true);
        form.FromEdit()->setText(c.From);
        form.ToEdit()->setText(c.To);
        Answers.Records.clear();
        form.OkButton()->click();
        EXPECT_EQ(Answers.LastText(TMessageKind::mkWarning), c.Warning);
        EXPECT_EQ(form.result() == QDialog::Accepted, c.Warning.isEmpty()) << c.From.toStdString();
    }
    // Other range kinds do not read the edits; the quality is returned.
    TfrmPrinterSetup form(printer, request, 0, 11, false, nullptr);
    form.RangeButton(TPageRangeKind::prOdd)->setChecked(true);
    form.QualityButton(TPrintQuality::pqDraft)->setChecked(true);
    form.FromEdit()->setText("junk");
    form.OkButton()->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Request().RangeKind, TPageRangeKind::prOdd);
    EXPECT_EQ(form.Request().Quality, TPrintQuality::pqDraft);
    // The printer's fields: empty without printers, else name and size in inches.
    const bool printers = !QPrinterInfo::availablePrinters().isEmpty();
    EXPECT_EQ(form.PaperWidthLabel()->text().endsWith(" inch"), printers);
    EXPECT_EQ(form.PrinterNameLabel()->text().isEmpty(), !printers);
}

TEST_F(PrintManagerTest, PreviewZoomsTurnsAndScrolls) {
    MakeNamedAlbum(3);
    TPrintManager manager(m_album);
    TfrmPrintPreview preview(manager);
    EXPECT_EQ(preview.PageLabel()->text(), "Page No:  [0-2]   ");
    EXPECT_EQ(preview.ZoomLevel(), 2);
    EXPECT_EQ(preview.PageImage()->pixmap().height(), 594);
    for (int i = 0; i < 4; ++i) {
        preview.ZoomIn();
    }
    EXPECT_EQ(preview.ZoomLevel(), 4);
    EXPECT_EQ(preview.PageImage()->pixmap().height(), 891);
    for (int i = 0; i < 6; ++i) {
        preview.ZoomOut();
    }
    EXPECT_EQ(preview.ZoomLevel(), 0);
    EXPECT_EQ(preview.PageImage()->pixmap().height(), 297);
    preview.Next();
    preview.Next();
    preview.Next();
    EXPECT_EQ(preview.CurrentPage(), 2);
    EXPECT_EQ(preview.PageEdit()->text(), "2");
    preview.PageEdit()->setText("7");
    try {
        preview.Go();
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Page index out of range!");
    }
    EXPECT_EQ(preview.CurrentPage(), 7);
    preview.Previous(); // back into the album
    EXPECT_EQ(preview.CurrentPage(), 2);
    // The wheel scrolls by 10.
    preview.resize(300, 200);
    preview.ZoomIn();
    preview.ZoomIn();
    preview.show();
    QScrollBar* bar = preview.ScrollBox()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 20);
    QWheelEvent down(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, -120), Qt::NoButton, {},
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(preview.ScrollBox()->viewport(), &down);
    EXPECT_EQ(bar->value(), 10);
}

// The preview shows each sheet the way it prints: the printed PDF, rasterised by poppler at
// the preview's size, matches the shown sheet, and matches it better than any other sheet.
TEST_F(PrintManagerTest, ThePreviewShowsWhatPrints) {
    MakeNamedAlbum(3);
    AddImage(m_album.Pages(2),
             pages::testing::WritePicture(m_dir, "q.png", {300, 300}, QColor(20, 60, 160)), 5000,
             5000, 4000, 4000);
    TPrintManager manager(m_album);
    PrintToFile(manager, {TPrintQuality::pqDraft, TPageRangeKind::prPages, 0, 2});
    manager.Print();
    TfrmPrintPreview preview(manager);
    QList<QImage> shown;
    for (int i = 0; i < 3; ++i) {
        shown << preview.PageImage()->pixmap().toImage();
        preview.Next();
    }
    const QSize size = shown[0].size();
    ASSERT_EQ(size.height(), TfrmPrintPreview::ZoomHeight(preview.ZoomLevel()));
    QList<QImage> printed;
    for (int i = 1; i <= 3; ++i) {
        const QString png = m_dir.filePath(QStringLiteral("sheet%1").arg(i));
        RunTool("pdftoppm", {"-f", QString::number(i), "-l", QString::number(i), "-scale-to-x",
                             QString::number(size.width()), "-scale-to-y",
                             QString::number(size.height()), "-png", "-singlefile", Pdf(), png});
        printed << QImage(png + ".png");
        ASSERT_EQ(printed.back().size(), size) << i;
    }
    using resources::testing::MeanDifference;
    for (int i = 0; i < 3; ++i) {
        const double same = MeanDifference(shown[i], printed[i]);
        EXPECT_LT(same, 5.0) << "sheet " << i;
        for (int j = 0; j < 3; ++j) {
            if (j != i) {
                EXPECT_GT(MeanDifference(shown[i], printed[j]), same + 10.0) << i << " vs " << j;
            }
        }
    }
}

TEST_F(PrintManagerTest, AnEmptyAlbumPreviewsNoPage) {
    MakeAlbum(2);
    m_album.Clear();
    TPrintManager manager(m_album);
    TfrmPrintPreview preview(manager);
    EXPECT_TRUE(preview.PageImage()->pixmap().isNull());
    EXPECT_THROW(preview.ShowPage(0), std::exception);
}

// An open preview follows a language switch; its page range stays behind the caption once.
// The setup dialog's caption differs for a PDF export, and so does its translation.
TEST_F(PrintManagerTest, PreviewAndSetupFollowTheLanguage) {
    MakeNamedAlbum(3);
    TPrintManager manager(m_album);
    TfrmPrintPreview preview(manager);
    lang::testing::TestFilter german;
    german.Properties["TfrmPrintPreview/lblPageNo/Caption"] = "Seite Nr.:  ";
    german.Properties["TfrmPrintPreview/tbNext/Caption"] = "Weiter";
    german.Properties["TfrmPrinterSetup/self/Caption"] = "Druckereinrichtung...";
    german.Messages["TfrmPrintPreview/PageOutOfRange"] = "Seite außerhalb des Albums!";
    german.Messages["TfrmPrinterSetup/PdfCaption"] = "PDF exportieren...";
    german.Messages["TfrmPrinterSetup/Total"] = "( Insgesamt %d Seiten )";
    lang::TxlmSystem& system = lang::TxlmSystem::Instance();
    ASSERT_EQ(system.Filter(), nullptr);
    system.SetFilter(&german);
    system.NotifyClients();
    system.NotifyClients(); // a second switch starts from the caption, not the whole text
    EXPECT_EQ(preview.PageLabel()->text(), "Seite Nr.:  [0-2]   ");
    EXPECT_EQ(preview.findChild<QAction*>("tbNext")->text(), "Weiter");
    preview.PageEdit()->setText("7");
    try {
        preview.Go();
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Seite außerhalb des Albums!");
    }
    QPrinter printer;
    const TPrintRequest request{TPrintQuality::pqNormal, TPageRangeKind::prAll, 0, 11};
    for (const bool pdf : {false, true}) {
        TfrmPrinterSetup form(printer, request, 0, 11, pdf, nullptr);
        EXPECT_EQ(form.windowTitle(), pdf ? "PDF exportieren..." : "Druckereinrichtung...");
        EXPECT_EQ(form.TotalLabel()->text(), "( Insgesamt 12 Seiten )");
    }
    system.SetFilter(nullptr);
}

TEST_F(PrintManagerTest, ExportsAPdfWithTheChosenPages) {
    MakeNamedAlbum(4);
    TPrintManager manager(m_album);
    manager.RunSetup = [](TPrintRequest& request, int, int, bool pdf) {
        EXPECT_TRUE(pdf);
        request.RangeKind = TPageRangeKind::prEven;
        request.Quality = TPrintQuality::pqDraft;
        return true;
    };
    manager.AskPdfFile = [this](const QString& proposed) {
        EXPECT_EQ(proposed, m_dir.filePath("album.pdf"));
        return Pdf();
    };
    manager.ExportPdf(m_dir.filePath("album.fvl"));
    const QStringList sheets = Sheets();
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_TRUE(sheets[1].contains("Album page 2"));
}

} // namespace
} // namespace folivo::editor
