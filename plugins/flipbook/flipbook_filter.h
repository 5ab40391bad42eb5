// The shipped web exporter ("Flip-book web page"): its options window and the export that
// writes the book through TFlipbookWriter.
//
// Texts: every caption and message comes from TFlipbookTexts, read from the language file
// the host names (THtmlExportEnvironment); the exporter's name stays English, since the editor
// remembers the last exporter and its settings by that name.
//
// Remembering: the options (folder, height, quality, zoom height, auto-flip, sound, music,
// one file) are written to the environment's settings file and section after each export
// that starts, and read back when the options window is made. The file is the user's to
// edit: a value out of range, or one that is no number, gives the default. The title and the
// password are never written.
#pragma once

#include "export/html_export_api.h"
#include "plugins/flipbook/flipbook_site.h"
#include "plugins/flipbook/flipbook_texts.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace folivo::flipbook {

// The options: output folder or file (with a dialog), page height, JPEG quality, title,
// auto-flip seconds, zoom pictures, page-turn sound, background music, one file, password.
class TFlipbookOptionsForm : public QWidget {
    Q_OBJECT
public:
    explicit TFlipbookOptionsForm(TFlipbookTexts texts = {}, QWidget* parent = nullptr);
    // The options as shown (Password: the first password field; LanguageFile: empty).
    TFlipbookOptions Options() const;
    void SetOptions(const TFlipbookOptions& options);
    // A line under the options: where the last export went, or why it did not.
    void SetStatus(const QString& text);
    // Every caption in another language.
    void SetTexts(TFlipbookTexts texts);
    const TFlipbookTexts& Texts() const { return m_texts; }
    // The repeated password (the second field).
    QString RepeatedPassword() const;

    QLineEdit* FolderEdit() const { return m_edtFolder; }
    QLabel* FolderLabel() const { return m_lblFolder; }
    QSpinBox* HeightSpinner() const { return m_spnHeight; }
    QSpinBox* QualitySpinner() const { return m_spnQuality; }
    QLineEdit* TitleEdit() const { return m_edtTitle; }
    QSpinBox* AutoFlipSpinner() const { return m_spnAutoFlip; }
    QSpinBox* ZoomSpinner() const { return m_spnZoom; }
    QCheckBox* SoundBox() const { return m_chkSound; }
    QCheckBox* MusicBox() const { return m_chkMusic; }
    QCheckBox* SingleFileBox() const { return m_chkSingleFile; }
    QCheckBox* ProtectBox() const { return m_chkProtect; }
    QLineEdit* PasswordEdit() const { return m_edtPassword; }
    QLineEdit* RepeatEdit() const { return m_edtRepeat; }
    QLabel* StatusLabel() const { return m_lblStatus; }

private:
    void Retranslate();
    void Browse();
    void UpdateEnabled();

    TFlipbookTexts m_texts;
    QLabel* m_lblFolder;
    QLineEdit* m_edtFolder;
    QPushButton* m_btnBrowse;
    QLabel* m_lblHeight;
    QSpinBox* m_spnHeight;
    QLabel* m_lblQuality;
    QSpinBox* m_spnQuality;
    QLabel* m_lblTitle;
    QLineEdit* m_edtTitle;
    QLabel* m_lblAutoFlip;
    QSpinBox* m_spnAutoFlip;
    QLabel* m_lblZoom;
    QSpinBox* m_spnZoom;
    QCheckBox* m_chkSound;
    QCheckBox* m_chkMusic;
    QCheckBox* m_chkSingleFile;
    QCheckBox* m_chkProtect;
    QLabel* m_lblPassword;
    QLineEdit* m_edtPassword;
    QLabel* m_lblRepeat;
    QLineEdit* m_edtRepeat;
    QLabel* m_lblStatus;
};

// The remembered options of a settings file's section, each value that is missing or out of
// range replaced by its default; and writing them (never the title, never the password).
TFlipbookOptions LoadRememberedOptions(const QString& settingsFile, const QString& section);
void RememberOptions(const QString& settingsFile, const QString& section,
                     const TFlipbookOptions& options);
// A zoom height the writer takes: 0, or more than twice the page height up to the maximum.
bool ZoomHeightFits(int zoomHeight, int pageHeight);
// A size in bytes for people: "812 bytes", "14.2 MB", in the language's own number format.
QString HumanSize(qint64 bytes, const TFlipbookTexts& texts);
// The bytes of a file, or of all files in a folder and its subfolders (links not followed).
qint64 SizeOnDisk(const QString& path);

class TFlipbookFilter : public exporting::THtmlExportFilter {
public:
    TFlipbookFilter() = default;
    ~TFlipbookFilter() override;
    void GetName(QString& name) override;
    void GetDescription(QString& description) override;
    QWidget* GetOptionsForm() override;
    void HideOptionsForm() override;
    void SetEnvironment(const exporting::THtmlExportEnvironment& environment) override;
    void Export(exporting::IHtmlExportHost* host) override;

    // Asks for the password of a protected album's book when the options do not protect it;
    // nothing when the reader cancels. Unset: a dialog over the options window.
    std::function<std::optional<QString>(QWidget* parent)> AskPassword;

private:
    TFlipbookOptionsForm* Form();
    // The options to export with, the password settled; nothing when the reader cancelled.
    // Throws for options the writer would refuse.
    std::optional<TFlipbookOptions> ExportOptions(exporting::IHtmlExportHost* host);
    QString WrittenStatus(const TFlipbookWriter& writer, const TFlipbookOptions& options) const;

    QPointer<TFlipbookOptionsForm> m_form;
    exporting::THtmlExportEnvironment m_environment;
    TFlipbookTexts m_texts;
};

// The password dialog of a protected album's book: a password typed twice; nothing when
// cancelled. Its OK button waits for two equal passwords that are not empty.
std::optional<QString> AskBookPassword(QWidget* parent, const TFlipbookTexts& texts);

} // namespace folivo::flipbook
