/*
 * Lets the user set up and run the export of an album as a flip-book web page. TFlipbookFilter
 * makes its options form on first use, fills it from an ini section, and at export turns the
 * form's fields into a checked TFlipbookOptions that it hands to a TFlipbookWriter. Bad input
 * leaves as an HtmlExportException, a cancelled password question as an empty optional, and the
 * outcome of the write as text in the form's status label. SetEnvironment supplies both the
 * translations and the place of the settings, so it has to come before the form is first made for
 * remembered values to appear in it.
 */
#include "plugins/flipbook/flipbook_filter.h"

#include "lang/xlm_messages.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace folivo::flipbook {

namespace {

// The range matters beyond typing: QSpinBox also clamps values set by code, so whatever SetOptions
// passes in ends up between low and high. The parent owns the spinner.
QSpinBox* Spinner(QWidget* parent, const char* name, int low, int high, const QString& suffix) {
    auto* spinner = new QSpinBox(parent);
    spinner->setObjectName(QString::fromLatin1(name));
    spinner->setRange(low, high);
    spinner->setSuffix(suffix);
    return spinner;
}

QLabel* RowLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLineEdit* PasswordField(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// The two captions a password is typed under, shared by the options and the dialog.
const lang::TxlmMessageId& PasswordCaption() {
    return XLM_MSG("TFlipbookOptionsForm", "Password", "Password:");
}
const lang::TxlmMessageId& RepeatCaption() {
    return XLM_MSG("TFlipbookOptionsForm", "Repeat", "Repeat:");
}

// Either ending is accepted in any case: "book.HTM" stays as it is, "book" becomes "book.html" and
// "book.v2" becomes "book.v2.html". An empty name would become ".html", so callers check for that
// first.
QString HtmlFileName(QString name) {
    if (!name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) &&
        !name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)) {
        name += QStringLiteral(".html");
    }
    return name;
}

// ---- remembered options ---------------------------------------------------------------------

const QString kFolderKey = QStringLiteral("Folder");
// These names are the keys in the ini section, shared by LoadRememberedOptions and
// RememberOptions. Renaming one leaves values stored under the old name unread, and the default
// takes their place.
const QString kHeightKey = QStringLiteral("PageHeight");
const QString kQualityKey = QStringLiteral("Quality");
const QString kZoomKey = QStringLiteral("ZoomHeight");
const QString kAutoFlipKey = QStringLiteral("AutoFlip");
const QString kSoundKey = QStringLiteral("Sound");
const QString kMusicKey = QStringLiteral("Music");
const QString kSingleFileKey = QStringLiteral("SingleFile");

// A value as the user may have typed it; a list (a comma in an unquoted value) rejoined.
QString TextValue(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    // QSettings splits an unquoted ini value at its commas, so a folder typed as Books, Summer
    // arrives as a list of two strings and a plain toString() would give nothing. Joining with ",
    // " gives "Books, Summer" again.
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList().join(QStringLiteral(", "));
    }
    return value.toString().trimmed();
}

// Falls back to def when the key is missing, the text is no whole number or the number is out of
// range. Nothing is clamped: with a range of 1 to 100, a stored 150 gives def, not 100.
int IntValue(const QSettings& settings, const QString& key, int low, int high, int def) {
    bool ok = false;
    const int value = TextValue(settings, key).toInt(&ok);
    return ok && value >= low && value <= high ? value : def;
}

// Only true, 1, false and 0 count, in any letter case; a missing key or any other word, such as
// "yes", gives def.
bool BoolValue(const QSettings& settings, const QString& key, bool def) {
    const QString value = TextValue(settings, key).toLower();
    if (value == QLatin1String("true") || value == QLatin1String("1")) {
        return true;
    }
    if (value == QLatin1String("false") || value == QLatin1String("0")) {
        return false;
    }
    return def;
}

} // namespace

// ---- TFlipbookOptionsForm -----------------------------------------------------------------

TFlipbookOptionsForm::TFlipbookOptionsForm(TFlipbookTexts texts, QWidget* parent)
    : QWidget(parent), m_texts(std::move(texts)) {
    setObjectName(QStringLiteral("frmFlipbookOptions"));
    auto* form = new QFormLayout(this);
    // The row labels are made without text; Retranslate and UpdateEnabled fill them in, so a
    // change of language needs no new widgets.
    m_lblFolder = RowLabel(this, "lblFolder");
    m_edtFolder = new QLineEdit(this);
    m_edtFolder->setObjectName(QStringLiteral("edtFolder"));
    m_btnBrowse = new QPushButton(QStringLiteral("..."), this);
    m_btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    m_btnBrowse->setFixedWidth(32);
    connect(m_btnBrowse, &QPushButton::clicked, this, [this] { Browse(); });
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_edtFolder, 1);
    folderRow->addWidget(m_btnBrowse);
    form->addRow(m_lblFolder, folderRow);
    m_chkSingleFile = new QCheckBox(this);
    m_chkSingleFile->setObjectName(QStringLiteral("chkSingleFile"));
    // UpdateEnabled reaches into the folder row, the protect box and both password fields, some of
    // which don't exist yet at this point. Connecting here works because nothing toggles the box
    // before the constructor has made them all.
    connect(m_chkSingleFile, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    form->addRow(m_chkSingleFile);
    m_lblHeight = RowLabel(this, "lblHeight");
    m_spnHeight = Spinner(this, "spnHeight", TFlipbookOptions::kMinPageHeight,
                          TFlipbookOptions::kMaxPageHeight, QStringLiteral(" px"));
    m_spnHeight->setSingleStep(50);
    form->addRow(m_lblHeight, m_spnHeight);
    m_lblZoom = RowLabel(this, "lblZoom");
    // The minimum is 0 and not the smallest useful zoom height, because 0 stands for "no zoom
    // pictures" and is shown as words through the special value text. The lower bound that depends
    // on the page height is checked in ZoomHeightFits.
    m_spnZoom =
        Spinner(this, "spnZoom", 0, TFlipbookOptions::kMaxZoomHeight, QStringLiteral(" px"));
    m_spnZoom->setSingleStep(100);
    form->addRow(m_lblZoom, m_spnZoom);
    m_lblQuality = RowLabel(this, "lblQuality");
    m_spnQuality = Spinner(this, "spnQuality", 1, 100, QStringLiteral(" %"));
    form->addRow(m_lblQuality, m_spnQuality);
    m_lblTitle = RowLabel(this, "lblTitle");
    m_edtTitle = new QLineEdit(this);
    m_edtTitle->setObjectName(QStringLiteral("edtTitle"));
    form->addRow(m_lblTitle, m_edtTitle);
    m_lblAutoFlip = RowLabel(this, "lblAutoFlip");
    m_spnAutoFlip = Spinner(this, "spnAutoFlip", 0, TFlipbookOptions::kMaxAutoFlipSeconds,
                            QStringLiteral(" s"));
    form->addRow(m_lblAutoFlip, m_spnAutoFlip);
    m_chkSound = new QCheckBox(this);
    m_chkSound->setObjectName(QStringLiteral("chkSound"));
    form->addRow(m_chkSound);
    m_chkMusic = new QCheckBox(this);
    m_chkMusic->setObjectName(QStringLiteral("chkMusic"));
    form->addRow(m_chkMusic);
    m_chkProtect = new QCheckBox(this);
    m_chkProtect->setObjectName(QStringLiteral("chkProtect"));
    connect(m_chkProtect, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    form->addRow(m_chkProtect);
    m_lblPassword = RowLabel(this, "lblPassword");
    m_edtPassword = PasswordField(this, "edtPassword");
    form->addRow(m_lblPassword, m_edtPassword);
    m_lblRepeat = RowLabel(this, "lblRepeat");
    m_edtRepeat = PasswordField(this, "edtRepeat");
    form->addRow(m_lblRepeat, m_edtRepeat);
    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_lblStatus->setWordWrap(true);
    m_lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(m_lblStatus);
    // Both calls touch nearly all the widgets and both end in UpdateEnabled, so they must stay
    // after the last widget is made.
    Retranslate();
    SetOptions(TFlipbookOptions{});
}

// Changes only the captions, hints and placeholders; what the user has entered stays, so the
// language can change while the form is open.
void TFlipbookOptionsForm::SetTexts(TFlipbookTexts texts) {
    m_texts = std::move(texts);
    Retranslate();
}

void TFlipbookOptionsForm::Retranslate() {
    const TFlipbookTexts& t = m_texts;
    m_lblHeight->setText(t.Text(XLM_MSG("TFlipbookOptionsForm", "PageHeight", "Page height:")));
    m_spnHeight->setToolTip(t.Text(XLM_MSG("TFlipbookOptionsForm", "PageHeightHint",
                                           "Pictures are also made at twice this height for "
                                           "sharp pages on high-resolution screens.")));
    m_lblZoom->setText(t.Text(XLM_MSG("TFlipbookOptionsForm", "Zoom", "Zoom pictures:")));
    // Qt shows the special value text in place of the number when a spinner stands at its minimum.
    // That is 0 here and for the auto flip below, so raising either minimum would attach these
    // words to a real value.
    m_spnZoom->setSpecialValueText(
        t.Text(XLM_MSG("TFlipbookOptionsForm", "ZoomOff", "the 2x pictures")));
    m_spnZoom->setToolTip(
        t.Format(XLM_MSG("TFlipbookOptionsForm", "ZoomHint",
                         "A third picture of each page at this height lets readers zoom in "
                         "further. More than twice the page height, at most %s pixels."),
                 {QString::number(TFlipbookOptions::kMaxZoomHeight)}));
    m_lblQuality->setText(t.Text(XLM_MSG("TFlipbookOptionsForm", "Quality", "JPEG quality:")));
    m_lblTitle->setText(t.Text(XLM_MSG("TFlipbookOptionsForm", "Title", "Title:")));
    m_edtTitle->setPlaceholderText(
        t.Text(XLM_MSG("TFlipbookOptionsForm", "TitlePlaceholder", "the album's name")));
    m_lblAutoFlip->setText(t.Text(XLM_MSG("TFlipbookOptionsForm", "AutoFlip", "Auto flip:")));
    m_spnAutoFlip->setSpecialValueText(
        t.Text(XLM_MSG("TFlipbookOptionsForm", "AutoFlipOff", "off")));
    m_chkSound->setText(t.Text(XLM_MSG("TFlipbookOptionsForm", "Sound", "Page-turn sound")));
    m_chkMusic->setText(t.Text(XLM_MSG("TFlipbookOptionsForm", "Music", "Background music")));
    m_chkSingleFile->setText(
        t.Text(XLM_MSG("TFlipbookOptionsForm", "SingleFile", "One file (.html)")));
    m_chkSingleFile->setToolTip(
        t.Text(XLM_MSG("TFlipbookOptionsForm", "SingleFileHint",
                       "The whole book in one .html file, its pictures, style and script "
                       "inside: easy to send, slower to open.")));
    m_chkProtect->setText(
        t.Text(XLM_MSG("TFlipbookOptionsForm", "Protect", "Protect with a password")));
    m_chkProtect->setToolTip(
        t.Text(XLM_MSG("TFlipbookOptionsForm", "ProtectHint",
                       "The pictures and texts are encrypted; readers type the password in "
                       "the browser to see them.")));
    m_lblPassword->setText(t.Text(PasswordCaption()));
    m_lblRepeat->setText(t.Text(RepeatCaption()));
    // The folder caption and its hint depend on the single-file box, so they are set there and not
    // in the list above.
    UpdateEnabled();
}

// Brings the parts that depend on the two check boxes into line with them. It runs on each toggle,
// after a change of language and after SetOptions, and can be repeated without harm since it only
// reads the boxes and sets the result.
void TFlipbookOptionsForm::UpdateEnabled() {
    const TFlipbookTexts& t = m_texts;
    if (m_chkSingleFile->isChecked()) {
        m_lblFolder->setText(t.Text(XLM_MSG("TFlipbookOptionsForm", "File", "File:")));
        m_edtFolder->setToolTip(t.Text(XLM_MSG("TFlipbookOptionsForm", "FileHint",
                                               "The .html file the web page is written to.")));
    } else {
        m_lblFolder->setText(t.Text(XLM_MSG("TFlipbookOptionsForm", "Folder", "Folder:")));
        m_edtFolder->setToolTip(t.Text(XLM_MSG(
            "TFlipbookOptionsForm", "FolderHint",
            "A new or empty folder, or one that holds a web page made earlier (it is replaced). "
            "Any other folder gets the web page in a new folder inside it, named after the "
            "album: nothing in it is replaced.")));
    }
    const bool protect = m_chkProtect->isChecked();
    // Disabling the fields doesn't empty them: switching protection off and on again brings the
    // typed password back. Options() therefore returns that text even with the box unchecked, and
    // ExportOptions clears it.
    m_edtPassword->setEnabled(protect);
    m_edtRepeat->setEnabled(protect);
}

// Picks a file or a folder, depending on the single-file box, starting from the path now in the
// field. The field holds native separators while Qt's path functions work with forward slashes,
// hence the conversion on the way in and out.
void TFlipbookOptionsForm::Browse() {
    const TFlipbookTexts& t = m_texts;
    const QString current = QDir::fromNativeSeparators(m_edtFolder->text().trimmed());
    QString chosen;
    if (m_chkSingleFile->isChecked()) {
        chosen = QFileDialog::getSaveFileName(
            this, t.Text(XLM_MSG("TFlipbookOptionsForm", "BrowseFile", "File for the web page")),
            current, t.Text(XLM_MSG("TFlipbookOptionsForm", "HtmlFiles", "Web pages (*.html)")));
        // A cancelled dialog returns an empty string. Without this test HtmlFileName would turn it
        // into ".html", and the cancel would overwrite the field.
        if (!chosen.isEmpty()) {
            chosen = HtmlFileName(chosen);
        }
    } else {
        chosen = QFileDialog::getExistingDirectory(
            this,
            t.Text(XLM_MSG("TFlipbookOptionsForm", "BrowseFolder", "Folder for the web page")),
            current);
    }
    if (!chosen.isEmpty()) {
        m_edtFolder->setText(QDir::toNativeSeparators(chosen));
    }
}

// Reads the fields as they stand, with no check that they fit together; ExportOptions does that.
// The repeated password isn't part of the options and has its own getter, and LanguageFile is left
// for the filter to fill in.
TFlipbookOptions TFlipbookOptionsForm::Options() const {
    TFlipbookOptions options;
    options.OutputFolder = QDir::fromNativeSeparators(m_edtFolder->text().trimmed());
    options.PageHeight = m_spnHeight->value();
    options.Quality = m_spnQuality->value();
    options.Title = m_edtTitle->text();
    options.AutoFlipSeconds = m_spnAutoFlip->value();
    options.ZoomHeight = m_spnZoom->value();
    options.FlipSound = m_chkSound->isChecked();
    options.Music = m_chkMusic->isChecked();
    options.SingleFile = m_chkSingleFile->isChecked();
    options.Protect = m_chkProtect->isChecked();
    options.Password = m_edtPassword->text();
    return options;
}

// The counterpart of Options(). Numbers outside a spinner's range are clamped by it, so reading
// the options back may give other values than were set.
void TFlipbookOptionsForm::SetOptions(const TFlipbookOptions& options) {
    m_edtFolder->setText(QDir::toNativeSeparators(options.OutputFolder));
    m_spnHeight->setValue(options.PageHeight);
    m_spnQuality->setValue(options.Quality);
    m_edtTitle->setText(options.Title);
    m_spnAutoFlip->setValue(options.AutoFlipSeconds);
    m_spnZoom->setValue(options.ZoomHeight);
    m_chkSound->setChecked(options.FlipSound);
    m_chkMusic->setChecked(options.Music);
    m_chkSingleFile->setChecked(options.SingleFile);
    m_chkProtect->setChecked(options.Protect);
    m_edtPassword->setText(options.Password);
    // The one password goes into both fields, so options set by code pass the comparison in
    // ExportOptions without the user typing it again.
    m_edtRepeat->setText(options.Password);
    // The toggled signal fires only when a box changes state, so setting a box to the value it
    // already has wouldn't refresh the caption and the password fields.
    UpdateEnabled();
}

QString TFlipbookOptionsForm::RepeatedPassword() const {
    return m_edtRepeat->text();
}

void TFlipbookOptionsForm::SetStatus(const QString& text) {
    m_lblStatus->setText(text);
}

// ---- remembering, sizes ---------------------------------------------------------------------

bool ZoomHeightFits(int zoomHeight, int pageHeight) {
    // Zero means no zoom pictures and fits any page height. Otherwise the height must be strictly
    // more than double: for pages of 800 pixels, 1600 is refused because the 2x pictures already
    // have that height, and 1601 passes as long as it is within the maximum.
    return zoomHeight == 0 ||
           (zoomHeight > 2 * pageHeight && zoomHeight <= TFlipbookOptions::kMaxZoomHeight);
}

// Each value is read and checked on its own, so one bad entry costs only its own default and not
// the rest. Title, Protect and Password aren't read and keep their defaults; a missing folder
// entry gives an empty folder.
TFlipbookOptions LoadRememberedOptions(const QString& settingsFile, const QString& section) {
    TFlipbookOptions options;
    if (settingsFile.isEmpty() || section.isEmpty()) {
        return options;
    }
    const TFlipbookOptions defaults;
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.beginGroup(section);
    options.OutputFolder = TextValue(settings, kFolderKey);
    options.PageHeight = IntValue(settings, kHeightKey, TFlipbookOptions::kMinPageHeight,
                                  TFlipbookOptions::kMaxPageHeight, defaults.PageHeight);
    options.Quality = IntValue(settings, kQualityKey, 1, 100, defaults.Quality);
    options.ZoomHeight =
        IntValue(settings, kZoomKey, 0, TFlipbookOptions::kMaxZoomHeight, defaults.ZoomHeight);
    // The range check above sees one number at a time. A zoom height of 1500 may be in range by
    // itself and still be too small for a stored page height of 800, so the pair is tested once
    // both are known.
    if (!ZoomHeightFits(options.ZoomHeight, options.PageHeight)) {
        options.ZoomHeight = defaults.ZoomHeight;
    }
    options.AutoFlipSeconds = IntValue(
        settings, kAutoFlipKey, 0, TFlipbookOptions::kMaxAutoFlipSeconds, defaults.AutoFlipSeconds);
    options.FlipSound = BoolValue(settings, kSoundKey, defaults.FlipSound);
    options.Music = BoolValue(settings, kMusicKey, defaults.Music);
    options.SingleFile = BoolValue(settings, kSingleFileKey, defaults.SingleFile);
    return options;
}

// Title, Protect and Password are left out: the first belongs to one album, and the password isn't
// to end up as readable text in the settings file. Without a file or section name nothing is
// stored.
void RememberOptions(const QString& settingsFile, const QString& section,
                     const TFlipbookOptions& options) {
    if (settingsFile.isEmpty() || section.isEmpty()) {
        return;
    }
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.beginGroup(section);
    settings.setValue(kFolderKey, options.OutputFolder);
    settings.setValue(kHeightKey, options.PageHeight);
    settings.setValue(kQualityKey, options.Quality);
    settings.setValue(kZoomKey, options.ZoomHeight);
    settings.setValue(kAutoFlipKey, options.AutoFlipSeconds);
    settings.setValue(kSoundKey, options.FlipSound);
    settings.setValue(kMusicKey, options.Music);
    settings.setValue(kSingleFileKey, options.SingleFile);
    settings.endGroup();
    settings.sync(); // a settings file that cannot be written is not worth an error
}

// Counts in steps of 1000, not 1024, with one decimal and the number format of the texts'
// language: 999 stays "999 bytes", and 1500 becomes 1.5 kB with that language's decimal sign.
QString HumanSize(qint64 bytes, const TFlipbookTexts& texts) {
    const QLocale locale(texts.Tag());
    if (bytes < 1000) {
        return texts.Format(XLM_MSG("TFlipbookFilter", "Bytes", "%s bytes"),
                            {locale.toString(bytes)});
    }
    static const char* const kUnits[] = {"kB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000.0;
    int unit = 0;
    // The limit is 999.95 and not 1000 because one decimal is shown: 999950 bytes are 999.95 kB,
    // which could round up to "1000.0 kB", so they move on to "1.0 MB". The second condition stops
    // at the last unit, so larger sizes stay in TB.
    while (value >= 999.95 && unit + 1 < static_cast<int>(std::size(kUnits))) {
        value /= 1000.0;
        ++unit;
    }
    return locale.toString(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

// Gives a file's own length, or the sum over all files below a folder. A path that doesn't exist
// finds no files and gives 0. These are file lengths, not the disk blocks they occupy.
qint64 SizeOnDisk(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        return 0;
    }
    if (info.isFile()) {
        return info.size();
    }
    qint64 total = 0;
    // Hidden and system files are asked for because QDir::Files alone would pass over them and
    // make the total too small. Links are left out, as for the path itself above, so the total
    // doesn't include data stored elsewhere.
    QDirIterator files(path, QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        total += files.fileInfo().size();
    }
    return total;
}

// ---- the password dialog ------------------------------------------------------------------

std::optional<QString> AskBookPassword(QWidget* parent, const TFlipbookTexts& texts) {
    // Returns the password only when it was accepted, isn't empty and was typed the same twice; in
    // all other cases the result is empty. The dialog lives on the stack and owns its widgets, so
    // the text is copied out before it goes.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgBookPassword"));
    dialog.setWindowTitle(
        texts.Text(XLM_MSG("TFlipbookFilter", "PasswordTitle", "Protect the web page")));
    auto* prompt =
        new QLabel(texts.Text(XLM_MSG("TFlipbookFilter", "PasswordPrompt",
                                      "The album is protected with a password, so the web page is "
                                      "protected too. Type the password its readers will need:")),
                   &dialog);
    prompt->setWordWrap(true);
    QLineEdit* password = PasswordField(&dialog, "edtPassword");
    QLineEdit* repeat = PasswordField(&dialog, "edtRepeat");
    auto* fields = new QFormLayout;
    fields->addRow(texts.Text(PasswordCaption()), password);
    fields->addRow(texts.Text(RepeatCaption()), repeat);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    const auto update = [ok, password, repeat] {
        ok->setEnabled(!password->text().isEmpty() && password->text() == repeat->text());
    };
    QObject::connect(password, &QLineEdit::textChanged, &dialog, update);
    QObject::connect(repeat, &QLineEdit::textChanged, &dialog, update);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Neither field has changed yet, so no signal has run the check; this first call disables OK
    // while both are empty.
    update();
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(prompt);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || password->text().isEmpty() ||
        password->text() != repeat->text()) {
        return std::nullopt;
    }
    return password->text();
}

// ---- TFlipbookFilter ----------------------------------------------------------------------

TFlipbookFilter::~TFlipbookFilter() {
    // Form() makes the form without a parent, so the filter deletes it. If no form was ever made
    // the pointer is null and the delete does nothing.
    delete m_form;
}

void TFlipbookFilter::GetName(QString& name) {
    name = QStringLiteral("Flip-book web page");
}

void TFlipbookFilter::GetDescription(QString& description) {
    description = m_texts.Text(XLM_MSG("TFlipbookFilter", "Description",
                                       "The album as a book to leaf through in any web browser, "
                                       "on a desktop or a phone"));
}

// Makes the form on first use and returns the same one while it exists. Remembered options are
// loaded only at that moment, so later calls don't overwrite what the user has entered since.
TFlipbookOptionsForm* TFlipbookFilter::Form() {
    if (m_form.isNull()) {
        m_form = new TFlipbookOptionsForm(m_texts);
        if (!m_environment.SettingsFile.isEmpty()) {
            m_form->SetOptions(
                LoadRememberedOptions(m_environment.SettingsFile, m_environment.SettingsSection));
        }
    }
    return m_form;
}

QWidget* TFlipbookFilter::GetOptionsForm() {
    return Form();
}

void TFlipbookFilter::HideOptionsForm() {
    // Tests the pointer instead of calling Form(), which would create a form and read the settings
    // just to hide it.
    if (!m_form.isNull()) {
        m_form->hide();
    }
}

// A form that already exists gets the new texts but keeps its values; the new settings file and
// section are used for the next form made and for the next export's RememberOptions.
void TFlipbookFilter::SetEnvironment(const exporting::THtmlExportEnvironment& environment) {
    m_environment = environment;
    m_texts = TFlipbookTexts::Load(environment.LanguageFile);
    if (!m_form.isNull()) {
        m_form->SetTexts(m_texts);
    }
}

// Has three outcomes: options ready for the writer, an empty optional when a password was asked
// for and not given, or an HtmlExportException with a translated message when the fields don't fit
// together.
std::optional<TFlipbookOptions> TFlipbookFilter::ExportOptions(exporting::IHtmlExportHost* host) {
    TFlipbookOptionsForm* form = Form();
    TFlipbookOptions options = form->Options();
    options.LanguageFile = m_texts.File();
    // The spinners limit each height alone, so the user can still enter a pair that doesn't fit.
    // With 800 and 1200 the message names 1600 as the height to exceed.
    if (!ZoomHeightFits(options.ZoomHeight, options.PageHeight)) {
        throw exporting::HtmlExportException(m_texts.Format(
            XLM_MSG("TFlipbookFilter", "BadZoomHeight",
                    "The zoom pictures must be more than twice the page height (%s pixels) and "
                    "at most %s pixels high, not %s!"),
            {QString::number(2 * options.PageHeight),
             QString::number(TFlipbookOptions::kMaxZoomHeight),
             QString::number(options.ZoomHeight)}));
    }
    if (options.Protect) {
        if (options.Password.isEmpty()) {
            throw exporting::HtmlExportException(m_texts.Text(
                XLM_MSG("TFlipbookFilter", "NoPassword",
                        "Type the password in both password fields to protect the web page!")));
        }
        if (options.Password != form->RepeatedPassword()) {
            throw exporting::HtmlExportException(m_texts.Text(
                XLM_MSG("TFlipbookFilter", "PasswordsDiffer",
                        "The two passwords differ: type the same password in both fields!")));
        }
        return options;
    }
    // The form hands over whatever is in the disabled password fields; clearing it keeps a
    // leftover password out of an export with protection off.
    options.Password.clear();
    auto* host2 = static_cast<exporting::IHtmlExportHost2*>(
        host->QueryInterface(exporting::kHtmlExportHost2Id));
    // A null host2 is taken as a host with no album information to offer, and the export goes on
    // without a question.
    if (host2 != nullptr && host2->GetAlbumInfo().Protected) {
        // A protected album's pictures never go out in the clear.
        const std::optional<QString> password =
            AskPassword ? AskPassword(form->window()) : AskBookPassword(form->window(), m_texts);
        if (!password || password->isEmpty()) {
            return std::nullopt;
        }
        // Only this copy of the options changes. The form's box and fields stay as they were, so
        // the next export of a protected album asks again.
        options.Protect = true;
        options.Password = *password;
    }
    return options;
}

QString TFlipbookFilter::WrittenStatus(const TFlipbookWriter& writer,
                                       const TFlipbookOptions& options) const {
    const QString target = writer.PageFile();
    // A single file is measured by itself, since its folder may hold unrelated files. Otherwise
    // the whole site folder counts, because the page alone would leave out its pictures.
    const QString measured = options.SingleFile ? target : writer.SiteFolder();
    return m_texts.Format(XLM_MSG("TFlipbookFilter", "Written", "Written to %s (%s)"),
                          {QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath()),
                           HumanSize(SizeOnDisk(measured), m_texts)});
}

void TFlipbookFilter::Export(exporting::IHtmlExportHost* host) {
    TFlipbookOptionsForm* form = Form();
    // Clearing first means that an exception thrown below, which isn't caught here, doesn't leave
    // the previous export's result on show.
    form->SetStatus(QString());
    const std::optional<TFlipbookOptions> options = ExportOptions(host);
    if (!options) {
        return; // the reader cancelled the password: no export, nothing to say
    }
    // Comes after the checks, so refused values aren't stored, and before the write, so the
    // settings are kept even if the write fails or is cancelled.
    RememberOptions(m_environment.SettingsFile, m_environment.SettingsSection, *options);
    TFlipbookWriter writer(*host, *options);
    writer.ConfirmReplace = [this, form](const QString& folder) {
        const QString question =
            m_texts.Format(XLM_MSG("TFlipbookFilter", "ReplaceSite",
                                   "The folder [%s] holds a web page made earlier. Replace it and "
                                   "everything in it with the new web page?"),
                           {QDir::toNativeSeparators(folder)});
        // Any answer but Yes, closing the box included, returns false to the writer.
        return QMessageBox::question(form->window(), form->window()->windowTitle(), question) ==
               QMessageBox::Yes;
    };
    QStringList notes;
    // The warnings are gathered by reference in a local list, so the callback is good only for as
    // long as this call of Export runs.
    writer.OnWarning = [&notes](const QString& text) { notes << text; };
    // Warnings come first and the outcome last: two warnings and a success make three lines. When
    // Write fails without being cancelled no line is added, and the status shows only the warnings
    // it gave.
    if (writer.Write()) {
        notes << WrittenStatus(writer, *options);
    } else if (writer.Cancelled()) {
        notes << m_texts.Text(XLM_MSG("TFlipbookFilter", "Cancelled", "Cancelled"));
    }
    form->SetStatus(notes.join(QLatin1Char('\n')));
}

} // namespace folivo::flipbook
