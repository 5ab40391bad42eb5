// Printing through a real print system: "Print..." sends three album pages to a CUPS-PDF
// queue on this machine, and the PDF that CUPS writes is read back. The queue is made by
// scripts/cups_pdf_queue.sh; where that is impossible (no root, cupsd does not start) the
// test fails under scripts/test and CI, and a developer's own run skips it saying why.
#include "album/album_manager.h"
#include "album/rd_page.h"
#include "album/text_rd_item.h"
#include "editor/editor_window.h"
#include "editor/printing/print_manager.h"
#include "resources/test_pictures.h"
#include "testing/required_program.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace folivo::editor {
namespace {

QString RunTool(const QString& tool, const QStringList& args, int* exitCode = nullptr) {
    QProcess process;
    process.start(tool, args);
    process.waitForFinished(600000);
    if (exitCode != nullptr) {
        *exitCode = process.exitCode();
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The sheets of a PDF as small pictures.
QList<QImage> Sheets(const QString& pdf, const QString& prefix) {
    RunTool(QStringLiteral("pdftoppm"), {"-r", "20", "-png", pdf, prefix});
    QList<QImage> sheets;
    for (int i = 1;; ++i) {
        const QImage sheet(prefix + QStringLiteral("-%1.png").arg(i));
        if (sheet.isNull()) {
            return sheets;
        }
        sheets << sheet.convertToFormat(QImage::Format_RGB888);
    }
}

using resources::testing::MeanDifference;

TEST(PrintThroughCups, ThreePagesLandAsThreeSheets) {
    QTemporaryDir out(QStringLiteral("/tmp/folivo-cups-XXXXXX"));
    ASSERT_TRUE(out.isValid());
    int code = 0;
    const QString queue = RunTool(QStringLiteral(FOLIVO_CUPS_SCRIPT), {out.path()}, &code);
    FOLIVO_NEED_PROGRAM(code != 77, "a CUPS-PDF queue (" << queue.toStdString() << ")");
    ASSERT_EQ(code, 0) << queue.toStdString();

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
    QStringList pdfs;
    QElapsedTimer clock;
    clock.start();
    while (pdfs.isEmpty() && clock.elapsed() < 90000) {
        QThread::msleep(250);
        pdfs = QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    }
    ASSERT_EQ(pdfs.size(), 1) << "nothing arrived from " << queue.toStdString();
    const QString pdf = QDir(out.path()).filePath(pdfs.first());
    QThread::msleep(1000); // the writer may still be finishing the file
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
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
