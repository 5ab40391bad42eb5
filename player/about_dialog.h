// TfrmAbout: the player's about box: icon, "Folivo (Player)", the web site and mail links,
// "Licences..." (a portable program only) and "Close". The addresses are settings of the build (FOLIVO_HOME_URL, FOLIVO_MAIL).
#pragma once

#include <QDialog>

class QListWidget;
class QPlainTextEdit;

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

// TfrmLicences: the licences of the libraries and fonts a portable program carries (the
// runtime's "licenses" folder: one text per Debian package, README.txt listing them), one
// package chosen at a time. The about box offers it when the program runs from a portable
// runtime.
class TfrmLicences : public QDialog {
    Q_OBJECT
public:
    TfrmLicences(QWidget* parent, const QString& folder);
    // The packages listed, README.txt first.
    QStringList Packages() const;
    QString ShownText() const;

private:
    QListWidget* m_list;
    QPlainTextEdit* m_text;
};

// The licence folder of the portable runtime this program runs from; empty otherwise.
QString CarriedLicencesFolder();

} // namespace folivo::player
