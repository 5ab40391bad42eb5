// The "Link" tab shared by the image, text, shape and media dialogs: "No link",
// "Link to page:" and "Link to URL:" with a box beside each of the last two. The box beside
// an unchosen button is read-only and shown in the button-face colour; the chosen one's box
// is editable and white.
//
// The page box is stored as typed: a page link that is not a number fails only when it is
// followed. Controls: rdo2_1 .. rdo2_3, edt2_1 (page), edt2_2 (URL).
#pragma once

#include <QWidget>

class QLineEdit;
class QRadioButton;

namespace folivo::editor {

class TLinkTab : public QWidget {
    Q_OBJECT
public:
    explicit TLinkTab(QWidget* parent);

    // Chooses the button and fills its box from a link text ("<$P>3", "<$U>http://...",
    // "<$N>"; any other kind: no link).
    void SetLink(const QString& link);
    // The link text of the chosen button and its box.
    QString Link() const;

    QRadioButton* NoLinkButton() const { return m_rdoNone; }
    QRadioButton* PageButton() const { return m_rdoPage; }
    QRadioButton* UrlButton() const { return m_rdoUrl; }
    QLineEdit* PageBox() const { return m_edtPage; }
    QLineEdit* UrlBox() const { return m_edtUrl; }

private:
    void UpdateBoxes();

    QRadioButton* m_rdoNone;
    QRadioButton* m_rdoPage;
    QRadioButton* m_rdoUrl;
    QLineEdit* m_edtPage;
    QLineEdit* m_edtUrl;
};

} // namespace folivo::editor
