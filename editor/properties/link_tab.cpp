/*
 * Translates between a link text and three radio buttons with two text boxes. SetLink parses the
 * text into a kind and a value, fills the matching box and checks its button; Link() goes the
 * other way from whichever button is checked. The checked button is the only state that decides
 * the result, and UpdateBoxes derives both boxes' look from it.
 */
#include "editor/properties/link_tab.h"

#include "album/path_macro.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace folivo::editor {

namespace {

// Read-only rather than disabled, so the text of an unchosen box can still be selected and copied.
void SetBoxState(QLineEdit* box, bool editable) {
    box->setReadOnly(!editable);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base,
                     editable ? QColor(Qt::white) : box->palette().color(QPalette::Button));
    box->setPalette(palette);
}

} // namespace

TLinkTab::TLinkTab(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    m_rdoNone = new QRadioButton(QStringLiteral("No link"), this);
    m_rdoNone->setObjectName(QStringLiteral("rdo2_1"));
    m_rdoPage = new QRadioButton(QStringLiteral("Link to page:"), this);
    m_rdoPage->setObjectName(QStringLiteral("rdo2_2"));
    m_rdoUrl = new QRadioButton(QStringLiteral("Link to URL:"), this);
    m_rdoUrl->setObjectName(QStringLiteral("rdo2_3"));
    m_edtPage = new QLineEdit(this);
    m_edtPage->setObjectName(QStringLiteral("edt2_1"));
    m_edtUrl = new QLineEdit(this);
    m_edtUrl->setObjectName(QStringLiteral("edt2_2"));
    m_edtUrl->setMinimumWidth(240);

    auto* group = new QButtonGroup(this);
    group->addButton(m_rdoNone);
    group->addButton(m_rdoPage);
    group->addButton(m_rdoUrl);

    grid->addWidget(m_rdoNone, 0, 0);
    grid->addWidget(m_rdoPage, 1, 0);
    grid->addWidget(m_edtPage, 1, 1);
    grid->addWidget(m_rdoUrl, 2, 0);
    grid->addWidget(m_edtUrl, 2, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);

    // Checked before the signals are connected, so the boxes need the explicit UpdateBoxes call at
    // the end.
    m_rdoNone->setChecked(true);
    for (QRadioButton* button : {m_rdoNone, m_rdoPage, m_rdoUrl})
        connect(button, &QRadioButton::toggled, this, &TLinkTab::UpdateBoxes);
    UpdateBoxes();
}

void TLinkTab::SetLink(const QString& link) {
    // For "<$P>3" the kind is lkPage and the value "3", which goes into the page box. The other
    // box is not cleared and keeps any text it had.
    const album::TLink parsed = album::ParseLink(link);
    switch (parsed.Kind) {
    case album::TLinkKind::lkPage:
        m_edtPage->setText(parsed.Value);
        m_rdoPage->setChecked(true);
        break;
    case album::TLinkKind::lkUrl:
        m_edtUrl->setText(parsed.Value);
        m_rdoUrl->setChecked(true);
        break;
    default:
        m_rdoNone->setChecked(true);
        break;
    }
    // Checking a button that is already checked emits no toggled signal; this call sets the boxes
    // in that case too.
    UpdateBoxes();
}

QString TLinkTab::Link() const {
    // Only the chosen box counts: with the page button checked and "3" typed the result is
    // "<$P>3", whatever the URL box holds.
    if (m_rdoPage->isChecked())
        return QStringLiteral("<$P>") + m_edtPage->text();
    if (m_rdoUrl->isChecked())
        return album::UrlLink(m_edtUrl->text());
    return album::kNoLink;
}

// One change of choice emits toggled twice, for the button switched off and the one switched on.
// Both boxes are recomputed from the buttons each time, so the order does not matter.
void TLinkTab::UpdateBoxes() {
    SetBoxState(m_edtPage, m_rdoPage->isChecked());
    SetBoxState(m_edtUrl, m_rdoUrl->isChecked());
}

} // namespace folivo::editor
