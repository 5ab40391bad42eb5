// web_first_spread_bench [RUNS]: how soon a web book of 1,000 pages shows its first spread
// when opened from the disk (file://) in headless Chromium, against the limit of 1,000 ms.
//
// The book is written by the exporter's own writer (plugins/flipbook) at the default page
// height of 800 pixels, each page a photo-like picture (bench_support's SyntheticPhoto), so
// its pictures weigh what a photo album's do. A page of the benchmark's own frames the book;
// the book tells it, by a message, the time from the start of its own loading (the browser's
// start-up is not in it) until the first spread's pictures are decoded, and the page prints
// that on the browser's log. Every run is cold: the book's files are dropped from the page
// cache and the browser has a new profile. Prints the median of RUNS (at least 5):
//   web-first-spread: ours X ms, limit 1000 ms, ratio R
#include "bench/bench_support.h"
#include "plugins/flipbook/flipbook_site.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using namespace folivo;

const std::string kBench = "web_first_spread_bench";
constexpr int kPages = 1000;
constexpr double kLimitMs = 1000;

// Pages of photo-like pictures, a few patterns repeated with a stripe of their own so that
// no two pages are the same file.
class TPhotoHost : public exporting::IHtmlExportHost, public exporting::IHtmlExportHost2 {
public:
    void* QueryInterface(const char* id) override {
        return qstrcmp(id, exporting::kHtmlExportHost2Id) == 0
                   ? static_cast<IHtmlExportHost2*>(this)
                   : nullptr;
    }
    int GetPageCount() override { return kPages; }
    void RenderPage(int index, int width, int height, QImage& bitmap) override {
        if (m_patterns.empty()) {
            for (unsigned seed = 1; seed <= 8; ++seed) {
                m_patterns.push_back(bench::SyntheticPhoto(width, height, seed));
            }
        }
        bitmap = m_patterns[index % m_patterns.size()].copy();
        const int stripe = index * 7 % std::max(1, height - 8);
        for (int y = stripe; y < stripe + 8; ++y) {
            std::fill_n(bitmap.scanLine(y), bitmap.bytesPerLine() / 2, uchar(index * 37));
        }
    }
    void ShowProgress(QWidget*) override {}
    void HideProgress() override {}
    void UpdateProgress(const QString&, int percent) override {
        if (percent % 10 == 0 && percent != m_said) {
            m_said = percent;
            std::fprintf(stderr, "%s: writing the book, %d %%\n", kBench.c_str(), percent);
        }
    }
    exporting::THtmlAlbumInfo GetAlbumInfo() override {
        return {QStringLiteral("A thousand pages"), {}, {}, {}};
    }
    exporting::THtmlPageInfo GetPageInfo(int index) override {
        exporting::THtmlPageInfo info;
        info.Name = QStringLiteral("Photo %1").arg(index);
        return info;
    }

private:
    std::vector<QImage> m_patterns;
    int m_said = -1;
};

QStringList FilesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << it.next();
    }
    return files;
}

// One cold opening: the milliseconds the book reports.
double OpenOnce(const QString& chromium, const QString& frame, const QStringList& files) {
    bench::DropFromPageCache(kBench, files);
    QTemporaryDir profile;
    QProcess browser;
    browser.start(chromium, {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                             QStringLiteral("--disable-gpu"), QStringLiteral("--mute-audio"),
                             QStringLiteral("--no-first-run"),
                             QStringLiteral("--disable-background-networking"),
                             QStringLiteral("--window-size=1280,800"),
                             QStringLiteral("--enable-logging=stderr"), QStringLiteral("--v=0"),
                             QStringLiteral("--user-data-dir=") + profile.path(),
                             QUrl::fromLocalFile(frame).toString()});
    static const QRegularExpression kLine(QStringLiteral("FIRST-SPREAD (\\d+)"));
    QByteArray log;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        browser.waitForReadyRead(200);
        log += browser.readAllStandardError();
        const QRegularExpressionMatch match = kLine.match(QString::fromUtf8(log));
        if (match.hasMatch()) {
            browser.kill();
            browser.waitForFinished();
            return match.captured(1).toDouble();
        }
        if (browser.state() == QProcess::NotRunning) {
            break;
        }
    }
    browser.kill();
    browser.waitForFinished();
    bench::Fail(kBench, "the book never said it showed its first spread:\n" +
                            log.right(2000).toStdString());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = bench::RunsArgument(argc, argv, 1, bench::kMinRuns);
    const QString chromium = bench::RequirePeer(kBench, QStringLiteral("chromium"), "chromium");
    QTemporaryDir dir;
    flipbook::TFlipbookOptions options;
    options.OutputFolder = dir.filePath(QStringLiteral("book"));
    TPhotoHost host;
    flipbook::TFlipbookWriter writer(host, options);
    if (!writer.Write()) {
        bench::Fail(kBench, "the book was not written");
    }
    const QString frame = dir.filePath(QStringLiteral("frame.html"));
    QFile page(frame);
    if (!page.open(QIODevice::WriteOnly)) {
        bench::Fail(kBench, "cannot write the framing page");
    }
    page.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
               "<body style=\"margin:0\"><iframe src=\"book/index.html\" "
               "style=\"border:0;width:100vw;height:100vh\"></iframe><script>"
               "addEventListener('message', function (e) { if (e.data && "
               "e.data.folivoFirstSpreadMs !== undefined) console.log('FIRST-SPREAD ' + "
               "e.data.folivoFirstSpreadMs); });</script></body></html>");
    page.close();
    const QStringList files = FilesUnder(options.OutputFolder);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        times.push_back(OpenOnce(chromium, frame, files));
        std::fprintf(stderr, "%s: run %d: %.0f ms\n", kBench.c_str(), i + 1, times.back());
    }
    std::printf("(%d pages at 800 px, %d files; headless Chromium from file://, cold page "
                "cache and a new profile each run; median of %d)\n",
                kPages, static_cast<int>(files.size()), runs);
    bench::PrintComparison("web-first-spread", bench::Median(times), "limit", kLimitMs, "ms", 0);
    return 0;
}
