/*
 * Lets the user pick one of the loaded web exporters, shows that exporter's own options window in
 * a panel, and starts its export. The constructor gives each exporter its environment and then
 * selects one; the selection signal leads to SelectionChanged, which sets m_current and embeds the
 * window. ExportSelected works on m_current. The options windows are only borrowed, so each path
 * that changes the selection or ends the dialog takes the window out of the panel first. The
 * exporter object must outlive the dialog.
 */
#include "editor/exports/html_export_dialog.h"

#include "album/album_manager.h"
#include "album/path_macro.h"
#include "editor/config_file.h"
#include "export/html_exporter.h"
#include "lang/xlm_base_filter.h"
#include "lang/xlm_controller.h"
#include "lang/xlm_forms.h"
#include "lang/xlm_messages.h"
#include "lang/xlm_object.h"
#include "resources/ini_file.h"
#include "shell/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace folivo::editor {

namespace {

const QString kSection = QStringLiteral("frmHtmlExport");
const QString kDefaultFilterKey = QStringLiteral("DefaultFilter");

} // namespace

// Returns an empty path when there is no filter, when it is not a TxlmBaseFilter, or when its
// index does not point into the file list.
QString LoadedLanguageFile() {
    auto* filter = dynamic_cast<lang::TxlmBaseFilter*>(lang::TxlmSystem::Instance().Filter());
    if (filter == nullptr) {
        return QString();
    }
    const int index = filter->GetLanguageIndex();
    if (index < 0 || index >= filter->FileList().size()) {
        return QString();
    }
    return QFileInfo(filter->FileList().at(index)).absoluteFilePath();
}

// Only the folder of configFile is used: "/cfg/config.ini" gives "/cfg/htmlexport.ini".
QString ExporterSettingsFile(const QString& configFile) {
    return QFileInfo(configFile).dir().filePath(QStringLiteral("htmlexport.ini"));
}

TfrmHtmlExport::TfrmHtmlExport(exporting::THtmlExporter& exporter, QString configFile,
                               QWidget* parent, std::optional<QString> languageFile)
    : QDialog(parent), m_exporter(exporter), m_configFile(std::move(configFile)) {
    setObjectName(QStringLiteral("frmHtmlExport"));
    setWindowTitle(QStringLiteral("Export Html..."));
    auto* label = new QLabel(QStringLiteral("Exporter Lists:"), this);
    label->setObjectName(QStringLiteral("lblFilters"));
    m_lvFilters = new QTreeWidget(this);
    m_lvFilters->setObjectName(QStringLiteral("lvFilters"));
    m_lvFilters->setRootIsDecorated(false);
    m_lvFilters->setColumnCount(2);
    m_lvFilters->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Description")});
    m_lvFilters->setColumnWidth(0, 70);
    m_lvFilters->setColumnWidth(1, 85);
    m_lvFilters->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lvFilters->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lvFilters->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lvFilters->setMinimumWidth(175);
    m_pnlOptions = new QFrame(this);
    m_pnlOptions->setObjectName(QStringLiteral("pnlOptions"));
    m_pnlOptions->setFrameShape(QFrame::StyledPanel);
    m_pnlOptions->setMinimumSize(320, 260);
    auto* panelLayout = new QVBoxLayout(m_pnlOptions);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_btnExport = new QPushButton(QStringLiteral("Export..."), this);
    m_btnExport->setObjectName(QStringLiteral("btnExport"));
    m_btnExport->setDefault(true);
    // Disabled until SelectionChanged sees a selected row, so it stays so when no exporter was
    // loaded.
    m_btnExport->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(label);
    listColumn->addWidget(m_lvFilters, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(listColumn);
    top->addWidget(m_pnlOptions, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnExport);
    buttons->addWidget(close);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top, 1);
    outer->addLayout(buttons);

    // Goes through reject and so through done, which saves the selection; the result is then
    // Rejected.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Exceptions are caught here because they must not travel through Qt's event handling; the
    // dialog stays open after the error box.
    connect(m_btnExport, &QPushButton::clicked, this, [this] {
        try {
            ExportSelected();
        } catch (const std::exception& error) {
            shell::ShowError(QString::fromUtf8(error.what()), this);
        }
    });
    // Connected before the list is filled, because the constructor relies on this signal to set
    // m_current and embed the first options window.
    connect(m_lvFilters, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });

    // Filling: every exporter in list order, the remembered one (or else the first) selected.
    // Each learns its environment first: selecting asks for its options window.
    const QString remembered = resources::TIniFile(m_configFile).Value(kSection, kDefaultFilterKey);
    exporting::THtmlExportEnvironment environment;
    // An omitted language file means the one loaded in the editor, while a given but empty one is
    // passed on as it is.
    environment.LanguageFile = languageFile ? *languageFile : LoadedLanguageFile();
    environment.SettingsFile = ExporterSettingsFile(m_configFile);
    QTreeWidgetItem* select = nullptr;
    for (int i = 0; i < m_exporter.Count(); ++i) {
        exporting::THtmlExportFilter& filter = *m_exporter.Exporter(i);
        // One environment object serves all exporters; only the section changes per round, so each
        // writes under its own name in the shared file.
        environment.SettingsSection = QStringLiteral("Exporter ") + exporting::FilterName(filter);
        filter.SetEnvironment(environment);
        auto* item = new QTreeWidgetItem(
            m_lvFilters, {exporting::FilterName(filter), exporting::FilterDescription(filter)});
        // The row keeps the exporter's index, so SelectionChanged finds the right one by number
        // and not by its name.
        item->setData(0, Qt::UserRole, i);
        // The first row is the fallback, and the first row with the remembered name replaces it.
        // With rows A, B, B and "B" remembered, A is taken, then the first B; the second B is
        // passed over because the choice already matches.
        if (select == nullptr || (item->text(0) == remembered && select->text(0) != remembered)) {
            select = item;
        }
    }
    // Stays null only when there are no exporters; then nothing is selected and the panel remains
    // empty.
    if (select != nullptr) {
        select->setSelected(true);
        m_lvFilters->setCurrentItem(select);
    }

    auto* xlm = new lang::TxlmController(this);
    // The list's column titles are no component texts: they are messages of the window.
    QTreeWidget* list = m_lvFilters;
    // Set before Loaded, so the handler is in place for it. It captures only the list, which
    // belongs to the same dialog as the controller.
    xlm->OnLanguageChanged = [list](lang::TxlmController* controller) {
        list->setHeaderLabels(
            {controller->GetMessage(QStringLiteral("ColumnName"), QStringLiteral("Name")),
             controller->GetMessage(QStringLiteral("ColumnDescription"),
                                    QStringLiteral("Description"))});
    };
    xlm->Loaded();
}

// Saves only if done has not run, as with a dialog that was created but never closed. Releasing
// again is harmless, because ReleaseOptionsForm clears its pointer.
TfrmHtmlExport::~TfrmHtmlExport() {
    if (!m_saved) {
        SaveSettings();
    }
    ReleaseOptionsForm();
}

// Accept and reject both end here, so the selection is saved and the options window handed back
// however the dialog is closed. m_saved keeps the destructor from writing the file a second time.
void TfrmHtmlExport::done(int result) {
    SaveSettings();
    m_saved = true;
    ReleaseOptionsForm();
    QDialog::done(result);
}

void TfrmHtmlExport::SaveSettings() const {
    const QList<QTreeWidgetItem*> selected = m_lvFilters->selectedItems();
    resources::TIniFile ini(m_configFile);
    // The name is stored, not the index, so the choice still fits when the set or order of
    // exporters changes.
    ini.SetValue(kSection, kDefaultFilterKey,
                 selected.isEmpty() ? QString() : selected.first()->text(0));
    ini.Save(m_configFile); // a settings file that cannot be written is not worth an error box
}

// The options window goes back to its exporter, so the dialog's destruction never frees it.
void TfrmHtmlExport::ReleaseOptionsForm() {
    if (m_optionsForm != nullptr) {
        m_optionsForm->hide();
        // Without a parent the window is no longer among the children that the panel deletes.
        m_optionsForm->setParent(nullptr);
        m_optionsForm = nullptr;
    }
}

// Moves the dialog from one exporter to another: the old window leaves the panel, the old exporter
// is told to hide it, and then the new one is asked for its own. Clearing the selection does the
// first two steps and leaves m_current null.
void TfrmHtmlExport::SelectionChanged() {
    const QList<QTreeWidgetItem*> selected = m_lvFilters->selectedItems();
    m_btnExport->setEnabled(!selected.isEmpty());
    if (selected.isEmpty()) {
        ReleaseOptionsForm();
        if (m_current != nullptr) {
            m_current->HideOptionsForm();
        }
        m_current = nullptr;
        return;
    }
    exporting::THtmlExportFilter* next =
        m_exporter.Exporter(selected.first()->data(0, Qt::UserRole).toInt());
    // A repeated signal for the same row ends here, so the embedded window is not taken out and
    // put back.
    if (next == m_current) {
        return;
    }
    // The window must leave the panel before its exporter hears HideOptionsForm, so the dialog
    // holds no pointer to it by then.
    ReleaseOptionsForm();
    if (m_current != nullptr) {
        m_current->HideOptionsForm();
    }
    m_current = next;
    // An exporter may return null; the panel then stays empty, but m_current is set and exporting
    // still works.
    if (QWidget* form = m_current->GetOptionsForm()) {
        form->setParent(m_pnlOptions);
        m_pnlOptions->layout()->addWidget(form);
        // Changing a widget's parent hides it, so it has to be shown again explicitly.
        form->show();
        m_optionsForm = form;
    }
}

// The button is disabled without a selection, so the exception concerns direct callers; it carries
// the translated message. Errors from the exporter itself pass through to the caller as well.
void TfrmHtmlExport::ExportSelected() {
    if (m_current == nullptr) {
        lang::TxlmObject xlm(this, QStringLiteral("TfrmHtmlExport"));
        throw exporting::HtmlExportException(xlm.GetMessage(
            XLM_MSG("TfrmHtmlExport", "NotSelectFlt", "Not select an exporter yet!")));
    }
    m_current->Export(&m_exporter.Host());
}

bool ExportHtml(QWidget* parent, folivo::album::TAlbumManager& album) {
    exporting::THtmlExporter exporter(album);
    bool accepted = false;
    {
        TfrmHtmlExport dialog(exporter, ConfigFilePath(album::AppHome()), parent);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    // The inner block has destroyed the dialog by now, so the options window was handed back while
    // the exporter still existed.
    return accepted;
}

namespace {

// What a sample dialog for the translator's template works on: an empty album and no
// plug-ins.
class TSampleHtmlExport : public QObject {
public:
    // Exporter uses both the folder and the album in its initializer, so it has to be declared
    // after them.
    QTemporaryDir Folder;
    album::TAlbumManager Album;
    exporting::THtmlExporter Exporter{Album, Folder.filePath(QStringLiteral("htmlxpts"))};
};

} // namespace

XLM_REGISTER_FORM(lang::kXlmEditor, [](QWidget* parent) {
    auto* sample = new TSampleHtmlExport;
    auto* form = new TfrmHtmlExport(sample->Exporter,
                                    sample->Folder.filePath(QStringLiteral("config.ini")), parent);
    // Ties the sample's life to the form: it is deleted with the form's children, after the form's
    // destructor has saved and released the options window.
    sample->setParent(form);
    return form;
})

} // namespace folivo::editor
