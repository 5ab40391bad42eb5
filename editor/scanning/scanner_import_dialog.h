// The scanner import dialog ("Import image from Scanner..."): the user picks a folder, acquires
// pages from a scanner any number of times (each page is saved at once in the folder as a
// bitmap file and listed), previews them, and ends with "Import" (the album gets the listed
// files) or "Close" (the files stay on disk, the album is untouched).
//
// "Acquire...": a missing folder is created on request; the scanner system is started (once
// per dialog) and its devices listed in the source dialog; the chosen device's options
// dialog offers mode, resolution and source; the batch then runs on a worker thread while
// the progress window shows the page being scanned and its "Cancel" ends the page in progress
// at once. Each
// page is handed to this thread and saved as <folder>/<yyyy-MM-dd>_<source index>.bmp, or,
// when that name is taken, with "-2", "-3", ... before the extension: no file is ever
// overwritten. A page that cannot be saved shows the error and asks whether to go on. A jam,
// a device that fails, a cancel, a scanner that sends nothing for the stall time or a
// scanner helper that crashes ends the batch with a message; the pages saved stay.
//
// User-interface thread (the scan itself runs on a worker it joins before returning).
#pragma once

#include "editor/scanning/scan_source.h"
#include "shell/dialog_form.h"

#include <QDate>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace folivo::editor {

class TImagePreviewPanel;

// The source selection: the devices by caption, OK and Cancel.
class TfrmSelectScanner : public shell::TDialogForm {
    Q_OBJECT
public:
    TfrmSelectScanner(QWidget* parent, const QList<TScannerInfo>& devices);
    // The selected row, -1 for none.
    int Selected() const;
    QListWidget* SourceList() const { return m_lstSources; }

private:
    QListWidget* m_lstSources;
};

// The scan options: mode, resolution and source, each from the device's own values; an
// option the device lacks or cannot change is shown disabled.
class TfrmScanOptions : public shell::TDialogForm {
    Q_OBJECT
public:
    TfrmScanOptions(QWidget* parent, const TScanChoices& choices);
    // choices with the user's selections.
    TScanChoices Chosen() const;
    QComboBox* ModeBox() const { return m_cboMode; }
    QComboBox* ResolutionBox() const { return m_cboResolution; }
    QComboBox* SourceBox() const { return m_cboSource; }

private:
    TScanChoices m_choices;
    QComboBox* m_cboMode;
    QComboBox* m_cboResolution;
    QComboBox* m_cboSource;
};

class TfrmScannerImport : public shell::TDialogForm {
    Q_OBJECT
public:
    // source is the scanner system (owned); none: the scanner helper of the program folder
    // (TScanHelperSource). Nothing is started before the first "Acquire...".
    explicit TfrmScannerImport(QWidget* parent, std::unique_ptr<IScanSource> source = nullptr);
    ~TfrmScannerImport() override;

    // "Acquire..." as described above; errors of the scanner system are shown, not raised.
    void Acquire();
    // The list's file names, in list order (what "Import" hands over).
    QStringList Files() const;

    QLineEdit* FolderEdit() const { return m_edtFolder; }
    QTreeWidget* FileList() const { return m_lvFiles; }
    TImagePreviewPanel* Preview() const { return m_preview; }
    QPushButton* AcquireButton() const { return m_btnAcquire; }
    QPushButton* ImportButton() const { return m_btnImport; }
    QPushButton* CloseButton() const { return m_btnClose; }

    // The questions on the way; the dialogs above unless replaced. AskSource returns the
    // chosen device's index, -1 when cancelled; AskOptions edits the choices, false when
    // cancelled.
    std::function<int(const QList<TScannerInfo>& devices)> AskSource;
    std::function<bool(TScanChoices& choices)> AskOptions;
    // Called with the open device before each batch (tests set the test scanner's options).
    std::function<void(IScanDevice& device)> BeforeScan;
    // The date the file names carry; the album model's today (album::Today) unless replaced.
    std::function<QDate()> Today;

private:
    bool EnsureFolder();
    // Runs work on a worker behind the progress window saying "Looking for scanners ...".
    void Searching(const std::function<void()>& work);
    QList<TScannerInfo> FindDevices();
    void ScanBatch(IScanDevice& device, int sourceIndex);
    // Saves one page; false when the user wants no more pages.
    bool SavePage(const QImage& page, int sourceIndex);
    void ReportEnd(const TScanOutcome& outcome);
    void BrowseFolder();
    void ShowSelectedPreview();
    void TranslateColumn();

    std::unique_ptr<IScanSource> m_source;
    bool m_started = false;
    QLineEdit* m_edtFolder;
    QPushButton* m_btnAcquire;
    QTreeWidget* m_lvFiles;
    TImagePreviewPanel* m_preview;
    QPushButton* m_btnImport;
    QPushButton* m_btnClose;
    QTreeWidgetItem* m_selected = nullptr;
};

// The name a page from source sourceIndex scanned on date gets in folder at the attempt-th
// try (from 1): "<yyyy-MM-dd>_<index>.bmp", then "<yyyy-MM-dd>_<index>-<attempt>.bmp".
QString ScanFileName(const QString& folder, const QDate& date, int sourceIndex, int attempt);

// Shows the dialog modally; on "Import" fills files with the listed names and returns true.
bool ShowScannerImport(QWidget* owner, QStringList& files,
                       std::unique_ptr<IScanSource> source = nullptr);

} // namespace folivo::editor
