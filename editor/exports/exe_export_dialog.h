// TfrmExeExport: the options of an executable export (the kind of program, portable or
// system, with what the portable one costs; target screen, picture quality, full screen,
// auto-flip and its delay) and the "Export..." button that asks where to write
// the program. The settings live in config.ini, section "frmExeExport": read when the dialog
// opens, written back when it closes, whether or not anything was exported. The dialog stays
// open after an export, so several can be made in a row.
#pragma once

#include "export/exe_exporter.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace folivo::album {
class TAlbumManager;
}

namespace folivo::editor {

class TfrmExeExport : public QDialog {
    Q_OBJECT
public:
    // configFile: the config.ini to read and write.
    TfrmExeExport(exporting::TExeExporter& exporter, QString configFile, QWidget* parent = nullptr);
    ~TfrmExeExport() override;

    // The options the controls show.
    exporting::ExportOptions Options() const;
    exporting::TExeRuntime Runtime() const;
    // With true (the editor's window), Export takes the template of the chosen kind of
    // program; tests keep the template they set on the exporter.
    void ChooseTemplateByRuntime(bool choose) { m_chooseTemplate = choose; }
    // Asks for the output file (the exporter's default name pre-filled; overwriting asks
    // first) and exports; errors are shown in an error box.
    void Export();

    // Where to write; empty when cancelled. Tests replace it; the default is a save dialog.
    std::function<QString(const QString& defaultName)> AskOutputFile;

    QComboBox* RuntimeList() const { return m_cboRuntime; }
    QLabel* RuntimeCostLabel() const { return m_lblRuntimeCost; }
    QComboBox* ScreenList() const { return m_cboScreen; }
    QSlider* QualitySlider() const { return m_tbQuality; }
    QLabel* QualityLabel() const { return m_lblQuality; }
    QCheckBox* FullScreenBox() const { return m_chkFullScreen; }
    QCheckBox* AutoFlipBox() const { return m_chkAutoFlip; }
    QSpinBox* DelaySpinner() const { return m_spnDelay; }
    QPushButton* ExportButton() const { return m_btnExport; }

private:
    void SaveSettings() const;
    void ShowRuntimeCost();

    exporting::TExeExporter& m_exporter;
    QString m_configFile;
    bool m_chooseTemplate = false;
    QComboBox* m_cboRuntime;
    QLabel* m_lblRuntimeCost;
    QComboBox* m_cboScreen;
    QSlider* m_tbQuality;
    QLabel* m_lblQuality;
    QCheckBox* m_chkFullScreen;
    QCheckBox* m_chkAutoFlip;
    QSpinBox* m_spnDelay;
    QPushButton* m_btnExport;
};

// The main window's "Export Exe..." action: an exporter for the album and its file name, the
// options dialog shown modally over parent, the exporter freed afterwards.
void ExportExe(QWidget* parent, folivo::album::TAlbumManager& album, const QString& albumFileName);

} // namespace folivo::editor
