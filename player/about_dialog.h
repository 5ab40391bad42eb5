// TfrmAbout: the player's about box: icon, "Folivo (Player)", the web site and mail links,
// "Close". The addresses are settings of the build (FOLIVO_HOME_URL, FOLIVO_MAIL).
#pragma once

#include <QDialog>

namespace folivo::pages {
class TLinkLabel;
}

namespace folivo::player {

using folivo::pages::TLinkLabel;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent);
    TLinkLabel* WebLink() const { return m_link1; }
    TLinkLabel* MailLink() const { return m_link2; }

private:
    TLinkLabel* m_link1;
    TLinkLabel* m_link2;
};

} // namespace folivo::player
