/*
 * Shows the options of an executable export and runs the export from them. The constructor builds
 * the controls and fills them from the settings file; the destructor writes them back, so settings
 * are saved when the dialog object dies. Export reads the controls into ExportOptions, asks
 * AskOutputFile for a path, and drives the exporter with a progress window attached for that one
 * run. The exporter is held by reference and must outlive the dialog, which ExportExe ensures by
 * declaring it first.
 */
#include "editor/exports/exe_export_dialog.h"

#include "album/album_manager.h"
#include "album/path_macro.h"
#include "editor/config_file.h"
#include "lang/xlm_controller.h"
#include "lang/xlm_forms.h"
#include "resources/ini_file.h"
#include "shell/messages.h"
#include "shell/progress_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace folivo::editor {

namespace {

// The constructor reads and SaveSettings writes under this one name; changing it makes the dialog
// start from defaults again.
const QString kSection = QStringLiteral("frmExeExport");

// Accepts the words true and false in any case as well as numbers, where any non-zero number
// counts as true. Blank or unreadable text gives def: "TRUE" and "2" are true, "0" is false,
// "maybe" is def.
bool IniBool(const resources::TIniFile& ini, const QString& key, bool def) {
    const QString v = ini.Value(kSection, key).trimmed();
    if (v.isEmpty()) {
        return def;
    }
    if (v.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (v.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n != 0 : def;
}

// A named caption, so the language controller can translate it.
QLabel* RowLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// The order matters here: controls first, then their signals, then the stored values, then
// translation, and the cost text last.
TfrmExeExport::TfrmExeExport(exporting::TExeExporter& exporter, QString configFile, QWidget* parent)
    : QDialog(parent), m_exporter(exporter), m_configFile(std::move(configFile)) {
    setObjectName(QStringLiteral("frmExeExport"));
    setWindowTitle(QStringLiteral("Export Exe..."));
    auto* form = new QFormLayout;
    m_cboRuntime = new QComboBox(this);
    m_cboRuntime->setObjectName(QStringLiteral("cboRuntime"));
    m_cboRuntime->addItems({QStringLiteral("Portable: opens on any Linux desktop"),
                            QStringLiteral("System: for computers with Folivo installed")});
    form->addRow(RowLabel(QStringLiteral("Program:"), "lblRuntime", this), m_cboRuntime);
    m_lblRuntimeCost = new QLabel(this);
    m_lblRuntimeCost->setObjectName(QStringLiteral("lblRuntimeCost"));
    m_lblRuntimeCost->setWordWrap(true);
    form->addRow(m_lblRuntimeCost);
    // Connected after addItems has already selected entry 0, so filling the list does not call
    // ShowRuntimeCost while the dialog is half built.
    connect(m_cboRuntime, &QComboBox::currentIndexChanged, this, [this] { ShowRuntimeCost(); });
    m_cboScreen = new QComboBox(this);
    m_cboScreen->setObjectName(QStringLiteral("cboScreen"));
    m_cboScreen->addItems({QStringLiteral("no optimize"), QStringLiteral("640 * 480"),
                           QStringLiteral("800 * 600"), QStringLiteral("1024 * 768")});
    form->addRow(RowLabel(QStringLiteral("Screen:"), "lblScreen", this), m_cboScreen);
    m_tbQuality = new QSlider(Qt::Horizontal, this);
    m_tbQuality->setObjectName(QStringLiteral("tbQuality"));
    m_tbQuality->setRange(0, 100);
    m_tbQuality->setSingleStep(10);
    m_tbQuality->setPageStep(5);
    m_tbQuality->setTickInterval(5);
    m_tbQuality->setTickPosition(QSlider::TicksBelow);
    m_lblQuality = new QLabel(this);
    m_lblQuality->setObjectName(QStringLiteral("lblQuality"));
    m_lblQuality->setMinimumWidth(48);
    // Keeps the percentage beside the slider in step with it, whether the user or code moves the
    // slider.
    connect(m_tbQuality, &QSlider::valueChanged, this,
            [this](int v) { m_lblQuality->setText(QString::number(v) + QStringLiteral(" %")); });
    auto* quality = new QHBoxLayout;
    quality->addWidget(m_tbQuality);
    quality->addWidget(m_lblQuality);
    form->addRow(RowLabel(QStringLiteral("Image quality:"), "lblImageQuality", this), quality);
    m_chkFullScreen = new QCheckBox(QStringLiteral("Full screen"), this);
    m_chkFullScreen->setObjectName(QStringLiteral("chkFullScreen"));
    form->addRow(m_chkFullScreen);
    m_chkAutoFlip = new QCheckBox(QStringLiteral("Auto flip when start"), this);
    m_chkAutoFlip->setObjectName(QStringLiteral("chkAutoFlip"));
    form->addRow(m_chkAutoFlip);
    m_spnDelay = new QSpinBox(this);
    m_spnDelay->setObjectName(QStringLiteral("spnDelay"));
    // The range also guards the stored delay: setValue below turns a stored 0 into 1 and a stored
    // 200 into 90.
    m_spnDelay->setRange(1, 90);
    m_spnDelay->setSuffix(QStringLiteral(" s"));
    // The spin box creates its line edit itself, so findChild finds it here. With typing blocked,
    // the value still changes by the arrows, the keys and setValue.
    m_spnDelay->findChild<QLineEdit*>()->setReadOnly(true);
    m_spnDelay->setToolTip(QStringLiteral("Seconds between automatic page turns: at least 1."));
    form->addRow(RowLabel(QStringLiteral("Auto flip delay:"), "lblDelay", this), m_spnDelay);
    m_btnExport = new QPushButton(QStringLiteral("Export..."), this);
    m_btnExport->setObjectName(QStringLiteral("btnExport"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(m_btnExport, &QPushButton::clicked, this, [this] { Export(); });
    // Close only ends the dialog with accept; saving is left to the destructor, so other ways of
    // closing keep the settings too.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnExport);
    buttons->addWidget(close);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);

    // Opened for reading only within the constructor; SaveSettings opens the file anew.
    const resources::TIniFile ini(m_configFile);
    const int level = ini.IntValue(kSection, QStringLiteral("OptimizeLevel"), 0);
    // A stored level outside the list leaves no entry selected (fitted as level 0's box).
    m_cboScreen->setCurrentIndex(level >= 0 && level <= 3 ? level : -1);
    // The slider clamps what it is given, so a stored 150 shows as 100.
    m_tbQuality->setValue(ini.IntValue(kSection, QStringLiteral("ImageQuality"), 75));
    // Set by hand because valueChanged stays silent when the value does not change: a stored 0
    // equals the slider's initial value and would leave the label empty.
    m_lblQuality->setText(QString::number(m_tbQuality->value()) + QStringLiteral(" %"));
    m_chkFullScreen->setChecked(IniBool(ini, QStringLiteral("FullScreen"), true));
    m_chkAutoFlip->setChecked(IniBool(ini, QStringLiteral("AutoFlipWhenStart"), false));
    m_spnDelay->setValue(ini.IntValue(kSection, QStringLiteral("AutoFlipDelay"), 2));
    // The comparison is exact, so "System" with a capital, a missing entry or any other text
    // selects the portable program.
    m_cboRuntime->setCurrentIndex(
        ini.Value(kSection, QStringLiteral("Runtime")) == QLatin1String("system") ? 1 : 0);

    auto* xlm = new lang::TxlmController(this);
    // This label's text is computed by ShowRuntimeCost, so it is put on the ignore list by object
    // name, and that must happen before Loaded.
    xlm->IgnoreControls << QStringLiteral("lblRuntimeCost");
    xlm->Loaded();
    // Needed for the portable case: index 0 was already current, so no change signal has filled
    // the label yet.
    ShowRuntimeCost();

    // The default way to ask for a path. It is an ordinary member, so a caller may replace it any
    // time after construction and before Export.
    AskOutputFile = [this](const QString& defaultName) {
        // This platform's programs have no extension: every file is offered.
        [[maybe_unused]] const auto& name =
            XLM_MSG("TFileDialog", "ExecutableFiles", "Executable files");
        return QFileDialog::getSaveFileName(
            this, windowTitle(), defaultName,
            shell::ToQtFilter(QStringLiteral("Executable files|*")));
    };
}

// The controls are still alive in this body, since the base class deletes child widgets later. A
// second dialog on the same file sees these values only once this one is destroyed.
TfrmExeExport::~TfrmExeExport() {
    SaveSettings();
}

// Every index other than 1, including -1 for no selection, counts as portable.
exporting::TExeRuntime TfrmExeExport::Runtime() const {
    return m_cboRuntime->currentIndex() == 1 ? exporting::TExeRuntime::erSystem
                                             : exporting::TExeRuntime::erPortable;
}

// Runs on each change of the program list and once at the end of the constructor. The cost is
// shown in millions of bytes with one decimal, so 52340000 reads "52.3"; a negative cost means it
// is not known and shows "?".
void TfrmExeExport::ShowRuntimeCost() {
    const qint64 cost = exporting::PortableRuntimeCost();
    if (Runtime() == exporting::TExeRuntime::erSystem) {
        m_lblRuntimeCost->setText(lang::XlmFormat(
            XLM_MSG("TfrmExeExport", "SystemRuntime",
                    "The program needs Folivo's libraries on the computer it runs on."),
            {}));
    } else {
        m_lblRuntimeCost->setText(lang::XlmFormat(
            XLM_MSG("TfrmExeExport", "PortableRuntime",
                    "The program carries its own libraries and fonts: %s MB more."),
            {cost < 0 ? QStringLiteral("?") : QString::number(double(cost) / 1e6, 'f', 1)}));
    }
}

// Reads the controls directly, not the settings file, so an export uses what is on screen even
// though nothing has been saved yet.
exporting::ExportOptions TfrmExeExport::Options() const {
    exporting::ExportOptions options;
    options.OptimizeLevel = m_cboScreen->currentIndex(); // -1: none selected
    options.ImageQuality = m_tbQuality->value();
    options.FullScreen = m_chkFullScreen->isChecked();
    options.AutoFlipWhenStart = m_chkAutoFlip->isChecked();
    options.AutoFlipDelay = m_spnDelay->value();
    return options;
}

void TfrmExeExport::SaveSettings() const {
    resources::TIniFile ini(m_configFile);
    // With nothing selected this writes -1, which the constructor again treats as outside the
    // list. A stored 7 therefore becomes -1 and still selects nothing next time.
    ini.SetValue(kSection, QStringLiteral("OptimizeLevel"),
                 QString::number(m_cboScreen->currentIndex()));
    ini.SetValue(kSection, QStringLiteral("ImageQuality"), QString::number(m_tbQuality->value()));
    // Written as 1 or 0, which IniBool reads through its number branch.
    ini.SetValue(kSection, QStringLiteral("FullScreen"),
                 m_chkFullScreen->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    ini.SetValue(kSection, QStringLiteral("AutoFlipWhenStart"),
                 m_chkAutoFlip->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    ini.SetValue(kSection, QStringLiteral("AutoFlipDelay"), QString::number(m_spnDelay->value()));
    ini.SetValue(kSection, QStringLiteral("Runtime"),
                 Runtime() == exporting::TExeRuntime::erSystem ? QStringLiteral("system")
                                                               : QStringLiteral("portable"));
    ini.Save(m_configFile); // a settings file that cannot be written is not worth an error box
}

void TfrmExeExport::Export() {
    const exporting::ExportOptions options = Options();
    // An unset AskOutputFile is treated like a cancelled one: the path is empty and nothing is
    // exported.
    const QString fileName =
        AskOutputFile ? AskOutputFile(m_exporter.DefaultOutputName()) : QString();
    if (fileName.isEmpty()) {
        return;
    }
    // Done only after a path was given, so cancelling leaves the exporter's template as it was. It
    // comes before ExportTo, so the choice stays on the exporter even if the export fails.
    if (m_chooseTemplate)
        m_exporter.SetRuntime(Runtime());
    shell::TProgressWindow progress(this);
    // The exporter gets a pointer to a local object, so it must be taken back before this method
    // returns.
    m_exporter.SetProgressWindow(&progress);
    // Lets the exporter have pending events handled during a long run, so that the progress window
    // can repaint.
    m_exporter.ProcessMessages = [] { QApplication::processEvents(); };
    try {
        m_exporter.ExportTo(fileName, options);
        // Warnings do not stop an export; they are shown together in one box, one per line, after
        // ExportTo has returned. The progress window is hidden first so that it does not stand
        // beside the box.
        if (!m_exporter.Warnings().isEmpty()) {
            folivo::shell::HideProgress();
            shell::ShowWarning(m_exporter.Warnings().join(QLatin1Char('\n')), this);
        }
    } catch (const std::exception& error) {
        folivo::shell::HideProgress();
        shell::ShowError(QString::fromUtf8(error.what()), this);
    }
    // Reached after success and after a reported error alike, since the handler does not rethrow;
    // it drops the pointer before progress is destroyed.
    m_exporter.SetProgressWindow(nullptr);
}

void ExportExe(QWidget* parent, folivo::album::TAlbumManager& album, const QString& albumFileName) {
    exporting::TExeExporter exporter(album, albumFileName);
    TfrmExeExport dialog(exporter, ConfigFilePath(album::AppHome()), parent);
    // Off by default, so without this call the choice in the program list would be saved but would
    // not reach the exporter.
    dialog.ChooseTemplateByRuntime(true);
    dialog.exec();
}

namespace {

// What a sample export dialog for the translator's template works on.
class TSampleExport : public QObject {
public:
    // The member order matters: Exporter is built from Album and so comes after it, and the folder
    // is removed last.
    QTemporaryDir Folder;
    album::TAlbumManager Album;
    exporting::TExeExporter Exporter{Album, QString()};
};

} // namespace

XLM_REGISTER_FORM(lang::kXlmEditor, [](QWidget* parent) {
    auto* sample = new TSampleExport;
    auto* form = new TfrmExeExport(sample->Exporter,
                                   sample->Folder.filePath(QStringLiteral("config.ini")), parent);
    // As a child of the form, the sample is deleted by the form's base class, after the form's own
    // destructor has written its settings into the sample's folder.
    sample->setParent(form);
    return form;
})

} // namespace folivo::editor
