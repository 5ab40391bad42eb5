// The web book in real browsers: headless Chromium and Firefox read books exported by
// folivo-cli export-html (and by the writer itself, for the large, the protected and the
// one-file books), from disk and from a tiny web server of this test. A harness page of the
// test's own (harness/harness.js) drives the book in a frame as a reader would and reports
// what it saw to the server. Two witnesses say that no request leaves the export folder: the
// server, which is the browser's proxy for every address and records each request for a
// file the folder lacks; and Chromium's own network log, in which every request the page
// starts (its initiator is the page's origin, where the browser's own traffic, updates and
// the like, has none) must be for the site.
//
// Skipped, with a message, only where a browser is not installed (scripts/deps.sh installs
// both for the tests; under scripts/test a missing one fails).
#include "album/album_manager.h"
#include "album/rd_page.h"
#include "album/shape_rd_item.h"
#include "album/text_rd_item.h"
#include "plugins/flipbook/flipbook_site.h"
#include "testing/child_process.h"
#include "testing/required_program.h"

#include <QColor>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// The made-up host the pages are served under; only this test's proxy knows it.
const QString kSiteHost = QStringLiteral("folivo-site.test");
const QColor kCover(200, 30, 30), kPage1(30, 160, 60), kPage2(40, 60, 200);
const QColor kStage(0x2b, 0x2d, 0x31);

// A web server for one folder that is also the proxy for every other address: it serves
// the site's files under kSiteHost (and the test's own pages under /harness/) and records
// every request line it receives.
class TRecordingServer : public QObject {
public:
    TRecordingServer(QString siteFolder, QString harnessFolder)
        : m_site(std::move(siteFolder)), m_harness(std::move(harnessFolder)) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    quint16 Port() const { return m_server.serverPort(); }
    // Requests for the site that it has no file for.
    const QStringList& Missing() const { return m_missing; }
    // The harness's report (JSON), once it came.
    const QByteArray& Report() const { return m_report; }
    std::function<void()> OnReport;
    const QStringList& Served() const { return m_served; }

private:
    void Serve(QTcpSocket* socket) {
        QByteArray& buffer = m_pending[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) {
            return;
        }
        const QList<QByteArray> words = buffer.left(buffer.indexOf("\r\n")).split(' ');
        m_pending.remove(socket);
        const QString method = words.value(0);
        const QString target = QString::fromLatin1(words.value(1));
        QUrl url(target);
        if (url.isRelative()) {
            url = QUrl(QStringLiteral("http://") + kSiteHost + target);
        }
        if (url.host() == kSiteHost && url.path() == QLatin1String("/harness/report")) {
            m_report = QUrl::fromPercentEncoding(url.query(QUrl::FullyEncoded).toLatin1()).toUtf8();
            socket->write("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            if (OnReport) {
                OnReport();
            }
            return;
        }
        QString file;
        if (method == QLatin1String("GET") && url.host() == kSiteHost &&
            !url.path().contains(QLatin1String(".."))) {
            file = url.path().startsWith(QLatin1String("/harness/")) ? m_harness + url.path().mid(8)
                                                                     : m_site + url.path();
        }
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            if (url.host() == kSiteHost) {
                m_missing << method + QLatin1Char(' ') + target;
            }
            socket->write(
                "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        m_served << url.path();
        QFile content(file);
        content.open(QIODevice::ReadOnly);
        const QByteArray body = content.readAll();
        QByteArray type = "application/octet-stream";
        if (file.endsWith(QLatin1String(".html"))) {
            type = "text/html; charset=utf-8";
        } else if (file.endsWith(QLatin1String(".css"))) {
            type = "text/css";
        } else if (file.endsWith(QLatin1String(".js"))) {
            type = "text/javascript";
        } else if (file.endsWith(QLatin1String(".jpg"))) {
            type = "image/jpeg";
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QString m_site;
    QString m_harness;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QStringList m_missing;
    QStringList m_served;
    QByteArray m_report;
};

// Pages of one colour each, named, with a note on page 3; for the books the test writes
// itself (a thousand pages, protected, one file).
class TColourHost : public folivo::exporting::IHtmlExportHost,
                    public folivo::exporting::IHtmlExportHost2 {
public:
    explicit TColourHost(int pages) : m_pages(pages) {}
    void* QueryInterface(const char* id) override {
        return qstrcmp(id, folivo::exporting::kHtmlExportHost2Id) == 0
                   ? static_cast<IHtmlExportHost2*>(this)
                   : nullptr;
    }
    int GetPageCount() override { return m_pages; }
    void RenderPage(int index, int width, int height, QImage& bitmap) override {
        bitmap = QImage(width, height, QImage::Format_RGB888);
        bitmap.fill(index == 0 ? kCover : QColor::fromHsv(index * 37 % 360, 160, 220));
    }
    void ShowProgress(QWidget*) override {}
    void HideProgress() override {}
    void UpdateProgress(const QString&, int) override {}
    folivo::exporting::THtmlAlbumInfo GetAlbumInfo() override {
        return {QStringLiteral("Browser test album"), {}, {}, {}};
    }
    folivo::exporting::THtmlPageInfo GetPageInfo(int index) override {
        folivo::exporting::THtmlPageInfo info;
        using folivo::exporting::THtmlPageKind;
        info.Kind = index == 0                 ? THtmlPageKind::FrontCover
                    : index == m_pages - 1     ? THtmlPageKind::BackCover
                    : index % 2 == 1           ? THtmlPageKind::LeftPage
                                               : THtmlPageKind::RightPage;
        info.Name = QStringLiteral("Page named %1").arg(index);
        return info;
    }

private:
    int m_pages;
};

class FlipbookBrowserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        s_firefox = QStandardPaths::findExecutable(QStringLiteral("firefox-esr"));
        s_dir = new QTemporaryDir;
        ASSERT_TRUE(s_dir->isValid());
        MakeAlbum(s_dir->filePath(QStringLiteral("album.fvl")));
        const auto cli = folivo::testing::RunChild(
            QStringLiteral(FOLIVO_CLI),
            {QStringLiteral("export-html"), s_dir->filePath(QStringLiteral("album.fvl")),
             QStringLiteral("-o"), SiteFolder(), QStringLiteral("--height"), QStringLiteral("300"),
             QStringLiteral("--title"), QStringLiteral("Browser test album")});
        ASSERT_EQ(cli.ExitCode, 0) << cli.Err.toStdString();
        WriteBook(QStringLiteral("big"), 1000, [](folivo::flipbook::TFlipbookOptions& o) {
            o.PageHeight = 100;
        });
        WriteBook(QStringLiteral("locked"), 6, [](folivo::flipbook::TFlipbookOptions& o) {
            o.Protect = true;
            o.Password = QStringLiteral("open sesame");
        });
        WriteBook(QStringLiteral("one.html"), 6,
                  [](folivo::flipbook::TFlipbookOptions& o) { o.SingleFile = true; });
        WriteBook(QStringLiteral("locked-one.html"), 6, [](folivo::flipbook::TFlipbookOptions& o) {
            o.SingleFile = true;
            o.Protect = true;
            o.Password = QStringLiteral("open sesame");
        });
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override { FOLIVO_NEED_PROGRAM(!s_chromium.isEmpty(), "chromium"); }

    static QString WebFolder() { return s_dir->filePath(QStringLiteral("web")); }
    static QString SiteFolder() { return WebFolder() + QStringLiteral("/book"); }
    static QString HarnessFolder() { return QStringLiteral(FOLIVO_HARNESS_DIR); }

    template <typename Change> static void WriteBook(const QString& name, int pages, Change change) {
        folivo::flipbook::TFlipbookOptions options;
        options.OutputFolder = WebFolder() + QLatin1Char('/') + name;
        options.PageHeight = 300;
        change(options);
        TColourHost host(pages);
        folivo::flipbook::TFlipbookWriter writer(host, options);
        ASSERT_TRUE(writer.Write()) << name.toStdString();
    }

    static QString SolidPicture(const QString& name, const QColor& color) {
        QImage image(94, 119, QImage::Format_RGB888);
        image.fill(color);
        const QString path = s_dir->filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Eight pages: a red cover, a contents page, a green and a blue page, then more; page 1
    // has a note with a script in its text and links of several kinds, page 3 a name and a
    // note.
    static void MakeAlbum(const QString& fileName) {
        folivo::album::TAlbumManager album;
        album.NewAlbum();
        album.Properties().Name = QStringLiteral("Browser <test>");
        for (int i = 0; i < 4; ++i) {
            album.InsertPage(2);
        }
        album.Pages(0)->Background = SolidPicture(QStringLiteral("cover.png"), kCover);
        album.Pages(1)->Background = SolidPicture(QStringLiteral("green.png"), kPage1);
        album.Pages(2)->Background = SolidPicture(QStringLiteral("blue.png"), kPage2);
        album.Pages(1)->Name = QStringLiteral("CONTENTS");
        album.Pages(3)->Name = QStringLiteral("Lighthouse");
        album.Pages(3)->AddNote(QStringLiteral("Day 2: up the lighthouse"), 800, 800, 8000, 1500,
                                QString(), 0);
        album.Pages(1)->AddNote(
            QStringLiteral("Searchable words <script>document.title='pwned'</script>"), 800, 800,
            8000, 1500, QStringLiteral("<$N>"), 0xFFFFFF);
        auto addShape = [&](int top, const QString& link) {
            folivo::album::TShapeRdItem shape(nullptr);
            shape.Left = 800;
            shape.Top = top;
            shape.Width = 3000;
            shape.Height = 1000;
            shape.Link = link;
            album.Pages(1)->AddCopy(shape);
        };
        addShape(3000, QStringLiteral("<$U>https://example.org/more"));
        addShape(4500, QStringLiteral("<$U>file:///etc/passwd"));
        addShape(6000, QStringLiteral("<$P>2"));
        album.SaveToFile(fileName);
    }

    // The addresses of the requests the page started, from Chromium's network log.
    static QStringList PageRequests(const QString& netLog) {
        QFile file(netLog);
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "no network log";
            return {};
        }
        QByteArray bytes = file.readAll();
        QJsonDocument log = QJsonDocument::fromJson(bytes);
        if (log.isNull()) { // cut short at exit: close the event list
            bytes = bytes.trimmed();
            if (bytes.endsWith(',')) {
                bytes.chop(1);
            }
            log = QJsonDocument::fromJson(bytes + "]}");
        }
        const int startJob = log[QStringLiteral("constants")][QStringLiteral("logEventTypes")]
                                [QStringLiteral("URL_REQUEST_START_JOB")]
                                    .toInt(-1);
        EXPECT_GE(startJob, 0) << "unreadable network log";
        QStringList requests;
        for (const QJsonValue event : log[QStringLiteral("events")].toArray()) {
            const QJsonObject params = event[QStringLiteral("params")].toObject();
            const QString initiator = params[QStringLiteral("initiator")].toString();
            if (event[QStringLiteral("type")].toInt() == startJob && !initiator.isEmpty() &&
                initiator != QLatin1String("not an origin")) {
                requests << params[QStringLiteral("url")].toString();
            }
        }
        return requests;
    }

    // Requests the page started for anything outside the site, and requests for files the
    // site lacks.
    static QStringList Leaving(const TRecordingServer& server, const QString& netLog) {
        QStringList leaving = server.Missing();
        const QStringList requests = PageRequests(netLog);
        EXPECT_FALSE(requests.isEmpty()) << "the network log shows no request of the page";
        for (const QString& url : requests) {
            if (QUrl(url).host() != kSiteHost) {
                leaving << url;
            }
        }
        return leaving;
    }

    // Runs Chromium on url with the extra arguments, every request through server when
    // given (and logged to netLog); returns its standard output.
    static QByteArray RunChromium(const QString& url, QStringList arguments,
                                  TRecordingServer* server = nullptr,
                                  const QString& netLog = QString()) {
        QTemporaryDir profile;
        arguments << QStringLiteral("--headless") << QStringLiteral("--no-sandbox")
                  << QStringLiteral("--disable-gpu") << QStringLiteral("--hide-scrollbars")
                  << QStringLiteral("--mute-audio") << QStringLiteral("--no-first-run")
                  << QStringLiteral("--disable-background-networking")
                  << QStringLiteral("--disable-component-update")
                  << QStringLiteral("--disable-sync") << QStringLiteral("--disable-default-apps")
                  << QStringLiteral("--disable-extensions")
                  << QStringLiteral("--user-data-dir=") + profile.path();
        if (server != nullptr) {
            arguments << QStringLiteral("--proxy-server=http://127.0.0.1:%1").arg(server->Port())
                      << QStringLiteral("--proxy-bypass-list=<-loopback>")
                      << QStringLiteral("--log-net-log=") + netLog;
        }
        arguments << url;
        QProcess chromium;
        QEventLoop loop;
        QObject::connect(&chromium, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&chromium, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        chromium.start(s_chromium, arguments);
        loop.exec(); // the server answers meanwhile
        if (chromium.state() != QProcess::NotRunning) {
            chromium.kill();
            chromium.waitForFinished();
            ADD_FAILURE() << "chromium did not finish";
        }
        return chromium.readAllStandardOutput();
    }

    static QImage Screenshot(const QString& url, QSize window, int budgetMs,
                             TRecordingServer* server = nullptr, const QString& netLog = {}) {
        const QString shot = s_dir->filePath(QStringLiteral("shot.png"));
        QFile::remove(shot);
        RunChromium(url,
                    {QStringLiteral("--screenshot=") + shot,
                     QStringLiteral("--window-size=%1,%2").arg(window.width()).arg(window.height()),
                     QStringLiteral("--virtual-time-budget=%1").arg(budgetMs),
                     // Frames drawn in the browser's virtual time too, so that what the shot
                     // shows does not depend on how busy the machine is.
                     QStringLiteral("--run-all-compositor-stages-before-draw")},
                    server, netLog);
        return QImage(shot);
    }

    static bool Near(QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 30 && std::abs(a.green() - b.green()) < 30 &&
               std::abs(a.blue() - b.blue()) < 30;
    }

    // The same colour under any shade: the page's shadow and the gutter darken a page while
    // it turns and beside the spine, but never change which page shows.
    static bool SameHue(QColor a, QColor b) {
        const double sa = a.red() + a.green() + a.blue(), sb = b.red() + b.green() + b.blue();
        if (sa < 60 || sb < 60)
            return false;
        return std::abs(a.red() / sa - b.red() / sb) < 0.06 &&
               std::abs(a.green() / sa - b.green() / sb) < 0.06 &&
               std::abs(a.blue() / sa - b.blue() / sb) < 0.06;
    }

    // A browser that runs the harness: its program and how it is told the proxy, the
    // insecure origin to treat as secure (Web Crypto, the clipboard) and less motion.
    enum class TBrowser { Chromium, Firefox };

    static QString ProgramOf(TBrowser browser) {
        return browser == TBrowser::Chromium ? s_chromium : s_firefox;
    }

    static QStringList ArgumentsFor(TBrowser browser, const QString& profile, quint16 port,
                                    bool lessMotion) {
        const QString origin = QStringLiteral("http://") + kSiteHost;
        if (browser == TBrowser::Chromium) {
            QStringList args{QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                             QStringLiteral("--disable-gpu"), QStringLiteral("--mute-audio"),
                             QStringLiteral("--no-first-run"),
                             QStringLiteral("--disable-background-networking"),
                             QStringLiteral("--disable-component-update"),
                             QStringLiteral("--window-size=1280,800"),
                             QStringLiteral("--user-data-dir=") + profile,
                             QStringLiteral("--proxy-server=http://127.0.0.1:%1").arg(port),
                             QStringLiteral("--proxy-bypass-list=<-loopback>"),
                             QStringLiteral("--unsafely-treat-insecure-origin-as-secure=") + origin};
            if (lessMotion) {
                args << QStringLiteral("--force-prefers-reduced-motion");
            }
            return args;
        }
        QFile prefs(profile + QStringLiteral("/user.js"));
        EXPECT_TRUE(prefs.open(QIODevice::WriteOnly));
        QByteArray text;
        const auto pref = [&text](const char* name, const QByteArray& value) {
            text += "user_pref(\"" + QByteArray(name) + "\", " + value + ");\n";
        };
        pref("network.proxy.type", "1");
        pref("network.proxy.http", "\"127.0.0.1\"");
        pref("network.proxy.http_port", QByteArray::number(port));
        pref("network.proxy.no_proxies_on", "\"\"");
        pref("network.proxy.allow_hijacking_localhost", "true");
        pref("dom.securecontext.allowlist", "\"" + kSiteHost.toLatin1() + "\"");
        pref("browser.shell.checkDefaultBrowser", "false");
        pref("app.update.disabledForTesting", "true");
        pref("datareporting.policy.dataSubmissionEnabled", "false");
        pref("toolkit.telemetry.reportingpolicy.firstRun", "false");
        pref("network.captive-portal-service.enabled", "false");
        pref("network.connectivity-service.enabled", "false");
        pref("browser.startup.homepage_override.mstone", "\"ignore\"");
        pref("media.autoplay.default", "0");
        pref("ui.prefersReducedMotion", lessMotion ? "1" : "0");
        prefs.write(text);
        prefs.close();
        return {QStringLiteral("--headless"), QStringLiteral("--no-remote"),
                QStringLiteral("--profile"), profile, QStringLiteral("--window-size=1280,800")};
    }

    // Runs a harness suite on the book at bookPath (under the site) and checks every result
    // it reports; the browser is stopped once the report came.
    static void RunSuite(TBrowser browser, const QString& suite, const QString& bookPath,
                         const QString& extra = {}, bool lessMotion = false) {
        const QString name = browser == TBrowser::Chromium ? QStringLiteral("chromium")
                                                           : QStringLiteral("firefox");
        SCOPED_TRACE((name + QLatin1Char(' ') + suite).toStdString());
        TRecordingServer server(WebFolder(), HarnessFolder());
        QTemporaryDir profile;
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("suite"), suite);
        query.addQueryItem(QStringLiteral("book"), bookPath);
        const QString url = QStringLiteral("http://%1/harness/run.html?").arg(kSiteHost) +
                            query.toString(QUrl::FullyEncoded) + extra;
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        QEventLoop loop;
        server.OnReport = [&loop] { loop.quit(); };
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QTimer::singleShot(150000, &loop, &QEventLoop::quit);
        process.start(ProgramOf(browser),
                      ArgumentsFor(browser, profile.path(), server.Port(), lessMotion) << url);
        loop.exec();
        process.kill();
        process.waitForFinished();
        ASSERT_FALSE(server.Report().isEmpty())
            << "no report from the harness; the browser said:\n"
            << process.readAll().right(3000).toStdString();
        const QJsonObject report = QJsonDocument::fromJson(server.Report()).object();
        const QJsonArray results = report[QStringLiteral("results")].toArray();
        EXPECT_FALSE(results.isEmpty()) << server.Report().toStdString();
        for (const QJsonValue result : results) {
            EXPECT_TRUE(result[QStringLiteral("ok")].toBool())
                << result[QStringLiteral("name")].toString().toStdString() << ": "
                << result[QStringLiteral("detail")].toString().toStdString();
        }
        const QStringList missing = server.Missing();
        EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
    }

    static QString s_chromium;
    static QString s_firefox;
    static QTemporaryDir* s_dir;
};

QString FlipbookBrowserTest::s_chromium;
QString FlipbookBrowserTest::s_firefox;
QTemporaryDir* FlipbookBrowserTest::s_dir = nullptr;

TEST_F(FlipbookBrowserTest, TheFrontCoverShowsAloneOnTheRightOrAloneOnAPhone) {
    struct Case {
        QSize window;
        QPoint cover;
        QPoint stage; // left of the spine: nothing there but the stage
    };
    const QString url =
        QUrl::fromLocalFile(SiteFolder() + QStringLiteral("/index.html")).toString();
    for (const Case& c :
         {Case{{1280, 800}, {780, 420}, {500, 420}}, Case{{400, 800}, {200, 420}, {5, 420}}}) {
        const QImage shot = Screenshot(url, c.window, 3000);
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(Near(shot.pixelColor(c.cover), kCover))
            << c.window.width() << ": " << shot.pixelColor(c.cover).name().toStdString();
        EXPECT_TRUE(Near(shot.pixelColor(c.stage), kStage))
            << c.window.width() << ": " << shot.pixelColor(c.stage).name().toStdString();
    }
}

TEST_F(FlipbookBrowserTest, AnArrowKeyTurnsToPagesOneAndTwoWithoutRequestsLeavingTheFolder) {
    TRecordingServer server(WebFolder(), HarnessFolder());
    const QString netLog = s_dir->filePath(QStringLiteral("turn-net.json"));
    const QImage shot = Screenshot(QStringLiteral("http://%1/harness/turn.html").arg(kSiteHost),
                                   {1280, 800}, 10000, &server, netLog);
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(SameHue(shot.pixelColor(500, 420), kPage1))
        << shot.pixelColor(500, 420).name().toStdString();
    EXPECT_TRUE(SameHue(shot.pixelColor(780, 420), kPage2))
        << shot.pixelColor(780, 420).name().toStdString();
    EXPECT_TRUE(server.Served().contains(QStringLiteral("/book/index.html")));
    EXPECT_TRUE(server.Served().contains(QStringLiteral("/book/pages/p001.jpg")) ||
                server.Served().contains(QStringLiteral("/book/pages/p001@2x.jpg")));
    const QStringList leaving = Leaving(server, netLog);
    EXPECT_TRUE(leaving.isEmpty()) << leaving.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FlipbookBrowserTest, TheDomHoldsTheNotesTextAndTheLinkAreasAndRunsNoNoteScript) {
    TRecordingServer server(WebFolder(), HarnessFolder());
    const QString netLog = s_dir->filePath(QStringLiteral("dom-net.json"));
    const QString dom = QString::fromUtf8(
        RunChromium(QStringLiteral("http://%1/book/index.html").arg(kSiteHost),
                    {QStringLiteral("--dump-dom"), QStringLiteral("--virtual-time-budget=3000")},
                    &server, netLog));
    ASSERT_TRUE(dom.contains(QLatin1String("id=\"book\""))) << dom.left(400).toStdString();
    EXPECT_TRUE(dom.contains(QLatin1String("Searchable words &lt;script&gt;")));
    EXPECT_TRUE(dom.contains(QLatin1String("<title>Browser test album</title>")));
    EXPECT_TRUE(dom.contains(QLatin1String("class=\"area\"")));
    EXPECT_TRUE(dom.contains(QLatin1String("href=\"https://example.org/more\"")));
    EXPECT_TRUE(dom.contains(QLatin1String("href=\"#p=2\"")));
    EXPECT_TRUE(dom.contains(QLatin1String("<html lang=\"en\"")));
    EXPECT_FALSE(dom.contains(QLatin1String("file:")));
    // The pages beyond the next spread have not been asked for.
    EXPECT_FALSE(server.Served().contains(QStringLiteral("/book/pages/p003.jpg")));
    EXPECT_FALSE(server.Served().contains(QStringLiteral("/book/thumbs/p000.jpg")));
    const QStringList leaving = Leaving(server, netLog);
    EXPECT_TRUE(leaving.isEmpty()) << leaving.join(QLatin1Char('\n')).toStdString();
}

// Each suite in both browsers: turning by key, click, swipe and the page box with the
// address following; zoom, thumbnails, contents, full screen, Copy link and accessible names;
// the cross-fade for less motion; a thousand pages; the password.
TEST_F(FlipbookBrowserTest, AReaderTurnsZoomsFindsAndSharesPagesInBothBrowsers) {
    FOLIVO_NEED_PROGRAM(!s_firefox.isEmpty(), "firefox-esr");
    for (const TBrowser browser : {TBrowser::Chromium, TBrowser::Firefox}) {
        RunSuite(browser, QStringLiteral("turning"), QStringLiteral("/book/index.html"));
        RunSuite(browser, QStringLiteral("tools"), QStringLiteral("/book/index.html"));
        RunSuite(browser, QStringLiteral("motion"), QStringLiteral("/book/index.html"), {}, true);
    }
}

TEST_F(FlipbookBrowserTest, AThousandPagesHoldFewPicturesInBothBrowsers) {
    FOLIVO_NEED_PROGRAM(!s_firefox.isEmpty(), "firefox-esr");
    for (const TBrowser browser : {TBrowser::Chromium, TBrowser::Firefox}) {
        RunSuite(browser, QStringLiteral("big"), QStringLiteral("/big/index.html"));
    }
}

TEST_F(FlipbookBrowserTest, AProtectedBookOpensWithItsPasswordOnlyInBothBrowsers) {
    FOLIVO_NEED_PROGRAM(!s_firefox.isEmpty(), "firefox-esr");
    const QString extra = QStringLiteral("&password=open%20sesame&title=Browser%20test%20album");
    for (const TBrowser browser : {TBrowser::Chromium, TBrowser::Firefox}) {
        RunSuite(browser, QStringLiteral("locked"), QStringLiteral("/locked/index.html"), extra);
        RunSuite(browser, QStringLiteral("locked"), QStringLiteral("/locked-one.html"), extra);
    }
}

// From the disk: the one-file book shows its first spread, its pictures inside it, in both
// browsers; the protected one asks for its password, Web Crypto at hand.
TEST_F(FlipbookBrowserTest, TheOneFileBooksOpenFromTheDisk) {
    FOLIVO_NEED_PROGRAM(!s_firefox.isEmpty(), "firefox-esr");
    const QString url = QUrl::fromLocalFile(WebFolder() + QStringLiteral("/one.html")).toString();
    const QString dom = QString::fromUtf8(RunChromium(
        url, {QStringLiteral("--dump-dom"), QStringLiteral("--virtual-time-budget=5000")}));
    const qsizetype cover = dom.indexOf(QLatin1String("id=\"page-0\""));
    ASSERT_GE(cover, 0) << dom.left(300).toStdString();
    const QString coverView = dom.mid(cover, dom.indexOf(QLatin1String("</section>"), cover) - cover);
    EXPECT_TRUE(coverView.contains(QLatin1String(" src=\"data:image/jpeg;base64,")))
        << coverView.left(300).toStdString();
    const QImage shot = Screenshot(url, {1280, 800}, 3000);
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(Near(shot.pixelColor(780, 420), kCover))
        << shot.pixelColor(780, 420).name().toStdString();

    QTemporaryDir profile;
    const QString firefoxShot = s_dir->filePath(QStringLiteral("firefox.png"));
    const auto firefox = folivo::testing::RunChild(
        s_firefox, {QStringLiteral("--headless"), QStringLiteral("--no-remote"),
                    QStringLiteral("--profile"), profile.path(), QStringLiteral("--screenshot"),
                    firefoxShot, QStringLiteral("--window-size=1280,800"), url});
    const QImage fromFirefox(firefoxShot);
    ASSERT_FALSE(fromFirefox.isNull()) << firefox.Err.toStdString();
    EXPECT_TRUE(Near(fromFirefox.pixelColor(780, 420), kCover))
        << fromFirefox.pixelColor(780, 420).name().toStdString();

    const QString locked = QString::fromUtf8(RunChromium(
        QUrl::fromLocalFile(WebFolder() + QStringLiteral("/locked-one.html")).toString(),
        {QStringLiteral("--dump-dom"), QStringLiteral("--virtual-time-budget=3000")}));
    EXPECT_TRUE(locked.contains(QLatin1String("<form id=\"unlock\">")))
        << locked.left(600).toStdString();
    // Web Crypto works from the disk: no message under the password field.
    EXPECT_TRUE(locked.contains(QLatin1String("<p id=\"unlock-error\" role=\"alert\"></p>")));
    EXPECT_FALSE(locked.contains(QLatin1String("Page named")));
}

} // namespace
