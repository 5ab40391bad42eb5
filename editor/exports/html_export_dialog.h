// TfrmHtmlExport: the web export's dialog. It lists the exporters of the plug-ins that
// THtmlExporter loaded (name and description), embeds the selected exporter's own options
// window in its options panel, and on "Export..." hands that exporter the host. The exporter
// selected when the dialog closes is remembered by name in config.ini, section
// "frmHtmlExport", key "DefaultFilter" (empty when none is selected), and selected again the
// next time; an unknown name selects the first exporter.
//
// Every exporter is told, before its options window is asked for, the editor's language file
// and where it may remember its options: a section "Exporter <its name>" of "htmlexport.ini"
// beside config.ini. Not config.ini itself: an exporter writes with whatever it likes
// (QSettings), which would sort the editor's ordered lists there and drop its comments.
//
// The dialog stays open after an export; errors of an export are shown in an error box. Its
// own buttons end it with "Cancel"; only an exporter can end it with "OK" (through its options
// window's dialog). The options windows belong to their exporters: the dialog hands the
// current one back (hidden, without parent) before it goes.
#pragma once

#include <QDialog>
#include <optional>

class QFrame;
class QPushButton;
class QTreeWidget;

namespace folivo::album {
class TAlbumManager;
}

namespace folivo::exporting {
class THtmlExporter;
class THtmlExportFilter;
} // namespace folivo::exporting

namespace folivo::editor {

class TfrmHtmlExport : public QDialog {
    Q_OBJECT
public:
    // configFile: the config.ini to read and write. languageFile: the language the exporters
    // are told (a full path, empty for English); by default the one the editor has loaded.
    TfrmHtmlExport(exporting::THtmlExporter& exporter, QString configFile,
                   QWidget* parent = nullptr, std::optional<QString> languageFile = {});
    ~TfrmHtmlExport() override;

    // Calls the current exporter's Export with the host; raises "Not select an exporter
    // yet!" ("NotSelectFlt") without one.
    void ExportSelected();
    // Writes "DefaultFilter" (done when the dialog closes).
    void SaveSettings() const;

    exporting::THtmlExportFilter* Current() const { return m_current; }
    QTreeWidget* List() const { return m_lvFilters; }
    QFrame* OptionsPanel() const { return m_pnlOptions; }
    QPushButton* ExportButton() const { return m_btnExport; }

protected:
    void done(int result) override;

private:
    void SelectionChanged();
    void ReleaseOptionsForm();

    exporting::THtmlExporter& m_exporter;
    QString m_configFile;
    exporting::THtmlExportFilter* m_current = nullptr;
    QWidget* m_optionsForm = nullptr; // the current exporter's, never owned
    QTreeWidget* m_lvFilters;
    QFrame* m_pnlOptions;
    QPushButton* m_btnExport;
    bool m_saved = false;
};

// The main window's "Export Html...": the plug-ins of the program folder loaded for the album,
// the dialog shown modally over parent, everything freed afterwards. True when an exporter
// ended the dialog with "OK".
bool ExportHtml(QWidget* parent, folivo::album::TAlbumManager& album);

// The full path of the language file the editor has loaded (the language system's filter), or
// empty for English.
QString LoadedLanguageFile();
// The exporters' settings file that goes with a config.ini: "htmlexport.ini" beside it.
QString ExporterSettingsFile(const QString& configFile);

} // namespace folivo::editor
