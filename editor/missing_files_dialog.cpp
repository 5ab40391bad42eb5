/*
 * Lists an album's missing files and lets the user relink them from a folder or pack the files
 * that are present. ShowMissingFiles decides whether a dialog is needed, and in headless runs
 * sends the list out as a message instead. Inside the dialog, m_missing and m_status hold the
 * state: SearchIn and Pack change them and then call ShowList, which rebuilds the rows and the
 * status line from both.
 */
#include "editor/missing_files_dialog.h"

#include "album/album_manager.h"
#include "lang/xlm_forms.h"
#include "lang/xlm_system.h"
#include "shell/messages.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace folivo::editor {

// album may be null, as in the form registration below: m_missing then stays empty, so ShowList
// never reaches its use of m_album. The album is kept as a plain pointer and must outlive the
// dialog.
TfrmMissingFiles::TfrmMissingFiles(album::TAlbumManager* album, QWidget* parent, TPack pack)
    : TDialogForm(parent), m_album(album), m_pack(std::move(pack)) {
    if (m_album != nullptr)
        m_missing = album::FindMissingFiles(*m_album);
    setWindowTitle(QStringLiteral("Missing Files"));
    auto* layout = new QVBoxLayout(this);
    auto* lblInfo =
        new QLabel(QStringLiteral("These files of the album are not on this computer:"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    layout->addWidget(lblInfo);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(2);
    m_list->setMinimumSize(460, 220);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(m_list);
    // Not named: a formatted message, not a caption.
    m_lblStatus = new QLabel(this);
    m_lblStatus->setTextFormat(Qt::PlainText);
    layout->addWidget(m_lblStatus);
    auto* row = new QHBoxLayout;
    m_btnSearch = new QPushButton(QStringLiteral("Search Folder..."), this);
    m_btnSearch->setObjectName(QStringLiteral("btnSearch"));
    m_btnPack = new QPushButton(QStringLiteral("Pack present pictures"), this);
    m_btnPack->setObjectName(QStringLiteral("btnPack"));
    // Without a pack callback the button stays visible but disabled.
    m_btnPack->setEnabled(bool(m_pack));
    row->addWidget(m_btnSearch);
    row->addWidget(m_btnPack);
    row->addStretch();
    layout->addLayout(row);
    AddButtonRow(layout, false);
    OkButton()->setText(QStringLiteral("Keep as is"));
    OkButton()->setObjectName(QStringLiteral("btnKeep"));
    connect(m_btnSearch, &QPushButton::clicked, this, &TfrmMissingFiles::AskFolder);
    connect(m_btnPack, &QPushButton::clicked, this, &TfrmMissingFiles::Pack);
    FinishForm();
    // Headers, place names and status are built in code, so ShowList is handed over as the step
    // that renews them.
    KeepTranslated([this] { ShowList(); });
}

void TfrmMissingFiles::AskFolder() {
    const QString folder = QFileDialog::getExistingDirectory(this, m_btnSearch->text());
    if (!folder.isEmpty())
        SearchIn(folder);
}

// When the callback reports false, the status and the button stay as they were, so the user can
// try again. After a success the button is disabled for the rest of the dialog's life.
void TfrmMissingFiles::Pack() {
    if (!m_pack || !m_pack(this))
        return;
    m_btnPack->setEnabled(false);
    m_status = Message(XLM_MSG("TfrmMissingFiles", "PresentPacked",
                               "The files that are here are stored inside the album now."));
    ShowList();
}

int TfrmMissingFiles::SearchIn(const QString& folder) {
    if (m_album == nullptr)
        return 0;
    // The order matters: the names searched for and the references relinked both come from the
    // same m_missing, which is computed anew only after Relink has changed the album.
    const album::TSearchResult result =
        album::SearchFolder(folder, album::MissingFileNames(m_missing));
    const int relinked = album::Relink(*m_album, m_missing, result.Found);
    m_missing = album::FindMissingFiles(*m_album);
    m_status = FormatMessage(XLM_MSG("TfrmMissingFiles", "Relinked", "%d found and relinked."),
                             {relinked});
    // A truncated search still keeps what it found: with three relinked the status reads "3 found
    // and relinked." followed by the sentence about the early stop.
    if (result.Truncated)
        m_status += QLatin1Char(' ') +
                    Message(XLM_MSG("TfrmMissingFiles", "Truncated",
                                    "The folder is too large: the search stopped early."));
    ShowList();
    return relinked;
}

void TfrmMissingFiles::ShowList() {
    m_list->setHeaderLabels({Message(XLM_MSG("TfrmMissingFiles", "FileColumn", "File")),
                             Message(XLM_MSG("TfrmMissingFiles", "PageColumn", "Page"))});
    m_list->clear();
    for (const album::TMissingFile& missing : m_missing) {
        auto* item = new QTreeWidgetItem(
            m_list, {missing.FileName(), album::PlaceName(*m_album, missing.PageIndex)});
        item->setToolTip(0, missing.Path);
    }
    // Works on a copy, so that the "No file is missing now." sentence is not stored in m_status
    // and repeated at the next refresh. The label is hidden only while files are missing and
    // nothing has been searched or packed yet.
    QString status = m_status;
    if (m_missing.empty())
        status += (status.isEmpty() ? QString() : QStringLiteral(" ")) +
                  Message(XLM_MSG("TfrmMissingFiles", "AllFound", "No file is missing now."));
    m_lblStatus->setText(status);
    m_lblStatus->setVisible(!status.isEmpty());
}

QStringList TfrmMissingFiles::Rows() const {
    QStringList rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        rows << item->text(0) + QStringLiteral(" | ") + item->text(1);
    }
    return rows;
}

void ShowMissingFiles(album::TAlbumManager& album, QWidget* parent, TfrmMissingFiles::TPack pack) {
    const std::vector<album::TMissingFile> missing = album::FindMissingFiles(album);
    if (missing.empty())
        return;
    // A window would wait for a user who is not there, so the list is sent as one message and pack
    // is not used.
    if (shell::THeadlessAnswers::Current() != nullptr) {
        QStringList lines;
        // Both values go into one arg call, which replaces them in a single pass: a file name that
        // itself contains "%2" is left intact.
        for (const album::TMissingFile& file : missing)
            lines << QStringLiteral("%1 (%2)").arg(file.FileName(),
                                                   album::PlaceName(album, file.PageIndex));
        shell::ShowInformation(
            lang::XlmMessage(XLM_MSG("TfrmMissingFiles", "MissingList", "Missing files:")) +
                QLatin1Char(' ') + lines.join(QStringLiteral(", ")),
            parent);
        return;
    }
    // Window-modal but not a nested event loop: the editor stays responsive (and a scripted
    // start that quits at once is not held up by it).
    auto* form = new TfrmMissingFiles(&album, parent, std::move(pack));
    // Nobody holds on to the form after open() returns, so it must delete itself when closed. The
    // album reference is still in use until then.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->open();
}

// Registers a factory that builds the form with neither album nor pack callback; the null checks
// above make that work.
XLM_REGISTER_FORM(lang::kXlmEditor,
                  [](QWidget* parent) { return new TfrmMissingFiles(nullptr, parent); })

} // namespace folivo::editor
