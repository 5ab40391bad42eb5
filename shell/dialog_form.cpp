/*
 * Gives derived forms their buttons, translated captions, fixed size and first position. A form
 * builds its widgets, calls AddButtonRow and then FinishForm, which creates the language
 * controller; KeepTranslated can only follow that. On a language change the controller's callback
 * renames the tabs and then runs whatever KeepTranslated added.
 */
#include "shell/dialog_form.h"

#include "lang/format_message.h"
#include "lang/xlm_controller.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

namespace folivo::shell {

namespace {

// Holds a tab's English caption, so a language switch can always start from it.
constexpr const char* kTabCaption = "folivoTabCaption";

} // namespace

TDialogForm::TDialogForm(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

QString TDialogForm::Message(const QString& identifier, const QString& text) const {
    return m_xlm != nullptr ? m_xlm->GetMessage(identifier, text) : text;
}

QString TDialogForm::FormatMessage(const QString& identifier, const QString& format,
                                   const QVariantList& args) const {
    if (m_xlm != nullptr)
        return m_xlm->FormatMessage(identifier, format, args);
    // If the arguments do not fit the format, the raw format is shown instead of nothing.
    return lang::FormatText(format, args).value_or(format);
}

void TDialogForm::AddButtonRow(QBoxLayout* layout, bool withCancel) {
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    m_btnOk = new QPushButton(QStringLiteral("OK"), this);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setDefault(true);
    m_btnOk->setAutoDefault(true);
    m_btnOk->setMinimumWidth(80);
    row->addWidget(m_btnOk);
    connect(m_btnOk, &QPushButton::clicked, this, &TDialogForm::OkClicked);
    if (withCancel) {
        m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
        m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
        // With autoDefault on, Cancel would become the default button when it gets the focus; this
        // way Enter stays with OK.
        m_btnCancel->setAutoDefault(false);
        m_btnCancel->setMinimumWidth(80);
        row->addWidget(m_btnCancel);
        connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    layout->addLayout(row);
}

QWidget* TDialogForm::AddTab(QTabWidget* tabs, const QString& objectName, const QString& caption,
                             QWidget* page) {
    if (page == nullptr)
        page = new QWidget(tabs);
    // The object name is the key TranslateTabs looks the caption up by, so a page without a name
    // keeps its English text.
    page->setObjectName(objectName);
    page->setProperty(kTabCaption, caption);
    tabs->addTab(page, caption);
    return page;
}

void TDialogForm::FinishForm() {
    // Fixed size: the layout decides it once and the user cannot stretch the form.
    if (layout() != nullptr)
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_xlm = new lang::TxlmController(this);
    // Set before Loaded, so that a change reported while loading is not missed.
    m_xlm->OnLanguageChanged = [this](lang::TxlmController*) { TranslateTabs(); };
    m_xlm->Loaded();
}

void TDialogForm::KeepTranslated(std::function<void()> show) {
    // base copies the present callback before the assignment replaces it, so calls add up: after
    // two of them a language change runs TranslateTabs, the first show, then the second. What show
    // refers to must live as long as the controller can call it.
    m_xlm->OnLanguageChanged = [show, base = m_xlm->OnLanguageChanged](lang::TxlmController* c) {
        if (base)
            base(c);
        show();
    };
    // Also run at once, so the text is filled in without waiting for a language change.
    show();
}

void TDialogForm::TranslateTabs() {
    // The search goes through all levels, so tabs inside tabs are found too.
    const QList<QTabWidget*> tabWidgets = findChildren<QTabWidget*>();
    for (QTabWidget* tabs : tabWidgets) {
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget* page = tabs->widget(i);
            const QString caption = page->property(kTabCaption).toString();
            // Pages that were not added through AddTab have no caption property and are left
            // alone.
            if (!page->objectName().isEmpty() && !caption.isEmpty())
                tabs->setTabText(i, m_xlm->TranslateProperty(page->objectName(),
                                                             QStringLiteral("Caption"), caption));
        }
    }
}

void TDialogForm::OkClicked() {
    // When CanAccept says no, the form stays open and the user can correct the input.
    if (CanAccept())
        accept();
}

void TDialogForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first showing places the form; shown again, it stays where the user moved it.
    if (m_centred)
        return;
    m_centred = true;
    // Centre over the main window: the parent's window, else whichever window is active.
    QWidget* over = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (over == nullptr) {
        QWidget* active = QApplication::activeWindow();
        if (active != nullptr && active != this)
            over = active;
    }
    QRect area = over != nullptr ? over->frameGeometry() : QRect();
    // Without a window to centre over, the screen's area free of panels is used.
    if (area.isEmpty() && screen() != nullptr)
        area = screen()->availableGeometry();
    // Half the form's size is taken from the centre: over an area of 1000 x 800 at 0,0 the centre
    // is 499,399, so a 400 x 300 form goes to 299,249.
    if (!area.isEmpty())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

} // namespace folivo::shell
