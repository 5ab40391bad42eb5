/*
 * Edits a picture's file, mask and link on a working copy held in the widgets. The constructor
 * loads the given info into them, and Info() builds a new record from their current state, so the
 * caller decides whether to store it. Changes to the file box or the mask list run RefreshPreview,
 * which updates the panel and the packed notice together. ChooseFile and Retouch put their result
 * into the file box, so the same path serves typed, picked and retouched names.
 */
#include "editor/properties/image_properties_dialog.h"

#include "album/album_pack.h"
#include "editor/properties/image_preview_dialog.h"
#include "editor/properties/image_preview_panel.h"
#include "editor/properties/link_tab.h"
#include "lang/xlm_forms.h"
#include "resources/mask_manager.h"
#include "shell/messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

namespace folivo::editor {

TfrmImageProperties::TfrmImageProperties(const album::TImagePropertiesInfo& info, TRetouch retouch,
                                         QWidget* parent)
    : TDialogForm(parent), m_retouch(std::move(retouch)) {
    setWindowTitle(QStringLiteral("Image Properties..."));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("pgc1"));
    QWidget* normal = AddTab(tabs, QStringLiteral("tsh1"), QStringLiteral("Normal"));
    auto* grid = new QGridLayout(normal);

    m_preview = new TImagePreviewPanel(normal);
    m_preview->setObjectName(QStringLiteral("pnl1_1"));
    m_preview->setFixedSize(360, 220);
    auto* lblFile = new QLabel(QStringLiteral("File Name:"), normal);
    lblFile->setObjectName(QStringLiteral("lbl1_1"));
    m_edtFile = new QLineEdit(info.FileName, normal);
    m_edtFile->setObjectName(QStringLiteral("edt1_1"));
    m_btnFile = new QPushButton(QStringLiteral("..."), normal);
    m_btnFile->setObjectName(QStringLiteral("btn1_1"));
    // A push button in a dialog is auto-default unless told otherwise, and Enter in a text box
    // could then press this one in place of OK.
    m_btnFile->setAutoDefault(false);
    m_btnFile->setFixedWidth(32);
    auto* lblMask = new QLabel(QStringLiteral("Mask:"), normal);
    lblMask->setObjectName(QStringLiteral("lbl1_2"));
    m_cboMask = new QComboBox(normal);
    m_cboMask->setObjectName(QStringLiteral("cbo1_1"));
    m_cboMask->setEditable(false);
    // Not named: a message shown only for a packed picture.
    m_lblPacked = new QLabel(normal);
    m_lblPacked->setObjectName(QStringLiteral("lblPacked"));
    m_btnPixmend = new QPushButton(QStringLiteral("Pixmend..."), normal);
    m_btnPixmend->setObjectName(QStringLiteral("btn1_2"));
    m_btnPixmend->setAutoDefault(false);

    QStringList masks;
    // Without a mask source the list stays empty and the combo box offers only the blank entry.
    if (resources::TCustomMaskManager* source = resources::MaskSource())
        source->GetMaskList(masks);
    // The blank entry must stay first, because index 0 is what gets selected for an info without a
    // mask.
    m_cboMask->addItem(QString());
    m_cboMask->addItems(masks);
    // The current mask; an unknown name selects nothing, which stores no mask on OK.
    m_cboMask->setCurrentIndex(info.Mask.isEmpty() ? 0 : m_cboMask->findText(info.Mask));

    grid->addWidget(m_preview, 0, 0, 1, 3);
    grid->addWidget(lblFile, 1, 0);
    grid->addWidget(m_edtFile, 1, 1);
    grid->addWidget(m_btnFile, 1, 2);
    grid->addWidget(lblMask, 2, 0);
    grid->addWidget(m_cboMask, 2, 1);
    grid->addWidget(m_lblPacked, 3, 1);
    grid->addWidget(m_btnPixmend, 3, 1, 1, 2, Qt::AlignRight);

    m_link = new TLinkTab(tabs);
    AddTab(tabs, QStringLiteral("tsh2"), QStringLiteral("Link"), m_link);
    m_link->SetLink(info.Link);

    layout->addWidget(tabs);
    AddButtonRow(layout);

    // The signals are connected after the fields are filled, so loading the info triggers no
    // refresh. The explicit RefreshPreview below, run once all the widgets it uses exist, shows
    // the initial state.
    connect(m_btnFile, &QPushButton::clicked, this, &TfrmImageProperties::ChooseFile);
    connect(m_btnPixmend, &QPushButton::clicked, this, &TfrmImageProperties::Retouch);
    connect(m_edtFile, &QLineEdit::textChanged, this, &TfrmImageProperties::RefreshPreview);
    connect(m_cboMask, &QComboBox::currentIndexChanged, this, &TfrmImageProperties::RefreshPreview);
    RefreshPreview();
    FinishForm();
}

album::TImagePropertiesInfo TfrmImageProperties::Info() const {
    // The values are matched by position: file name, link, mask. For a mask "Old" that is not in
    // the list, findText gives -1, nothing is selected and currentText() returns an empty string.
    return {m_edtFile->text(), m_link->Link(), m_cboMask->currentText()};
}

// Runs on every edit of the file box, so a half-typed name that matches no file clears the picture
// until the name is complete.
void TfrmImageProperties::RefreshPreview() {
    m_preview->SetMask(m_cboMask->currentText());
    m_preview->SetImageFile(m_edtFile->text());
    // The path is where the picture came from; the album shows the copy it carries.
    const std::shared_ptr<const album::TAlbumPack> pack = album::OpenPack();
    // No open pack counts as not packed. The lookup uses the text exactly as it stands in the box.
    const bool packed = pack && pack->Contains(m_edtFile->text());
    m_lblPacked->setText(packed ? Message(XLM_MSG("TfrmImageProperties", "Packed",
                                                  "Stored inside the album (packed)"))
                                : QString());
    m_lblPacked->setVisible(packed);
}

void TfrmImageProperties::ChooseFile() {
    const QString file = TImagePreviewDialog::Execute(this, m_edtFile->text());
    // An empty result means the choice was cancelled, and the current name stays. A different name
    // reaches the preview through textChanged.
    if (!file.isEmpty())
        m_edtFile->setText(file);
}

void TfrmImageProperties::Retouch() {
    // The command may be absent, as in the registered form below; the button then does nothing.
    if (!m_retouch)
        return;
    try {
        // An empty optional leaves the box alone. The command receives this dialog as owner and
        // the name now in the box, which may not have been confirmed with OK yet.
        if (const std::optional<QString> saved = m_retouch(this, m_edtFile->text())) {
            m_edtFile->setText(*saved);
            RefreshPreview(); // the same name may now hold a different picture
        }
    } catch (const std::exception& error) {
        // The command may throw, and an exception must not travel through Qt's signal delivery, so
        // it ends here as a message and the file name stays.
        shell::ShowError(QString::fromStdString(error.what()), this);
    }
}

XLM_REGISTER_FORM(lang::kXlmEditor, [](QWidget* parent) {
    return new TfrmImageProperties(album::TImagePropertiesInfo{}, {}, parent);
})

} // namespace folivo::editor
