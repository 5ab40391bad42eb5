// The web export's dialog with the stand-in exporters (export/test_html_filter.cpp).
#include "album/album_manager.h"
#include "editor/exports/html_export_dialog.h"
#include "export/html_exporter.h"
#include "lang/test_shipped_language.h"
#include "resources/ini_file.h"
#include "shell/messages.h"

#include <QCheckBox>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace folivo::editor {
namespace {

using exporting::THtmlExporter;

// Gives every test its own temporary folder, a new album and the path of a config.ini that does
// not exist until something saves it. The dialog under test reads and writes that path, so a
// remembered exporter cannot leak from one test into the next.
class HtmlExportDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_album.NewAlbum();
        m_config = m_dir.filePath(QStringLiteral("config.ini"));
    }
    // Stores the name the way the dialog finds it, and has to run before the dialog is built,
    // because the selection is made from it during construction. The ASSERT inside this helper
    // returns from the helper alone; the calling test goes on after a failed save.
    void Remember(const QString& name) {
        resources::TIniFile ini(m_config);
        ini.SetValue(QStringLiteral("frmHtmlExport"), QStringLiteral("DefaultFilter"), name);
        ASSERT_TRUE(ini.Save(m_config));
    }
    // Reads the file afresh on each call. The default "unset" keeps a missing key apart from a
    // stored empty name, a difference that the check for "" after closing without a selection
    // relies on.
    QString Remembered() const {
        return resources::TIniFile(m_config).Value(QStringLiteral("frmHtmlExport"),
                                                   QStringLiteral("DefaultFilter"), "unset");
    }
    static QString SelectedName(TfrmHtmlExport& dialog) {
        const auto selected = dialog.List()->selectedItems();
        return selected.isEmpty() ? QString() : selected.first()->text(0);
    }
    QTemporaryDir m_dir;
    folivo::album::TAlbumManager m_album;
    QString m_config;
    shell::THeadlessAnswers m_answers;
};

// The folder htmlxpts is not created inside the temporary folder, so the exporter is given a path
// that does not exist. That must give an empty list, not an error.
TEST_F(HtmlExportDialogTest, WithoutPlugInFolderTheListIsEmptyAndExportStaysOff) {
    THtmlExporter exporter(m_album, m_dir.filePath(QStringLiteral("htmlxpts")));
    TfrmHtmlExport dialog(exporter, m_config);
    EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog.ExportButton()->isEnabled());
    EXPECT_EQ(dialog.Current(), nullptr);
}

TEST_F(HtmlExportDialogTest, TheRememberedExporterOrElseTheFirstIsSelectedWithItsOptions) {
    struct Case {
        QString remembered;
        QString selected;
    };
    // "Beta" matches and is selected. "Gamma" names no exporter, "" names nothing and "beta"
    // differs in letter case, so these three fall back to the first row, "Alpha".
    for (const Case& c :
         {Case{"Beta", "Beta"}, Case{"Gamma", "Alpha"}, Case{"", "Alpha"}, Case{"beta", "Alpha"}}) {
        Remember(c.remembered);
        // The exporter is declared before the dialog that uses it, so it is destroyed after it. A
        // new pair in each round makes the dialog read the name just stored.
        THtmlExporter exporter(m_album, QStringLiteral(FOLIVO_TEST_HTMLXPTS_DIR));
        TfrmHtmlExport dialog(exporter, m_config);
        ASSERT_EQ(dialog.List()->topLevelItemCount(), 2);
        EXPECT_EQ(dialog.List()->topLevelItem(1)->text(1), "Beta test exporter");
        EXPECT_EQ(SelectedName(dialog), c.selected) << c.remembered.toStdString();
        EXPECT_TRUE(dialog.ExportButton()->isEnabled());
        QWidget* form = exporter.FindByName(c.selected)->GetOptionsForm();
        // The options window belongs to the exporter but is shown inside the dialog, so its parent
        // tells whether it is the one on display.
        EXPECT_EQ(form->parentWidget(), dialog.OptionsPanel());
    }
}

TEST_F(HtmlExportDialogTest, SelectionSwapsOptionsAndClosingEmptyClearsTheName) {
    THtmlExporter exporter(m_album, QStringLiteral(FOLIVO_TEST_HTMLXPTS_DIR));
    // A QPointer turns null when its widget is deleted, which lets the last check see whether the
    // dialog took the window down with it.
    QPointer<QWidget> alphaForm = exporter.Exporter(0)->GetOptionsForm();
    {
        TfrmHtmlExport dialog(exporter, m_config);
        // Row 1 is selected before row 0 is deselected, so the selection does not pass through an
        // empty state and the swap goes from one exporter to the other.
        dialog.List()->topLevelItem(1)->setSelected(true);
        dialog.List()->topLevelItem(0)->setSelected(false);
        EXPECT_EQ(dialog.Current(), exporter.Exporter(1));
        EXPECT_EQ(alphaForm->parentWidget(), nullptr);
        EXPECT_EQ(alphaForm->property("hiddenCount").toInt(), 1);

        dialog.List()->clearSelection();
        EXPECT_FALSE(dialog.ExportButton()->isEnabled());
        EXPECT_EQ(dialog.Current(), nullptr);
        try {
            dialog.ExportSelected();
            // ADD_FAILURE records the failure without throwing, so the handler below sees just
            // what ExportSelected throws.
            ADD_FAILURE() << "exported without an exporter";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Not select an exporter yet!");
        }
        dialog.reject();
    }
    // An empty text and not "unset": the dialog did write the key, with no name in it.
    EXPECT_EQ(Remembered(), "");
    EXPECT_FALSE(alphaForm.isNull()); // the exporter's window outlives the dialog
}

TEST_F(HtmlExportDialogTest, ExportHandsTheHostToTheSelectedExporterAndStaysOpen) {
    Remember("Beta");
    THtmlExporter exporter(m_album, QStringLiteral(FOLIVO_TEST_HTMLXPTS_DIR));
    TfrmHtmlExport dialog(exporter, m_config);
    dialog.show();
    // Clicking the button instead of calling ExportSelected also covers the connection between the
    // two.
    QTest::mouseClick(dialog.ExportButton(), Qt::LeftButton);
    QWidget* form = exporter.Exporter(1)->GetOptionsForm();
    // The test exporter leaves what it got from the host as properties on its options window,
    // where the test can read it back.
    EXPECT_EQ(form->property("pageCount").toInt(), m_album.PageCount());
    EXPECT_EQ(form->property("renderedSize").toSize(), QSize(20, 30));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(m_answers.LastText(shell::TMessageKind::mkError), "");
    dialog.reject();
    EXPECT_EQ(Remembered(), "Beta");
}

TEST_F(HtmlExportDialogTest, EveryExporterLearnsLanguageAndSettingsBeforeItsOptionsWindow) {
    THtmlExporter exporter(m_album, QStringLiteral(FOLIVO_TEST_HTMLXPTS_DIR));
    const QString language = m_dir.filePath(QStringLiteral("Folivo.DEU"));
    TfrmHtmlExport dialog(exporter, m_config, nullptr, language);
    // Row 0 is selected from the start, so selecting row 1 as well brings both exporters through
    // the dialog before the loop looks at them.
    dialog.List()->topLevelItem(1)->setSelected(true);
    for (int i = 0; i < 2; ++i) {
        QWidget* form = exporter.Exporter(i)->GetOptionsForm();
        EXPECT_EQ(form->property("languageFile").toString(), language);
        // Not config.ini itself, which the exporter's own settings writer would reorder.
        EXPECT_EQ(form->property("settingsFile").toString(),
                  m_dir.filePath(QStringLiteral("htmlexport.ini")));
        // Both exporters are given the same settings file, so the section name is what keeps their
        // values apart.
        EXPECT_EQ(form->property("settingsSection").toString(),
                  QStringLiteral("Exporter ") + exporting::FilterName(*exporter.Exporter(i)));
        EXPECT_FALSE(form->property("environmentLate").toBool());
    }
}

// The shipped flip-book in the editor's German: its options speak German as well.
TEST_F(HtmlExportDialogTest, TheFlipBooksOptionsFollowTheEditorsLanguage) {
    // The language has to be loaded before the exporter and the dialog are built, and the object
    // stays alive until the test ends.
    lang::testing::ShippedLanguage german(QStringLiteral(FOLIVO_LANG_DIR "/Folivo.DEU"));
    ASSERT_TRUE(german.Loaded());
    THtmlExporter exporter(m_album, QStringLiteral(FOLIVO_HTMLXPTS_DIR));
    Remember("Flip-book web page");
    TfrmHtmlExport dialog(exporter, m_config);
    ASSERT_NE(dialog.Current(), nullptr);
    QWidget* form = dialog.Current()->GetOptionsForm();
    // Found by object name, since the caption is the very thing that changes with the language.
    auto* protect = form->findChild<QCheckBox*>(QStringLiteral("chkProtect"));
    ASSERT_NE(protect, nullptr);
    EXPECT_EQ(protect->text(), "Mit einem Passwort schützen");
    // The name in the list stays English because it is also the key stored as DefaultFilter; a
    // translated name would no longer match after a change of language.
    EXPECT_EQ(dialog.List()->topLevelItem(0)->text(0), "Flip-book web page");
}

} // namespace
} // namespace folivo::editor
