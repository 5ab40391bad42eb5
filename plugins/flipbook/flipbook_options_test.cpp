// The flip-book exporter's options window: its language, what it remembers between exports,
// the password checks and the protected album, and what the status line says afterwards.
// With FOLIVO_GRAB_DIR set, the window is saved there in English and German to be looked at.
#include "plugins/flipbook/flipbook_filter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace folivo::flipbook {
namespace {

using namespace folivo::exporting;

// Pages of one colour each, nothing on them.
class TPlainHost : public IHtmlExportHost, public IHtmlExportHost2 {
public:
    // Answers for the second host interface alone and gives null for every other identifier. The
    // writer then holds no third interface, so it never sees a cancel request here, and the only
    // cancelling these tests cover is that of the password question.
    void* QueryInterface(const char* id) override {
        // The cast to the interface comes before the conversion to void*: with two base classes a
        // bare this could point at the other one, and the writer casts the pointer straight back
        // to IHtmlExportHost2.
        return qstrcmp(id, kHtmlExportHost2Id) == 0 ? static_cast<IHtmlExportHost2*>(this)
                                                    : nullptr;
    }
    int GetPageCount() override { return 4; }
    // Gives the picture in exactly the size asked for, so the writer has no need to rescale it.
    // The hue moves on by 40 degrees a page: pages 0 to 3 get 0, 40, 80 and 120.
    void RenderPage(int index, int width, int height, QImage& bitmap) override {
        bitmap = QImage(width, height, QImage::Format_RGB888);
        bitmap.fill(QColor::fromHsv(index * 40 % 360, 200, 200));
    }
    void ShowProgress(QWidget*) override {}
    void HideProgress() override {}
    void UpdateProgress(const QString&, int) override {}
    THtmlAlbumInfo GetAlbumInfo() override { return Album; }
    THtmlPageInfo GetPageInfo(int index) override {
        THtmlPageInfo info;
        info.Kind = index == 0 ? THtmlPageKind::FrontCover : THtmlPageKind::LeftPage;
        return info;
    }

    // Open to the tests, which change it before they export; the name also stands in for a title
    // left empty in the options.
    THtmlAlbumInfo Album{QStringLiteral("Holiday"), {}, {}, {}};
};

QString German() {
    return QStringLiteral(FOLIVO_LANG_DIR "/Folivo.DEU");
}

class FlipbookOptionsTest : public ::testing::Test {
protected:
    // The settings file lies in the test's own temporary folder and is not there at the start. The
    // tests rely on that: a settings file that exists afterwards means that an export got as far
    // as remembering its options.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_environment.SettingsFile = m_dir.filePath(QStringLiteral("htmlexport.ini"));
        m_environment.SettingsSection = QStringLiteral("Exporter Flip-book web page");
    }
    // The environment has to be set before the form is asked for, since the remembered options are
    // read and the captions chosen when the form is made.
    TFlipbookOptionsForm* FormOf(TFlipbookFilter& filter) {
        filter.SetEnvironment(m_environment);
        return static_cast<TFlipbookOptionsForm*>(filter.GetOptionsForm());
    }
    QString Out(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
    THtmlExportEnvironment m_environment;
    TPlainHost m_host;
};

// The first filter and its form are gone when the inner block ends, so whatever the second filter
// shows can only have come through the settings file.
TEST_F(FlipbookOptionsTest, OptionsOfAStartedExportAreRememberedButNeverTitleOrPassword) {
    {
        TFlipbookFilter filter;
        TFlipbookOptionsForm* form = FormOf(filter);
        TFlipbookOptions options;
        options.OutputFolder = Out("book");
        options.PageHeight = 300;
        options.Quality = 70;
        // More than twice the page height of 300, as the writer demands; 600 would be refused.
        options.ZoomHeight = 900;
        options.AutoFlipSeconds = 5;
        options.FlipSound = false;
        options.Music = false;
        options.Title = QStringLiteral("Secret title");
        options.Protect = true;
        options.Password = QStringLiteral("sesame-42");
        form->SetOptions(options);
        filter.Export(&m_host);
        // Shows that the export really ran; without it the checks for absent secrets below could
        // pass on a settings file that holds nothing.
        EXPECT_TRUE(QFileInfo::exists(Out("book/index.html")));
    }
    TFlipbookFilter again;
    const TFlipbookOptions shown = FormOf(again)->Options();
    EXPECT_EQ(shown.OutputFolder, Out("book"));
    EXPECT_EQ(shown.PageHeight, 300);
    EXPECT_EQ(shown.Quality, 70);
    EXPECT_EQ(shown.ZoomHeight, 900);
    EXPECT_EQ(shown.AutoFlipSeconds, 5);
    EXPECT_FALSE(shown.FlipSound);
    EXPECT_FALSE(shown.Music);
    EXPECT_FALSE(shown.SingleFile);
    EXPECT_EQ(shown.Title, "");
    EXPECT_FALSE(shown.Protect);
    EXPECT_EQ(shown.Password, "");
    QFile ini(m_environment.SettingsFile);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The raw bytes are searched rather than single keys, so the title or the password would be
    // found under whatever key it was written.
    const QByteArray written = ini.readAll();
    EXPECT_FALSE(written.contains("sesame-42"));
    EXPECT_FALSE(written.contains("Secret title"));
}

TEST_F(FlipbookOptionsTest, AbsurdOrMissingSavedValuesGiveTheDefaults) {
    {
        // The block matters: QSettings writes its values out at the latest when it is destroyed,
        // which must happen before the filter reads the file.
        QSettings settings(m_environment.SettingsFile, QSettings::IniFormat);
        settings.beginGroup(m_environment.SettingsSection);
        // Each value fails in its own way: 99999 is above the limit of 4000 pixels, "best" is no
        // number, -3 lies below 0 and "perhaps" is neither true nor false. The folder and the
        // music are not written at all.
        settings.setValue(QStringLiteral("PageHeight"), 99999);
        settings.setValue(QStringLiteral("Quality"), QStringLiteral("best"));
        settings.setValue(QStringLiteral("ZoomHeight"), 1200); // not more than twice 800
        settings.setValue(QStringLiteral("AutoFlip"), -3);
        settings.setValue(QStringLiteral("Sound"), QStringLiteral("perhaps"));
        settings.setValue(QStringLiteral("SingleFile"), QStringLiteral("true"));
    }
    TFlipbookFilter filter;
    const TFlipbookOptions shown = FormOf(filter)->Options();
    const TFlipbookOptions defaults;
    EXPECT_EQ(shown.OutputFolder, "");
    EXPECT_EQ(shown.PageHeight, defaults.PageHeight);
    EXPECT_EQ(shown.Quality, defaults.Quality);
    EXPECT_EQ(shown.ZoomHeight, 0);
    EXPECT_EQ(shown.AutoFlipSeconds, 0);
    EXPECT_EQ(shown.FlipSound, defaults.FlipSound);
    EXPECT_EQ(shown.Music, defaults.Music);
    EXPECT_TRUE(shown.SingleFile); // the one sound value
    // Values a spin box would silently clip are not trusted either.
    EXPECT_EQ(
        LoadRememberedOptions(m_environment.SettingsFile, QStringLiteral("elsewhere")).PageHeight,
        defaults.PageHeight);
}

// The first label depends on the single-file box as well as on the language, so it is read before
// and after the box is ticked.
TEST_F(FlipbookOptionsTest, ThePanelSpeaksTheEnvironmentsLanguage) {
    m_environment.LanguageFile = German();
    TFlipbookFilter filter;
    TFlipbookOptionsForm* form = FormOf(filter);
    EXPECT_EQ(form->FolderLabel()->text(), "Ordner:");
    EXPECT_EQ(form->ProtectBox()->text(), "Mit einem Passwort schützen");
    form->SingleFileBox()->setChecked(true);
    EXPECT_EQ(form->FolderLabel()->text(), "Datei:");
    QString description;
    filter.GetDescription(description);
    EXPECT_TRUE(description.startsWith("Das Album")) << description.toStdString();

    const QString grabs = qEnvironmentVariable("FOLIVO_GRAB_DIR");
    // Without the variable the test ends here; the pictures are for people to look at and nothing
    // about them is checked.
    if (!grabs.isEmpty()) {
        // Undoes the tick set above, so that the pictures show the folder caption again.
        form->SingleFileBox()->setChecked(false);
        form->ProtectBox()->setChecked(true);
        for (const QString& language : {QString(), German()}) {
            form->SetTexts(TFlipbookTexts::Load(language));
            form->show();
            QApplication::processEvents(); // the layout takes the new captions' widths
            // The size hint is asked for only after the events have run, because it depends on the
            // new captions; the window becomes at least 420 pixels wide. The second round of
            // events lets the new size take effect before the grab.
            form->resize(form->sizeHint().expandedTo(QSize(420, 0)));
            QApplication::processEvents();
            form->grab().save(QDir(grabs).filePath(
                (language.isEmpty() ? QStringLiteral("ENU") : QStringLiteral("DEU")) +
                QStringLiteral("-TFlipbookOptionsForm.png")));
        }
    }
}

TEST_F(FlipbookOptionsTest, AProtectedExportNeedsTheSamePasswordTwiceAndAZoomThatFits) {
    struct Case {
        const char* password;
        const char* repeat;
        int zoom;
        const char* error;
    };
    // No password, two that differ, and two that agree with a zoom height of 1600. The last is
    // exactly twice the default page height of 800, and the rule asks for more than twice, so it
    // is the nearest value that must fail.
    for (const Case& c :
         {Case{"", "", 0, "Type the password"}, Case{"one", "two", 0, "The two passwords differ"},
          Case{"one", "one", 1600, "more than twice the page height (1600"}}) {
        TFlipbookFilter filter;
        TFlipbookOptionsForm* form = FormOf(filter);
        TFlipbookOptions options;
        options.OutputFolder = Out("refused");
        options.ZoomHeight = c.zoom;
        form->SetOptions(options);
        form->ProtectBox()->setChecked(true);
        form->PasswordEdit()->setText(QString::fromUtf8(c.password));
        form->RepeatEdit()->setText(QString::fromUtf8(c.repeat));
        try {
            // Export has to throw. The line after it runs only if it returned, and then marks the
            // test as failed without ending the loop.
            filter.Export(&m_host);
            ADD_FAILURE() << "exported with " << c.password << "/" << c.repeat;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        // The refusal has to come before anything is made on disk, neither the output folder nor
        // the settings file.
        EXPECT_FALSE(QFileInfo::exists(Out("refused")));
        EXPECT_FALSE(QFileInfo::exists(m_environment.SettingsFile)); // never started
    }
}

TEST_F(FlipbookOptionsTest, AProtectedAlbumsBookAsksForAPasswordAndCancellingWritesNothing) {
    m_host.Album.Protected = true;
    TFlipbookFilter filter;
    TFlipbookOptionsForm* form = FormOf(filter);
    TFlipbookOptions options;
    options.OutputFolder = Out("cancelled");
    form->SetOptions(options);
    int asked = 0;
    // Starts without a value, which stands for a cancelled dialog. The lambda holds it by
    // reference, so giving it a value later changes the next reply without a new lambda.
    std::optional<QString> answer;
    filter.AskPassword = [&](QWidget*) {
        ++asked;
        return answer;
    };
    filter.Export(&m_host); // cancelled: no error, nothing written or remembered
    // The counter tells a question that was cancelled from one that was never asked; both would
    // leave the disk untouched.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFileInfo::exists(Out("cancelled")));
    EXPECT_FALSE(QFileInfo::exists(m_environment.SettingsFile));
    EXPECT_EQ(form->StatusLabel()->text(), "");

    answer = QStringLiteral("album-pw");
    form->FolderEdit()->setText(Out("protected"));
    filter.Export(&m_host);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(QFileInfo::exists(Out("protected/index.html")));

    // Protected in the options already: the password typed there is used, nothing asked.
    form->FolderEdit()->setText(Out("own"));
    // The host still reports a protected album, so only the protection chosen in the form can keep
    // the question away; the counter must stay at 2.
    form->ProtectBox()->setChecked(true);
    form->PasswordEdit()->setText(QStringLiteral("own"));
    form->RepeatEdit()->setText(QStringLiteral("own"));
    filter.Export(&m_host);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(QFileInfo::exists(Out("own/index.html")));
}

TEST_F(FlipbookOptionsTest, TheStatusLineSaysWhereTheBookWentAndItsSize) {
    TFlipbookFilter filter;
    TFlipbookOptionsForm* form = FormOf(filter);
    TFlipbookOptions options;
    options.OutputFolder = Out("sized");
    options.PageHeight = 200;
    form->SetOptions(options);
    filter.Export(&m_host);
    // The line names the page file, but the size is that of the whole folder with its pictures.
    const QString status = form->StatusLabel()->text();
    const QString expected = QStringLiteral("Written to %1 (%2)")
                                 .arg(QDir::toNativeSeparators(Out("sized/index.html")),
                                      HumanSize(SizeOnDisk(Out("sized")), TFlipbookTexts()));
    EXPECT_EQ(status, expected);
    // The expected text is made with SizeOnDisk itself, so a size of 0 on both sides would agree;
    // this check rules that out.
    EXPECT_GT(SizeOnDisk(Out("sized")), 1000);

    struct Case {
        qint64 bytes;
        const char* english;
        const char* german;
    };
    const TFlipbookTexts german = TFlipbookTexts::Load(German());
    // The units count in thousands: 14,200,000 bytes are 14.2 MB. 999,999 must move up to 1.0 MB
    // instead of showing a thousand of the smaller unit, and 3,500,000,000 does not fit a signed
    // 32-bit number.
    for (const Case& c :
         {Case{812, "812 bytes", "812 Byte"}, Case{14'200'000, "14.2 MB", "14,2 MB"},
          Case{999'999, "1.0 MB", "1,0 MB"}, Case{3'500'000'000, "3.5 GB", "3,5 GB"}}) {
        EXPECT_EQ(HumanSize(c.bytes, TFlipbookTexts()), c.english);
        EXPECT_EQ(HumanSize(c.bytes, german), c.german);
    }
}

} // namespace
} // namespace folivo::flipbook
