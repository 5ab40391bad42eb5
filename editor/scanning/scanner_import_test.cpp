// Scanner import against SANE's virtual "test" scanner: a real backend loaded by libsane in
// the scanner helper (the folivo-scan linked beside the tests), so the device list, the
// options, sane_start/sane_read, feeder batches, jams and cancels all go through the same
// calls and the same pipe a real scanner gets. A stand-in helper (fake_scan_helper.cpp)
// stalls, crashes and writes garbage.
#include "album/album_manager.h"
#include "album/image_rd_item.h"
#include "album/rd_page.h"
#include "editor/editor_window.h"
#include "editor/file_manager.h"
#include "editor/properties/image_preview_panel.h"
#include "editor/scanning/scan_helper_source.h"
#include "editor/scanning/scanner_import_dialog.h"
#include "editor/scanning/scanner_importer.h"
#include "pages/page_container.h"
#include "resources/file_image_manager.h"
#include "resources/source_registration.h"
#include "shell/messages.h"
#include "shell/progress_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <set>

using namespace folivo::editor;
using folivo::shell::TMessageKind;

namespace {

// SANE reads its configuration folder at sane_init from SANE_CONFIG_DIR, which every helper
// the tests start inherits: one folder whose dll.conf loads the test backend alone.
class TestScannerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QFile dll(m_dir.filePath("dll.conf"));
        ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
        dll.write("test\n");
        dll.close();
        // The backend's own settings (two devices, 8-bit gray, 50 dpi); its defaults serve
        // where the file is missing.
        QFile::copy("/etc/sane.d/test.conf", m_dir.filePath("test.conf"));
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_dir.path()));
    }

private:
    QTemporaryDir m_dir;
};
[[maybe_unused]] ::testing::Environment* const g_scanner =
    ::testing::AddGlobalTestEnvironment(new TestScannerEnvironment);

const QString kFeeder = QStringLiteral("Automatic Document Feeder");
const QString kFlatbed = QStringLiteral("Flatbed");

class TPageSink : public IScanSink {
public:
    bool Page(const QImage& image) override {
        Pages.push_back(image);
        return AfterPage ? AfterPage(static_cast<int>(Pages.size())) : true;
    }
    void Progress(int page, int percent) override { Percents.insert(percent), LastPage = page; }

    std::vector<QImage> Pages;
    std::function<bool(int pages)> AfterPage;
    std::set<int> Percents;
    int LastPage = 0;
};

int Colours(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

// ---- from the main window's action -----------------------------------------------------------

class ScannerImportActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_window = std::make_unique<TfrmMain>(m_dir.path());
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Triggers "Import from Scanner...", acquires times in the dialog, then presses button
    // ("btnImport", "btnClose"); the files the dialog listed.
    QStringList Acquire(int times, const char* button) {
        QStringList files;
        QTimer::singleShot(0, [&] {
            TfrmScannerImport* dialog = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<TfrmScannerImport*>(w); d && d->isVisible())
                    dialog = d;
            if (dialog == nullptr)
                return;
            dialog->FolderEdit()->setText(m_dir.filePath("scans"));
            dialog->Today = [] { return QDate(2024, 3, 5); };
            dialog->AskSource = [](const QList<TScannerInfo>&) { return 0; };
            dialog->AskOptions = [this](TScanChoices& choices) {
                choices.Source = m_source;
                return true;
            };
            dialog->BeforeScan = [this](IScanDevice& device) {
                device.SetOption("test-picture", m_pictures.value(m_scans++, "Grid"));
            };
            for (int i = 0; i < times; ++i)
                dialog->Acquire();
            files = dialog->Files();
            dialog->findChild<QPushButton*>(button)->click();
        });
        QAction* action = m_window->findChild<QAction*>("Act_ImportFromTwain");
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        return files;
    }
    folivo::album::TAlbumManager& Album() { return m_window->Album(); }
    QString ImageOn(int page) {
        const auto* item =
            dynamic_cast<const folivo::album::TImageRdItem*>(Album().Pages(page)->Items(0));
        return item ? item->FileName() : QString();
    }

    folivo::shell::THeadlessAnswers m_answers;
    QTemporaryDir m_dir;
    folivo::resources::TFileImageManager m_images{m_dir.filePath("no-decoders")};
    folivo::resources::TImageSourceRegistration m_imageSource{&m_images};
    std::unique_ptr<TfrmMain> m_window;
    QString m_source = kFlatbed;
    QStringList m_pictures = {"Color pattern", "Solid white", "Grid"};
    int m_scans = 0;
};

TEST_F(ScannerImportActionTest, CloseLeavesTheScannedFilesAndTheAlbumAsTheyWere) {
    m_answers.Question = [](const QString&) { return QMessageBox::Yes; };
    const int pages = Album().PageCount();
    const QStringList files = Acquire(1, "btnClose");
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QFile::exists(files[0]));
    EXPECT_EQ(Album().PageCount(), pages);
    EXPECT_FALSE(m_window->FileManager().Modified());
}

TEST_F(ScannerImportActionTest, ImportedFilesBecomePagesTheLastScannedFirst) {
    m_answers.Question = [](const QString&) { return QMessageBox::Yes; };
    QTest::keyClick(m_window->Book(), Qt::Key_PageDown); // pages 1 and 2 shown
    ASSERT_EQ(Album().CurrentIndex(), 1);
    const int pages = Album().PageCount();
    QStringList files = Acquire(3, "btnImport");
    ASSERT_EQ(files.size(), 3);
    ASSERT_EQ(Album().PageCount(), pages + 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Album().Pages(1 + i)->ItemCount(), 1);
        EXPECT_EQ(ImageOn(1 + i), files[2 - i]);
    }
    EXPECT_TRUE(m_window->FileManager().Modified());

    // A whole feeder batch goes in the same way.
    m_source = kFeeder;
    files = Acquire(1, "btnImport");
    ASSERT_EQ(files.size(), 10);
    ASSERT_EQ(Album().PageCount(), pages + 13);
    EXPECT_EQ(ImageOn(1), files[9]);
    EXPECT_EQ(ImageOn(10), files[0]);
    EXPECT_EQ(ImageOn(11), QDir::toNativeSeparators(m_dir.filePath("scans/2024-03-05_0-3.bmp")));
}

TEST_F(ScannerImportActionTest, OnTheFrontCoverTheImportStopsWithTheAlbumsError) {
    m_answers.Question = [](const QString&) { return QMessageBox::Yes; };
    ASSERT_EQ(Album().CurrentIndex(), -1);
    const int pages = Album().PageCount();
    ASSERT_EQ(Acquire(1, "btnImport").size(), 1);
    EXPECT_EQ(m_answers.LastText(TMessageKind::mkError),
              "Can not insert page before the front cover!");
    EXPECT_EQ(Album().PageCount(), pages);
}

// ---- the device, through the scanner helper ------------------------------------------------

class SaneScanTest : public ::testing::Test {
protected:
    void SetUp() override { Restart(); }
    // A helper anew (each scans one batch): the test backend keeps its options and its
    // feeder's count of pages until sane_exit.
    void Restart() {
        m_device.reset();
        m_source.reset();
        m_source = std::make_unique<TScanHelperSource>();
        ASSERT_TRUE(m_source->Start());
        m_device = m_source->Open("test:0");
        m_sink = TPageSink();
    }
    // One batch with the given options set first.
    TScanOutcome Scan(const QString& mode, const QString& source,
                      const std::vector<std::pair<const char*, QVariant>>& options = {}) {
        TScanChoices choices;
        choices.Mode = mode;
        choices.Source = source;
        choices.Resolution = 50;
        m_device->Apply(choices);
        EXPECT_TRUE(m_device->SetOption("test-picture", "Color pattern"));
        for (const auto& [name, value] : options)
            EXPECT_TRUE(m_device->SetOption(name, value)) << name;
        return m_device->Scan(m_sink);
    }

    std::unique_ptr<TScanHelperSource> m_source;
    std::unique_ptr<IScanDevice> m_device;
    TPageSink m_sink;
};

TEST_F(SaneScanTest, ListsTheTestScannersAndOffersModeResolutionAndSource) {
    QStringList names;
    for (const TScannerInfo& device : m_source->Devices())
        names << device.Name;
    EXPECT_EQ(names, QStringList({"test:0", "test:1"}));
    EXPECT_EQ(m_source->Devices()[1].Caption(), "Noname frontend-tester, virtual device (test:1)");
    const TScanChoices choices = m_device->Choices();
    EXPECT_EQ(choices.Modes, QStringList({"Gray", "Color"}));
    EXPECT_EQ(choices.Sources, QStringList({kFlatbed, kFeeder}));
    EXPECT_TRUE(choices.Resolutions.contains(300)) << "usual steps of the device's range";
    EXPECT_TRUE(choices.Resolutions.contains(choices.Resolution));
    EXPECT_THROW(m_source->Open("test:9"), ScannerException);
    TScanChoices refused;
    refused.Mode = QStringLiteral("Infrared");
    EXPECT_THROW(m_device->Apply(refused), ScannerException);
}

TEST_F(SaneScanTest, ColourPatternFromTheFlatbedIsOnePage) {
    const TScanOutcome outcome = Scan("Color", kFlatbed);
    EXPECT_EQ(outcome.End, TScanEnd::seDone);
    ASSERT_EQ(outcome.Pages, 1);
    ASSERT_EQ(m_sink.Pages.size(), 1u);
    const QImage& page = m_sink.Pages[0];
    EXPECT_EQ(page.format(), QImage::Format_RGB888);
    // 80 x 100 mm at 50 dpi.
    EXPECT_EQ(page.size(), QSize(157, 196));
    EXPECT_GE(Colours(page), 8) << "a pattern, not a blank page";
    EXPECT_TRUE(m_sink.Percents.count(100)) << "progress reaches the end of the page";
}

// Every sample layout the device can send becomes an 8-bit picture: three separate colour
// frames give the same picture as one RGB frame; 16-bit samples (the backend draws ramps
// there) keep their high byte, which alone varies along the ramp.
TEST_F(SaneScanTest, EveryLayoutGivesTheSamePicture) {
    Scan("Color", kFlatbed);
    ASSERT_EQ(m_sink.Pages.size(), 1u);
    const QImage reference = m_sink.Pages[0];
    struct Case {
        const char* what;
        QString mode;
        std::vector<std::pair<const char*, QVariant>> options;
        QImage::Format format;
        int minColours; // 0: the same as the RGB frame
    };
    const Case cases[] = {
        {"three frames", "Color", {{"three-pass", true}}, QImage::Format_RGB888, 0},
        {"16-bit colour", "Color", {{"depth", 16}}, QImage::Format_RGB888, 16},
        {"8-bit gray", "Gray", {}, QImage::Format_Grayscale8, 2},
        {"16-bit gray", "Gray", {{"depth", 16}}, QImage::Format_Grayscale8, 2},
        {"line art", "Gray", {{"depth", 1}}, QImage::Format_Mono, 2},
        {"unknown length", "Color", {{"hand-scanner", true}}, QImage::Format_RGB888, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        const TScanOutcome outcome = Scan(c.mode, kFlatbed, c.options);
        EXPECT_EQ(outcome.End, TScanEnd::seDone) << outcome.Detail.toStdString();
        ASSERT_EQ(m_sink.Pages.size(), 1u);
        const QImage& page = m_sink.Pages[0];
        EXPECT_EQ(page.format(), c.format);
        EXPECT_GT(page.height(), 10);
        if (c.minColours == 0) {
            EXPECT_TRUE(page == reference);
        } else {
            EXPECT_GE(Colours(page), c.minColours);
        }
    }
    EXPECT_TRUE(m_sink.Percents.count(-1)) << "a page of unknown length has no percentage";
}

TEST_F(SaneScanTest, FeederBatchOfTenPagesEndsWhenTheFeederIsEmpty) {
    const TScanOutcome outcome = Scan("Color", kFeeder);
    EXPECT_EQ(outcome.End, TScanEnd::seDone);
    EXPECT_EQ(outcome.Pages, 10);
    EXPECT_EQ(m_sink.Pages.size(), 10u);
    EXPECT_EQ(m_sink.LastPage, 11) << "the eleventh page was tried and found missing";
}

TEST_F(SaneScanTest, JamDeviceErrorAndRefusedPageEndTheBatchKeepingEarlierPages) {
    struct Case {
        const char* status; // what sane_read returns from the fourth page on
        TScanEnd end;
    };
    const Case cases[] = {{"SANE_STATUS_JAMMED", TScanEnd::seJammed},
                          {"SANE_STATUS_IO_ERROR", TScanEnd::seFailed},
                          {"SANE_STATUS_NO_DOCS", TScanEnd::seDone},
                          {nullptr, TScanEnd::seStopped}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status ? c.status : "sink refuses");
        Restart();
        m_sink.AfterPage = [&](int pages) {
            if (pages == 3 && c.status) {
                EXPECT_TRUE(m_device->SetOption("read-return-value", c.status));
            }
            return c.status != nullptr || pages < 3;
        };
        const TScanOutcome outcome = Scan("Gray", kFeeder);
        EXPECT_EQ(outcome.End, c.end);
        EXPECT_EQ(outcome.Pages, 3);
        if (c.end == TScanEnd::seFailed) {
            EXPECT_FALSE(outcome.Detail.isEmpty());
        }
    }
    // A feeder that jams or is empty at the first page scans nothing.
    for (const auto& [status, end] : {std::pair{"SANE_STATUS_JAMMED", TScanEnd::seJammed},
                                      std::pair{"SANE_STATUS_NO_DOCS", TScanEnd::seNoDocuments}}) {
        Restart();
        const TScanOutcome outcome = Scan("Gray", kFeeder, {{"read-return-value", status}});
        EXPECT_EQ(outcome.End, end) << status;
        EXPECT_EQ(outcome.Pages, 0) << status;
    }
}

// Cancel ends the page in progress at once: the helper drops it there, rather than reading
// on to its end. The page comes a byte a read, slowly, so that reading it whole would take
// minutes and report its end; the helper is given all the time it wants to answer.
TEST_F(SaneScanTest, CancelInsideAPageEndsItAtOnce) {
    m_device.reset();
    m_source = std::make_unique<TScanHelperSource>(ScanHelperProgram(), 30, 600000);
    ASSERT_TRUE(m_source->Start());
    m_device = m_source->Open("test:0");
    int cancelledAt = -1;
    struct TCancellingSink : TPageSink {
        std::function<void(int)> OnProgress;
        void Progress(int page, int percent) override {
            TPageSink::Progress(page, percent);
            OnProgress(percent);
        }
    } sink;
    sink.OnProgress = [&](int percent) {
        if (percent > 0 && cancelledAt < 0) {
            cancelledAt = percent;
            m_device->Cancel();
        }
    };
    TScanChoices choices;
    choices.Mode = "Color";
    choices.Resolution = 50;
    m_device->Apply(choices);
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, QVariant>>{{"read-limit", true},
                                                       {"read-limit-size", 1},
                                                       {"read-delay", true},
                                                       {"read-delay-duration", 1000}})
        EXPECT_TRUE(m_device->SetOption(name, value)) << name;
    const TScanOutcome outcome = m_device->Scan(sink);
    EXPECT_EQ(outcome.End, TScanEnd::seCancelled);
    EXPECT_EQ(outcome.Pages, 0);
    EXPECT_TRUE(sink.Pages.empty());
    EXPECT_GT(cancelledAt, 0);
    EXPECT_FALSE(sink.Percents.count(100)) << "the page was read on to its end";

    // The next scan gets a helper of its own.
    Restart();
    EXPECT_EQ(Scan("Gray", kFlatbed).End, TScanEnd::seDone);
}

// ---- a helper that misbehaves ----------------------------------------------------------------

// The stand-in helper sends one good page, then does as mode says (a stall or a crash comes
// after half of the second page).
class MisbehavingHelperTest : public ::testing::Test {
protected:
    std::unique_ptr<TScanHelperSource> Source(const char* mode, int stallSeconds) {
        qputenv("FOLIVO_FAKE_SCAN", mode);
        return std::make_unique<TScanHelperSource>(FOLIVO_FAKE_SCAN_HELPER, stallSeconds);
    }
    folivo::shell::THeadlessAnswers m_answers;
};

// The half page before a stall or a crash is dropped: the sink gets the first page only.
TEST_F(MisbehavingHelperTest, StallCrashAndGarbageEndTheBatchKeepingTheFirstPage) {
    struct Case {
        const char* mode;
        TScanEnd end;
    };
    for (const Case& c : {Case{"stall", TScanEnd::seStalled}, Case{"crash", TScanEnd::seLost},
                          Case{"garbage", TScanEnd::seLost}, Case{"overrun", TScanEnd::seLost}}) {
        SCOPED_TRACE(c.mode);
        auto source = Source(c.mode, 1);
        ASSERT_TRUE(source->Start());
        TPageSink sink;
        const TScanOutcome outcome = source->Open("fake:0")->Scan(sink);
        EXPECT_EQ(outcome.End, c.end);
        EXPECT_EQ(outcome.Pages, 1);
        ASSERT_EQ(sink.Pages.size(), 1u);
        EXPECT_EQ(sink.Pages[0].size(), QSize(4, 2));
        EXPECT_EQ(outcome.Detail, c.end == TScanEnd::seStalled
                                      ? "The scanner sent nothing for 1 seconds: scanning stopped."
                                      : "The scanner program stopped unexpectedly.");
        // The next batch starts a fresh helper.
        TPageSink again;
        EXPECT_EQ(source->Open("fake:0")->Scan(again).Pages, 1);
    }
}

// A helper that hears no cancel is killed once the cancel's time is up.
TEST_F(MisbehavingHelperTest, CancelOfAHelperThatDoesNotAnswerEndsTheBatch) {
    auto source = Source("stall", 3600);
    ASSERT_TRUE(source->Start());
    std::unique_ptr<IScanDevice> device = source->Open("fake:0");
    struct TCancellingSink : TPageSink {
        IScanDevice* Device = nullptr;
        void Progress(int page, int percent) override {
            TPageSink::Progress(page, percent);
            if (page == 2)
                Device->Cancel();
        }
    } sink;
    sink.Device = device.get();
    const TScanOutcome outcome = device->Scan(sink);
    EXPECT_EQ(outcome.End, TScanEnd::seCancelled);
    EXPECT_EQ(outcome.Pages, 1);
}

// In the dialog: the message, the page saved before and nothing of the half page after it,
// and the next "Acquire..." scans again. The stall time is FOLIVO_SCAN_STALL_SECONDS.
TEST_F(MisbehavingHelperTest, TheDialogShowsTheMessageAndKeepsTheSavedPages) {
    QTemporaryDir dir;
    folivo::resources::TFileImageManager images{dir.filePath("no-decoders")};
    folivo::resources::TImageSourceRegistration imageSource{&images};
    qputenv("FOLIVO_SCAN_STALL_SECONDS", "2");
    for (const auto& [mode, text] :
         {std::pair{"stall", "The scanner sent nothing for 2 seconds: scanning stopped."},
          std::pair{"crash", "The scanner program stopped unexpectedly."}}) {
        m_answers.Records.clear();
        qputenv("FOLIVO_FAKE_SCAN", mode);
        TfrmScannerImport dialog(nullptr,
                                 std::make_unique<TScanHelperSource>(FOLIVO_FAKE_SCAN_HELPER));
        dialog.FolderEdit()->setText(dir.path());
        dialog.AskSource = [](const QList<TScannerInfo>&) { return 0; };
        dialog.AskOptions = [](TScanChoices&) { return true; };
        dialog.Acquire();
        dialog.Acquire();
        EXPECT_EQ(m_answers.Texts(TMessageKind::mkError), QStringList({text, text})) << mode;
        ASSERT_EQ(dialog.Files().size(), 2) << mode;
        for (const QString& file : dialog.Files())
            EXPECT_EQ(QImage(file).size(), QSize(4, 2)) << mode;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << mode;
        EXPECT_EQ(folivo::shell::ProgressForm(), nullptr);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }
    qunsetenv("FOLIVO_SCAN_STALL_SECONDS");
}

// ---- the dialog ------------------------------------------------------------------------------

class ScannerImportDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.filePath("scans");
        m_dialog = std::make_unique<TfrmScannerImport>(nullptr);
        m_dialog->Today = [] { return QDate(2024, 3, 5); };
        m_dialog->FolderEdit()->setText(m_folder);
        m_dialog->AskSource = [this](const QList<TScannerInfo>& devices) {
            m_offered = devices.size();
            return m_sourceAnswer;
        };
        m_dialog->AskOptions = [this](TScanChoices& choices) {
            ++m_optionsAsked;
            choices.Mode = QStringLiteral("Color");
            choices.Resolution = 50;
            choices.Source = m_scanSource;
            return true;
        };
        m_dialog->BeforeScan = [this](IScanDevice& device) {
            EXPECT_TRUE(device.SetOption("test-picture", "Color pattern"));
            if (m_beforeScan)
                m_beforeScan(device);
        };
        m_answers.Question = [this](const QString&) { return m_yes; };
        QDir().mkpath(m_folder);
    }
    QString Scan(const QString& suffix = {}) const {
        return QDir(m_folder).filePath("2024-03-05_0" + suffix + ".bmp");
    }
    QStringList Listed() const { return m_dialog->Files(); }

    folivo::shell::THeadlessAnswers m_answers;
    QTemporaryDir m_dir;
    folivo::resources::TFileImageManager m_images{m_dir.filePath("no-decoders")};
    folivo::resources::TImageSourceRegistration m_imageSource{&m_images};
    QString m_folder;
    std::unique_ptr<TfrmScannerImport> m_dialog;
    int m_sourceAnswer = 0;
    int m_offered = -1;
    int m_optionsAsked = 0;
    QString m_scanSource = kFlatbed;
    std::function<void(IScanDevice&)> m_beforeScan;
    QMessageBox::StandardButton m_yes = QMessageBox::Yes;
};

TEST_F(ScannerImportDialogTest, EmptyFolderEditAsksToCreateTheFolderAndCannot) {
    m_dialog->FolderEdit()->clear();
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        m_answers.Records.clear();
        m_yes = answer;
        m_dialog->Acquire();
        EXPECT_EQ(m_answers.Texts(TMessageKind::mkQuestion),
                  QStringList{"Folder not exists, do you want to create it?"});
        EXPECT_EQ(m_answers.Texts(TMessageKind::mkError),
                  answer == QMessageBox::Yes ? QStringList{"Failed to create directory!"}
                                             : QStringList{});
    }
    EXPECT_EQ(m_offered, -1) << "no scanner was asked for";
}

TEST_F(ScannerImportDialogTest, MissingFolderIsCreatedAndEachPageSavedUnderAFreshName) {
    m_folder = m_dir.filePath("a/b");
    m_dialog->FolderEdit()->setText(m_folder);
    QDir().mkpath(m_folder);
    QDir().rmdir(m_folder);
    m_dialog->Acquire();
    EXPECT_EQ(m_answers.Texts(TMessageKind::mkQuestion),
              QStringList{"Folder not exists, do you want to create it?"});
    EXPECT_EQ(m_offered, 2);
    ASSERT_EQ(Listed(), QStringList{Scan()});
    const QImage saved(Scan());
    EXPECT_EQ(saved.size(), QSize(157, 196)) << "80 x 100 mm at 50 dpi";
    EXPECT_GE(Colours(saved), 8);

    // A later scan, and a file someone else put under the next name, keep their files.
    QFile other(Scan("-2"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not ours");
    other.close();
    m_dialog->Acquire();
    EXPECT_EQ(Listed(), QStringList({Scan(), Scan("-3")}));
    QFile kept(Scan("-2"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "not ours");
    EXPECT_EQ(m_answers.Texts(TMessageKind::mkError), QStringList{});

    // Selecting a row previews its file.
    m_dialog->FileList()->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(m_dialog->Preview()->HasPicture());
    // With FOLIVO_GRAB_DIR set, the dialog as it now looks is saved there to be looked at.
    if (const QString grab = qEnvironmentVariable("FOLIVO_GRAB_DIR"); !grab.isEmpty()) {
        m_dialog->show();
        m_dialog->grab().save(QDir(grab).filePath("TfrmScannerImport-scanned.png"));
    }
}

TEST_F(ScannerImportDialogTest, CancellingTheSourceChoiceAcquiresNothingAndKeepsTheList) {
    m_dialog->Acquire();
    ASSERT_EQ(Listed().size(), 1);
    m_sourceAnswer = -1;
    m_dialog->Acquire();
    EXPECT_EQ(Listed(), QStringList{Scan()});
    EXPECT_EQ(m_optionsAsked, 1) << "no options after the cancelled choice";
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files).size(), 1);
}

TEST_F(ScannerImportDialogTest, FeederBatchSavesEveryPageAndAJamEndsWithAMessage) {
    m_scanSource = kFeeder;
    m_dialog->Acquire();
    ASSERT_EQ(Listed().size(), 10);
    EXPECT_EQ(Listed()[9], Scan("-10"));
    EXPECT_TRUE(m_answers.Records.isEmpty());

    m_beforeScan = [](IScanDevice& device) {
        EXPECT_TRUE(device.SetOption("mode", "Gray")); // a page the backend's pipe holds whole
        EXPECT_TRUE(device.SetOption("read-return-value", "SANE_STATUS_JAMMED"));
    };
    m_dialog->Acquire();
    EXPECT_EQ(m_answers.LastText(TMessageKind::mkError), "The document feeder is jammed!");
    EXPECT_EQ(Listed().size(), 10) << "the pages saved before stay";
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files).size(), 10);
}

// The folder goes away after the question (a stick pulled out): each page shows the error
// and asks whether to go on.
TEST_F(ScannerImportDialogTest, UnwritableFolderShowsTheErrorAndAsksWhetherToContinue) {
    m_scanSource = kFeeder;
    m_beforeScan = [this](IScanDevice&) { QDir(m_folder).removeRecursively(); };
    for (const auto& [answer, errors] : {std::pair{QMessageBox::No, 1}, {QMessageBox::Yes, 10}}) {
        QDir().mkpath(m_folder);
        m_answers.Records.clear();
        m_yes = answer;
        m_dialog->Acquire();
        const QStringList shown = m_answers.Texts(TMessageKind::mkError);
        ASSERT_EQ(shown.size(), errors);
        EXPECT_TRUE(
            shown[0].startsWith("Can not save the image [" + QDir::toNativeSeparators(Scan())))
            << shown[0].toStdString();
        EXPECT_EQ(m_answers.Texts(TMessageKind::mkQuestion),
                  QStringList(errors, "Do you want to continue acquire?"));
        EXPECT_TRUE(Listed().isEmpty());
    }
}

TEST_F(ScannerImportDialogTest, CancelInTheProgressWindowStopsTheFeederAndKeepsItsPages) {
    m_scanSource = kFeeder;
    // Cancel is pressed while the second page is being saved (each save asks for the date).
    int saves = 0;
    bool shown = false;
    m_dialog->Today = [&] {
        folivo::shell::TfrmProgress* progress = folivo::shell::ProgressForm();
        if (++saves == 2 && progress != nullptr) {
            shown = progress->CancelButton()->isVisible();
            if (const QString grab = qEnvironmentVariable("FOLIVO_GRAB_DIR"); !grab.isEmpty())
                progress->grab().save(QDir(grab).filePath("TfrmProgress-scanning.png"));
            QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
        }
        return QDate(2024, 3, 5);
    };
    m_dialog->Acquire();
    EXPECT_TRUE(shown);
    EXPECT_EQ(m_answers.LastText(TMessageKind::mkInformation), "Scanning was cancelled.");
    EXPECT_EQ(Listed(), QStringList({Scan(), Scan("-2")})) << "the pages saved before stay";
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(folivo::shell::ProgressForm(), nullptr);
}

// "Cancel" while the third page of a feeder batch comes in (slowly: a few kilobytes a tenth of
// a second) ends that page where it is: no file and no row for it, the two before stay. A
// helper that read the cancelled page on to its end would hand it over and it would be saved.
TEST_F(ScannerImportDialogTest, CancelInsideAPageDropsItAndKeepsTheEarlierPages) {
    m_scanSource = kFeeder;
    m_beforeScan = [](IScanDevice& device) {
        for (const auto& [name, value] :
             std::vector<std::pair<const char*, QVariant>>{{"mode", "Gray"},
                                                           {"read-limit", true},
                                                           {"read-limit-size", 2048},
                                                           {"read-delay", true},
                                                           {"read-delay-duration", 100000}})
            EXPECT_TRUE(device.SetOption(name, value)) << name;
    };
    // Pressed once the progress window shows the third page under way.
    QString pressedAt;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        folivo::shell::TfrmProgress* progress = folivo::shell::ProgressForm();
        if (!pressedAt.isEmpty() || progress == nullptr ||
            progress->TextLabel()->text() != "Scanning page 3 ..." || progress->Bar()->value() <= 0)
            return;
        pressedAt = QString::number(progress->Bar()->value());
        QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
    });
    watch.start(20);
    m_dialog->Acquire();
    watch.stop();
    ASSERT_FALSE(pressedAt.isEmpty()) << "the third page was never seen under way";
    EXPECT_LT(pressedAt.toInt(), 100);
    EXPECT_EQ(m_answers.LastText(TMessageKind::mkInformation), "Scanning was cancelled.");
    EXPECT_EQ(Listed(), QStringList({Scan(), Scan("-2")}));
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(folivo::shell::ProgressForm(), nullptr);
}

// A scanner system that is missing, or that finds no device.
class TAbsentScanners : public IScanSource {
public:
    explicit TAbsentScanners(bool starts) : m_starts(starts) {}
    bool Start() override { return m_starts; }
    QList<TScannerInfo> Devices() override { return {}; }
    std::unique_ptr<IScanDevice> Open(const QString&) override {
        throw ScannerException("no device");
    }

private:
    bool m_starts;
};

TEST_F(ScannerImportDialogTest, MissingScannerSupportOrNoScannerIsAWarning) {
    for (const auto& [starts, text] : {std::pair{false, "Scanner support (SANE) is not installed!"},
                                       std::pair{true, "No scanner was found!"}}) {
        m_answers.Records.clear();
        TfrmScannerImport dialog(nullptr, std::make_unique<TAbsentScanners>(starts));
        dialog.FolderEdit()->setText(m_folder);
        dialog.AskSource = [this](const QList<TScannerInfo>&) { return ++m_offered; };
        dialog.Acquire();
        EXPECT_EQ(m_answers.Texts(TMessageKind::mkWarning), QStringList{text});
        EXPECT_TRUE(dialog.Files().isEmpty());
    }
    EXPECT_EQ(m_offered, -1);
}

} // namespace
