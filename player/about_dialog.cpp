#include "player/about_dialog.h"

#include "lang/xlm_controller.h"
#include "lang/xlm_forms.h"
#include "pages/link_label.h"
#include "shell/messages.h"

#include <QApplication>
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
        folivo::shell::OpenUrl(
            QUrl(QStringLiteral("mailto:" FOLIVO_MAIL "?subject=Folivo%20feedback")));
    };
    grid->addWidget(m_link1, 1, 2);
    grid->addWidget(m_link2, 2, 2);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(close, 3, 2, Qt::AlignRight);
    auto* xlm = new folivo::lang::TxlmController(this);
    xlm->IgnoreControls << QStringLiteral("lblLink1") << QStringLiteral("lblLink2");
    xlm->Loaded();
}

XLM_REGISTER_FORM(lang::kXlmPlayer, [](QWidget* parent) { return new TfrmAbout(parent); })

} // namespace folivo::player
