/*
 * Lets the user choose quality and page range for printing or a PDF export, and shows the
 * printer's paper size when printing. The constructor copies the request and builds the groups
 * from it; CanAccept later reads the widgets back into that copy and checks the page numbers. Run
 * hands the copy to the caller only after the dialog is accepted, so a cancelled dialog leaves the
 * caller's request alone. The printer, in contrast, is the caller's own object, and the properties
 * dialog works on it directly. Texts built from numbers or printer data are written by ShowTexts,
 * apart from the fixed captions.
 */
#include "editor/printing/printer_setup_dialog.h"

#include "lang/xlm_controller.h"
#include "lang/xlm_forms.h"
#include "shell/messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace folivo::editor {

namespace {

QLabel* NamedLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QRadioButton* NamedRadio(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

TfrmPrinterSetup::TfrmPrinterSetup(QPrinter& printer, const TPrintRequest& request, int minimum,
                                   int maximum, bool pdf, QWidget* parent)
    : TDialogForm(parent), m_printer(printer), m_request(request), m_minimum(minimum),
      m_maximum(maximum), m_pdf(pdf) {
    setWindowTitle(QStringLiteral("Printer Setup..."));
    auto* layout = new QVBoxLayout(this);
    m_lblTotal = new QLabel(QStringLiteral("( Total XX Pages )"), this); // a message, not named
    layout->addWidget(m_lblTotal);
    // For a PDF export the group is never built, so its label and button pointers stay null.
    // ShowPrinterInfo writes to those labels without a test and must not be called on such a form.
    if (!pdf) {
        layout->addWidget(CreatePrinterGroup());
    }
    layout->addWidget(CreateQualityGroup());
    layout->addWidget(CreateRangeGroup());
    AddButtonRow(layout);
    FinishForm();
    // Registered after the groups exist, because ShowTexts writes into their labels.
    KeepTranslated([this] { ShowTexts(); });
    // Works on the printer passed in, which is the caller's object: settings accepted there hold
    // even if this form is cancelled afterwards.
    RunPrinterProperties = [this](QPrinter& p) {
        QPrintDialog dialog(&p, this);
        return dialog.exec() == QDialog::Accepted;
    };
}

void TfrmPrinterSetup::ShowTexts() {
    // One window caption serves both uses; the PDF export names itself by a message.
    if (m_pdf)
        setWindowTitle(Message(XLM_MSG("TfrmPrinterSetup", "PdfCaption", "Export PDF...")));
    else
        ShowPrinterInfo();
    ShowTotal();
}

QGroupBox* TfrmPrinterSetup::CreatePrinterGroup() {
    m_grpPrinter = new QGroupBox(QStringLiteral("Printer Infomation:"), this);
    m_grpPrinter->setObjectName(QStringLiteral("grp1"));
    auto* grid = new QGridLayout(m_grpPrinter);
    // Stands in the three value labels until ShowPrinterInfo fills or clears them. Like the total,
    // these labels get no object name, since their text is set by code; the captions beside them
    // are named.
    const QString unknown = QStringLiteral("<Unknown>");
    m_lblName = new QLabel(unknown, m_grpPrinter);
    m_lblWidth = new QLabel(unknown, m_grpPrinter);
    m_lblHeight = new QLabel(unknown, m_grpPrinter);
    grid->addWidget(NamedLabel(QStringLiteral("Printer Name:"), "lbl1_1", m_grpPrinter), 0, 0);
    grid->addWidget(m_lblName, 0, 1);
    grid->addWidget(NamedLabel(QStringLiteral("Pager Width:"), "lbl1_2", m_grpPrinter), 1, 0);
    grid->addWidget(m_lblWidth, 1, 1);
    grid->addWidget(NamedLabel(QStringLiteral("Pager Height:"), "lbl1_3", m_grpPrinter), 2, 0);
    grid->addWidget(m_lblHeight, 2, 1);
    m_btnProperties = new QPushButton(QStringLiteral("Printer Properties..."), m_grpPrinter);
    m_btnProperties->setObjectName(QStringLiteral("btn1_1"));
    grid->addWidget(m_btnProperties, 3, 1, Qt::AlignRight);
    connect(m_btnProperties, &QPushButton::clicked, this, [form = this] {
        // The function is looked up at the click, so a replacement assigned after construction is
        // used, and an empty one makes the button do nothing. The labels are read again only on
        // OK, as the paper or the printer may have changed.
        if (form->RunPrinterProperties && form->RunPrinterProperties(form->m_printer)) {
            form->ShowPrinterInfo();
        }
    });
    return m_grpPrinter;
}

QGroupBox* TfrmPrinterSetup::CreateQualityGroup() {
    auto* group = new QGroupBox(QStringLiteral("Print Quality:"), this);
    group->setObjectName(QStringLiteral("grp2"));
    auto* row = new QHBoxLayout(group);
    const QString captions[] = {QStringLiteral("Best"), QStringLiteral("Normal"),
                                QStringLiteral("Draft")};
    // The array index doubles as the TPrintQuality value in QualityButton and CanAccept, so the
    // captions must keep the enum's order. Object names count from 1: index 0 is "rb2_1".
    for (int i = 0; i < 3; ++i) {
        m_rbQuality[i] = NamedRadio(captions[i], QStringLiteral("rb2_%1").arg(i + 1), group);
        row->addWidget(m_rbQuality[i]);
    }
    // Starts with one button checked, so that CanAccept finds a choice. Radio buttons exclude each
    // other within one parent, which keeps this group independent of the page range.
    QualityButton(m_request.Quality)->setChecked(true);
    return group;
}

QGroupBox* TfrmPrinterSetup::CreateRangeGroup() {
    auto* group = new QGroupBox(QStringLiteral("Page Range:"), this);
    group->setObjectName(QStringLiteral("grp3"));
    auto* grid = new QGridLayout(group);
    const QString captions[] = {QStringLiteral("All"), QStringLiteral("Odd Pages"),
                                QStringLiteral("Even Pages"), QStringLiteral("Pages:")};
    // As with the quality buttons, the index is the enum value, here of TPageRangeKind; index 3 is
    // "Pages:", the kind CanAccept tests as prPages.
    for (int i = 0; i < 4; ++i) {
        m_rbRange[i] = NamedRadio(captions[i], QStringLiteral("rb3_%1").arg(i + 1), group);
    }
    grid->addWidget(m_rbRange[0], 0, 0);
    grid->addWidget(m_rbRange[1], 0, 1);
    grid->addWidget(m_rbRange[2], 0, 2);
    grid->addWidget(m_rbRange[3], 1, 0);
    // Filled from the request whatever its range kind, so the numbers are ready when the user
    // switches to "Pages:".
    m_edtFrom = new QLineEdit(QString::number(m_request.FromPage), group);
    m_edtFrom->setObjectName(QStringLiteral("edt3_1"));
    m_edtTo = new QLineEdit(QString::number(m_request.ToPage), group);
    m_edtTo->setObjectName(QStringLiteral("edt3_2"));
    auto* edits = new QHBoxLayout;
    edits->addWidget(NamedLabel(QStringLiteral("From"), "lbl3_1", group));
    edits->addWidget(m_edtFrom);
    edits->addWidget(NamedLabel(QStringLiteral("To"), "lbl3_2", group));
    edits->addWidget(m_edtTo);
    grid->addLayout(edits, 1, 1, 1, 2);
    RangeButton(m_request.RangeKind)->setChecked(true);
    return group;
}

QRadioButton* TfrmPrinterSetup::QualityButton(TPrintQuality quality) const {
    // A value outside the enum still yields a button: 7 becomes 2, the "Draft" button.
    return m_rbQuality[std::clamp(static_cast<int>(quality), 0, 2)];
}

QRadioButton* TfrmPrinterSetup::RangeButton(exporting::TPageRangeKind kind) const {
    return m_rbRange[std::clamp(static_cast<int>(kind), 0, 3)];
}

void TfrmPrinterSetup::ShowTotal() {
    // Both limits are inclusive indexes, hence the + 1: 0 to 9 gives "( Total 10 Pages )".
    m_lblTotal->setText(FormatMessage(XLM_MSG("TfrmPrinterSetup", "Total", "( Total %d Pages )"),
                                      {m_maximum - m_minimum + 1}));
}

void TfrmPrinterSetup::ShowPrinterInfo() {
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        m_lblName->clear();
        m_lblWidth->clear();
        m_lblHeight->clear();
        return;
    }
    // The full sheet including margins, in the layout's orientation; A4 upright shows as 8.27 and
    // 11.69 inches, and landscape swaps the two.
    const QRectF paper = m_printer.pageLayout().fullRect(QPageLayout::Inch);
    m_lblName->setText(m_printer.printerName());
    const lang::TxlmMessageId& inches = XLM_MSG("TfrmPrinterSetup", "Inches", "%s inch");
    m_lblWidth->setText(FormatMessage(inches, {QString::number(paper.width(), 'f', 2)}));
    m_lblHeight->setText(FormatMessage(inches, {QString::number(paper.height(), 'f', 2)}));
}

bool TfrmPrinterSetup::Refuse(QLineEdit* edit, const QString& problem) {
    // The warning comes first, so that once it is dismissed the cursor is in the faulty edit with
    // its text selected, ready to be overtyped.
    shell::ShowWarning(problem, this);
    edit->setFocus();
    edit->selectAll();
    return false;
}

bool TfrmPrinterSetup::CanAccept() {
    // The choices go into m_request even if a page number is refused below. That is harmless to
    // the caller, who sees the copy only after OK, and the next attempt overwrites them.
    for (int i = 0; i < 3; ++i) {
        if (m_rbQuality[i]->isChecked()) {
            m_request.Quality = static_cast<TPrintQuality>(i);
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (m_rbRange[i]->isChecked()) {
            m_request.RangeKind = static_cast<exporting::TPageRangeKind>(i);
        }
    }
    // For the other kinds FromPage and ToPage keep the numbers they came with, and unreadable text
    // in the edits doesn't block OK.
    if (m_request.RangeKind != exporting::TPageRangeKind::prPages) {
        return true;
    }
    bool ok = false;
    const int from = m_edtFrom->text().trimmed().toInt(&ok);
    if (!ok) {
        return Refuse(m_edtFrom, Message(XLM_MSG("TfrmPrinterSetup", "StartPageErr",
                                                 "Start page not a correct integer!")));
    }
    // From is tested only against the lower limit and To only against the upper one. With limits 0
    // and 9, From 5 and To 2 pass, while From -1 or To 10 is refused.
    if (from < m_minimum) {
        return Refuse(m_edtFrom, FormatMessage(XLM_MSG("TfrmPrinterSetup", "StartPageLess",
                                                       "Start page can not less then %d!"),
                                               {m_minimum}));
    }
    const int to = m_edtTo->text().trimmed().toInt(&ok);
    if (!ok) {
        return Refuse(m_edtTo, Message(XLM_MSG("TfrmPrinterSetup", "EndPageErr",
                                               "End page not a correct integer!")));
    }
    if (to > m_maximum) {
        return Refuse(m_edtTo, FormatMessage(XLM_MSG("TfrmPrinterSetup", "EndPageBigger",
                                                     "End page can not bigger then %d!"),
                                             {m_maximum}));
    }
    // Stored together once both have passed, so a refused To never leaves a new From beside an old
    // To.
    m_request.FromPage = from;
    m_request.ToPage = to;
    return true;
}

bool TfrmPrinterSetup::Run(QPrinter& printer, TPrintRequest& request, int minimum, int maximum,
                           bool pdf, QWidget* parent) {
    TfrmPrinterSetup form(printer, request, minimum, maximum, pdf, parent);
    if (form.exec() != QDialog::Accepted) {
        return false;
    }
    // The only place where the caller's request changes.
    request = form.Request();
    return true;
}

namespace {

// What a sample setup dialog for the translator's template works on.
class TSamplePrinter : public QObject {
public:
    // QPrinter is no QObject, so this wrapper gives it one that can be owned by the form.
    QPrinter Printer;
};

} // namespace

XLM_REGISTER_FORM(lang::kXlmEditor, [](QWidget* parent) {
    auto* sample = new TSamplePrinter;
    // Not a PDF form, so that the printer group's captions are in the template too. The limits 0
    // and 9 show as ten pages.
    auto* form = new TfrmPrinterSetup(sample->Printer, TPrintRequest{}, 0, 9, false, parent);
    // Set after construction because the form needs the printer first; the printer then lives as
    // long as the form that refers to it.
    sample->setParent(form);
    return form;
})

} // namespace folivo::editor
