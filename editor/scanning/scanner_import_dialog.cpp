/*
 * Scans pages from a chosen scanner into BMP files in a folder and hands their paths to the caller
 * when the user accepts. Acquire drives one round: it checks the folder, starts the scanner
 * system, searches for devices, asks for a device and its options, and then runs the batch.
 * Searching and scanning go through shell::RunWithProgress off the user-interface thread. Each
 * scanned page comes back to the user-interface thread through TPageHandOver, where SavePage
 * writes it and adds it to the list while the scan waits. The answer of SavePage decides whether
 * the batch goes on, and ReportEnd tells the user how it ended. The list itself is the record of
 * the result: its item texts are the paths the preview reads.
 */
#include "editor/scanning/scanner_import_dialog.h"

#include "album/album_properties.h"
#include "editor/file_lists.h"
#include "editor/properties/image_preview_panel.h"
#include "editor/scanning/scan_helper_source.h"
#include "lang/xlm_controller.h"
#include "lang/xlm_forms.h"
#include "shell/messages.h"
#include "shell/progress_window.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <atomic>

namespace folivo::editor {

namespace {

// Auto-default is off because a QPushButton in a dialog otherwise becomes the default button when
// it gets the focus, and Enter would then no longer press the button marked with setDefault.
QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

QComboBox* Combo(const char* name, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setMinimumWidth(200);
    return combo;
}

// Fills a combo with the device's values and selects the current one; a combo with nothing
// to choose shows the current value disabled.
void FillCombo(QComboBox* combo, const QStringList& texts, const QVariantList& values,
               const QVariant& current) {
    // Texts and values are paired by position, so values must hold at least as many entries as
    // texts.
    for (int i = 0; i < texts.size(); ++i)
        combo->addItem(texts[i], values[i]);
    // A device that offers no list can still report a current value. It becomes the single entry,
    // and since texts is empty the combo ends up disabled below.
    if (combo->count() == 0 && current.isValid() && !current.toString().isEmpty())
        combo->addItem(current.toString(), current);
    // A current value missing from the list falls back to the first entry. On a combo left empty,
    // index 0 selects nothing.
    const int at = combo->findData(current);
    combo->setCurrentIndex(at >= 0 ? at : 0);
    // The enabled state is more than looks: TfrmScanOptions::Chosen reads it to decide whether the
    // combo's value counts. One text or none leaves no choice, two or more do.
    combo->setEnabled(texts.size() > 1);
}

// Hands every page of a batch to the user-interface thread and waits for it to be saved;
// keeps the page in progress for the progress window.
class TPageHandOver : public IScanSink {
public:
    // The receiver must live on the user-interface thread, because save runs on the receiver's
    // thread.
    TPageHandOver(QObject* receiver, std::function<bool(const QImage&)> save)
        : m_receiver(receiver), m_save(std::move(save)) {}

    // Called on the thread that runs Scan. The blocking connection holds that thread until save
    // has returned, which is why the lambda may refer to image and to the local variable. Calling
    // this from the receiver's own thread would deadlock.
    bool Page(const QImage& image) override {
        // Starts as false so that a call that is never delivered ends the batch instead of
        // scanning on without saving.
        bool more = false;
        QMetaObject::invokeMethod(
            m_receiver, [this, &image, &more] { more = m_save(image); },
            Qt::BlockingQueuedConnection);
        return more;
    }
    void Progress(int page, int percent) override {
        CurrentPage = page;
        Percent = percent;
    }

    // Written by the scanning thread and read by the progress callback in ScanBatch, hence atomic.
    // The two are stored separately, so a reader may briefly see the new page with the old
    // percentage. The start values make the window say page 1 at 0 percent until the first report.
    std::atomic<int> CurrentPage{1};
    std::atomic<int> Percent{0};

private:
    QObject* m_receiver;
    std::function<bool(const QImage&)> m_save;
};

} // namespace

// ---- source selection ----------------------------------------------------------------------

TfrmSelectScanner::TfrmSelectScanner(QWidget* parent, const QList<TScannerInfo>& devices)
    : TDialogForm(parent) {
    setObjectName(QStringLiteral("frmSelectScanner"));
    setWindowTitle(QStringLiteral("Select Source"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Sources:"), this);
    label->setObjectName(QStringLiteral("lblSources"));
    m_lstSources = new QListWidget(this);
    m_lstSources->setObjectName(QStringLiteral("lstSources"));
    m_lstSources->setMinimumSize(320, 160);
    label->setBuddy(m_lstSources);
    layout->addWidget(label);
    layout->addWidget(m_lstSources);
    AddButtonRow(layout);
    FinishForm();
    // The devices' own names are no texts to translate: they come after the controller.
    for (const TScannerInfo& device : devices)
        m_lstSources->addItem(device.Caption());
    // Row -1 means no selection, which keeps OK disabled when the list is empty.
    m_lstSources->setCurrentRow(devices.isEmpty() ? -1 : 0);
    connect(m_lstSources, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    const auto enableOk = [this] { OkButton()->setEnabled(Selected() >= 0); };
    connect(m_lstSources, &QListWidget::currentRowChanged, this, enableOk);
    // Called once by hand: the first row was selected before the signal was connected, so the
    // button would otherwise not reflect the initial selection.
    enableOk();
}

// The rows are added in the order of the device list, so the row is also the index into that list.
// It is -1 when nothing is selected.
int TfrmSelectScanner::Selected() const {
    return m_lstSources->currentRow();
}

// ---- scan options --------------------------------------------------------------------------

TfrmScanOptions::TfrmScanOptions(QWidget* parent, const TScanChoices& choices)
    : TDialogForm(parent), m_choices(choices) {
    setObjectName(QStringLiteral("frmScanOptions"));
    setWindowTitle(QStringLiteral("Scan Options"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const std::pair<const char*, const char*> labels[] = {
        {"Mode:", "lblMode"}, {"Resolution:", "lblResolution"}, {"Source:", "lblSource"}};
    m_cboMode = Combo("cboMode", this);
    m_cboResolution = Combo("cboResolution", this);
    m_cboSource = Combo("cboSource", this);
    QComboBox* combos[] = {m_cboMode, m_cboResolution, m_cboSource};
    // Labels and combos are matched by position: row 0 is the mode, row 1 the resolution, row 2
    // the source. A new option needs an entry in both arrays and a higher row count.
    for (int row = 0; row < 3; ++row) {
        auto* label = new QLabel(QString::fromLatin1(labels[row].first), this);
        label->setObjectName(QString::fromLatin1(labels[row].second));
        label->setBuddy(combos[row]);
        grid->addWidget(label, row, 0);
        grid->addWidget(combos[row], row, 1);
    }
    layout->addLayout(grid);
    AddButtonRow(layout);
    FinishForm();
    // The device's values come after the controller: they are the device's words.
    QVariantList modes(choices.Modes.begin(), choices.Modes.end());
    FillCombo(m_cboMode, choices.Modes, modes, choices.Mode);
    QStringList dpiTexts;
    QVariantList dpis;
    // The text carries the unit while the data stays a plain integer: 300 is shown as "300 dpi",
    // and Chosen reads 300 back with toInt.
    for (int dpi : choices.Resolutions) {
        dpiTexts << QStringLiteral("%1 dpi").arg(dpi);
        dpis << dpi;
    }
    // A resolution of 0 or less is passed as an invalid value, so that FillCombo does not show a
    // "0" entry for a device that reports no resolution.
    FillCombo(m_cboResolution, dpiTexts, dpis,
              choices.Resolution > 0 ? QVariant(choices.Resolution) : QVariant());
    // Without a list of resolutions FillCombo showed the bare number, such as "300"; it becomes
    // "300 dpi" here. The test for an empty list leaves out a list of exactly one resolution,
    // whose text already has the unit.
    if (m_cboResolution->count() == 1 && choices.Resolutions.isEmpty())
        m_cboResolution->setItemText(0, QStringLiteral("%1 dpi").arg(choices.Resolution));
    QVariantList sources(choices.Sources.begin(), choices.Sources.end());
    FillCombo(m_cboSource, choices.Sources, sources, choices.Source);
}

// Starts from the choices the dialog was given, so a value behind a disabled combo comes back as
// the device reported it, and the lists of possible values are carried along unchanged.
TScanChoices TfrmScanOptions::Chosen() const {
    TScanChoices chosen = m_choices;
    // Only what the user could change is set again.
    if (m_cboMode->isEnabled())
        chosen.Mode = m_cboMode->currentData().toString();
    if (m_cboResolution->isEnabled())
        chosen.Resolution = m_cboResolution->currentData().toInt();
    if (m_cboSource->isEnabled())
        chosen.Source = m_cboSource->currentData().toString();
    return chosen;
}

// ---- import dialog -------------------------------------------------------------------------

TfrmScannerImport::TfrmScannerImport(QWidget* parent, std::unique_ptr<IScanSource> source)
    : TDialogForm(parent),
      m_source(source ? std::move(source) : std::make_unique<TScanHelperSource>()) {
    // A null source has been replaced by TScanHelperSource at this point, so the other methods use
    // m_source without testing it.
    setObjectName(QStringLiteral("frmScannerImport"));
    setWindowTitle(QStringLiteral("Import image from Scanner..."));
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    outer->addLayout(body);

    auto* left = new QVBoxLayout;
    auto* group = new QGroupBox(QStringLiteral("Configuraction:"), this);
    group->setObjectName(QStringLiteral("grpConfig"));
    auto* groupLayout = new QVBoxLayout(group);
    auto* label = new QLabel(QStringLiteral("Folder to store images:"), group);
    label->setObjectName(QStringLiteral("lblFolder"));
    auto* folderRow = new QHBoxLayout;
    m_edtFolder = new QLineEdit(group);
    m_edtFolder->setObjectName(QStringLiteral("edtFolder"));
    m_edtFolder->setMinimumWidth(260);
    label->setBuddy(m_edtFolder);
    auto* browse = Button(QStringLiteral("..."), "btnBrowse", group);
    browse->setFixedWidth(32);
    folderRow->addWidget(m_edtFolder, 1);
    folderRow->addWidget(browse);
    groupLayout->addWidget(label);
    groupLayout->addLayout(folderRow);
    m_btnAcquire = Button(QStringLiteral("Acquire..."), "btnAcquire", group);
    groupLayout->addWidget(m_btnAcquire, 0, Qt::AlignLeft);
    left->addWidget(group);

    m_lvFiles = new QTreeWidget(this);
    m_lvFiles->setObjectName(QStringLiteral("lvFiles"));
    m_lvFiles->setColumnCount(1);
    m_lvFiles->setRootIsDecorated(false);
    m_lvFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lvFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lvFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lvFiles->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_lvFiles->header()->setStretchLastSection(true);
    // The names differ at their ends (date, scanner, counter): long folders give way first.
    m_lvFiles->setTextElideMode(Qt::ElideMiddle);
    m_lvFiles->setIconSize(QSize(16, 16));
    m_lvFiles->setMinimumHeight(220);
    left->addWidget(m_lvFiles, 1);
    body->addLayout(left, 3);

    auto* previewFrame = new QFrame(this);
    previewFrame->setObjectName(QStringLiteral("pnlPreview"));
    previewFrame->setFrameShape(QFrame::Panel);
    previewFrame->setFrameShadow(QFrame::Sunken);
    auto* previewLayout = new QVBoxLayout(previewFrame);
    previewLayout->setContentsMargins(2, 2, 2, 2);
    m_preview = new TImagePreviewPanel(previewFrame);
    m_preview->setObjectName(QStringLiteral("pnlImage"));
    previewLayout->addWidget(m_preview);
    previewFrame->setFixedSize(240, 320);
    body->addWidget(previewFrame);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnImport = Button(QStringLiteral("Import"), "btnImport", this);
    m_btnImport->setDefault(true);
    m_btnClose = Button(QStringLiteral("Close"), "btnClose", this);
    for (QPushButton* b : {m_btnImport, m_btnClose}) {
        b->setMinimumWidth(80);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);

    connect(browse, &QPushButton::clicked, this, &TfrmScannerImport::BrowseFolder);
    connect(m_btnAcquire, &QPushButton::clicked, this, &TfrmScannerImport::Acquire);
    connect(m_btnImport, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Keeps the selected item rather than its path; the tree owns the item. With single selection
    // the front item is the only one, and an empty selection sets null, which clears the preview.
    connect(m_lvFiles, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> selected = m_lvFiles->selectedItems();
        m_selected = selected.isEmpty() ? nullptr : selected.front();
        ShowSelectedPreview();
    });
    // Clicking the row that is already selected changes no selection, so this second connection is
    // what loads its file again.
    connect(m_lvFiles, &QTreeWidget::itemClicked, this, &TfrmScannerImport::ShowSelectedPreview);

    // The questions are function members so that they can be replaced, and Acquire calls them
    // instead of the dialogs. -1 stands for a declined choice.
    AskSource = [this](const QList<TScannerInfo>& devices) {
        TfrmSelectScanner dialog(this, devices);
        return dialog.exec() == QDialog::Accepted ? dialog.Selected() : -1;
    };
    // The choices are overwritten only when the dialog is accepted; false makes Acquire give up
    // before it applies anything to the device.
    AskOptions = [this](TScanChoices& choices) {
        TfrmScanOptions dialog(this, choices);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        choices = dialog.Chosen();
        return true;
    };
    Today = [] { return album::Today(); }; // the album model's clock

    FinishForm();
    // The column title is no component text: a message of the window.
    KeepTranslated([this] { TranslateColumn(); });
}

// The device goes before the source that opened it; the source ends the scanner system.
TfrmScannerImport::~TfrmScannerImport() = default;

void TfrmScannerImport::TranslateColumn() {
    m_lvFiles->setHeaderLabels(
        {Message(XLM_MSG("TfrmScannerImport", "ColumnFileName", "FileName"))});
}

QStringList TfrmScannerImport::Files() const {
    return ListedFiles(*m_lvFiles);
}

// The file dialog opens at the typed folder only if that exists; otherwise it gets an empty start
// path. Cancelling returns an empty string and leaves the edit as it was.
void TfrmScannerImport::BrowseFolder() {
    const QString current = m_edtFolder->text().trimmed();
    const QString start = !current.isEmpty() && QFileInfo(current).isDir() ? current : QString();
    const QString folder =
        QFileDialog::getExistingDirectory(this, shell::ApplicationTitle(), start);
    if (!folder.isEmpty())
        m_edtFolder->setText(QDir::toNativeSeparators(folder));
}

// A file gone meanwhile (or none selected) clears the preview.
void TfrmScannerImport::ShowSelectedPreview() {
    m_preview->SetImageFile(m_selected != nullptr ? m_selected->text(0) : QString());
}

// True only when the folder exists on return. A path that names an ordinary file also gets the
// question, and then the error, since mkpath cannot create a folder there. Missing parent folders
// are created too.
bool TfrmScannerImport::EnsureFolder() {
    const QString folder = m_edtFolder->text().trimmed();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return true;
    if (!shell::AskYesNo(Message(XLM_MSG("TfrmScannerImport", "FolderNotExists",
                                         "Folder not exists, do you want to create it?")),
                         this))
        return false;
    // An empty edit names no folder: there is nothing to create.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        shell::ShowError(
            Message(XLM_MSG("TfrmScannerImport", "FailCreateDir", "Failed to create directory!")),
            this);
        return false;
    }
    return true;
}

void TfrmScannerImport::Searching(const std::function<void()>& work) {
    // Starting the scanner system and its backends' search may take seconds (the network, a
    // backend that hangs until the stall time): off this thread, with the window alive.
    const QString text =
        Message(XLM_MSG("TfrmScannerImport", "SearchingScanners", "Looking for scanners ..."));
    // The search has no measurable progress, so the percentage stays at 0. The empty last argument
    // leaves the search without a cancel action; ScanBatch passes the device's Cancel in that
    // place.
    shell::RunWithProgress(this, work,
                           [text](int& percent) {
                               percent = 0;
                               return text;
                           },
                           {});
}

// The list is filled by reference from the worker, so this relies on RunWithProgress returning
// only after the work has ended.
QList<TScannerInfo> TfrmScannerImport::FindDevices() {
    QList<TScannerInfo> devices;
    Searching([this, &devices] { devices = m_source->Devices(); });
    return devices;
}

void TfrmScannerImport::Acquire() {
    if (!EnsureFolder())
        return;
    // A successful start is remembered for the life of the dialog, while a failed one is tried
    // again at the next click. Start reports failure by its result, so this step stands outside
    // RunShowingErrors.
    if (!m_started)
        Searching([this] { m_started = m_source->Start(); });
    if (!m_started) {
        shell::ShowWarning(Message(XLM_MSG("TfrmScannerImport", "TwainNotInstalled",
                                           "Scanner support (SANE) is not installed!")),
                           this);
        return;
    }
    // Open and Apply raise ScannerException with a text meant for the user, so the steps from the
    // search to the scan run inside this wrapper.
    shell::RunShowingErrors(
        [this] {
            // The devices are searched anew for each round, so an index is only meaningful for
            // this list and not for an earlier one.
            const QList<TScannerInfo> devices = FindDevices();
            if (devices.isEmpty()) {
                shell::ShowWarning(
                    Message(XLM_MSG("TfrmScannerImport", "NoScanner", "No scanner was found!")),
                    this);
                return;
            }
            const int index = AskSource ? AskSource(devices) : -1;
            // Covers the declined choice (-1) and also an index out of range from a replaced
            // AskSource, before the list is indexed with it.
            if (index < 0 || index >= devices.size())
                return;
            // The device lives only for this round: it is released when the lambda returns, on the
            // early returns as well, and so before m_source.
            std::unique_ptr<IScanDevice> device = m_source->Open(devices[index].Name);
            TScanChoices choices = device->Choices();
            if (!AskOptions || !AskOptions(choices))
                return;
            device->Apply(choices);
            // Runs after Apply, so that options set here are not overwritten by the dialog's
            // choices, and before the first page is scanned.
            if (BeforeScan)
                BeforeScan(*device);
            ScanBatch(*device, index);
        },
        this);
}

// The worker uses handOver and outcome by reference, and both live on this stack frame until
// RunWithProgress is back. The user-interface thread must keep processing events meanwhile, or the
// blocking call in TPageHandOver::Page would never be answered.
void TfrmScannerImport::ScanBatch(IScanDevice& device, int sourceIndex) {
    TPageHandOver handOver(
        this, [this, sourceIndex](const QImage& page) { return SavePage(page, sourceIndex); });
    TScanOutcome outcome;
    shell::RunWithProgress(
        this, [&] { outcome = device.Scan(handOver); },
        [this, &handOver](int& percent) {
            // A device that does not know the page length reports -1, which is shown as 0; 40
            // stays 40.
            percent = std::max(handOver.Percent.load(), 0);
            return FormatMessage(
                XLM_MSG("TfrmScannerImport", "ScanningPage", "Scanning page %d ..."),
                {handOver.CurrentPage.load()});
        },
        [&device] { device.Cancel(); });
    // Reported only after RunWithProgress has returned, so the message boxes can have this dialog
    // as their parent.
    ReportEnd(outcome);
}

// The source index counts from 0 and the first attempt has no suffix: for source 0 the date is
// followed by _0.bmp at attempt 1, by _0-2.bmp at attempt 2 and by _0-3.bmp at attempt 3.
QString ScanFileName(const QString& folder, const QDate& date, int sourceIndex, int attempt) {
    QString name = date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('_') +
                   QString::number(sourceIndex);
    if (attempt > 1)
        name += QLatin1Char('-') + QString::number(attempt);
    return QDir(folder).filePath(name + QStringLiteral(".bmp"));
}

namespace {

// Writes page under the first free name; the error text when that failed.
QString WritePage(const QString& folder, const QDate& date, int sourceIndex, const QImage& page,
                  QString& name) {
    // Creating the file only when no file of that name exists never overwrites one, even
    // one that another program makes meanwhile.
    for (int attempt = 1; attempt <= 100000; ++attempt) {
        // Counting starts at 1 for each page, so gaps are filled: with _0.bmp and _0-3.bmp
        // present, the next page becomes _0-2.bmp. The name is set before the file is opened
        // because SavePage also shows it when writing fails.
        name = ScanFileName(folder, date, sourceIndex, attempt);
        QFile file(name);
        // Opening fails both for a taken name and for a real problem such as a folder without
        // write permission. Only an existing file leads to the next attempt; anything else would
        // fail again for each further name, so it ends the loop with its error.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(name))
                continue;
            return file.errorString();
        }
        QImageWriter writer(&file, "bmp");
        // The file is buffered, so writing may seem to succeed while data is still in memory. The
        // flush brings a full disk to light here, while the error can still be reported.
        if (writer.write(page) && file.flush())
            return {};
        const QString error =
            writer.error() == QImageWriter::DeviceError ? file.errorString() : writer.errorString();
        // Closes and deletes the partly written file, so no damaged image stays in the folder and
        // the name is free again.
        file.remove();
        return error;
    }
    return QFile(name).errorString();
}

} // namespace

// Runs on the user-interface thread while the scanning thread waits in TPageHandOver::Page, which
// passes the result on: false stops the batch. The folder is read again for each page.
bool TfrmScannerImport::SavePage(const QImage& page, int sourceIndex) {
    QString name;
    const QString error =
        WritePage(m_edtFolder->text().trimmed(), Today(), sourceIndex, page, name);
    if (error.isEmpty()) {
        // The tree owns the item. Its text is the full path and not just a caption, since
        // ShowSelectedPreview loads the file from it; changing the text would break the preview.
        auto* item = new QTreeWidgetItem(m_lvFiles, {QDir::toNativeSeparators(name)});
        item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
        item->setToolTip(0, item->text(0));
        m_lvFiles->scrollToItem(item);
        return true;
    }
    // The boxes go over the progress window: every other window is disabled while it shows.
    QWidget* over = shell::ProgressForm();
    if (over == nullptr)
        over = this;
    shell::ShowError(FormatMessage(XLM_MSG("TfrmScannerImport", "CanNotSaveImage",
                                           "Can not save the image [%s]: %s"),
                                   {QDir::toNativeSeparators(name), error}),
                     over);
    // Yes skips only this page, which is not kept, and the batch goes on with the next one. No
    // returns false and ends the batch with seStopped.
    return shell::AskYesNo(Message(XLM_MSG("TfrmScannerImport", "ContinueAcquire",
                                           "Do you want to continue acquire?")),
                           over);
}

// Pages saved before the end stay in the list whatever the outcome, because SavePage adds each one
// as soon as it is written.
void TfrmScannerImport::ReportEnd(const TScanOutcome& outcome) {
    switch (outcome.End) {
    case TScanEnd::seDone:
    // A stopped batch needs no message: the user has just answered No in SavePage.
    case TScanEnd::seStopped:
        return;
    case TScanEnd::seNoDocuments:
        shell::ShowWarning(Message(XLM_MSG("TfrmScannerImport", "FeederEmpty",
                                           "There is no paper in the document feeder!")),
                           this);
        return;
    case TScanEnd::seJammed:
        shell::ShowError(
            Message(XLM_MSG("TfrmScannerImport", "FeederJammed", "The document feeder is jammed!")),
            this);
        return;
    case TScanEnd::seCancelled:
        shell::ShowInformation(
            Message(XLM_MSG("TfrmScannerImport", "ScanCancelled", "Scanning was cancelled.")),
            this);
        return;
    case TScanEnd::seFailed:
        shell::ShowError(FormatMessage(XLM_MSG("TfrmScannerImport", "ScanFailed",
                                               "The scanner stopped with an error: %s"),
                                       {outcome.Detail}),
                         this);
        return;
    case TScanEnd::seStalled:
    case TScanEnd::seLost:
        shell::ShowError(outcome.Detail, this); // the scanner source's own message
        return;
    }
}

// The list of files is replaced only when the dialog is accepted; otherwise the caller's list is
// untouched. Accepting without having scanned anything returns true with no new paths. A null
// source selects the scanner helper.
bool ShowScannerImport(QWidget* owner, QStringList& files, std::unique_ptr<IScanSource> source) {
    TfrmScannerImport dialog(owner, std::move(source));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    files = dialog.Files();
    return true;
}

// The registered factories supply nothing but a parent, so the three constructors must cope with a
// null source, an empty device list and empty choices.
XLM_REGISTER_FORM(lang::kXlmEditor, [](QWidget* parent) { return new TfrmScannerImport(parent); })
XLM_REGISTER_FORM(lang::kXlmEditor,
                  [](QWidget* parent) { return new TfrmSelectScanner(parent, {}); })
XLM_REGISTER_FORM(lang::kXlmEditor,
                  [](QWidget* parent) { return new TfrmScanOptions(parent, TScanChoices()); })

} // namespace folivo::editor
