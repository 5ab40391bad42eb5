#include "plugins/flipbook/flipbook_filter.h"

#include "lang/xlm_messages.h"
#include "lang/xlm_object.h"
#include "plugins/flipbook/flipbook_messages.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

namespace folivo::flipbook {

namespace {

QSpinBox* Spinner(QWidget* parent, const char* name, int low, int high, const QString& suffix) {
    auto* spinner = new QSpinBox(parent);
    spinner->setObjectName(QString::fromLatin1(name));
    spinner->setRange(low, high);
    spinner->setSuffix(suffix);
    return spinner;
}

} // namespace

TFlipbookOptionsForm::TFlipbookOptionsForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmFlipbookOptions"));
    auto* form = new QFormLayout(this);
    m_edtFolder = new QLineEdit(this);
    m_edtFolder->setObjectName(QStringLiteral("edtFolder"));
    m_edtFolder->setToolTip(
        QStringLiteral("A new or empty folder, or one that holds a web page made earlier (it is "
                       "replaced). Any other folder gets the web page in a new folder inside it, "
                       "named after the album: nothing in it is replaced."));
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    browse->setFixedWidth(32);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("Folder for the web page"), m_edtFolder->text());
        if (!folder.isEmpty()) {
            m_edtFolder->setText(QDir::toNativeSeparators(folder));
        }
    });
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_edtFolder, 1);
    folderRow->addWidget(browse);
    form->addRow(QStringLiteral("Folder:"), folderRow);
    m_spnHeight = Spinner(this, "spnHeight", TFlipbookOptions::kMinPageHeight,
                          TFlipbookOptions::kMaxPageHeight, QStringLiteral(" px"));
    m_spnHeight->setSingleStep(50);
    m_spnHeight->setToolTip(QStringLiteral("Pictures are also made at twice this height for "
                                           "sharp pages on high-resolution screens."));
    form->addRow(QStringLiteral("Page height:"), m_spnHeight);
    m_spnQuality = Spinner(this, "spnQuality", 1, 100, QStringLiteral(" %"));
    form->addRow(QStringLiteral("JPEG quality:"), m_spnQuality);
    m_edtTitle = new QLineEdit(this);
    m_edtTitle->setObjectName(QStringLiteral("edtTitle"));
    m_edtTitle->setPlaceholderText(QStringLiteral("the album's name"));
    form->addRow(QStringLiteral("Title:"), m_edtTitle);
    m_spnAutoFlip = Spinner(this, "spnAutoFlip", 0, TFlipbookOptions::kMaxAutoFlipSeconds,
                            QStringLiteral(" s"));
    m_spnAutoFlip->setSpecialValueText(QStringLiteral("off"));
    form->addRow(QStringLiteral("Auto flip:"), m_spnAutoFlip);
    m_chkSound = new QCheckBox(QStringLiteral("Page-turn sound"), this);
    m_chkSound->setObjectName(QStringLiteral("chkSound"));
    form->addRow(m_chkSound);
    m_chkMusic = new QCheckBox(QStringLiteral("Background music"), this);
    m_chkMusic->setObjectName(QStringLiteral("chkMusic"));
    form->addRow(m_chkMusic);
    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblStatus->setWordWrap(true);
    m_lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(m_lblStatus);
    SetOptions(TFlipbookOptions{});
}

TFlipbookOptions TFlipbookOptionsForm::Options() const {
    TFlipbookOptions options;
    options.OutputFolder = QDir::fromNativeSeparators(m_edtFolder->text().trimmed());
    options.PageHeight = m_spnHeight->value();
    options.Quality = m_spnQuality->value();
    options.Title = m_edtTitle->text();
    options.AutoFlipSeconds = m_spnAutoFlip->value();
    options.FlipSound = m_chkSound->isChecked();
    options.Music = m_chkMusic->isChecked();
    return options;
}

void TFlipbookOptionsForm::SetOptions(const TFlipbookOptions& options) {
    m_edtFolder->setText(QDir::toNativeSeparators(options.OutputFolder));
    m_spnHeight->setValue(options.PageHeight);
    m_spnQuality->setValue(options.Quality);
    m_edtTitle->setText(options.Title);
    m_spnAutoFlip->setValue(options.AutoFlipSeconds);
    m_chkSound->setChecked(options.FlipSound);
    m_chkMusic->setChecked(options.Music);
}

void TFlipbookOptionsForm::SetStatus(const QString& text) {
    m_lblStatus->setText(text);
}

TFlipbookFilter::~TFlipbookFilter() {
    delete m_form;
}

void TFlipbookFilter::GetName(QString& name) {
    name = QStringLiteral("Flip-book web page");
}

void TFlipbookFilter::GetDescription(QString& description) {
    description = QStringLiteral("The album as a book to leaf through in any web browser, "
                                 "on a desktop or a phone");
}

TFlipbookOptionsForm* TFlipbookFilter::Form() {
    if (m_form.isNull()) {
        m_form = new TFlipbookOptionsForm;
    }
    return m_form;
}

QWidget* TFlipbookFilter::GetOptionsForm() {
    return Form();
}

void TFlipbookFilter::HideOptionsForm() {
    if (!m_form.isNull()) {
        m_form->hide();
    }
}

void TFlipbookFilter::SetEnvironment(const exporting::THtmlExportEnvironment& environment) {
    m_environment = environment;
}

void TFlipbookFilter::Export(exporting::IHtmlExportHost* host) {
    TFlipbookOptionsForm* form = Form();
    TFlipbookWriter writer(*host, form->Options());
    lang::TxlmObject xlm(this, QStringLiteral("TFlipbookFilter"));
    writer.ConfirmReplace = [form, &xlm](const QString& folder) {
        const QString question = xlm.FormatMessage(
            FLIPBOOK_MSG("TFlipbookFilter", "ReplaceSite",
                         "The folder [%s] holds a web page made earlier. Replace it and "
                         "everything in it with the new web page?"),
            {QDir::toNativeSeparators(folder)});
        return QMessageBox::question(form->window(), form->window()->windowTitle(), question) ==
               QMessageBox::Yes;
    };
    QStringList notes;
    writer.OnWarning = [&notes](const QString& text) { notes << text; };
    form->SetStatus(QString());
    if (writer.Write()) {
        notes << xlm.FormatMessage(
            FLIPBOOK_MSG("TFlipbookFilter", "Written", "Written to %s"),
            {QDir::toNativeSeparators(
                QDir(writer.SiteFolder()).absoluteFilePath(QStringLiteral("index.html")))});
        form->SetStatus(notes.join(QLatin1Char('\n')));
    }
}

} // namespace folivo::flipbook
