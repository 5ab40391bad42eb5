/*
 * Edits an album's name, note, theme, sounds, background picture and password on three tabs. The
 * constructor copies the values from the properties into widgets and keeps no reference to them;
 * edits stay in the widgets until SaveTo writes them into a properties object. The theme box and
 * m_themes run in parallel, and the box's index is used to look up the theme for both the preview
 * and saving. A password already set is never shown: a placeholder stands for it, and SaveTo works
 * out from two flags and the text whether to set a new one.
 */
#include "editor/properties/album_properties_dialog.h"

#include "album/album_properties.h"
#include "editor/properties/image_preview_dialog.h"
#include "editor/properties/image_preview_panel.h"
#include "lang/xlm_forms.h"
#include "resources/sound.h"
#include "resources/theme.h"
#include "shell/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>

#ifndef FOLIVO_THEMES_URL
// Used unless the build defines its own address. It has to be a string literal, because
// ThemesAddress passes it to QStringLiteral.
#define FOLIVO_THEMES_URL "https://folivo.example.org/themes"
#endif

namespace folivo::editor {

namespace {

// Pairs of a shown name and its patterns, split by "|" and closed by "||"; a semicolon separates
// patterns within a pair.
const QString kSoundFilter =
    QStringLiteral("Media File (*.mid;*.wav)|*.mid;*.wav|All Files (*.*)|*.*||");
const QString kMusicFilter = QStringLiteral("Media File (*.mp3)|*.mp3|All Files (*.*)|*.*||");
// The filters' file type names, shown in the user's language.
[[maybe_unused]] const lang::TxlmMessageId* const kFileTypeNames[] = {
    &XLM_MSG("TFileDialog", "MediaFile", "Media File"),
    &XLM_MSG("TFileDialog", "AllFiles", "All Files")};
// Shown in place of a set password. The box is masked, so only its length is visible.
const QString kPasswordPlaceholder = QStringLiteral("********");

QPushButton* SmallButton(const QString& caption, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Push buttons in a dialog are auto-default in Qt, so without this Enter in an edit could
    // press "Play" or "Open" instead of the dialog's default button.
    button->setAutoDefault(false);
    return button;
}

QLabel* Caption(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

TfrmAlbumProperties::TfrmAlbumProperties(const album::TCustomAlbumProperties& properties,
                                         QWidget* parent)
    : TDialogForm(parent), m_hadPassword(properties.HasPassword()) {
    setWindowTitle(QStringLiteral("Album Properties..."));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("pgc1"));
    BuildGeneralTab(tabs, properties);
    BuildThemeTab(tabs, properties);
    BuildMiscTab(tabs, properties);
    layout->addWidget(tabs);
    AddButtonRow(layout);
    // Needs the edit made by BuildGeneralTab, so it comes after the tabs are built.
    m_edtName->setFocus();
    FinishForm();
}

// "General": the album's name and note.
void TfrmAlbumProperties::BuildGeneralTab(QTabWidget* tabs,
                                          const album::TCustomAlbumProperties& properties) {
    QWidget* general = AddTab(tabs, QStringLiteral("tsh1"), QStringLiteral("General"));
    auto* generalGrid = new QGridLayout(general);
    m_edtName = new QLineEdit(properties.Name, general);
    m_edtName->setObjectName(QStringLiteral("edt1_1"));
    m_mmoNote = new QPlainTextEdit(general);
    m_mmoNote->setObjectName(QStringLiteral("mmo1_1"));
    m_mmoNote->setPlainText(properties.Note);
    generalGrid->addWidget(
        Caption(QStringLiteral("Album Name:"), QStringLiteral("lbl1_1"), general), 0, 0);
    generalGrid->addWidget(m_edtName, 1, 0);
    generalGrid->addWidget(Caption(QStringLiteral("Note:"), QStringLiteral("lbl1_2"), general), 2,
                           0);
    generalGrid->addWidget(m_mmoNote, 3, 0);
    // The note takes the spare height when the window grows.
    generalGrid->setRowStretch(3, 1);
}

// "Theme": the installed themes with a preview of the chosen one's front cover.
void TfrmAlbumProperties::BuildThemeTab(QTabWidget* tabs,
                                        const album::TCustomAlbumProperties& properties) {
    QWidget* theme = AddTab(tabs, QStringLiteral("tsh2"), QStringLiteral("Theme"));
    auto* themeGrid = new QGridLayout(theme);
    m_cboTheme = new QComboBox(theme);
    m_cboTheme->setObjectName(QStringLiteral("cbo2_1"));
    m_themePreview = new TImagePreviewPanel(theme);
    m_themePreview->setObjectName(QStringLiteral("pnl2_1"));
    m_themePreview->setFixedSize(180, 220);
    m_btnMoreThemes =
        SmallButton(QStringLiteral("Get more themes..."), QStringLiteral("btn2_1"), theme);
    themeGrid->addWidget(Caption(QStringLiteral("Theme:"), QStringLiteral("lbl2_1"), theme), 0, 0);
    themeGrid->addWidget(m_cboTheme, 0, 1);
    themeGrid->addWidget(m_themePreview, 1, 1, Qt::AlignHCenter);
    themeGrid->addWidget(m_btnMoreThemes, 2, 1, Qt::AlignRight);
    themeGrid->setColumnStretch(1, 1);

    // Without a theme source the list and the box stay empty and nothing is selected. The entries
    // are pointers used until the form closes, so the theme data must live that long.
    if (resources::TCustomThemeManager* source = resources::ThemeSource())
        source->GetThemeList(m_themes);
    // Rows are added in the order of m_themes and must stay so: sorting the box or inserting a row
    // would make ThemeChanged and SaveTo pick the wrong theme.
    for (const resources::TThemeInfo* info : m_themes)
        m_cboTheme->addItem(info->Name);
    // The first theme; none for an empty THEMEID; the matching one when it is installed.
    int selected = m_themes.empty() ? -1 : 0;
    // An album without a theme stays without one: index -1 selects nothing, and SaveTo turns it
    // back into an empty ThemeId.
    if (properties.ThemeId.trimmed().isEmpty()) {
        selected = -1;
    } else {
        const QUuid wanted = resources::ParseThemeId(properties.ThemeId);
        for (std::size_t i = 0; i < m_themes.size(); ++i) {
            // With three themes, an ID equal to the last one's gives index 2. An ID that isn't
            // installed leaves 0, the first theme, which SaveTo then stores. A null ID is kept
            // from matching so that it also ends at 0.
            if (!wanted.isNull() && m_themes[i]->ID == wanted) {
                selected = static_cast<int>(i);
                break;
            }
        }
    }
    m_cboTheme->setCurrentIndex(selected);
    // Called directly because setCurrentIndex may not signal a change: adding the first item to an
    // empty box already makes index 0 current. Connecting only afterwards avoids loading the
    // preview twice.
    ThemeChanged(selected);
    connect(m_cboTheme, &QComboBox::currentIndexChanged, this, &TfrmAlbumProperties::ThemeChanged);
    connect(m_btnMoreThemes, &QPushButton::clicked, this, &TfrmAlbumProperties::GetMoreThemes);
}

// "Misc": flipping, the viewer button, sounds, the background picture and the password.
void TfrmAlbumProperties::BuildMiscTab(QTabWidget* tabs,
                                       const album::TCustomAlbumProperties& properties) {
    QWidget* misc = AddTab(tabs, QStringLiteral("tsh3"), QStringLiteral("Misc"));
    auto* miscGrid = new QGridLayout(misc);
    m_chkFlip = new QCheckBox(QStringLiteral("Enable Flip Effect."), misc);
    m_chkFlip->setObjectName(QStringLiteral("chk3_1"));
    m_chkFlip->setChecked(properties.EnableFlip);
    m_chkViewer = new QCheckBox(QStringLiteral("Show image viewer button for image."), misc);
    m_chkViewer->setObjectName(QStringLiteral("chk3_2"));
    m_chkViewer->setChecked(properties.ShowImgViewerBtn);
    m_edtFlipSound = new QLineEdit(properties.FlipSound, misc);
    m_edtFlipSound->setObjectName(QStringLiteral("edt3_1"));
    m_edtFlipSound->setMinimumWidth(260);
    m_edtMusic = new QLineEdit(properties.BgndMusic, misc);
    m_edtMusic->setObjectName(QStringLiteral("edt3_2"));
    m_edtBackground = new QLineEdit(properties.BgndImage(), misc);
    m_edtBackground->setObjectName(QStringLiteral("edt3_3"));
    m_edtPassword = new QLineEdit(misc);
    m_edtPassword->setObjectName(QStringLiteral("edt3_4"));
    m_edtPassword->setEchoMode(QLineEdit::Password);
    // The real password isn't put into the widget; the form only knows that there is one.
    if (m_hadPassword)
        m_edtPassword->setText(kPasswordPlaceholder);
    // Qt sends textEdited for the user's typing but not for setText, so filling in the placeholder
    // doesn't count as an edit.
    connect(m_edtPassword, &QLineEdit::textEdited, this, [this] { m_passwordEdited = true; });

    auto* btnPlaySound = SmallButton(QStringLiteral("Play"), QStringLiteral("btn3_1"), misc);
    auto* btnOpenSound = SmallButton(QStringLiteral("Open"), QStringLiteral("btn3_2"), misc);
    auto* btnPlayMusic = SmallButton(QStringLiteral("Play"), QStringLiteral("btn3_3"), misc);
    auto* btnOpenMusic = SmallButton(QStringLiteral("Open"), QStringLiteral("btn3_4"), misc);
    auto* btnOpenImage = SmallButton(QStringLiteral("Open"), QStringLiteral("btn3_5"), misc);
    // The handlers pass the box itself, so its text is read at the click and includes unsaved
    // typing.
    connect(btnPlaySound, &QPushButton::clicked, this, [this] { PlaySound(m_edtFlipSound); });
    connect(btnPlayMusic, &QPushButton::clicked, this, [this] { PlaySound(m_edtMusic); });
    connect(btnOpenSound, &QPushButton::clicked, this,
            [this] { OpenFile(m_edtFlipSound, kSoundFilter); });
    connect(btnOpenMusic, &QPushButton::clicked, this,
            [this] { OpenFile(m_edtMusic, kMusicFilter); });
    connect(btnOpenImage, &QPushButton::clicked, this, &TfrmAlbumProperties::OpenBackground);

    miscGrid->addWidget(m_chkFlip, 0, 0, 1, 4);
    miscGrid->addWidget(m_chkViewer, 1, 0, 1, 4);
    miscGrid->addWidget(Caption(QStringLiteral("Flip Sound:"), QStringLiteral("lbl3_1"), misc), 2,
                        0);
    miscGrid->addWidget(m_edtFlipSound, 2, 1);
    miscGrid->addWidget(btnPlaySound, 2, 2);
    miscGrid->addWidget(btnOpenSound, 2, 3);
    miscGrid->addWidget(
        Caption(QStringLiteral("Background Music:"), QStringLiteral("lbl3_2"), misc), 3, 0);
    miscGrid->addWidget(m_edtMusic, 3, 1);
    miscGrid->addWidget(btnPlayMusic, 3, 2);
    miscGrid->addWidget(btnOpenMusic, 3, 3);
    miscGrid->addWidget(
        Caption(QStringLiteral("Background Image:"), QStringLiteral("lbl3_3"), misc), 4, 0);
    miscGrid->addWidget(m_edtBackground, 4, 1);
    // Column 2 stays empty, as a picture has no "Play"; "Open" thus lines up with the buttons
    // above.
    miscGrid->addWidget(btnOpenImage, 4, 3);
    miscGrid->addWidget(Caption(QStringLiteral("Open Password:"), QStringLiteral("lbl3_4"), misc),
                        5, 0);
    miscGrid->addWidget(m_edtPassword, 5, 1);
    miscGrid->setRowStretch(6, 1);
    miscGrid->setColumnStretch(1, 1);
}

// The typed password should not outlive the form in widget memory.
TfrmAlbumProperties::~TfrmAlbumProperties() {
    m_edtPassword->clear();
}

QString TfrmAlbumProperties::ThemesAddress() {
    return QStringLiteral(FOLIVO_THEMES_URL);
}

// Copies the widgets into the given object, which need not be the one the form was built from.
// Nothing is validated here; file names go over as typed.
void TfrmAlbumProperties::SaveTo(album::TCustomAlbumProperties& properties) const {
    properties.Name = m_edtName->text();
    properties.Note = m_mmoNote->toPlainText();
    const int theme = m_cboTheme->currentIndex();
    // The range test covers index -1, no selection. The ID is written in braces with upper-case
    // digits, whatever spelling the album had before.
    properties.ThemeId = theme >= 0 && theme < static_cast<int>(m_themes.size())
                             ? m_themes[theme]->ID.toString(QUuid::WithBraces).toUpper()
                             : QString();
    properties.EnableFlip = m_chkFlip->isChecked();
    properties.ShowImgViewerBtn = m_chkViewer->isChecked();
    properties.FlipSound = m_edtFlipSound->text();
    properties.BgndMusic = m_edtMusic->text();
    properties.SetBackgroundImage(m_edtBackground->text());
    const QString password = m_edtPassword->text();
    // An untouched placeholder keeps the old password. The edited flag matters when a user types
    // eight asterisks: the text equals the placeholder, yet it is a new password. Comparing the
    // text as well catches a change made by setText, which leaves the flag unset.
    const bool keep = m_hadPassword && !m_passwordEdited && password == kPasswordPlaceholder;
    // Emptying the box of an album that had a password calls SetPassword with an empty string,
    // while an empty box on an album without one makes no call.
    if (!keep && (m_hadPassword || !password.isEmpty()))
        properties.SetPassword(password);
}

void TfrmAlbumProperties::ThemeChanged(int index) {
    // Index -1 arrives here when no theme is selected; clearing removes the cover of the theme
    // shown before.
    if (index < 0 || index >= static_cast<int>(m_themes.size())) {
        m_themePreview->Clear();
        return;
    }
    m_themePreview->SetThemeCover(m_themes[index]->ID);
}

void TfrmAlbumProperties::GetMoreThemes() {
    shell::OpenUrl(QUrl(ThemesAddress()));
}

void TfrmAlbumProperties::PlaySound(QLineEdit* box) {
    // Plays the file named in the box at this moment, for the flip sound and the background music
    // alike.
    resources::TWavePlayer::Instance().Play(box->text());
}

void TfrmAlbumProperties::OpenFile(QLineEdit* box, const QString& filter) {
    // The current text is handed to the file dialog. An empty answer means that no file was
    // chosen, so the box keeps its text.
    const QString file = shell::AskOpenFileName(filter, box->text(), this);
    if (!file.isEmpty())
        box->setText(file);
}

void TfrmAlbumProperties::OpenBackground() {
    // Uses the picture dialog instead of the plain file dialog, with the same rule: an empty
    // result changes nothing.
    const QString file = TImagePreviewDialog::Execute(this, m_edtBackground->text());
    if (!file.isEmpty())
        m_edtBackground->setText(file);
}

XLM_REGISTER_FORM(lang::kXlmEditor, [](QWidget* parent) {
    // A local object is enough, since the constructor copies what it needs and the form keeps no
    // reference to the properties.
    const album::TFileAlbumProperties sample;
    return new TfrmAlbumProperties(sample, parent);
})

} // namespace folivo::editor
