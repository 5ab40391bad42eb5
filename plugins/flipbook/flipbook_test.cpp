// The flip-book site writer with a stand-in host: files, escaping, links, the book's
// description, sounds, zoom pictures, the single file, the password, cancelling, the
// reader's language, and the folder that is only replaced when the site is complete.
#include "plugins/flipbook/flipbook_seal.h"
#include "plugins/flipbook/flipbook_site.h"
#include "resources/jpeg_codec.h"
#include "resources/sound_file.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace folivo::flipbook {
namespace {

using namespace folivo::exporting;

// Pages of one colour each; page 1 holds a hostile note and links of every kind.
class TFakeHost : public IHtmlExportHost, public IHtmlExportHost2, public IHtmlExportHost3 {
public:
    explicit TFakeHost(int pages) : m_pages(pages) {}
    void* QueryInterface(const char* id) override {
        if (qstrcmp(id, kHtmlExportHost3Id) == 0) {
            return static_cast<IHtmlExportHost3*>(this);
        }
        return WithHost2 && qstrcmp(id, kHtmlExportHost2Id) == 0
                   ? static_cast<IHtmlExportHost2*>(this)
                   : nullptr;
    }
    bool CancelRequested() override {
        return CancelAfter >= 0 && static_cast<int>(Rendered.size()) >= CancelAfter;
    }
    int GetPageCount() override { return m_pages; }
    void RenderPage(int index, int width, int height, QImage& bitmap) override {
        if (index == FailAt) {
            throw HtmlExportException(QStringLiteral("Page index out of bound!"));
        }
        Rendered.push_back(QSize(width, height));
        bitmap = QImage(width, height, QImage::Format_RGB888);
        bitmap.fill(QColor::fromHsv(index * 40 % 360, 200, 200));
    }
    void ShowProgress(QWidget*) override { ++Shown; }
    void HideProgress() override { ++Hidden; }
    void UpdateProgress(const QString&, int percent) override { Percents.push_back(percent); }
    THtmlAlbumInfo GetAlbumInfo() override { return Album; }
    THtmlPageInfo GetPageInfo(int index) override {
        THtmlPageInfo info;
        info.Kind = index == 0 ? THtmlPageKind::FrontCover : THtmlPageKind::LeftPage;
        if (index == 1) {
            THtmlItemInfo note;
            note.Kind = THtmlItemKind::Note;
            note.Box = QRect(1000, 2000, 5000, 1000);
            note.Text =
                QStringLiteral("Dear <b>\"friends\"</b> <script>alert('x')</script> & more");
            info.Items.push_back(note);
            auto link = [&](THtmlLinkKind kind, const QString& address, bool safe, int page) {
                THtmlItemInfo item;
                item.Kind = THtmlItemKind::Picture;
                item.Box = QRect(100, 100, 2000, 2000);
                item.LinkKind = kind;
                item.LinkAddress = address;
                item.AddressIsWebSafe = safe;
                item.LinkPage = page;
                info.Items.push_back(item);
            };
            link(THtmlLinkKind::Address, QStringLiteral("https://example.org/a?b=1&c=2"), true, -1);
            link(THtmlLinkKind::Address, QStringLiteral("mailto:someone@example.org"), true, -1);
            link(THtmlLinkKind::Address, QStringLiteral("file:///etc/passwd"), false, -1);
            link(THtmlLinkKind::Address, QStringLiteral("javascript:alert(1)"), true, -1);
            link(THtmlLinkKind::Page, QString(), false, 3);
            link(THtmlLinkKind::Page, QString(), false, 99);
        }
        return info;
    }

    bool WithHost2 = true;
    int FailAt = -1;
    int CancelAfter = -1; // the reader presses Cancel once this many pages are rendered
    THtmlAlbumInfo Album;
    std::vector<QSize> Rendered;
    std::vector<int> Percents;
    int Shown = 0;
    int Hidden = 0;

private:
    int m_pages;
};

class FlipbookTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_options.OutputFolder = m_dir.filePath(QStringLiteral("site"));
        m_options.PageHeight = 200;
        m_options.Title = QStringLiteral("Tom & Jerry's <album>");
    }
    QString Read(const QString& name) const {
        QFile file(QDir(m_options.OutputFolder).filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The description in the page.
    static QJsonObject DataOf(const QString& html) {
        const QString start = QStringLiteral("id=\"book-data\">");
        const qsizetype from = html.indexOf(start) + start.size();
        const qsizetype to = html.indexOf(QStringLiteral("</script>"), from);
        QJsonParseError error;
        const QJsonDocument data = QJsonDocument::fromJson(html.mid(from, to - from).toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        return data.object();
    }
    static QJsonObject BookOf(const QString& html) { return DataOf(html)["book"].toObject(); }
    QStringList Leftovers() const {
        return QDir(m_dir.path())
            .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
            .filter(QStringLiteral("site-"));
    }
    QTemporaryDir m_dir;
    TFlipbookOptions m_options;
};

TEST_F(FlipbookTest, WritesPagesAtOneAndTwiceTheHeightWithTheirMarkup) {
    TFakeHost host(5);
    TFlipbookWriter writer(host, m_options);
    ASSERT_TRUE(writer.Write());

    const int w = PageWidthFor(200);
    EXPECT_EQ(w, 157);
    ASSERT_EQ(host.Rendered.size(), 5u);
    EXPECT_EQ(host.Rendered[0], QSize(2 * w, 400));
    EXPECT_EQ(resources::ReadJpegFileSize(m_options.OutputFolder + "/pages/p004.jpg"),
              QSize(w, 200));
    EXPECT_EQ(resources::ReadJpegFileSize(m_options.OutputFolder + "/pages/p004@2x.jpg"),
              QSize(2 * w, 400));
    EXPECT_TRUE(QFile::exists(m_options.OutputFolder + "/flipbook.js"));
    EXPECT_TRUE(QFile::exists(m_options.OutputFolder + "/flipbook.css"));
    EXPECT_EQ(host.Shown, 1);
    EXPECT_EQ(host.Hidden, 1);
    EXPECT_EQ(host.Percents.back(), 100);
    EXPECT_TRUE(Leftovers().isEmpty());
    EXPECT_EQ(resources::ReadJpegFileSize(m_options.OutputFolder + "/thumbs/p004.jpg"),
              QSize(PageWidthFor(TFlipbookWriter::kThumbHeight), TFlipbookWriter::kThumbHeight));

    const QString html = Read("index.html");
    EXPECT_TRUE(html.contains("<html lang=\"en\">"));
    EXPECT_TRUE(html.contains("<title>Tom &amp; Jerry&#39;s &lt;album&gt;</title>"));
    // The description's own element and the script; the note's "</script>" ends nothing.
    EXPECT_EQ(html.count("<script"), 2);
    EXPECT_EQ(html.count("</script>"), 2);
    const QJsonObject book = BookOf(html);
    EXPECT_EQ(book["count"].toInt(), 5);
    const QJsonArray pages = book["pages"].toArray();
    ASSERT_EQ(pages.size(), 5);
    // One numbering: the number printed on the page, the covers by name.
    EXPECT_EQ(pages[0]["label"].toString(), "Front cover");
    EXPECT_EQ(pages[3]["label"].toString(), "3");
    EXPECT_EQ(pages[4]["label"].toString(), "Back cover");
    EXPECT_EQ(pages[2]["pic"].toString(), "pages/p002.jpg");
    EXPECT_EQ(pages[2]["pic2"].toString(), "pages/p002@2x.jpg");
    EXPECT_EQ(pages[2]["thumb"].toString(), "thumbs/p002.jpg");
    EXPECT_TRUE(pages[2]["zoom"].isNull());
    // The note's text is there to find and to read aloud, escaped; nothing of it runs.
    const QString layer = pages[1]["layer"].toString();
    EXPECT_TRUE(layer.contains("Dear &lt;b&gt;&quot;friends&quot;&lt;/b&gt; "
                               "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; more"));
    EXPECT_TRUE(pages[1]["alt"].toString().contains("<script>alert('x')</script>"));
    // Web and mail links become areas; a local file, a script and a page outside the album
    // do not. A page link names the page as the address does.
    EXPECT_TRUE(layer.contains("href=\"https://example.org/a?b=1&amp;c=2\""));
    EXPECT_TRUE(layer.contains("href=\"mailto:someone@example.org\""));
    EXPECT_TRUE(layer.contains("href=\"#p=3\""));
    EXPECT_FALSE(html.contains("file:"));
    EXPECT_FALSE(html.contains("javascript:"));
    EXPECT_FALSE(layer.contains("#p=99"));
    EXPECT_EQ(book["contentsPage"].toInt(), -1);
}

TEST_F(FlipbookTest, AHostWithoutPageInformationStillGivesABook) {
    TFakeHost host(3);
    host.WithHost2 = false;
    m_options.Title.clear();
    TFlipbookWriter writer(host, m_options);
    ASSERT_TRUE(writer.Write());
    const QString html = Read("index.html");
    EXPECT_TRUE(html.contains("<title>Album</title>"));
    const QJsonArray pages = BookOf(html)["pages"].toArray();
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[1]["kind"].toString(), "left");
    EXPECT_EQ(pages[1]["layer"].toString(), "");
    EXPECT_EQ(pages[1]["alt"].toString(), "Page 1");
}

void WriteText(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST_F(FlipbookTest, OnlyAFolderHoldingAnEarlierSiteIsReplaced) {
    // A folder of the user's own (a home folder): nothing in it is replaced, even with Yes;
    // the site goes into a new folder named after the album.
    WriteText(m_options.OutputFolder + "/mine.txt", "keep");
    TFakeHost host(4);
    host.Album.Name = QStringLiteral("../Summer/2026");
    QStringList asked, warnings;
    const auto yes = [&asked](const QString& folder) {
        asked << folder;
        return true;
    };
    const QString sub = m_options.OutputFolder + "/_Summer_2026";
    {
        TFlipbookWriter writer(host, m_options);
        writer.ConfirmReplace = yes;
        writer.OnWarning = [&warnings](const QString& text) { warnings << text; };
        ASSERT_TRUE(writer.Write());
        EXPECT_EQ(writer.SiteFolder(), sub);
    }
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(Read("mine.txt"), "keep");
    EXPECT_TRUE(QFile::exists(sub + "/index.html"));
    EXPECT_TRUE(QFile::exists(sub + "/" + TFlipbookWriter::kSiteMarker));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(sub)) << warnings[0].toStdString();

    // The site made before is replaced only when the user lets it go, and a failure leaves
    // it as it was.
    WriteText(sub + "/old.txt", "old");
    {
        TFlipbookWriter writer(host, m_options);
        EXPECT_FALSE(writer.Write()); // nobody to ask: refused
        writer.ConfirmReplace = [](const QString&) { return false; };
        EXPECT_FALSE(writer.Write());
        TFakeHost failing(4);
        failing.Album = host.Album;
        failing.FailAt = 2;
        TFlipbookWriter broken(failing, m_options);
        broken.ConfirmReplace = yes;
        EXPECT_THROW(broken.Write(), std::exception);
    }
    EXPECT_TRUE(QFile::exists(sub + "/old.txt"));
    {
        TFlipbookWriter writer(host, m_options);
        writer.ConfirmReplace = yes;
        ASSERT_TRUE(writer.Write());
        EXPECT_EQ(writer.SiteFolder(), sub);
    }
    EXPECT_EQ(asked.back(), sub);
    EXPECT_FALSE(QFile::exists(sub + "/old.txt"));
    EXPECT_EQ(Read("mine.txt"), "keep");
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(' ').toStdString();

    // Chosen directly, a site folder is the one replaced.
    m_options.OutputFolder = sub;
    TFlipbookWriter writer(host, m_options);
    writer.ConfirmReplace = yes;
    ASSERT_TRUE(writer.Write());
    EXPECT_EQ(writer.SiteFolder(), sub);
}

TEST_F(FlipbookTest, ReplacingNeverFollowsALink) {
    // A link named as the folder, to a folder holding a marker: its target keeps everything.
    const QString elsewhere = m_dir.filePath("elsewhere");
    WriteText(elsewhere + "/precious.txt", "keep");
    WriteText(elsewhere + "/" + TFlipbookWriter::kSiteMarker, "");
    ASSERT_TRUE(QFile::link(elsewhere, m_options.OutputFolder));
    TFakeHost host(2);
    host.Album.Name = QStringLiteral("Trip");
    TFlipbookWriter writer(host, m_options);
    writer.ConfirmReplace = [](const QString&) { return true; };
    ASSERT_TRUE(writer.Write());
    EXPECT_TRUE(QFile::exists(elsewhere + "/precious.txt"));
    EXPECT_TRUE(QFileInfo(m_options.OutputFolder).isSymLink());
    EXPECT_EQ(writer.SiteFolder(), m_options.OutputFolder + "/Trip");

    // A link inside a site that is replaced goes as a link; what it points at stays.
    const QString site = writer.SiteFolder();
    ASSERT_TRUE(QFile::link(elsewhere, site + "/pages/escape"));
    TFlipbookWriter again(host, m_options);
    again.ConfirmReplace = [](const QString&) { return true; };
    ASSERT_TRUE(again.Write());
    EXPECT_FALSE(QFileInfo(site + "/pages/escape").isSymLink());
    EXPECT_TRUE(QFile::exists(elsewhere + "/precious.txt"));
    EXPECT_TRUE(QFile::exists(elsewhere + "/" + TFlipbookWriter::kSiteMarker));
}

TEST_F(FlipbookTest, OnlySoundFilesAreCopiedWhenChosenAndPlayable) {
    const QByteArray wave("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20);
    const QString wav = m_dir.filePath("turn.WAV");
    const QString midi = m_dir.filePath("tune.mid");
    WriteText(wav, wave);
    WriteText(midi, "MThd\0\0\0\x06\0\0\0\x01");
    TFakeHost host(2);
    host.Album.FlipSoundFile = wav;
    host.Album.BgndMusicFile = midi; // no browser plays MIDI: left out
    TFlipbookWriter writer(host, m_options);
    ASSERT_TRUE(writer.Write());
    QFile copied(m_options.OutputFolder + "/sounds/flip.wav");
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), wave);
    EXPECT_EQ(BookOf(Read("index.html"))["sound"].toString(), "sounds/flip.wav");
    EXPECT_TRUE(BookOf(Read("index.html"))["music"].isNull());

    // Named like sounds, but a link to a private key and a text file: left out with the
    // exporters' warning.
    const QString key = m_dir.filePath("id_ed25519");
    WriteText(key, "-----BEGIN OPENSSH PRIVATE KEY-----\nsecret\n");
    ASSERT_TRUE(QFile::link(key, m_dir.filePath("flip.wav")));
    WriteText(m_dir.filePath("music.mp3"), "Dear diary, today I did not make music.\n");
    host.Album.FlipSoundFile = m_dir.filePath("flip.wav");
    host.Album.BgndMusicFile = m_dir.filePath("music.mp3");
    QStringList warnings;
    TFlipbookWriter hostile(host, m_options);
    hostile.ConfirmReplace = [](const QString&) { return true; };
    hostile.OnWarning = [&warnings](const QString& text) { warnings << text; };
    ASSERT_TRUE(hostile.Write());
    EXPECT_FALSE(QDir(m_options.OutputFolder + "/sounds").exists());
    EXPECT_TRUE(BookOf(Read("index.html"))["sound"].isNull());
    EXPECT_EQ(warnings, QStringList({resources::SoundLeftOutWarning(host.Album.FlipSoundFile),
                                     resources::SoundLeftOutWarning(host.Album.BgndMusicFile)}));

    m_options.FlipSound = false;
    host.Album.FlipSoundFile = wav;
    TFlipbookWriter quiet(host, m_options);
    quiet.ConfirmReplace = [](const QString&) { return true; };
    ASSERT_TRUE(quiet.Write());
    EXPECT_FALSE(QDir(m_options.OutputFolder + "/sounds").exists());
}

TEST_F(FlipbookTest, OptionsOutOfRangeAreRefused) {
    struct Case {
        const char* what;
        void (*change)(TFlipbookOptions&);
    };
    const Case cases[] = {
        {"no folder", [](TFlipbookOptions& o) { o.OutputFolder.clear(); }},
        {"tiny", [](TFlipbookOptions& o) { o.PageHeight = 99; }},
        {"huge", [](TFlipbookOptions& o) { o.PageHeight = 4001; }},
        {"quality 0", [](TFlipbookOptions& o) { o.Quality = 0; }},
        {"quality 101", [](TFlipbookOptions& o) { o.Quality = 101; }},
        {"negative auto-flip", [](TFlipbookOptions& o) { o.AutoFlipSeconds = -1; }},
        {"zoom not above 2x", [](TFlipbookOptions& o) { o.ZoomHeight = 2 * o.PageHeight; }},
        {"zoom too high", [](TFlipbookOptions& o) { o.ZoomHeight = 8001; }},
        {"protected without password", [](TFlipbookOptions& o) { o.Protect = true; }},
    };
    for (const Case& c : cases) {
        TFlipbookOptions options = m_options;
        c.change(options);
        TFakeHost host(2);
        TFlipbookWriter writer(host, options);
        EXPECT_THROW(writer.Write(), HtmlExportException) << c.what;
        EXPECT_TRUE(host.Rendered.empty()) << c.what;
    }
    // A file where the folder should be.
    QFile file(m_options.OutputFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TFakeHost host(2);
    EXPECT_THROW(TFlipbookWriter(host, m_options).Write(), HtmlExportException);
}

TEST_F(FlipbookTest, AZoomHeightAddsAThirdPictureRenderedOnceAtThatSize) {
    m_options.ZoomHeight = 500;
    TFakeHost host(3);
    TFlipbookWriter writer(host, m_options);
    ASSERT_TRUE(writer.Write());
    EXPECT_EQ(host.Rendered[0], QSize(PageWidthFor(500), 500));
    EXPECT_EQ(resources::ReadJpegFileSize(m_options.OutputFolder + "/pages/p001@zoom.jpg"),
              QSize(PageWidthFor(500), 500));
    EXPECT_EQ(resources::ReadJpegFileSize(m_options.OutputFolder + "/pages/p001@2x.jpg"),
              QSize(2 * PageWidthFor(200), 400));
    const QJsonObject book = BookOf(Read("index.html"));
    EXPECT_EQ(book["pages"].toArray()[1].toObject()["zoom"].toString(), "pages/p001@zoom.jpg");
    EXPECT_EQ(book["height"].toInt(), 200);
}

TEST_F(FlipbookTest, ASingleFileHoldsEverythingAndReplacesOnlyItsOwnKind) {
    m_options.SingleFile = true;
    m_options.OutputFolder = m_dir.filePath(QStringLiteral("book.html"));
    TFakeHost host(3);
    host.Album.Name = QStringLiteral("Trip");
    {
        TFlipbookWriter writer(host, m_options);
        ASSERT_TRUE(writer.Write());
        EXPECT_EQ(writer.PageFile(), m_options.OutputFolder);
    }
    QFile file(m_options.OutputFolder);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    file.close();
    // Style and script inside, every picture a data: address, nothing fetched from beside.
    EXPECT_TRUE(html.contains("<style>"));
    EXPECT_FALSE(html.contains("<script src="));
    EXPECT_FALSE(html.contains("<link rel=\"stylesheet\""));
    const QJsonObject page = BookOf(html)["pages"].toArray()[2].toObject();
    for (const char* key : {"pic", "pic2", "thumb"}) {
        const QByteArray jpeg = QByteArray::fromBase64(
            page[key].toString().section(',', 1).toLatin1());
        EXPECT_TRUE(page[key].toString().startsWith("data:image/jpeg;base64,")) << key;
        EXPECT_TRUE(jpeg.startsWith("\xFF\xD8\xFF")) << key;
    }
    EXPECT_TRUE(Leftovers().isEmpty());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"book.html"});

    // Written again only when the user lets the earlier book go.
    EXPECT_FALSE(TFlipbookWriter(host, m_options).Write());
    // A file Folivo did not write is never replaced, asked or not.
    WriteText(m_dir.filePath("notes.html"), "<p>mine</p>");
    m_options.OutputFolder = m_dir.filePath("notes.html");
    TFlipbookWriter foreign(host, m_options);
    foreign.ConfirmReplace = [](const QString&) { return true; };
    EXPECT_THROW(foreign.Write(), HtmlExportException);
    // A folder gets a file named after the album.
    m_options.OutputFolder = m_dir.path();
    TFlipbookWriter inFolder(host, m_options);
    ASSERT_TRUE(inFolder.Write());
    EXPECT_EQ(inFolder.PageFile(), m_dir.filePath("Trip.html"));
    QFile mine(m_dir.filePath("notes.html"));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), "<p>mine</p>");
}

// Every byte of a protected book, and what opens with the password.
TEST_F(FlipbookTest, AProtectedBookHoldsNothingReadableWithoutItsPassword) {
    const QByteArray wave("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20);
    WriteText(m_dir.filePath("turn.wav"), wave);
    for (const bool single : {false, true}) {
        SCOPED_TRACE(single ? "one file" : "folder");
        TFlipbookOptions options = m_options;
        options.Protect = true;
        options.Password = QStringLiteral("correct horse");
        options.SingleFile = single;
        options.OutputFolder = m_dir.filePath(single ? "locked.html" : "locked");
        TFakeHost host(3);
        host.Album.FlipSoundFile = m_dir.filePath("turn.wav");
        TFlipbookWriter writer(host, options);
        ASSERT_TRUE(writer.Write());
        QByteArray everything;
        QDirIterator files(options.OutputFolder, QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            EXPECT_FALSE(f.fileName().endsWith(".jpg")) << f.fileName().toStdString();
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            everything += f.readAll();
        }
        if (single) {
            QFile f(options.OutputFolder);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            everything = f.readAll();
        }
        for (const QByteArray secret : {QByteArray("friends"), QByteArray("Tom &amp; Jerry"),
                                        QByteArray("\xFF\xD8\xFF"), QByteArray("WAVEfmt"),
                                        QByteArray("example.org"), QByteArray("Front cover")}) {
            EXPECT_FALSE(everything.contains(secret)) << secret.toStdString();
        }
        const QString html = QString::fromUtf8(everything.mid(everything.indexOf("<!DOCTYPE")));
        const QJsonObject sealed = DataOf(html)["sealed"].toObject();
        EXPECT_GE(sealed["iterations"].toInt(), 600000);
        const QByteArray salt = QByteArray::fromBase64(sealed["salt"].toString().toLatin1());
        const QByteArray box = QByteArray::fromBase64(sealed["book"].toString().toLatin1());
        const TWebSeal right(options.Password, salt, sealed["iterations"].toInt());
        const QByteArray plain = right.Open(box, QStringLiteral("book"));
        ASSERT_FALSE(plain.isNull());
        const QJsonObject book = QJsonDocument::fromJson(plain).object();
        EXPECT_EQ(book["title"].toString(), "Tom & Jerry's <album>");
        EXPECT_EQ(book["pages"].toArray()[1].toObject()["pic"].toObject()["c"].toString(), "p001-1");
        // A piece opens under its own name only.
        EXPECT_TRUE(right.Open(box, QStringLiteral("p001-1")).isNull());
        const TWebSeal wrong(QStringLiteral("correct horse."), salt, sealed["iterations"].toInt());
        EXPECT_TRUE(wrong.Open(box, QStringLiteral("book")).isNull());
        if (!single) {
            QFile piece(options.OutputFolder + "/data/p001-1.js");
            ASSERT_TRUE(piece.open(QIODevice::ReadOnly));
            const QByteArray js = piece.readAll();
            const QByteArray b64 = QString::fromLatin1(js).section('"', 3, 3).toLatin1();
            EXPECT_TRUE(js.startsWith("folivoChunk(\"p001-1\",\""));
            EXPECT_TRUE(right.Open(QByteArray::fromBase64(b64), "p001-1").startsWith("\xFF\xD8\xFF"));
        } else {
            const QString b64 = DataOf(html)["chunks"].toObject()["flip"].toString();
            EXPECT_EQ(right.Open(QByteArray::fromBase64(b64.toLatin1()), "flip"), wave);
        }
    }
}

TEST_F(FlipbookTest, CancellingLeavesNoHalfSiteAndKeepsTheEarlierOne) {
    TFakeHost host(6);
    ASSERT_TRUE(TFlipbookWriter(host, m_options).Write());
    WriteText(m_options.OutputFolder + "/old.txt", "old");
    for (const bool single : {false, true}) {
        TFlipbookOptions options = m_options;
        options.SingleFile = single;
        if (single) {
            options.OutputFolder = m_dir.filePath("one.html");
        }
        TFakeHost cancelling(6);
        cancelling.CancelAfter = 2;
        TFlipbookWriter writer(cancelling, options);
        writer.ConfirmReplace = [](const QString&) { return true; };
        EXPECT_FALSE(writer.Write());
        EXPECT_TRUE(writer.Cancelled());
        EXPECT_LT(cancelling.Rendered.size(), 6u);
        EXPECT_EQ(cancelling.Hidden, 1);
        EXPECT_TRUE(Leftovers().isEmpty());
    }
    EXPECT_EQ(Read("old.txt"), "old");
    EXPECT_FALSE(QFile::exists(m_dir.filePath("one.html")));
}

TEST_F(FlipbookTest, ThePageSpeaksTheLanguageOfTheFileGiven) {
    const QString file = m_dir.filePath("Folivo.DEU");
    WriteText(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XLMPack>\n"
                    "<TFlipbookPage><FrontCover _=\"Vorderseite\"/>"
                    "<Previous _=\"Vorige Seite\"/></TFlipbookPage>\n</XLMPack>\n");
    m_options.LanguageFile = file;
    TFakeHost host(3);
    ASSERT_TRUE(TFlipbookWriter(host, m_options).Write());
    const QString html = Read("index.html");
    EXPECT_TRUE(html.contains("<html lang=\"de\">"));
    EXPECT_TRUE(html.contains("aria-label=\"Vorige Seite\""));
    EXPECT_TRUE(html.contains("aria-label=\"Next page\"")); // not translated: English
    EXPECT_EQ(BookOf(html)["pages"].toArray()[0].toObject()["label"].toString(), "Vorderseite");
}

} // namespace
} // namespace folivo::flipbook
