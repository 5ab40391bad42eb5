// The shipped web exporter ("Flip-book web page"): its options window and the export that
// writes the site through TFlipbookWriter.
#pragma once

#include "export/html_export_api.h"
#include "plugins/flipbook/flipbook_site.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace folivo::flipbook {

// The options: output folder (with a folder dialog), page height, JPEG quality, title,
// auto-flip seconds, page-turn sound and background music.
class TFlipbookOptionsForm : public QWidget {
    Q_OBJECT
public:
    explicit TFlipbookOptionsForm(QWidget* parent = nullptr);
    TFlipbookOptions Options() const;
    void SetOptions(const TFlipbookOptions& options);
    // A line under the options: where the last export went, or why it did not.
    void SetStatus(const QString& text);

    QLineEdit* FolderEdit() const { return m_edtFolder; }
    QSpinBox* HeightSpinner() const { return m_spnHeight; }
    QSpinBox* QualitySpinner() const { return m_spnQuality; }
    QLineEdit* TitleEdit() const { return m_edtTitle; }
    QSpinBox* AutoFlipSpinner() const { return m_spnAutoFlip; }
    QCheckBox* SoundBox() const { return m_chkSound; }
    QCheckBox* MusicBox() const { return m_chkMusic; }
    QLabel* StatusLabel() const { return m_lblStatus; }

private:
    QLineEdit* m_edtFolder;
    QSpinBox* m_spnHeight;
    QSpinBox* m_spnQuality;
    QLineEdit* m_edtTitle;
    QSpinBox* m_spnAutoFlip;
    QCheckBox* m_chkSound;
    QCheckBox* m_chkMusic;
    QLabel* m_lblStatus;
};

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

private:
    TFlipbookOptionsForm* Form();

    QPointer<TFlipbookOptionsForm> m_form;
    exporting::THtmlExportEnvironment m_environment;
};

} // namespace folivo::flipbook
