/*
 * Edits the file and link of a media item and lets the user listen to the file first. The
 * constructor copies the given info into the file box and the link tab, and Info() assembles a new
 * record from them, so the caller's data stays as it was until the caller stores the result.
 * Picking a file and testing it both work on the text in the file box.
 */
#include "editor/properties/media_properties_dialog.h"

#include "editor/properties/link_tab.h"
#include "lang/xlm_forms.h"
#include "resources/sound.h"
#include "shell/messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace folivo::editor {

namespace {
// The name and the pattern are separated by a bar and a double bar ends the list; this one has a
// single pair that accepts any file.
const QString kAllFilesFilter = QStringLiteral("All Files (*.*)|*.*||");
[[maybe_unused]] const lang::TxlmMessageId& kAllFiles =
    XLM_MSG("TFileDialog", "AllFiles", "All Files"); // the filter's name, translated
} // namespace

TfrmMediaProperties::TfrmMediaProperties(const album::TMediaPropertiesInfo& info, QWidget* parent)
    : TDialogForm(parent) {
    setWindowTitle(QStringLiteral("Media Properties..."));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("pgc1"));
    QWidget* normal = AddTab(tabs, QStringLiteral("tsh1"), QStringLiteral("Normal"));
    auto* grid = new QGridLayout(normal);
    auto* lblFile = new QLabel(QStringLiteral("File Name:"), normal);
    lblFile->setObjectName(QStringLiteral("lbl1_1"));
    m_edtFile = new QLineEdit(info.FileName, normal);
    m_edtFile->setObjectName(QStringLiteral("edt1_1"));
    m_edtFile->setMinimumWidth(280);
    m_btnFile = new QPushButton(QStringLiteral("..."), normal);
    m_btnFile->setObjectName(QStringLiteral("btn1_1"));
    // Keeps Enter in the file box from pressing this button in place of OK; the test button is set
    // the same way.
    m_btnFile->setAutoDefault(false);
    m_btnFile->setFixedWidth(32);
    m_btnTest = new QPushButton(QStringLiteral("test"), normal);
    m_btnTest->setObjectName(QStringLiteral("btn1_2"));
    m_btnTest->setAutoDefault(false);
    grid->addWidget(lblFile, 0, 0);
    grid->addWidget(m_edtFile, 0, 1);
    grid->addWidget(m_btnFile, 0, 2);
    grid->addWidget(m_btnTest, 1, 1, Qt::AlignLeft);
    grid->setRowStretch(2, 1);
    connect(m_btnFile, &QPushButton::clicked, this, &TfrmMediaProperties::ChooseFile);
    connect(m_btnTest, &QPushButton::clicked, this, &TfrmMediaProperties::TestSound);

    m_link = new TLinkTab(tabs);
    AddTab(tabs, QStringLiteral("tsh2"), QStringLiteral("Link"), m_link);
    m_link->SetLink(info.Link);

    layout->addWidget(tabs);
    AddButtonRow(layout);
    FinishForm();
}

album::TMediaPropertiesInfo TfrmMediaProperties::Info() const {
    // Filled by position, file name first and link second, so the order must follow the fields of
    // TMediaPropertiesInfo.
    return {m_edtFile->text(), m_link->Link()};
}

void TfrmMediaProperties::ChooseFile() {
    // The current text is passed along with the filter. An empty answer means no file was chosen
    // and leaves the box unchanged.
    const QString file = shell::AskOpenFileName(kAllFilesFilter, m_edtFile->text(), this);
    if (!file.isEmpty())
        m_edtFile->setText(file);
}

void TfrmMediaProperties::TestSound() {
    // Plays whatever the box holds at the moment of the click, so a newly typed or picked name can
    // be heard before OK.
    resources::TWavePlayer::Instance().Play(m_edtFile->text());
}

// The registered form gets a default-constructed info, so it needs no real media item.
XLM_REGISTER_FORM(lang::kXlmEditor, [](QWidget* parent) {
    return new TfrmMediaProperties(album::TMediaPropertiesInfo{}, parent);
})

} // namespace folivo::editor
