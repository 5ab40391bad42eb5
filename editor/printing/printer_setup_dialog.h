// "Printer Setup...": the printer's name and paper size, the print quality and the pages
// to print (all, odd or even indexes, or From..To, indexes counted from 0). OK with
// "Pages:" checks the From edit ("StartPageErr", "StartPageLess") and then the To edit
// ("EndPageErr", "EndPageBigger") and stays open with a warning on the first problem; From
// above To is allowed and selects no page. The edits are read only with "Pages:".
//
// Without any printer installed the printer's fields are empty. The same form, without the
// printer's fields, asks the range and quality of a PDF export ("Export PDF...").
#pragma once

#include "editor/printing/print_manager.h"
#include "shell/dialog_form.h"

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace folivo::editor {

class TfrmPrinterSetup : public shell::TDialogForm {
    Q_OBJECT
public:
    // minimum, maximum: the allowed page indexes; pdf: for a PDF export.
    TfrmPrinterSetup(QPrinter& printer, const TPrintRequest& request, int minimum, int maximum,
                     bool pdf, QWidget* parent);

    // Shows the form modally; on OK request takes the choice and true is returned.
    static bool Run(QPrinter& printer, TPrintRequest& request, int minimum, int maximum, bool pdf,
                    QWidget* parent);

    // The choice; meaningful after OK.
    const TPrintRequest& Request() const { return m_request; }
    // The printer's name and paper size into their labels (empty without printers).
    void ShowPrinterInfo();

    // The platform's printer dialog behind "Printer Properties..."; true on its OK. Tests
    // replace it.
    std::function<bool(QPrinter& printer)> RunPrinterProperties;

    QLabel* TotalLabel() const { return m_lblTotal; }
    QLabel* PrinterNameLabel() const { return m_lblName; }
    QLabel* PaperWidthLabel() const { return m_lblWidth; }
    QLabel* PaperHeightLabel() const { return m_lblHeight; }
    QPushButton* PropertiesButton() const { return m_btnProperties; }
    QGroupBox* PrinterGroup() const { return m_grpPrinter; }
    QRadioButton* QualityButton(TPrintQuality quality) const;
    QRadioButton* RangeButton(exporting::TPageRangeKind kind) const;
    QLineEdit* FromEdit() const { return m_edtFrom; }
    QLineEdit* ToEdit() const { return m_edtTo; }

protected:
    bool CanAccept() override;

private:
    QGroupBox* CreatePrinterGroup();
    QGroupBox* CreateQualityGroup();
    QGroupBox* CreateRangeGroup();
    // The texts the window makes itself: its caption for a PDF export, the printer's fields
    // and the page total.
    void ShowTexts();
    void ShowTotal();
    // Shows problem and puts the focus in edit; false.
    bool Refuse(QLineEdit* edit, const QString& problem);

    QPrinter& m_printer;
    TPrintRequest m_request;
    int m_minimum;
    int m_maximum;
    bool m_pdf;
    QLabel* m_lblTotal;
    QGroupBox* m_grpPrinter = nullptr;
    QLabel* m_lblName = nullptr;
    QLabel* m_lblWidth = nullptr;
    QLabel* m_lblHeight = nullptr;
    QPushButton* m_btnProperties = nullptr;
    QRadioButton* m_rbQuality[3] = {};
    QRadioButton* m_rbRange[4] = {};
    QLineEdit* m_edtFrom = nullptr;
    QLineEdit* m_edtTo = nullptr;
};

} // namespace folivo::editor
