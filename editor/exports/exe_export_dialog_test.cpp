/*
 * Checks the executable export dialog without showing it: the tests set its controls directly,
 * replace AskOutputFile and call Export themselves. The fixture gives each test a fresh album and
 * a config path in a temporary folder. Settings travel from one dialog to the next through that
 * file, so a test that checks them lets the first dialog go out of scope before it reads the file
 * or creates another.
 */
#include "album/album_manager.h"
#include "editor/exports/exe_export_dialog.h"
#include "resources/ini_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace folivo::editor {
namespace {

using exporting::ExportOptions;
using exporting::PageBoxFor;
using exporting::TExeExporter;
using exporting::TExeRuntime;
using exporting::TemplateFileFor;

class ExeExportDialogTest : public ::testing::Test {
protected:
    // Only the path of config.ini is set; the file is not created, so a dialog starts from its
    // defaults unless the test writes the file first.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_album.NewAlbum();
        m_config = m_dir.filePath(QStringLiteral("config.ini"));
    }
    // Declared first and so destroyed last; dialogs local to a test body are gone by then, and
    // their final save still finds the folder.
    QTemporaryDir m_dir;
    folivo::album::TAlbumManager m_album;
    QString m_config;
};

TEST_F(ExeExportDialogTest, DefaultsAndSettingsWrittenBackOnClose) {
    TExeExporter exporter(m_album, QStringLiteral("a.fvl"));
    {
        // The block matters: the dialog saves in its destructor, so the file can be checked only
        // after the closing brace.
        TfrmExeExport dialog(exporter, m_config);
        EXPECT_EQ(dialog.ScreenList()->currentIndex(), 0);
        EXPECT_EQ(dialog.QualitySlider()->value(), 75);
        EXPECT_EQ(dialog.QualityLabel()->text(), QStringLiteral("75 %"));
        EXPECT_TRUE(dialog.FullScreenBox()->isChecked());
        EXPECT_FALSE(dialog.AutoFlipBox()->isChecked());
        EXPECT_EQ(dialog.DelaySpinner()->value(), 2);
        EXPECT_EQ(dialog.DelaySpinner()->maximum(), 90);
        dialog.ScreenList()->setCurrentIndex(3);
        dialog.QualitySlider()->setValue(40);
        EXPECT_EQ(dialog.QualityLabel()->text(), QStringLiteral("40 %"));
        dialog.AutoFlipBox()->setChecked(true);
        dialog.DelaySpinner()->setValue(9);
    } // closed without exporting: the settings are kept all the same
    const resources::TIniFile ini(m_config);
    // The fallback -9 is a value the dialog never stores, so a missing key fails the check instead
    // of passing by chance.
    EXPECT_EQ(ini.IntValue(QStringLiteral("frmExeExport"), QStringLiteral("OptimizeLevel"), -9), 3);
    EXPECT_EQ(ini.IntValue(QStringLiteral("frmExeExport"), QStringLiteral("ImageQuality"), -9), 40);
    TfrmExeExport again(exporter, m_config);
    const ExportOptions options = again.Options();
    EXPECT_EQ(options.OptimizeLevel, 3);
    EXPECT_EQ(options.ImageQuality, 40);
    // Full screen was not touched above, so this shows that an unchanged default survives the
    // round trip as well.
    EXPECT_TRUE(options.FullScreen);
    EXPECT_TRUE(options.AutoFlipWhenStart);
    EXPECT_EQ(options.AutoFlipDelay, 9);
}

TEST_F(ExeExportDialogTest, StoredLevelOutsideTheListSelectsNothing) {
    QFile f(m_config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Level 7 lies outside the four entries 0 to 3, and FullScreen=0 must win over the default of
    // true.
    f.write("[frmExeExport]\nOptimizeLevel=7\nFullScreen=0\n");
    f.close();
    TExeExporter exporter(m_album, QStringLiteral("a.fvl"));
    TfrmExeExport dialog(exporter, m_config);
    EXPECT_EQ(dialog.ScreenList()->currentIndex(), -1);
    // The -1 of the empty selection goes into the options unchanged, and PageBoxFor must still
    // return a usable size for it.
    EXPECT_EQ(PageBoxFor(dialog.Options().OptimizeLevel), QSize(467, 594));
    EXPECT_FALSE(dialog.FullScreenBox()->isChecked());
}

TEST_F(ExeExportDialogTest, ExportWritesTheChosenFileAndStaysOpen) {
    const QString tpl = m_dir.filePath(QStringLiteral("FVPlayer.tpl"));
    QFile t(tpl);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // A few bytes are enough as a template here, as the result is only checked for being an
    // executable file.
    t.write("player");
    t.close();
    TExeExporter exporter(m_album, m_dir.filePath(QStringLiteral("Holiday.fvl")));
    // This template stays in use because ChooseTemplateByRuntime is not called, so Export leaves
    // it alone.
    exporter.SetTemplateFile(tpl);
    TfrmExeExport dialog(exporter, m_config);
    QString offered;
    const QString out = m_dir.filePath(QStringLiteral("chosen"));
    dialog.AskOutputFile = [&](const QString& name) {
        offered = name;
        return out;
    };
    dialog.Export();
    // The offered name is the album's path without its extension: Holiday.fvl gives Holiday in the
    // same folder.
    EXPECT_EQ(offered, m_dir.filePath(QStringLiteral("Holiday")));
    EXPECT_TRUE(QFileInfo(out).isExecutable());
    dialog.AskOutputFile = [&](const QString&) { return QString(); }; // cancelled
    // Removes the first export's file, so that its absence after the second call proves the
    // cancelled export wrote nothing.
    QFile::remove(out);
    dialog.Export();
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(ExeExportDialogTest, PortableFirstRememberedAndTakenAtExport) {
    TExeExporter exporter(m_album, QStringLiteral("a.fvl"));
    {
        TfrmExeExport dialog(exporter, m_config);
        EXPECT_EQ(dialog.Runtime(), TExeRuntime::erPortable);
        EXPECT_FALSE(dialog.RuntimeCostLabel()->text().isEmpty());
        dialog.RuntimeList()->setCurrentIndex(1);
        EXPECT_EQ(dialog.Runtime(), TExeRuntime::erSystem);
    }
    TfrmExeExport again(exporter, m_config);
    EXPECT_EQ(again.Runtime(), TExeRuntime::erSystem) << "remembered in config.ini";
    // Without this, Export would not pass the chosen kind of program to the exporter, and
    // TemplateFile would not follow the list.
    again.ChooseTemplateByRuntime(true);
    again.AskOutputFile = [&](const QString&) { return m_dir.filePath(QStringLiteral("out")); };
    again.Export(); // fails without templates beside the tests; the template is chosen first
    EXPECT_EQ(exporter.TemplateFile(), TemplateFileFor(TExeRuntime::erSystem));
    // Switching back on the same dialog shows that the template is chosen anew at each export, not
    // just at the first.
    again.RuntimeList()->setCurrentIndex(0);
    again.Export();
    EXPECT_EQ(exporter.TemplateFile(), TemplateFileFor(TExeRuntime::erPortable));
}

} // namespace
} // namespace folivo::editor
