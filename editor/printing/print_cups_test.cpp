// Printing through a real print system: "Print..." sends three album pages to a CUPS-PDF
// queue of this run's own (scripts/cups_pdf_queue.sh), and the PDF that CUPS writes is read
// back once the queue is empty and the file complete. Where no queue can be made (CUPS not
// installed, no root, cupsd does not start) the test fails under scripts/test and CI, and a
// developer's own run skips it saying why.
#include "album/album_manager.h"
#include "album/rd_page.h"
#include "album/text_rd_item.h"
#include "editor/editor_window.h"
#include "editor/printing/print_manager.h"
#include "resources/test_pictures.h"
#include "testing/child_process.h"
#include "testing/required_program.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace folivo::editor {
namespace {

using folivo::testing::RunChild;

// The sheets of a PDF as small pictures.
QList<QImage> Sheets(const QString& pdf, const QString& prefix) {
    RunChild(QStringLiteral("pdftoppm"), {"-r", "20", "-png", pdf, prefix});
    QList<QImage> sheets;
    for (int i = 1;; ++i) {
        const QImage sheet(prefix + QStringLiteral("-%1.png").arg(i));
        if (sheet.isNull()) {
            return sheets;
        }
        sheets << sheet.convertToFormat(QImage::Format_RGB888);
    }
}

// A CUPS-PDF queue for this test alone, removed with it.
struct TQueue {
    QString Name;
    std::string Failure; // why there is none
    explicit TQueue(const QString& outDir) {
        const auto run = RunChild(QStringLiteral(FOLIVO_CUPS_SCRIPT), {"add", outDir});
        if (run.Finished && run.ExitCode == 0) {
            Name = run.Text().trimmed();
        } else {
            Failure = run.Text().trimmed().toStdString() + run.Err.toStdString();
        }
    }
    ~TQueue() {
        if (!Name.isEmpty()) {
            RunChild(QStringLiteral(FOLIVO_CUPS_SCRIPT), {"remove", Name});
        }
    }
};

// The one PDF file CUPS wrote into dir, once the queue has no job left and the file ends
// as a PDF does; empty after timeoutMs.
QString WaitForPdf(const QString& queue, const QString& dir, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    do {
        const auto jobs = RunChild(QStringLiteral("lpstat"), {"-o", queue});
        const QStringList pdfs = QDir(dir).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        if (jobs.Finished && jobs.Out.trimmed().isEmpty() && pdfs.size() == 1) {
            QFile file(QDir(dir).filePath(pdfs.first()));
            if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed().endsWith("%%EOF")) {
                return file.fileName();
            }
        }
        QThread::msleep(250);
    } while (clock.elapsed() < timeoutMs);
    return {};
}

using resources::testing::MeanDifference;

TEST(PrintThroughCups, ThreePagesLandAsThreeSheets) {
    QTemporaryDir out(QStringLiteral("/tmp/folivo-cups-XXXXXX"));
    ASSERT_TRUE(out.isValid());
    const TQueue cups(out.path());
    FOLIVO_NEED_PROGRAM(!cups.Name.isEmpty(), "a CUPS-PDF queue (" << cups.Failure << ")");
    const QString queue = cups.Name;

    QTemporaryDir home;
    TfrmMain window(home.path());
    album::TAlbumManager& album = window.Album();
    while (album.PageCount() < 6) {
        album.InsertPage(album.PageCount() - 1);
    }
    for (int i = 0; i < album.PageCount(); ++i) {
        auto* note = static_cast<album::TTextRdItem*>(album.Pages(i)->AddNote(
            QStringLiteral("%1").arg(i), 2000, 1000, 6000, 8000, QStringLiteral("<$N>"), 0x000000));
        note->Font.Size = 150;
    }
    window.UpdateActions();
    // The same pages printed by Qt into a file: what each sheet must show.
    QString expected;
    window.OnPrintManager = [&queue, &expected](TPrintManager& manager) {
        manager.Printer().setPrinterName(queue);
        manager.Printer().setPageSize(QPageSize(QPageSize::A4));
        if (!expected.isEmpty()) {
            manager.Printer().setOutputFormat(QPrinter::PdfFormat);
            manager.Printer().setOutputFileName(expected);
        }
        manager.RunSetup = [](TPrintRequest& request, int, int, bool) {
            request.Quality = TPrintQuality::pqDraft;
            request.RangeKind = exporting::TPageRangeKind::prPages;
            request.FromPage = 2;
            request.ToPage = 4;
            return true;
        };
    };
    QAction* print = window.Action(QStringLiteral("Act_Print"));
    ASSERT_TRUE(print->isEnabled());
    print->trigger();

    // CUPS converts and writes the job in the background.
    const QString pdf = WaitForPdf(queue, out.path(), 60000);
    ASSERT_FALSE(pdf.isEmpty()) << "no complete PDF arrived from " << queue.toStdString() << " in "
                                << out.path().toStdString();
    const QString info = RunChild(QStringLiteral("pdfinfo"), {pdf}).Text();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))))
        << info.toStdString();

    expected = home.filePath(QStringLiteral("expected.pdf"));
    print->trigger();
    const QList<QImage> printed = Sheets(pdf, home.filePath(QStringLiteral("printed")));
    const QList<QImage> wanted = Sheets(expected, home.filePath(QStringLiteral("wanted")));
    ASSERT_EQ(printed.size(), 3);
    ASSERT_EQ(wanted.size(), 3);
    // Each sheet looks like its album page, and more like it than like the others.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double d = MeanDifference(printed[i], wanted[j]);
            if (i == j) {
                EXPECT_LT(d, 3.0) << "sheet " << i;
            } else {
                EXPECT_GT(d, MeanDifference(printed[i], wanted[i]) + 1.0) << i << " vs " << j;
            }
        }
    }
}

} // namespace
} // namespace folivo::editor
