/*
 * Edits a note's text, font, colours, two flags and link on a two-tab form that starts from the
 * record given to the constructor. Font and colours are kept in m_info: each picker hands its
 * result to a setter, which updates m_info and then restyles the memo through ShowMemoStyle. Text,
 * check boxes and link stay in their widgets until Info() merges them over a copy of m_info. The
 * free functions convert between the record's plain values and Qt's font and colour types.
 */
#include "editor/properties/text_properties_dialog.h"

#include "editor/properties/link_tab.h"
#include "lang/xlm_forms.h"
#include "pages/photo_item.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace folivo::editor {

QFont FontFromInfo(const album::TFontInfo& info) {
    QFont font;
    // The second family is a fallback: Qt uses it when the named font is not available.
    font.setFamilies({info.Name, QStringLiteral("DejaVu Sans")});
    // QFont does not accept a point size of zero or less, so such a record leaves the default size
    // in place.
    if (info.Size > 0)
        font.setPointSize(info.Size);
    font.setBold(info.Bold);
    font.setItalic(info.Italic);
    font.setUnderline(info.Underline);
    font.setStrikeOut(info.StrikeOut);
    return font;
}

album::TFontInfo FontToInfo(const QFont& font, int color) {
    album::TFontInfo info;
    info.Name = font.family();
    // pointSize() is -1 for a font sized in pixels. The size a new record starts with is then
    // kept, not the note's previous size.
    info.Size = font.pointSize() > 0 ? font.pointSize() : info.Size;
    info.Color = color;
    info.Bold = font.bold();
    info.Italic = font.italic();
    info.Underline = font.underline();
    info.StrikeOut = font.strikeOut();
    return info;
}

// Red sits in the lowest byte and blue in the third, the reverse of QRgb, and alpha is dropped.
// Red 255, green 128, blue 0 gives 255 + 32768 = 33023.
int RgbIntFromColor(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

TfrmTextProperties::TfrmTextProperties(const album::TTextPropertiesInfo& info, QWidget* parent)
    : TDialogForm(parent), m_info(info) {
    setWindowTitle(QStringLiteral("Text Properties..."));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("pgc1"));
    QWidget* normal = AddTab(tabs, QStringLiteral("tsh1"), QStringLiteral("Normal"));
    auto* grid = new QGridLayout(normal);

    auto* lblText = new QLabel(QStringLiteral("Text:"), normal);
    lblText->setObjectName(QStringLiteral("lbl1_1"));
    m_memo = new QPlainTextEdit(normal);
    m_memo->setObjectName(QStringLiteral("mmo1_1"));
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setFixedSize(360, 160);
    m_memo->setPlainText(info.Text);

    const auto makeButton = [&](const QString& name) {
        auto* button = new QPushButton(QStringLiteral("Click to Change..."), normal);
        button->setObjectName(name);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // open one of these pickers.
        button->setAutoDefault(false);
        return button;
    };
    auto* lblFont = new QLabel(QStringLiteral("Font:"), normal);
    lblFont->setObjectName(QStringLiteral("lbl1_2"));
    m_btnFont = makeButton(QStringLiteral("btn1_1"));
    auto* lblColor = new QLabel(QStringLiteral("Color:"), normal);
    lblColor->setObjectName(QStringLiteral("lbl1_3"));
    m_btnColor = makeButton(QStringLiteral("btn1_2"));
    auto* lblBack = new QLabel(QStringLiteral("Back:"), normal);
    lblBack->setObjectName(QStringLiteral("lbl1_4"));
    m_btnBack = makeButton(QStringLiteral("btn1_3"));
    m_chkTransparent = new QCheckBox(QStringLiteral("Transparent"), normal);
    m_chkTransparent->setObjectName(QStringLiteral("chk1_1"));
    m_chkTransparent->setChecked(info.Transparent);
    m_chkWordWrap = new QCheckBox(QStringLiteral("Auto WordWrap"), normal);
    m_chkWordWrap->setObjectName(QStringLiteral("chk1_2"));
    m_chkWordWrap->setChecked(info.WordWrap);
    connect(m_btnFont, &QPushButton::clicked, this, &TfrmTextProperties::ChangeFont);
    connect(m_btnColor, &QPushButton::clicked, this, &TfrmTextProperties::ChangeFontColor);
    connect(m_btnBack, &QPushButton::clicked, this, &TfrmTextProperties::ChangeBackColor);

    grid->addWidget(lblText, 0, 0, 1, 4);
    grid->addWidget(m_memo, 1, 0, 1, 4);
    grid->addWidget(lblFont, 2, 0);
    grid->addWidget(m_btnFont, 2, 1);
    grid->addWidget(lblColor, 2, 2);
    grid->addWidget(m_btnColor, 2, 3);
    grid->addWidget(lblBack, 3, 0);
    grid->addWidget(m_btnBack, 3, 1);
    grid->addWidget(m_chkTransparent, 4, 0, 1, 2);
    grid->addWidget(m_chkWordWrap, 4, 2, 1, 2);

    m_link = new TLinkTab(tabs);
    AddTab(tabs, QStringLiteral("tsh2"), QStringLiteral("Link"), m_link);
    m_link->SetLink(info.Link);

    layout->addWidget(tabs);
    AddButtonRow(layout);
    ShowMemoStyle();
    m_memo->setFocus();
    FinishForm();
}

// The memo doubles as the preview, and its font is also where ChangeFont starts, so every change
// to the font or colours in m_info must be followed by this call. The palette is copied, changed
// in two roles and set back, which keeps its other roles.
void TfrmTextProperties::ShowMemoStyle() {
    m_memo->setFont(FontFromInfo(m_info.Font));
    QPalette palette = m_memo->palette();
    palette.setColor(QPalette::Base, pages::ColorFromRgbInt(m_info.BackColor));
    palette.setColor(QPalette::Text, pages::ColorFromRgbInt(m_info.Font.Color));
    m_memo->setPalette(palette);
}

album::TTextPropertiesInfo TfrmTextProperties::Info() const {
    album::TTextPropertiesInfo info = m_info;
    info.Text = m_memo->toPlainText();
    info.Transparent = m_chkTransparent->isChecked();
    info.WordWrap = m_chkWordWrap->isChecked();
    info.Link = m_link->Link();
    return info;
}

void TfrmTextProperties::SetNoteFont(const QFont& font) {
    // FontToInfo builds a new record, so the current colour is passed in to survive the change of
    // font.
    m_info.Font = FontToInfo(font, m_info.Font.Color);
    ShowMemoStyle();
}

void TfrmTextProperties::SetFontColor(const QColor& color) {
    m_info.Font.Color = RgbIntFromColor(color);
    ShowMemoStyle();
}

void TfrmTextProperties::SetBackColor(const QColor& color) {
    m_info.BackColor = RgbIntFromColor(color);
    ShowMemoStyle();
}

void TfrmTextProperties::ChangeFont() {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, m_memo->font(), this);
    // On cancel ok is false and m_info stays untouched.
    if (ok)
        SetNoteFont(font);
}

void TfrmTextProperties::ChangeFontColor() {
    const QColor color = QColorDialog::getColor(pages::ColorFromRgbInt(m_info.Font.Color), this);
    // Cancel returns an invalid colour, whose components read as 0; without this check it would be
    // stored as black.
    if (color.isValid())
        SetFontColor(color);
}

void TfrmTextProperties::ChangeBackColor() {
    const QColor color = QColorDialog::getColor(pages::ColorFromRgbInt(m_info.BackColor), this);
    if (color.isValid())
        SetBackColor(color);
}

// The registered factory builds the form on a blank record, so the constructor has to work with
// default values too.
XLM_REGISTER_FORM(lang::kXlmEditor, [](QWidget* parent) {
    return new TfrmTextProperties(album::TTextPropertiesInfo{}, parent);
})

} // namespace folivo::editor
