/*
 * Builds the about box and the licence viewer it can open. CarriedLicencesFolder decides whether
 * there is anything to view: its result hides or shows the "Licences..." button and is handed to
 * TfrmLicences when the button is clicked. The viewer lists the text files of that folder and
 * reads a file only when its row becomes current. Both dialogs give their controls object names
 * and call the language controller last, once all the controls exist.
 */
#include "player/about_dialog.h"

#include "lang/xlm_controller.h"
#include "lang/xlm_forms.h"
#include "pages/link_label.h"
#include "resources/qt_start.h"
#include "shell/messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

#ifndef FOLIVO_HOME_URL
#define FOLIVO_HOME_URL "https://folivo.example.org/"
#endif
#ifndef FOLIVO_MAIL
#define FOLIVO_MAIL "feedback@folivo.example.org"
#endif

namespace folivo::player {

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About..."));
    auto* grid = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(48, 48));
    // The icon spans the three rows of caption, web site and mail; the buttons go in row 3, below
    // it.
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    auto* caption = new QLabel(QStringLiteral("Folivo (Player)"), this);
    caption->setObjectName(QStringLiteral("lblCaption"));
    QFont f = caption->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    caption->setFont(f);
    grid->addWidget(caption, 0, 1, 1, 2);
    auto* webSite = new QLabel(QStringLiteral("Web Site:"), this);
    webSite->setObjectName(QStringLiteral("lblWebSite"));
    grid->addWidget(webSite, 1, 1);
    auto* mail = new QLabel(QStringLiteral("Mail:"), this);
    mail->setObjectName(QStringLiteral("lblMail"));
    grid->addWidget(mail, 2, 1);
    m_link1 = new TLinkLabel(this);
    m_link1->setObjectName(QStringLiteral("lblLink1"));
    m_link1->setText(QStringLiteral(FOLIVO_HOME_URL));
    m_link1->OnClick = [] { folivo::shell::OpenUrl(QUrl(QStringLiteral(FOLIVO_HOME_URL))); };
    m_link2 = new TLinkLabel(this);
    m_link2->setObjectName(QStringLiteral("lblLink2"));
    m_link2->setText(QStringLiteral(FOLIVO_MAIL));
    m_link2->OnClick = [] {
        // The macro is a string literal, so the compiler joins it with its neighbours into one
        // address. The space in the subject has to be written as %20 because this is a URL.
        folivo::shell::OpenUrl(
            QUrl(QStringLiteral("mailto:" FOLIVO_MAIL "?subject=Folivo%20feedback")));
    };
    grid->addWidget(m_link1, 1, 2);
    grid->addWidget(m_link2, 2, 2);
    auto* buttons = new QHBoxLayout;
    auto* licences = new QPushButton(QStringLiteral("Licences..."), this);
    licences->setObjectName(QStringLiteral("btnLicences"));
    licences->setVisible(!CarriedLicencesFolder().isEmpty());
    connect(licences, &QPushButton::clicked, this, [this] {
        // The dialog lives on the stack, which works because exec returns only after it has been
        // closed.
        TfrmLicences dialog(this, CarriedLicencesFolder());
        dialog.exec();
    });
    buttons->addStretch();
    buttons->addWidget(licences);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    grid->addLayout(buttons, 3, 1, 1, 2);
    auto* xlm = new folivo::lang::TxlmController(this);
    // These entries must match the object names set above. The links show addresses, which are not
    // text to translate, and the list is filled before Loaded runs.
    xlm->IgnoreControls << QStringLiteral("lblLink1") << QStringLiteral("lblLink2");
    xlm->Loaded();
}

QString CarriedLicencesFolder() {
    const QString runtime = folivo::resources::PortableRuntimeFolder();
    // Without this test an empty runtime path would turn into "/licenses" at the root of the disk.
    if (runtime.isEmpty())
        return {};
    const QString folder = runtime + QStringLiteral("/licenses");
    // README.txt serves as the marker of a licence folder; a folder without it counts as absent
    // and the button stays hidden.
    return QFile::exists(folder + QStringLiteral("/README.txt")) ? folder : QString();
}

TfrmLicences::TfrmLicences(QWidget* parent, const QString& folder) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLicences"));
    setWindowTitle(QStringLiteral("Licences"));
    resize(760, 520);
    auto* grid = new QGridLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstPackages"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("memLicence"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    grid->addWidget(m_list, 0, 0);
    grid->addWidget(m_text, 0, 1);
    grid->setColumnStretch(1, 1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(close, 1, 1, Qt::AlignRight);

    const QDir dir(folder);
    QStringList names = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    // The names arrive sorted; README.txt is taken out and put back in front only if it was there,
    // so no entry is made for a missing file.
    if (names.removeAll(QStringLiteral("README.txt")) > 0)
        names.prepend(QStringLiteral("README.txt"));
    // Drops the four characters of ".txt", so "zlib.txt" is listed as "zlib". Items are added in
    // the order of names because the row number is used below as the index into it.
    for (const QString& name : names)
        m_list->addItem(name.chopped(4));
    // The lambda keeps its own copies of dir and names, since the constructor's locals are gone
    // when a row is chosen later. Row -1 means no current row: value then gives an empty name, and
    // the row test clears the text. A file that cannot be opened also shows as empty, and at most
    // 1 MiB (1 << 20 bytes) of a file is read.
    connect(m_list, &QListWidget::currentRowChanged, this, [this, dir, names](int row) {
        QFile file(dir.filePath(names.value(row)));
        m_text->setPlainText(row >= 0 && file.open(QIODevice::ReadOnly)
                                 ? QString::fromUtf8(file.read(1 << 20))
                                 : QString());
    });
    // Comes after the connect so that selecting the first row fires the handler and fills the text
    // pane.
    if (!names.isEmpty())
        m_list->setCurrentRow(0);
    auto* xlm = new folivo::lang::TxlmController(this);
    xlm->IgnoreControls << QStringLiteral("lstPackages") << QStringLiteral("memLicence");
    xlm->Loaded();
}

QStringList TfrmLicences::Packages() const {
    QStringList names;
    // Gives the names as shown in the list, without the ".txt" ending.
    for (int i = 0; i < m_list->count(); ++i)
        names << m_list->item(i)->text();
    return names;
}

QString TfrmLicences::ShownText() const {
    return m_text->toPlainText();
}

XLM_REGISTER_FORM(lang::kXlmPlayer, [](QWidget* parent) { return new TfrmAbout(parent); })
XLM_REGISTER_FORM(lang::kXlmPlayer, [](QWidget* parent) {
    // The folder is looked up each time the form is created, not when it is registered.
    return new TfrmLicences(parent, CarriedLicencesFolder());
})

} // namespace folivo::player
