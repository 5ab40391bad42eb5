// The flip-book site writer with a stand-in host: files, escaping, links, lazy pictures,
// sounds, and the folder that is only replaced when the site is complete.
#include "plugins/flipbook/flipbook_site.h"
#include "resources/jpeg_codec.h"
#include "resources/sound_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace folivo::flipbook {
namespace {

using namespace folivo::exporting;

// Pages of one colour each; page 1 holds a hostile note and links of every kind.
class TFakeHost : public IHtmlExportHost, public IHtmlExportHost2 {
public:
    explicit TFakeHost(int pages) : m_pages(pages) {}
    void* QueryInterface(const char* id) override {
        return WithHost2 && qstrcmp(id, kHtmlExportHost2Id) == 0
                   ? static_cast<IHtmlExportHost2*>(this)
                   : nullptr;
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

    const QString html = Read("index.html");
    EXPECT_TRUE(html.contains("<title>Tom &amp; Jerry&#39;s &lt;album&gt;</title>"));
    // The note's text is there to find, escaped; nothing of it runs.
    EXPECT_TRUE(html.contains("Dear &lt;b&gt;&quot;friends&quot;&lt;/b&gt; "
                              "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; more"));
    EXPECT_EQ(html.count("<script"), 1); // flipbook.js only
    // Web and mail links become areas; a local file, a script and a page outside the album
    // do not.
    EXPECT_TRUE(html.contains("href=\"https://example.org/a?b=1&amp;c=2\""));
    EXPECT_TRUE(html.contains("href=\"mailto:someone@example.org\""));
    EXPECT_TRUE(html.contains("href=\"#p=3\""));
    EXPECT_FALSE(html.contains("file:"));
    EXPECT_FALSE(html.contains("javascript:"));
    EXPECT_FALSE(html.contains("#p=99"));
    // The cover and the first spread load at once, the rest when the reader comes near.
    EXPECT_TRUE(
        html.contains("src=\"pages/p002.jpg\" srcset=\"pages/p002.jpg 1x, pages/p002@2x.jpg 2x\""));
    EXPECT_TRUE(html.contains("data-src=\"pages/p003.jpg\" data-srcset=\"pages/p003.jpg 1x, "
                              "pages/p003@2x.jpg 2x\""));
    EXPECT_TRUE(html.contains("class=\"page cover front\""));
}

TEST_F(FlipbookTest, AHostWithoutPageInformationStillGivesABook) {
    TFakeHost host(3);
    host.WithHost2 = false;
    m_options.Title.clear();
    TFlipbookWriter writer(host, m_options);
    ASSERT_TRUE(writer.Write());
    const QString html = Read("index.html");
    EXPECT_TRUE(html.contains("<title>Album</title>"));
    EXPECT_FALSE(html.contains("class=\"layer\""));
    EXPECT_EQ(html.count("<section class=\"page"), 3);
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
    EXPECT_TRUE(Read("index.html").contains("data-sound=\"sounds/flip.wav\" data-music=\"\""));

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
    EXPECT_TRUE(Read("index.html").contains("data-sound=\"\" data-music=\"\""));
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

} // namespace
} // namespace folivo::flipbook
