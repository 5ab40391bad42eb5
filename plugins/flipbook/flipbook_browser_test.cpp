// The flip-book web page in a real browser: headless Chromium reads a small album exported by
// folivo-cli export-html, from disk and from a tiny web server of this test. Two witnesses
// say that no request leaves the export folder: the server, which is Chromium's proxy for
// every address and records each request for a file the folder lacks; and Chromium's own
// network log, in which every request the page starts (its initiator is the page's origin,
// where the browser's own traffic, updates and the like, has none) must be for the site.
//
// Skipped, with a message, only where Chromium is not installed (scripts/deps.sh installs
// it for the tests).
#include "album/album_manager.h"
#include "album/rd_page.h"
#include "album/shape_rd_item.h"
#include "album/text_rd_item.h"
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
};

class FlipbookBrowserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (s_chromium.isEmpty()) {
            return;
        }
        s_dir = new QTemporaryDir;
        ASSERT_TRUE(s_dir->isValid());
        MakeAlbum(s_dir->filePath(QStringLiteral("album.fvl")));
        const auto cli = folivo::testing::RunChild(
            QStringLiteral(FOLIVO_CLI),
            {QStringLiteral("export-html"), s_dir->filePath(QStringLiteral("album.fvl")),
             QStringLiteral("-o"), SiteFolder(), QStringLiteral("--height"), QStringLiteral("300"),
             QStringLiteral("--title"), QStringLiteral("Browser test album")});
        ASSERT_EQ(cli.ExitCode, 0) << cli.Err.toStdString();
        // A page of the test's own that presses a key in the book once it has loaded.
        QDir().mkpath(s_dir->filePath(QStringLiteral("harness")));
        QFile harness(s_dir->filePath(QStringLiteral("harness/turn.html")));
        ASSERT_TRUE(harness.open(QIODevice::WriteOnly));
        harness.write(
            "<!DOCTYPE html><html><head><link rel=\"icon\" href=\"data:,\"></head>"
            "<body style=\"margin:0;overflow:hidden\">"
            "<iframe id=\"f\" src=\"/index.html\" style=\"border:0;width:100vw;height:100vh\">"
            "</iframe><script>var f = document.getElementById('f');"
            "f.addEventListener('load', function () { setTimeout(function () {"
            "f.contentDocument.dispatchEvent(new KeyboardEvent('keydown',"
            "{key: 'ArrowRight', bubbles: true})); }, 500);"
            // Once the turn's script has finished, the shadow's fading (a compositor
            // transition that runs in real time, not in the browser's virtual time) is cut
            // short, so that a loaded machine photographs the turned spread, not a fading one.
            " setTimeout(function () { var s = f.contentDocument.createElement('style');"
            " s.textContent = '*{transition:none!important;animation:none!important}';"
            " f.contentDocument.head.appendChild(s); }, 4000); });</script></body></html>");
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override { FOLIVO_NEED_PROGRAM(!s_chromium.isEmpty(), "chromium"); }

    static QString SiteFolder() { return s_dir->filePath(QStringLiteral("site")); }

    static QString SolidPicture(const QString& name, const QColor& color) {
        QImage image(94, 119, QImage::Format_RGB888);
        image.fill(color);
        const QString path = s_dir->filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Four pages: a red cover, a green and a blue inner page, the back cover. Page 1 has a
    // note with a script in its text and links of several kinds.
    static void MakeAlbum(const QString& fileName) {
        folivo::album::TAlbumManager album;
        album.NewAlbum();
        album.Properties().Name = QStringLiteral("Browser <test>");
        album.Pages(0)->Background = SolidPicture(QStringLiteral("cover.png"), kCover);
        album.Pages(1)->Background = SolidPicture(QStringLiteral("green.png"), kPage1);
        album.Pages(2)->Background = SolidPicture(QStringLiteral("blue.png"), kPage2);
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

    static QString s_chromium;
    static QTemporaryDir* s_dir;
};

QString FlipbookBrowserTest::s_chromium;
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
    TRecordingServer server(SiteFolder(), s_dir->filePath(QStringLiteral("harness")));
    const QString netLog = s_dir->filePath(QStringLiteral("turn-net.json"));
    const QImage shot = Screenshot(QStringLiteral("http://%1/harness/turn.html").arg(kSiteHost),
                                   {1280, 800}, 10000, &server, netLog);
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(SameHue(shot.pixelColor(500, 420), kPage1))
        << shot.pixelColor(500, 420).name().toStdString();
    EXPECT_TRUE(SameHue(shot.pixelColor(780, 420), kPage2))
        << shot.pixelColor(780, 420).name().toStdString();
    EXPECT_TRUE(server.Served().contains(QStringLiteral("/index.html")));
    EXPECT_TRUE(server.Served().contains(QStringLiteral("/pages/p001.jpg")) ||
                server.Served().contains(QStringLiteral("/pages/p001@2x.jpg")));
    const QStringList leaving = Leaving(server, netLog);
    EXPECT_TRUE(leaving.isEmpty()) << leaving.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FlipbookBrowserTest, TheDomHoldsTheNotesTextAndTheLinkAreasAndRunsNoNoteScript) {
    TRecordingServer server(SiteFolder(), s_dir->filePath(QStringLiteral("harness")));
    const QString netLog = s_dir->filePath(QStringLiteral("dom-net.json"));
    const QString dom = QString::fromUtf8(
        RunChromium(QStringLiteral("http://%1/index.html").arg(kSiteHost),
                    {QStringLiteral("--dump-dom"), QStringLiteral("--virtual-time-budget=3000")},
                    &server, netLog));
    ASSERT_TRUE(dom.contains(QLatin1String("id=\"book\""))) << dom.left(400).toStdString();
    EXPECT_TRUE(dom.contains(QLatin1String("Searchable words &lt;script&gt;")));
    EXPECT_TRUE(dom.contains(QLatin1String("<title>Browser test album</title>")));
    EXPECT_TRUE(dom.contains(QLatin1String("class=\"area\"")));
    EXPECT_TRUE(dom.contains(QLatin1String("href=\"https://example.org/more\"")));
    EXPECT_TRUE(dom.contains(QLatin1String("href=\"#p=2\"")));
    EXPECT_FALSE(dom.contains(QLatin1String("file:")));
    // The pages beyond the next spread have not been asked for.
    EXPECT_FALSE(server.Served().contains(QStringLiteral("/pages/p003.jpg")));
    const QStringList leaving = Leaving(server, netLog);
    EXPECT_TRUE(leaving.isEmpty()) << leaving.join(QLatin1Char('\n')).toStdString();
}

} // namespace
